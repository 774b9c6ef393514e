// The contract with the suite's Java application: the four Java interfaces that the
// command-bar objects call, each with its class name and its methods in the order in which
// they are looked up. Plain C++ with no JNI or Windows header, so that Vanu.dll's table build
// (java_method_tables.cpp) and the native check against a real JVM (java/check/) are built
// from this one list and cannot drift apart. The Java source of the same contract is
// java/contract/.
#pragma once

#include <cstddef>
#include <iterator>

// One list per table. Each calls ROW(table, field, name, signature) once per Java method, in
// lookup order: `table` and `field` name the struct of java_method_tables.h and its member
// that holds the method ID, `name` and `signature` are what GetMethodID is given.
// Every object result type is a vanuoffice interface that extends the vuradizode interface
// of the same simple name; the library calls the object it gets back through that one.

// The command bars' methods are looked up in their own order, not in the struct's.
#define VANU_JAVA_COMMAND_BARS_METHODS(ROW)                                                \
  ROW(CommandBarsMethods, Add, "Add", "(Ljava/lang/String;IZZ)Lvanuoffice/ICommandBar;")   \
  ROW(CommandBarsMethods, getActionControl, "getActionControl",                            \
      "()Lvanuoffice/ICommandBarControl;")                                                 \
  ROW(CommandBarsMethods, getAdaptiveMenus, "getAdaptiveMenus", "()Z")                     \
  ROW(CommandBarsMethods, setAdaptiveMenus, "setAdaptiveMenus", "(Z)V")                    \
  ROW(CommandBarsMethods, Item, "Item", "(Ljava/lang/Object;)Lvanuoffice/ICommandBar;")    \
  ROW(CommandBarsMethods, FindControl, "FindControl",                                      \
      "(IILjava/lang/String;Z)Lvanuoffice/ICommandBarControl;")

#define VANU_JAVA_COMMAND_BAR_METHODS(ROW)                                                 \
  ROW(CommandBarMethods, getControls, "getControls", "()Lvanuoffice/ICommandBarControls;") \
  ROW(CommandBarMethods, FindControl, "FindControl",                                       \
      "(IILjava/lang/Object;ZZ)Lvanuoffice/ICommandBarControl;")                           \
  ROW(CommandBarMethods, setVisible, "setVisible", "(Z)V")                                 \
  ROW(CommandBarMethods, getVisible, "getVisible", "()Z")

#define VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(ROW)                                        \
  ROW(CommandBarControlsMethods, Add, "Add",                                               \
      "(IILjava/lang/String;IZ)Lvanuoffice/ICommandBarControl;")                           \
  ROW(CommandBarControlsMethods, Item, "Item", "(I)Lvanuoffice/ICommandBarControl;")       \
  ROW(CommandBarControlsMethods, getCount, "getCount", "()I")

#define VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(ROW)                                         \
  ROW(CommandBarControlMethods, getCaption, "getCaption", "()Ljava/lang/String;")          \
  ROW(CommandBarControlMethods, setCaption, "setCaption", "(Ljava/lang/String;)V")         \
  ROW(CommandBarControlMethods, getEnabled, "getEnabled", "()Z")                           \
  ROW(CommandBarControlMethods, setEnabled, "setEnabled", "(Z)V")                          \
  ROW(CommandBarControlMethods, getIndex, "getIndex", "()I")                               \
  ROW(CommandBarControlMethods, getVisible, "getVisible", "()Z")                           \
  ROW(CommandBarControlMethods, setVisible, "setVisible", "(Z)V")                          \
  ROW(CommandBarControlMethods, Execute, "Execute", "()V")

namespace vanu_java_contract {

// The class of each table, in the slash-separated form FindClass takes.
inline constexpr char kCommandBarsClass[] = "vuradizode/ICommandBars";
inline constexpr char kCommandBarClass[] = "vuradizode/ICommandBar";
inline constexpr char kCommandBarControlsClass[] = "vuradizode/ICommandBarControls";
inline constexpr char kCommandBarControlClass[] = "vuradizode/ICommandBarControl";

// The value a Java int parameter receives for an argument the automation caller left out.
inline constexpr int kNotGiven = 2147483647;

// The same lists as data, for code that walks the whole contract.
struct MethodRow {
  const char* field;
  const char* name;
  const char* signature;
};

struct InterfaceContract {
  const char* table;      // the struct of java_method_tables.h
  const char* className;  // slash-separated
  const MethodRow* methods;
  std::size_t methodCount;
};

#define VANU_JAVA_CONTRACT_ROW(table, field, name, signature) {#field, name, signature},
inline constexpr MethodRow kCommandBarsRows[] = {
    VANU_JAVA_COMMAND_BARS_METHODS(VANU_JAVA_CONTRACT_ROW)};
inline constexpr MethodRow kCommandBarRows[] = {
    VANU_JAVA_COMMAND_BAR_METHODS(VANU_JAVA_CONTRACT_ROW)};
inline constexpr MethodRow kCommandBarControlsRows[] = {
    VANU_JAVA_COMMAND_BAR_CONTROLS_METHODS(VANU_JAVA_CONTRACT_ROW)};
inline constexpr MethodRow kCommandBarControlRows[] = {
    VANU_JAVA_COMMAND_BAR_CONTROL_METHODS(VANU_JAVA_CONTRACT_ROW)};
#undef VANU_JAVA_CONTRACT_ROW

// The four tables in the order in which they are built.
inline constexpr InterfaceContract kInterfaces[] = {
    {"CommandBarsMethods", kCommandBarsClass, kCommandBarsRows, std::size(kCommandBarsRows)},
    {"CommandBarMethods", kCommandBarClass, kCommandBarRows, std::size(kCommandBarRows)},
    {"CommandBarControlsMethods", kCommandBarControlsClass, kCommandBarControlsRows,
     std::size(kCommandBarControlsRows)},
    {"CommandBarControlMethods", kCommandBarControlClass, kCommandBarControlRows,
     std::size(kCommandBarControlRows)},
};

}  // namespace vanu_java_contract
