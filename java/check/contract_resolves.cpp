// The contract against the compiled Java interfaces.
#include <string>

#include "check_cases.h"
#include "java_contract.h"

namespace vanu_check {
namespace {

namespace contract = vanu_java_contract;

// A result class in kResultPackage is called through the contract interface of the same simple
// name in kCalledPackage: vanuoffice/ICommandBarControl is called through
// vuradizode/ICommandBarControl.
const char kResultPackage[] = "vanuoffice/";
const char kCalledPackage[] = "vuradizode/";

// The class a signature returns, slash-separated; empty for a primitive or void result.
std::string ResultClass(const std::string& signature) {
  // For "(I)Lvanuoffice/X;" close is 2, and the substring starts after ")L" and drops the final
  // ';', giving "vanuoffice/X". An array result starts with '[' and gives empty.
  std::string::size_type close = signature.find(')');
  if (close == std::string::npos || signature.compare(close + 1, 1, "L") != 0) return {};
  return signature.substr(close + 2, signature.size() - close - 3);
}

bool IsContractClass(const std::string& name) {
  for (const contract::InterfaceContract& table : contract::kInterfaces) {
    if (name == table.className) return true;
  }
  return false;
}

}  // namespace

void CheckContractResolves(JavaCalls& java, Checks& checks) {
  JNIEnv* env = java.env();
  // The frames here and below, one per table and one per row, bound how many local references are
  // live at once.
  LocalFrame frame(java, 16);
  checks.Step("java.lang.Class");
  jclass classClass = java.Class("java/lang/Class");
  // Both reflection calls need java.lang.Class, so without it the check ends.
  if (classClass == nullptr) return;
  jmethodID isInterface = java.Method(classClass, "isInterface", "()Z");
  jmethodID declaredMethods =
      java.Method(classClass, "getDeclaredMethods", "()[Ljava/lang/reflect/Method;");

  for (const contract::InterfaceContract& table : contract::kInterfaces) {
    LocalFrame tableFrame(java, 16);
    checks.Step(table.className);
    jclass cls = java.Class(table.className);
    if (cls == nullptr) continue;
    checks.Expect(java.Boolean(cls, isInterface), "is not an interface");
    auto declared = static_cast<jobjectArray>(java.Object(cls, declaredMethods));
    if (declared != nullptr) {
      // The declared count must equal the row count: this catches a method the interface has but
      // the table lacks, and the lookups below catch the reverse.
      checks.ExpectEq(static_cast<int>(table.methodCount),
                      static_cast<int>(env->GetArrayLength(declared)),
                      "methods the Java interface declares");
    }

    for (size_t i = 0; i < table.methodCount; ++i) {
      const contract::MethodRow& row = table.methods[i];
      LocalFrame rowFrame(java, 16);
      checks.Step(std::string(table.className) + "." + row.name + row.signature);
      // Only the lookup matters here; the ID it returns is not kept.
      java.Method(cls, row.name, row.signature);

      // An object of a result type in the result package is wrapped and then called
      // through the contract interface of the same simple name.
      std::string result = ResultClass(row.signature);
      if (result.compare(0, sizeof kResultPackage - 1, kResultPackage) != 0) continue;
      std::string called = kCalledPackage + result.substr(sizeof kResultPackage - 1);
      if (!checks.Expect(IsContractClass(called), "no table calls " + called)) continue;
      jclass resultClass = java.Class(result.c_str());
      jclass calledClass = java.Class(called.c_str());
      if (resultClass == nullptr || calledClass == nullptr) continue;
      // IsAssignableFrom is true when the result class converts to the called interface, that is,
      // when it implements or extends it.
      checks.Expect(env->IsAssignableFrom(resultClass, calledClass) == JNI_TRUE,
                    result + " does not extend " + called);
    }
  }
}

}  // namespace vanu_check
