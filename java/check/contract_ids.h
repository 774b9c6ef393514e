// The method IDs of the whole Java contract, looked up from the library's own list
// (java_contract.h), with one field per row named as the row names it.
#pragma once

#include <jni.h>

#include "java_calls.h"
#include "java_contract.h"

namespace vanu_check {

#define VANU_CHECK_ID_FIELD(table, field, name, signature) jmethodID field = nullptr;
struct CommandBarsIds {
  VANU_JAVA_COMMAND_BARS_METHODS(VANU_CHECK_ID_FIELD)
};
struct CommandBarIds {
  VANU_JAVA_COMMAND_BAR_METHODS(VANU_CHECK_ID_FIELD)
};
struct CommandBarControlsIds {
  VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(VANU_CHECK_ID_FIELD)
};
struct CommandBarControlIds {
  VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(VANU_CHECK_ID_FIELD)
};
#undef VANU_CHECK_ID_FIELD

struct ContractIds {
  CommandBarsIds bars;
  CommandBarIds bar;
  CommandBarControlsIds controls;
  CommandBarControlIds control;
};

// Finds each class of the contract and looks up its methods, in the library's order. A
// class or method that is missing is a failure and leaves its IDs null (calls through them
// are then skipped). The local class references stay in the caller's frame.
ContractIds LookUpContract(JavaCalls& java);

// Fails once for each method of the contract that no call has gone through.
void ExpectEveryMethodCalled(const ContractIds& ids, const JavaCalls& java, Checks& checks);

}  // namespace vanu_check
