/*
 * Runs the completion pipe end to end. Each exchange starts a listener on a fresh pipe name and
 * connects as a client, retrying until the pipe exists. It then writes raw bytes, closes, waits
 * for the thread and returns the record's ten bytes. Table and seeded random runs check the
 * framing against an independent oracle. Further tests cover the listener outliving the waiting
 * side, refusal of a pipe made first by someone else, and the write-only access list and
 * non-inheritance. They also cover the retry without remote rejection, through a recording
 * creator.
 */
#include "launch/completion_pipe_win.h"

#include <gtest/gtest.h>

#include <aclapi.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The process id and a counter give each exchange a pipe of its own; a name still in use would
// make the listener's first-instance creation fail.
std::string UniquePipeName() {
  static int next = 0;
  return "\\\\.\\PIPE\\vanu-test-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(next++);
}

// Connects as the installer would (the pipe appears only once the listener thread runs).
ScopedFileHandle ConnectClient(const std::string& name) {
  // There are up to 500 tries 10 ms apart, about five seconds, because the pipe exists only once
  // the listener thread has created it.
  for (int attempt = 0; attempt < 500; ++attempt) {
    ScopedFileHandle client(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (client.IsValid()) return client;
    Sleep(10);
  }
  return ScopedFileHandle();
}

std::string Header(std::uint32_t n) {
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 24)};
}

// N counts the text and its zero byte, so "COPYEND" gives an N of 8.
std::string Message(const std::string& text) {
  return Header(static_cast<std::uint32_t>(text.size() + 1)) + text + std::string(1, '\0');
}

// Runs one listener, sends `bytes` from a client and returns what the listener received.
std::string Exchange(const std::string& bytes) {
  const std::string name = UniquePipeName();
  // The test keeps its own share of the record, so it can read the message after the thread ends.
  auto exchange = std::make_shared<CopyEndExchange>();
  exchange->pipeName = name.c_str();
  CopyEndListener listener(exchange);
  EXPECT_TRUE(listener.Start());
  ScopedFileHandle client = ConnectClient(name);
  EXPECT_TRUE(client.IsValid());
  DWORD written = 0;
  // An empty write is skipped, so the "nothing sent" row only connects and closes.
  if (!bytes.empty()) WriteFile(client.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  client.Close();  // the end of the data
  // The thread's handle signals when the listener returns; the ten-second limit turns a hang into
  // a failure instead of a stalled run.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(listener.thread.get(), 10000));
  // All ten bytes are returned, zeros included, so the rows also compare the padding.
  std::string message(exchange->message, kCompletionMessageSize);
  return message;
}

const std::string kEmpty(kCompletionMessageSize, '\0');

std::string Padded(const std::string& text) {
  return text + std::string(kCompletionMessageSize - text.size(), '\0');
}

// A huge N and an N above 4096 are refused before any payload is read. An N of exactly 4096 is
// read in full and decoded. A short header or payload leaves the record empty.
TEST(CompletionPipeTest, ListenerReceivesOneBoundedMessage) {
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } rows[] = {
      {"well-formed", Message("COPYEND"), Padded("COPYEND")},
      {"lower case", Message("copyend"), Padded("copyend")},
      {"a blank before the zero byte", Message("COPYEND "), Padded("COPYEND ")},
      {"N of 0", Header(0), kEmpty},
      {"no zero byte within N", Header(7) + "COPYEND", kEmpty},
      {"more than 9 characters", Message("COPYENDCOPYEND"), kEmpty},
      {"fewer bytes than N", Header(20) + "COPYEND", kEmpty},
      {"a huge N", Header(0xFFFFFFFFu) + "COPYEND", kEmpty},
      {"N above the largest payload read", Header(kMaxCompletionPayload + 1) + std::string("COPYEND\0", 8) + std::string(kMaxCompletionPayload, 'x'), kEmpty},
      {"N at the largest payload read", Header(kMaxCompletionPayload) + std::string("COPYEND\0", 8) + std::string(kMaxCompletionPayload - 8, 'x'), Padded("COPYEND")},
      {"half a header", std::string("\x08\x00", 2), kEmpty},
      {"nothing sent", std::string(), kEmpty},
  };
  for (const auto& row : rows) {
    const std::string got = Exchange(row.bytes);
    EXPECT_EQ(row.message, got) << row.name;
  }
}

