/*
 * Keeps the text of the call being made, and reports it when the process crashes or a call stalls.
 * NoteCall stores the text and bumps a counter; a watchdog thread, started by StartCallWatch and
 * stopped by StopCallWatch through a manual-reset event, checks the counter once a second. The
 * crash filter prints the exception code and address with the text, then lets the process end.
 */
#include "call_watch.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace vanu_fuzz {

namespace {

char g_current[4096] = "before the first call";
volatile LONG g_progress = 0;
unsigned g_stallSeconds = 60;
HANDLE g_stop = nullptr;
HANDLE g_thread = nullptr;

void WriteError(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(strlen(text)), &written,
            nullptr);
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers) {
  char header[160];
  snprintf(header, sizeof header, "\ndispatch_fuzz: CRASH: exception 0x%08lX at %p in ",
           static_cast<unsigned long>(pointers->ExceptionRecord->ExceptionCode),
           pointers->ExceptionRecord->ExceptionAddress);
  WriteError(header);
  WriteError(g_current);
  WriteError("\n");
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI Watch(void*) {
  LONG seen = g_progress;
  unsigned still = 0;
  // Each one-second timeout without a new NoteCall adds one to still. With a limit of 60, the 60th
  // quiet second prints the last noted call and ends the process with status 3.
  while (WaitForSingleObject(g_stop, 1000) == WAIT_TIMEOUT) {
    const LONG now = g_progress;
    if (now != seen) {
      seen = now;
      still = 0;
      continue;
    }
    if (++still >= g_stallSeconds) {
      char header[96];
      snprintf(header, sizeof header, "\ndispatch_fuzz: HANG: no call returned for %u s: ",
               g_stallSeconds);
      WriteError(header);
      WriteError(g_current);
      WriteError("\n");
      TerminateProcess(GetCurrentProcess(), 3);
    }
  }
  return 0;
}

}  // namespace

void StartCallWatch(unsigned stallSeconds) {
  g_stallSeconds = stallSeconds;
  SetUnhandledExceptionFilter(&ReportCrash);
  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_thread = CreateThread(nullptr, 0, &Watch, nullptr, 0, nullptr);
}

void StopCallWatch() {
  if (g_stop != nullptr) SetEvent(g_stop);
  if (g_thread != nullptr) {
    WaitForSingleObject(g_thread, 10000);
    CloseHandle(g_thread);
  }
  if (g_stop != nullptr) CloseHandle(g_stop);
  g_thread = g_stop = nullptr;
}

void NoteCall(const std::string& text) {
  // The copy is capped at 4095 bytes so the terminator still fits; a longer text is cut short.
  const size_t length = text.size() < sizeof g_current - 1 ? text.size() : sizeof g_current - 1;
  memcpy(g_current, text.data(), length);
  g_current[length] = 0;
  InterlockedIncrement(&g_progress);
}

}  // namespace vanu_fuzz
