// The owner types of Windows handles, for both deliverables, the stand-in application, the
// bridge's Windows side and the tests: one type per kind of handle, each with the empty value
// its opening calls give on failure built in.
//
//   ScopedHandle        kernel handles empty at NULL: mutexes, threads, processes, tokens,
//                       job objects, completion ports, events
//   ScopedFileHandle    kernel handles empty at INVALID_HANDLE_VALUE: files, pipes, Toolhelp
//                       snapshots
//   ScopedRegistryKey   registry keys (RegCloseKey); never a predefined root such as
//                       HKEY_CLASSES_ROOT, which is not opened and so not closed
//   ScopedFindHandle    file searches (FindClose)
//   ScopedModule        loaded modules, including those loaded as data files (FreeLibrary)
//   ScopedProcessInformation  the process and thread handles that process creation gives
//
// Every owner has the same operations: IsValid, get, Reset (close what is held and take a new
// handle), Close, Detach (hand the handle over; its result must be used) and Receive (for a
// call that writes a new handle through a pointer). An owner closes its handle when it goes,
// on every path, and only when it holds one. Closing keeps the thread's last-error value, so
// that a failure path can still report the error of the call that failed. Owners are
// move-only; a moved-from owner is empty. (The COM owners in com_owners_win.h follow the same
// pattern.)
#pragma once

#include <windows.h>

#include <utility>

namespace scoped_handles_detail {

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { CloseHandle(handle); }
};

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { RegCloseKey(handle); }
};

struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) { FindClose(handle); }
};

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Empty() { return nullptr; }
  static void Close(Handle handle) { FreeLibrary(handle); }
};

}  // namespace scoped_handles_detail

template <typename Traits>
class ScopedResource {
 public:
  using Handle = typename Traits::Handle;

  ScopedResource() = default;
  // Takes over `handle`, which may be the empty value of its kind.
  explicit ScopedResource(Handle handle) : handle_(handle) {}
  ~ScopedResource() { Close(); }
  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;
  ScopedResource(ScopedResource&& other) noexcept : handle_(other.Detach()) {}
  ScopedResource& operator=(ScopedResource&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }

  bool IsValid() const noexcept { return handle_ != Traits::Empty(); }
  explicit operator bool() const noexcept { return IsValid(); }
  Handle get() const noexcept { return handle_; }

  // Closes the handle held, if any, and takes `handle` instead.
  void Reset(Handle handle) noexcept {
    if (IsValid()) {
      const DWORD error = GetLastError();
      Traits::Close(handle_);
      SetLastError(error);
    }
    handle_ = handle;
  }
  // Closes the handle held, if any; the owner is empty afterwards.
  void Close() noexcept { Reset(Traits::Empty()); }
  // Hands the handle to the caller, who closes it from then on; the owner is left empty.
  [[nodiscard]] Handle Detach() noexcept { return std::exchange(handle_, Traits::Empty()); }
  // For a call that writes a new handle through a pointer: closes the handle held, if any,
  // and gives the address of the emptied slot.
  Handle* Receive() noexcept {
    Close();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Empty();
};

using ScopedHandle = ScopedResource<scoped_handles_detail::KernelHandleTraits>;
using ScopedFileHandle = ScopedResource<scoped_handles_detail::FileHandleTraits>;
using ScopedRegistryKey = ScopedResource<scoped_handles_detail::RegistryKeyTraits>;
using ScopedFindHandle = ScopedResource<scoped_handles_detail::FindHandleTraits>;
using ScopedModule = ScopedResource<scoped_handles_detail::ModuleTraits>;

// The result of CreateProcessA and its kin: both handles closed when the owner goes, the
// identifiers kept as plain values. Empty (both handles NULL) until a creation fills it.
class ScopedProcessInformation {
 public:
  ScopedProcessInformation() = default;
  ~ScopedProcessInformation() { Close(); }
  ScopedProcessInformation(const ScopedProcessInformation&) = delete;
  ScopedProcessInformation& operator=(const ScopedProcessInformation&) = delete;
  ScopedProcessInformation(ScopedProcessInformation&& other) noexcept
      : info_(std::exchange(other.info_, PROCESS_INFORMATION{})) {}
  ScopedProcessInformation& operator=(ScopedProcessInformation&& other) noexcept {
    if (this != &other) {
      Close();
      info_ = std::exchange(other.info_, PROCESS_INFORMATION{});
    }
    return *this;
  }

  // For the creation call: closes what is held and gives the emptied record to fill.
  PROCESS_INFORMATION* Receive() {
    Close();
    return &info_;
  }
  HANDLE process() const { return info_.hProcess; }
  HANDLE thread() const { return info_.hThread; }
  DWORD processId() const { return info_.dwProcessId; }

  void Close() {
    const PROCESS_INFORMATION held = std::exchange(info_, PROCESS_INFORMATION{});
    // Each handle through its own owner: closed only when present, keeping the last error.
    ScopedHandle thread(held.hThread);
    ScopedHandle process(held.hProcess);
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