TEST(CompletionPipeTest, RandomMessagesAreRecognisedExactlyWhenWellFormed) {
  // A fixed seed makes every run send the same 1000 messages, so a failure repeats.
  std::mt19937 random(20261211);
  const std::string variants[] = {"COPYEND", "copyend", "CopyEnd", "COPYEN", "COPYEND ", "XOPYEND"};
  for (int i = 0; i < 1000; ++i) {
    std::string bytes;
    switch (random() % 3) {
      case 0:  // a message of one of the variants, its N exact or off by a little
        bytes = Message(variants[random() % 6]);
        // One time in four, N's low byte moves by -2 to +2. N then either stops short of the zero
        // byte or asks for more bytes than were sent.
        if (random() % 4 == 0) bytes[0] = static_cast<char>(bytes[0] + static_cast<int>(random() % 5) - 2);
        break;
      case 1: {  // random text of a random length with a correct N
        std::string text(random() % 16, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        // N counts only the random text, so a zero byte is present only if the text happens to
        // contain one.
        bytes = Header(static_cast<std::uint32_t>(text.size())) + text;
        break;
      }
      default:  // random bytes throughout
        bytes.resize(random() % 24);
        for (char& c : bytes) c = static_cast<char>(random() % 256);
    }
    // The oracle: exactly "COPYEND" in any case with its zero byte inside N bytes that came.
    bool expected = false;
    if (bytes.size() >= 4) {
      const std::uint32_t n = static_cast<unsigned char>(bytes[0]) |
                              static_cast<unsigned char>(bytes[1]) << 8 |
                              static_cast<unsigned char>(bytes[2]) << 16 |
                              static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
      // N must be at least 8, and all N bytes must have arrived. Then the payload's eighth byte,
      // at index 11, must be zero and the seven before it must spell COPYEND in any case. No N
      // here exceeds 20, so the 4096 limit never decides.
      if (n >= 8 && bytes.size() - 4 >= n && bytes[11] == '\0') {
        expected = true;
        for (int k = 0; k < 7; ++k) {
          char c = bytes[4 + k];
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          expected = expected && c == "COPYEND"[k];
        }
      }
    }
    char message[kCompletionMessageSize];
    const std::string got = Exchange(bytes);
    std::memcpy(message, got.data(), sizeof message);
    // ASSERT stops at the first mismatch and names its index, which the fixed seed makes
    // reproducible.
    ASSERT_EQ(expected, IsCopyEndMessage(message)) << "message " << i;
  }
}

TEST(CompletionPipeTest, ListenerOutlivesTheWaitingSide) {
  const std::string name = UniquePipeName();
  auto exchange = std::make_shared<CopyEndExchange>();
  exchange->pipeName = name.c_str();
  CopyEndListener listener(exchange);
  ASSERT_TRUE(listener.Start());
  exchange.reset();  // the waiting side returns before any client came
  // The listener object's share goes too, leaving the thread's own share as the last one; the
  // thread must still fill and free the record alone.
  listener.exchange.reset();
  ScopedFileHandle client = ConnectClient(name);
  ASSERT_TRUE(client.IsValid());
  const std::string bytes = Message("COPYEND");
  DWORD written = 0;
  WriteFile(client.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  client.Close();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(listener.thread.get(), 10000));
  DWORD code = 1;
  GetExitCodeThread(listener.thread.get(), &code);
  // The code was preset to 1, so 0 shows that GetExitCodeThread reported the thread's own return
  // value.
  EXPECT_EQ(0u, code);
}

// A pipe of that name that another process made first is never listened on: the listener ends
// at once, and no message is delivered.
TEST(CompletionPipeTest, NoMessageThroughAPipeSomebodyElseMade) {
  const std::string name = UniquePipeName();
  // The squatter holds the first instance and allows more, so the listener's creation is refused
  // and it ends without waiting for a client.
  ScopedFileHandle squatter(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, 0,
                                             PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr));
  ASSERT_TRUE(squatter.IsValid());
  auto exchange = std::make_shared<CopyEndExchange>();
  exchange->pipeName = name.c_str();
  CopyEndListener listener(exchange);
  ASSERT_TRUE(listener.Start());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(listener.thread.get(), 10000))
      << "the listener gave up at once";
  EXPECT_EQ(kEmpty, std::string(exchange->message, kCompletionMessageSize));
}

