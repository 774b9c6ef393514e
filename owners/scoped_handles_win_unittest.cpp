#include "scoped_handles_win.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "own_folder.h"

namespace {

constexpr DWORD kSentinel = 0x5EA7B00C;  // a last-error value no call sets

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

// Each opening call's failure value is the empty value of its owner.
TEST(ScopedHandlesTest, EachOwnerTakesTheFailureValueOfItsCallsAsEmpty) {
  const std::string missing = OwnFolder() + "\\no such file";
  WIN32_FIND_DATAA found;
  const ScopedHandle event(OpenEventA(EVENT_ALL_ACCESS, FALSE, "vanu no such event"));
  const ScopedFileHandle file(CreateFileA(missing.c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  const ScopedFindHandle search(FindFirstFileA(missing.c_str(), &found));
  ScopedRegistryKey key;
  EXPECT_NE(ERROR_SUCCESS,
            RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\vanu no such key", 0, KEY_READ, key.Receive()));
  EXPECT_FALSE(event.IsValid()) << "NULL";
  EXPECT_FALSE(file.IsValid()) << "INVALID_HANDLE_VALUE";
  EXPECT_FALSE(search.IsValid()) << "INVALID_HANDLE_VALUE";
  EXPECT_FALSE(key.IsValid()) << "NULL";
  EXPECT_EQ(nullptr, ScopedProcessInformation().process());
}

// A failure path reads the error of the call that failed after the owners on the way have
// closed their handles, even when a close itself fails (here: a handle already closed
// elsewhere).
TEST(ScopedHandlesTest, ClosingKeepsTheLastError) {
  {
    const HANDLE stale = NewEvent();
    CloseHandle(stale);
    SetLastError(kSentinel);
    { const ScopedHandle owner(stale); }
    EXPECT_EQ(kSentinel, GetLastError()) << "ScopedHandle";
  }
  {
    const HANDLE stale = NewEvent();
    CloseHandle(stale);
    SetLastError(kSentinel);
    { const ScopedFileHandle owner(stale); }
    EXPECT_EQ(kSentinel, GetLastError()) << "ScopedFileHandle";
  }
  {
    PROCESS_INFORMATION info = {};
    info.hProcess = NewEvent();
    info.hThread = NewEvent();
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    SetLastError(kSentinel);
    {
      ScopedProcessInformation owner;
      *owner.Receive() = info;
    }
    EXPECT_EQ(kSentinel, GetLastError()) << "ScopedProcessInformation";
  }
}

// The handle is closed exactly once, by its last owner: a moved-from owner never closes the
// handle that a later call is given in the freed slot.
TEST(ScopedHandlesTest, MovingHandsOverAndTheLastOwnerClosesOnce) {
  const HANDLE event = NewEvent();
  ScopedHandle first(event);
  ScopedHandle assigned(NewEvent());
  const HANDLE replaced = assigned.get();
  {
    ScopedHandle second(std::move(first));
    assigned = std::move(second);
    EXPECT_FALSE(IsOpen(replaced)) << "the handle an assignment replaces is closed";
    EXPECT_TRUE(IsOpen(event));
  }
  EXPECT_EQ(event, assigned.get());
  assigned.Close();
  EXPECT_FALSE(IsOpen(event));

  const ScopedHandle later(NewEvent());  // may take a freed slot
  first.Close();
  assigned.Close();
  EXPECT_TRUE(IsOpen(later.get()));

  ScopedHandle detached(NewEvent());
  const HANDLE handedOver = detached.Detach();
  detached.Close();
  EXPECT_TRUE(IsOpen(handedOver)) << "a detached handle belongs to the caller";
  CloseHandle(handedOver);
}

TEST(ScopedHandlesTest, ProcessInformationClosesBothHandles) {
  const std::string program = OwnFolder() + "\\program_stub.exe";
  std::string commandLine = "\"" + program + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  HANDLE process = nullptr;
  HANDLE thread = nullptr;
  {
    ScopedProcessInformation owner;
    ASSERT_TRUE(CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, owner.Receive()));
    process = owner.process();
    thread = owner.thread();
    ASSERT_TRUE(IsOpen(process) && IsOpen(thread));
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
  }
  EXPECT_FALSE(IsOpen(process));
  EXPECT_FALSE(IsOpen(thread));
}

}  // namespace
