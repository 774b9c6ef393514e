// java_contract_check: embeds the JDK's JVM with -Xcheck:jni, runs one check against the
// compiled Java contract and model, and fails on any failed expectation and on any warning
// the JVM wrote to standard output.
//
//   java_contract_check --java-home DIR --class-path PATH[:PATH...] CHECK
//
// CHECK is one of
//   contract  every class and method of the library's list resolves (check_cases.h)
//   model     every method called on the Java model as the library calls it
//   slip      one deliberate JNI slip, whose warning must be captured
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check_cases.h"
#include "embedded_jvm.h"

namespace {

using vanu_check::Checks;
using vanu_check::JavaCalls;

struct CheckEntry {
  std::function<void(JavaCalls&, Checks&)> run;
  bool expectsWarning;  // the check makes a slip on purpose
};

const std::map<std::string, CheckEntry> kChecks = {
    {"contract", {vanu_check::CheckContractResolves, false}},
    {"model", {vanu_check::CheckModelAsTheLibraryCallsIt, false}},
    {"slip", {vanu_check::MakeOneJniSlip, true}},
};

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  std::string part;
  while (std::getline(in, part, ':')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

int Usage() {
  std::fprintf(stderr,
               "usage: java_contract_check --java-home DIR --class-path PATH[:PATH...] "
               "contract|model|slip\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vanu_jvm::JvmOptions options;
  std::string checkName;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--java-home") == 0 && i + 1 < argc) {
      options.javaHome = argv[++i];
    } else if (std::strcmp(argv[i], "--class-path") == 0 && i + 1 < argc) {
      options.classPath = SplitPath(argv[++i]);
    } else if (checkName.empty()) {
      checkName = argv[i];
    } else {
      return Usage();
    }
  }
  auto check = kChecks.find(checkName);
  if (options.javaHome.empty() || options.classPath.empty() || check == kChecks.end()) {
    return Usage();
  }

  // While the JVM runs, standard output is captured: this program writes to standard error.
  std::string error;
  std::unique_ptr<vanu_jvm::EmbeddedJvm> jvm = vanu_jvm::EmbeddedJvm::Start(options, &error);
  if (!jvm) {
    std::fprintf(stderr, "FAILED: %s\n", error.c_str());
    return 1;
  }
  Checks checks;
  {
    JavaCalls java(jvm->env(), checks);
    check->second.run(java, checks);
  }
  std::string output = jvm->Stop();

  checks.Step("the JVM's standard output");
  std::vector<std::string> warnings = vanu_jvm::JvmWarnings(output);
  if (check->second.expectsWarning) {
    bool seen = false;
    for (const std::string& line : warnings) {
      seen = seen || line.find("exception pending") != std::string::npos;
    }
    checks.Expect(seen, "no warning of the JNI call made with an exception pending");
  } else {
    for (const std::string& line : warnings) checks.Fail(line);
  }

  std::printf("%s: %s (%d failed expectations, %zu warning lines from the JVM)\n",
              checkName.c_str(), checks.failures() == 0 ? "passed" : "FAILED",
              checks.failures(), warnings.size());
  return checks.failures() == 0 ? 0 : 1;
}