// Everyone may connect and write, nobody may read or change the pipe's security, and no
// program the launcher starts inherits its handle.
TEST(CompletionPipeTest, EveryoneMayWriteAndNothingElse) {
  CopyEndExchange exchange;
  const std::string name = UniquePipeName();
  exchange.pipeName = name.c_str();
  // The pipe is made directly on the test thread; no listener runs and nothing waits for a client.
  CopyEndPipe pipe(exchange);
  ASSERT_FALSE(pipe.createFailed);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
            GetSecurityInfo(pipe.pipe.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor));
  ASSERT_NE(nullptr, dacl) << "an access list of its own, not a null one that allows all";
  ASSERT_EQ(1, dacl->AceCount);
  ACCESS_ALLOWED_ACE* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<void**>(&ace)));
  EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
  EXPECT_EQ(static_cast<DWORD>(FILE_GENERIC_WRITE), ace->Mask);
  // Checks the mask bit by bit for the rights that would let a client read the pipe, change its
  // security or owner, or delete it.
  EXPECT_EQ(0u, ace->Mask & (WRITE_DAC | WRITE_OWNER | FILE_READ_DATA | DELETE));
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPECT_TRUE(EqualSid(&ace->SidStart, everyone));
  FreeSid(everyone);
  LocalFree(descriptor);
  // The inherit bit is preset, so only the call clearing it lets the check pass.
  DWORD flags = HANDLE_FLAG_INHERIT;
  ASSERT_TRUE(GetHandleInformation(pipe.pipe.get(), &flags));
  EXPECT_EQ(0u, flags & HANDLE_FLAG_INHERIT);
  // A client connects for writing.
  const ScopedFileHandle client(
      CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  // The client asks only for write access, the one right the access list grants.
  EXPECT_TRUE(client.IsValid());
}

// The pipe is made for local clients only where the system can refuse remote ones, and made
// without that flag where the system refuses it (before Windows Vista), never not at all.
struct CreateCall {
  DWORD openMode, pipeMode, maxInstances;
};
// These are globals because the creator is a plain function pointer that carries no state.
std::vector<CreateCall> g_createCalls;
bool g_refuseRejectRemote = false;

HANDLE WINAPI RecordingCreator(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances,
                               DWORD outSize, DWORD inSize, DWORD timeout,
                               LPSECURITY_ATTRIBUTES attributes) {
  g_createCalls.push_back({openMode, pipeMode, maxInstances});
  // Stands in for a system that rejects the remote-clients flag as an invalid parameter.
  if (g_refuseRejectRemote && (pipeMode & PIPE_REJECT_REMOTE_CLIENTS) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateNamedPipeA(name, openMode, pipeMode, maxInstances, outSize, inSize, timeout,
                          attributes);
}

TEST(CompletionPipeTest, RemoteClientsAreRefusedWhereTheSystemCan) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the system refuses the flag" : "the system takes the flag");
    g_createCalls.clear();
    g_refuseRejectRemote = refused;
    // The recording creator is swapped in before the pipe is made. The previous one is restored
    // after the pipe is destroyed, so later tests use the platform's function.
    const PipeCreator previous = SetPipeCreator(&RecordingCreator);
    CopyEndExchange exchange;
    const std::string name = UniquePipeName();
    exchange.pipeName = name.c_str();
    {
      CopyEndPipe pipe(exchange);
      EXPECT_FALSE(pipe.createFailed);
    }
    SetPipeCreator(previous);
    // A refused flag causes a second creation without it, while an accepted flag needs only one
    // call.
    ASSERT_EQ(refused ? 2u : 1u, g_createCalls.size());
    EXPECT_EQ(static_cast<DWORD>(PIPE_REJECT_REMOTE_CLIENTS), g_createCalls[0].pipeMode);
    for (const CreateCall& call : g_createCalls) {
      EXPECT_EQ(static_cast<DWORD>(PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE),
                call.openMode);
      EXPECT_EQ(1u, call.maxInstances);
    }
    // The retry drops only the pipe-mode flag and keeps the open mode and the single instance.
    if (refused) EXPECT_EQ(0u, g_createCalls[1].pipeMode);
  }
}

}  // namespace
