/*
 * Routes message boxes through a replaceable function pointer that starts as the real MessageBoxA
 * call.
 */
#include "app/message_box_win.h"

#include <windows.h>

namespace {

int RealMessageBox(const char* text, const char* caption, unsigned style) {
  return MessageBoxA(nullptr, text, caption, style);
}

MessageBoxFunction g_messageBox = RealMessageBox;

}  // namespace

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
  return g_messageBox(text, caption, style);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction replacement) {
  MessageBoxFunction previous = g_messageBox;
  // Null restores the real box, so g_messageBox is never null.
  g_messageBox = replacement != nullptr ? replacement : RealMessageBox;
  return previous;
}
