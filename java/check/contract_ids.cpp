/*
 * Turns the library's four method tables into lookups and call checks by expanding each table
 * macro with a row callback, so every row becomes one statement. LookUpContract fills ContractIds
 * through JavaCalls. ExpectEveryMethodCalled later asks the same JavaCalls whether a call went
 * through each of those IDs, so it must be given the IDs that the calls used.
 */
#include "contract_ids.h"

#include <string>

namespace vanu_check {

namespace contract = vanu_java_contract;

// Expanded inside each block below, where `cls` and `out` name that block's class and ID struct. A
// class that was not found leaves every ID of its table null.
#define VANU_CHECK_LOOKUP(table, field, name, signature) \
  if (cls != nullptr) out.field = java.Method(cls, name, signature);

ContractIds LookUpContract(JavaCalls& java) {
  ContractIds ids;
  {
    auto& out = ids.bars;
    jclass cls = java.Class(contract::kCommandBarsClass);
    VANU_JAVA_COMMAND_BARS_METHODS(VANU_CHECK_LOOKUP)
  }
  {
    auto& out = ids.bar;
    jclass cls = java.Class(contract::kCommandBarClass);
    VANU_JAVA_COMMAND_BAR_METHODS(VANU_CHECK_LOOKUP)
  }
  {
    auto& out = ids.controls;
    jclass cls = java.Class(contract::kCommandBarControlsClass);
    VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(VANU_CHECK_LOOKUP)
  }
  {
    auto& out = ids.control;
    jclass cls = java.Class(contract::kCommandBarControlClass);
    VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(VANU_CHECK_LOOKUP)
  }
  return ids;
}

#undef VANU_CHECK_LOOKUP

// #table stringizes the row's table argument, so a message reads as table.name.
#define VANU_CHECK_CALLED(table, field, name, signature) \
  checks.Expect(java.Called(ids.field), std::string(#table) + "." + name + " was not called");

void ExpectEveryMethodCalled(const ContractIds& all, const JavaCalls& java, Checks& checks) {
  {
    const auto& ids = all.bars;
    VANU_JAVA_COMMAND_BARS_METHODS(VANU_CHECK_CALLED)
  }
  {
    const auto& ids = all.bar;
    VANU_JAVA_COMMAND_BAR_METHODS(VANU_CHECK_CALLED)
  }
  {
    const auto& ids = all.controls;
    VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(VANU_CHECK_CALLED)
  }
  {
    const auto& ids = all.control;
    VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(VANU_CHECK_CALLED)
  }
}

#undef VANU_CHECK_CALLED

}  // namespace vanu_check
