// The server end of the installer's completion pipe and the thread that listens on it.
// One connection, one message: a 32-bit length N, then N bytes of text and zero byte.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

#include "scoped_handles_win.h"
#include "launch/completion_message.h"

// The record the listener fills for the waiting thread. The waiting side and the listener
// thread share it (std::shared_ptr): whichever lets go last frees it, so the listener never
// writes into a frame that has returned. The waiting thread reads `message` only after the
// listener has ended.
struct CopyEndExchange {
  CString pipeName;  // a copy: the listener may outlive whoever named the pipe
  char message[kCompletionMessageSize] = {};
};

// CreateNamedPipeA, or a stand-in a test puts in its place (SetPipeCreator).
using PipeCreator = HANDLE(WINAPI*)(LPCSTR name, DWORD openMode, DWORD pipeMode,
                                    DWORD maxInstances, DWORD outSize, DWORD inSize,
                                    DWORD timeout, LPSECURITY_ATTRIBUTES attributes);
// Replaces the function that makes the pipe and returns the one it replaced; null puts the
// platform's back.
PipeCreator SetPipeCreator(PipeCreator creator);

// The pipe, created by the constructor and closed by the destructor. Every local user may
// connect and write (the installer may run under another account), and nothing more: its
// access list grants Everyone the generic write rights only (no reading, no changing its
// security or owner). Remote clients are refused (PIPE_REJECT_REMOTE_CLIENTS; systems before
// Windows Vista refuse that flag as an invalid parameter, and the pipe is then made without
// it). It must be the pipe's first instance (FILE_FLAG_FIRST_PIPE_INSTANCE, one instance at
// most; where the system does not honour that flag, a count of instances other than one after
// the creation): a pipe of that name that another process made first means createFailed, so
// no message is awaited. The handle is not inherited by the programs the launcher starts.
class CopyEndPipe {
 public:
  explicit CopyEndPipe(CopyEndExchange& exchange);
  virtual ~CopyEndPipe() = default;
  CopyEndPipe(const CopyEndPipe&) = delete;
  CopyEndPipe& operator=(const CopyEndPipe&) = delete;

  // Blocks until a client connects; true when one did (also when it came first).
  bool WaitForClient();
  // Reads one message into the exchange record; a failed or malformed read leaves it empty.
  void ReadMessage();
  void Disconnect();

  bool createFailed = false;
  ScopedFileHandle pipe;
  CopyEndExchange& exchange;
};

// Owns the listener thread's handle, which the caller waits on. The destructor closes the
// handle but neither stops nor waits for the thread: a listener still waiting for a client
// ends with the process.
class CopyEndListener {
 public:
  explicit CopyEndListener(std::shared_ptr<CopyEndExchange> exchange)
      : exchange(std::move(exchange)) {}
  virtual ~CopyEndListener() = default;

  // Starts the thread, which gets a share of the exchange record of its own. False, with
  // `thread` empty, when no thread was created.
  bool Start();

  ScopedHandle thread;
  std::shared_ptr<CopyEndExchange> exchange;
};
