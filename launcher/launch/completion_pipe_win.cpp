#include "launch/completion_pipe_win.h"

#include <process.h>

#include <memory>
#include <new>

namespace {

// The flags of an XP-targeted build's headers do not declare.
constexpr DWORD kFirstPipeInstance = 0x00080000;    // FILE_FLAG_FIRST_PIPE_INSTANCE
constexpr DWORD kRejectRemoteClients = 0x00000008;  // PIPE_REJECT_REMOTE_CLIENTS

PipeCreator g_createPipe = &CreateNamedPipeA;

// A security descriptor whose access list grants Everyone the generic write rights of a file
// (connecting and writing; for a pipe this includes making an instance, which the single
// instance rules out) and nothing else. IsValid() is false when it could not be built.
class PipeSecurity {
 public:
  PipeSecurity() {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &everyone_)) {
      everyone_ = nullptr;
      return;
    }
    valid_ = InitializeAcl(reinterpret_cast<PACL>(acl_), sizeof acl_, ACL_REVISION) &&
             AddAccessAllowedAce(reinterpret_cast<PACL>(acl_), ACL_REVISION, FILE_GENERIC_WRITE,
                                 everyone_) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, reinterpret_cast<PACL>(acl_), FALSE);
  }
  ~PipeSecurity() {
    if (everyone_ != nullptr) FreeSid(everyone_);
  }
  PipeSecurity(const PipeSecurity&) = delete;
  PipeSecurity& operator=(const PipeSecurity&) = delete;

  bool IsValid() const { return valid_; }
  SECURITY_DESCRIPTOR* descriptor() { return &descriptor_; }

 private:
  PSID everyone_ = nullptr;
  alignas(DWORD) BYTE acl_[128] = {};  // the header and one ACE with a one-part SID fit
  SECURITY_DESCRIPTOR descriptor_ = {};
  bool valid_ = false;
};

// A read counts when it delivered the full count, or reported that more data follows.
bool ReadExactly(HANDLE pipe, void* buffer, DWORD count) {
  DWORD got = 0;
  if (ReadFile(pipe, buffer, count, &got, nullptr)) return got == count;
  return GetLastError() == ERROR_MORE_DATA && got == count;
}

unsigned __stdcall ListenerThread(void* argument) {
  // The thread's own share of the record, freed with it.
  const std::unique_ptr<std::shared_ptr<CopyEndExchange>> exchange(
      static_cast<std::shared_ptr<CopyEndExchange>*>(argument));
  {
    CopyEndPipe pipe(**exchange);
    if (!pipe.createFailed && pipe.WaitForClient()) {
      pipe.ReadMessage();
      pipe.Disconnect();
    }
  }
  return 0;
}

}  // namespace

PipeCreator SetPipeCreator(PipeCreator creator) {
  const PipeCreator previous = g_createPipe;
  g_createPipe = creator != nullptr ? creator : &CreateNamedPipeA;
  return previous;
}

CopyEndPipe::CopyEndPipe(CopyEndExchange& exchange) : exchange(exchange) {
  PipeSecurity security;
  if (!security.IsValid()) {
    createFailed = true;
    return;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, security.descriptor(), FALSE};
  const DWORD openMode = PIPE_ACCESS_INBOUND | kFirstPipeInstance;
  pipe.Reset(g_createPipe(exchange.pipeName, openMode, kRejectRemoteClients, 1, 0, 0, 0,
                          &attributes));
  if (!pipe.IsValid() && GetLastError() == ERROR_INVALID_PARAMETER) {
    pipe.Reset(g_createPipe(exchange.pipeName, openMode, 0, 1, 0, 0, 0, &attributes));
  }
  // Where the first-instance flag is not honoured (Wine ignores it), an instance made before
  // this one still shows in the pipe's count of instances.
  DWORD instances = 0;
  if (pipe.IsValid() &&
      (!GetNamedPipeHandleStateA(pipe.get(), nullptr, &instances, nullptr, nullptr, nullptr, 0) ||
       instances != 1)) {
    pipe.Close();
  }
  createFailed = !pipe.IsValid();
}

bool CopyEndPipe::WaitForClient() {
  return ConnectNamedPipe(pipe.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
}

void CopyEndPipe::ReadMessage() {
  unsigned char header[4];
  if (!ReadExactly(pipe.get(), header, sizeof header)) return;
  const std::uint32_t length = DecodeMessageLength(header);
  // The message buffer holds 10 bytes: a longer payload can never be the completion message,
  // so it is neither allocated nor read.
  if (length == 0 || length > kMaxCompletionPayload) return;
  const std::unique_ptr<unsigned char[]> payload(new (std::nothrow) unsigned char[length]);
  if (payload == nullptr) return;
  if (ReadExactly(pipe.get(), payload.get(), length)) {
    DecodeCompletionPayload(payload.get(), length, exchange.message);
  }
}

void CopyEndPipe::Disconnect() {
  FlushFileBuffers(pipe.get());
  DisconnectNamedPipe(pipe.get());
}

bool CopyEndListener::Start() {
  auto* share = new (std::nothrow) std::shared_ptr<CopyEndExchange>(exchange);
  if (share == nullptr) return false;
  const uintptr_t handle = _beginthreadex(nullptr, 0, ListenerThread, share, 0, nullptr);
  if (handle == 0) {
    delete share;
    return false;
  }
  thread.Reset(reinterpret_cast<HANDLE>(handle));
  return true;
}
