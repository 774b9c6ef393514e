// The JVM is loaded with dlopen from the JDK named at run time, so the program carries no
// link-time tie to one JDK's libjvm.
#include "embedded_jvm.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#error "A JVM does not run inside a sanitized process; build this without the sanitizers."
#endif

namespace vanu_jvm {
namespace {

// Set on the first Start and never reset, so even a failed start blocks any later one in this
// process.
std::atomic<bool> g_jvmCreated{false};

using CreateJavaVmFunction = jint(JNICALL*)(JavaVM**, void**, void*);

// The separator goes only between parts, for example {"a.jar", "b.jar"} with ':' gives
// "a.jar:b.jar".
std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Option order is -Xcheck:jni, then -Xmx, then the class path, with the extra options last.
std::vector<std::string> OptionStrings(const JvmOptions& options) {
  std::vector<std::string> out;
  if (options.checkJni) out.push_back("-Xcheck:jni");
  if (!options.maxHeap.empty()) out.push_back("-Xmx" + options.maxHeap);
  if (!options.classPath.empty()) out.push_back("-Djava.class.path=" + Join(options.classPath, ':'));
  out.insert(out.end(), options.extraOptions.begin(), options.extraOptions.end());
  return out;
}

}  // namespace

EmbeddedJvm::EmbeddedJvm(JavaVM* vm, JNIEnv* env, std::unique_ptr<StdoutCapture> capture)
    : vm_(vm), env_(env), capture_(std::move(capture)) {}

std::unique_ptr<EmbeddedJvm> EmbeddedJvm::Start(const JvmOptions& options, std::string* error) {
  if (g_jvmCreated.exchange(true)) {
    *error = "a JVM was created in this process before";
    return nullptr;
  }
  // Assumes the JDK layout, where the server VM's library sits under lib/server.
  const std::string library = options.javaHome + "/lib/server/libjvm.so";
  // Never closed: a JVM cannot be unloaded.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "no JVM: " + std::string(dlerror());
    return nullptr;
  }
  auto create = reinterpret_cast<CreateJavaVmFunction>(dlsym(handle, "JNI_CreateJavaVM"));
  if (create == nullptr) {
    *error = library + " has no JNI_CreateJavaVM";
    return nullptr;
  }

  // Started before the JVM is created, so both the startup output and later -Xcheck:jni warnings
  // are captured.
  std::unique_ptr<StdoutCapture> capture = StdoutCapture::Start(options.mirrorFd, error);
  if (!capture) return nullptr;

  // The strings must outlive the create call, because each optionString points into them.
  std::vector<std::string> strings = OptionStrings(options);
  std::vector<JavaVMOption> vmOptions(strings.size());
  for (size_t i = 0; i < strings.size(); ++i) {
    vmOptions[i].optionString = const_cast<char*>(strings[i].c_str());
    vmOptions[i].extraInfo = nullptr;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(vmOptions.size());
  args.options = vmOptions.data();
  // An unrecognized option makes creation fail instead of being skipped silently.
  args.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (result != JNI_OK) {
    std::ostringstream message;
    message << "JNI_CreateJavaVM failed (" << result << ") with " << Join(strings, ' ');
    // Stopping the capture lets the error include whatever the JVM printed before failing.
    std::string output = capture->Stop();
    if (!output.empty()) message << "; it wrote:\n" << output;
    *error = message.str();
    return nullptr;
  }
  return std::unique_ptr<EmbeddedJvm>(new EmbeddedJvm(vm, env, std::move(capture)));
}

EmbeddedJvm::~EmbeddedJvm() { Stop(); }

std::string EmbeddedJvm::Output() const { return capture_->Text(); }

// Clearing vm_ keeps a second Stop, for example from the destructor after an explicit Stop, from
// destroying the VM twice.
std::string EmbeddedJvm::Stop() {
  if (vm_ != nullptr) {
    vm_->DestroyJavaVM();
    vm_ = nullptr;
    env_ = nullptr;
  }
  return capture_->Stop();
}

std::vector<std::string> JvmWarnings(const std::string& output) {
  std::vector<std::string> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string lower(line);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "warning" matches in any case, while "FATAL ERROR" matches only in capitals. For example,
    // "WARNING in native method" is kept.
    if (lower.find("warning") != std::string::npos ||
        line.find("FATAL ERROR") != std::string::npos) {
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace vanu_jvm
