// The bridge server as a process: where it listens, when it ends by itself, and what it does
// with requests the JVM must not see.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge_wire.h"
#include "server_process.h"

namespace vanu_test {
namespace {

using vanu_bridge_wire::Op;
using vanu_bridge_wire::Reader;
using vanu_bridge_wire::Status;
using vanu_bridge_wire::Writer;

constexpr int kEndWithinMs = 30 * 1000;

bool Hello(Client& client) {
  Writer hello = Writer::Request(Op::kHello);
  hello.U32(vanu_bridge_wire::kProtocolVersion);
  std::vector<uint8_t> fields;
  return client.Exchange(hello, &fields);
}

// The local addresses (hex, as /proc/net/tcp* writes them) of the sockets listening on `port`.
std::vector<std::string> ListeningAddresses(uint16_t port) {
  std::vector<std::string> addresses;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream file(table);
    std::string line;
    std::getline(file, line);  // the heading
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const size_t colon = local.rfind(':');
      if (state == "0A" && colon != std::string::npos &&
          std::stoul(local.substr(colon + 1), nullptr, 16) == port)
        addresses.push_back(local.substr(0, colon));
    }
  }
  return addresses;
}

TEST(BridgeServer, ListensOnTheLoopbackAddressOnly) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  // 127.0.0.1, in the byte order of /proc/net/tcp; nothing on any other address or on IPv6.
  EXPECT_EQ(std::vector<std::string>{"0100007F"}, ListeningAddresses(port));
}

TEST(BridgeServer, EndsOnceItsLastClientHasGone) {
  auto server = ServerProcess::Start({"--linger-seconds", "1"});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client first(port), second(port);
  ASSERT_TRUE(Hello(first) && Hello(second));
  first.Close();
  // The server waits its linger time with no client; one client left keeps it serving.
  Writer count = Writer::Request(Op::kSessionCount);
  std::vector<uint8_t> fields;
  ASSERT_TRUE(second.Exchange(count, &fields)) << server->Log();
  second.Close();
  int status = -1;
  ASSERT_TRUE(server->WaitForExit(kEndWithinMs, &status)) << server->Log();
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, server->Log().find("its last client has gone")) << server->Log();
}

TEST(BridgeServer, EndsWhenNoClientComes) {
  auto server = ServerProcess::Start({"--first-client-seconds", "1"});
  ASSERT_TRUE(server);
  ASSERT_NE(0, server->WaitForPort());
  int status = -1;
  ASSERT_TRUE(server->WaitForExit(kEndWithinMs, &status)) << server->Log();
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, server->Log().find("no client came")) << server->Log();
}

TEST(BridgeServer, EndsInOrderWhenAskedToWhileAClientIsConnected) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client client(port);
  ASSERT_TRUE(Hello(client));
  server->Signal(SIGTERM);
  EXPECT_TRUE(client.ClosedByServer());
  int status = -1;
  ASSERT_TRUE(server->WaitForExit(kEndWithinMs, &status)) << server->Log();
  EXPECT_EQ(0, status) << server->Log();
  EXPECT_NE(std::string::npos, server->Log().find("vanu-jni-bridge: ended")) << server->Log();
}

// Requests the JVM must not see: each is refused with a reason, written as a warning to the
// JVM's output, and ends its connection; the server goes on serving others.
TEST(BridgeServer, RefusesRequestsTheJvmMustNotSeeAndWarns) {
  struct Row {
    const char* name;
    std::function<Writer()> request;
    const char* reason;  // part of the refusal and of the warning
  };
  auto request = [](Op op, std::function<void(Writer&)> fields) {
    return [op, fields] {
      Writer w = Writer::Request(op);
      fields(w);
      return w;
    };
  };
  const Row rows[] = {
      {"an unknown operation", [] { return Writer::Request(static_cast<Op>(200)); },
       "unknown: unknown operation"},
      {"another protocol version", request(Op::kHello, [](Writer& w) { w.U32(99); }),
       "Hello: another protocol version"},
      {"fields cut short", request(Op::kFindClass, [](Writer& w) { w.U32(40); }),
       "FindClass: malformed request"},
      {"fields left over", request(Op::kExceptionCheck, [](Writer& w) { w.U8(1); }),
       "ExceptionCheck: malformed request"},
      {"a name with a zero byte",
       request(Op::kFindClass, [](Writer& w) { w.Text(std::string("java/lang\0/X", 12)); }),
       "FindClass: a name holds a zero byte"},
      {"a local reference this connection never had",
       request(Op::kNewGlobalRef, [](Writer& w) { w.U32(vanu_bridge_wire::MakeHandle(7, 1)); }),
       "NewGlobalRef: no live reference 0x1d"},
      {"a handle of neither kind",
       request(Op::kGetStringLength, [](Writer& w) { w.U32(3); }),
       "GetStringLength: no live reference 0x3"},
      {"a local handle given to DeleteGlobalRef",
       request(Op::kDeleteGlobalRef, [](Writer& w) { w.U32(vanu_bridge_wire::MakeHandle(1, 1)); }),
       "DeleteGlobalRef: no live global reference 0x5"},
      {"PopLocalFrame without a frame pushed",
       request(Op::kPopLocalFrame, [](Writer& w) { w.U32(0); }),
       "PopLocalFrame: no local frame was pushed"},
      {"a method handle never given",
       request(Op::kCallMethod, [](Writer& w) {
         w.U8('I');
         w.U32(0);
         w.U32(12345);
       }),
       "CallMethod: no method 0x3039"},
  };
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client observer(port);
  ASSERT_TRUE(Hello(observer));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Client client(port);
    ASSERT_TRUE(client.IsOpen());
    Writer w = row.request();
    ASSERT_TRUE(client.Send(w));
    uint8_t status = 0xFF;
    std::vector<uint8_t> fields;
    ASSERT_TRUE(client.Receive(&status, &fields)) << server->Log();
    EXPECT_EQ(static_cast<uint8_t>(Status::kRefused), status);
    Reader reason(fields);
    EXPECT_EQ(row.reason, reason.Text());
    EXPECT_TRUE(client.ClosedByServer());

    Writer output = Writer::Request(Op::kJvmOutput);
    output.U64(0);
    ASSERT_TRUE(observer.Exchange(output, &fields)) << server->Log();
    Reader text(fields);
    text.U64();
    text.U64();
    EXPECT_NE(std::string::npos,
              text.Text().find(std::string("WARNING in vanu-jni-bridge: session ") +
                               std::to_string(&row - rows + 2) + ": refused " + row.reason));
  }
}

// A frame the wire cannot carry ends the connection without an answer.
TEST(BridgeServer, EndsAConnectionWhoseFrameIsTooLong) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client client(port);
  ASSERT_TRUE(client.SendRaw({0xFF, 0xFF, 0xFF, 0x7F, static_cast<uint8_t>(Op::kNewString)}));
  EXPECT_TRUE(client.ClosedByServer());
  Client next(port);
  EXPECT_TRUE(Hello(next)) << "the server serves on";
}

// Local references live in the JVM's frames: a handle of a popped frame is dead.
TEST(BridgeServer, AHandleDiesWithItsFrame) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client client(port);
  std::vector<uint8_t> fields;
  Writer push = Writer::Request(Op::kPushLocalFrame);
  push.I32(16);
  ASSERT_TRUE(client.Exchange(push, &fields));
  EXPECT_EQ(0, Reader(fields).I32());
  Writer make = Writer::Request(Op::kNewString);
  const uint16_t text[] = {'x'};
  make.Utf16(text, 1);
  ASSERT_TRUE(client.Exchange(make, &fields));
  const uint32_t inFrame = Reader(fields).U32();
  Writer length = Writer::Request(Op::kGetStringLength);
  length.U32(inFrame);
  ASSERT_TRUE(client.Exchange(length, &fields));
  EXPECT_EQ(1, Reader(fields).I32());
  Writer pop = Writer::Request(Op::kPopLocalFrame);
  pop.U32(0);
  ASSERT_TRUE(client.Exchange(pop, &fields));

  Writer stale = Writer::Request(Op::kGetStringLength);
  stale.U32(inFrame);
  ASSERT_TRUE(client.Send(stale));
  uint8_t status = 0xFF;
  ASSERT_TRUE(client.Receive(&status, &fields));
  EXPECT_EQ(static_cast<uint8_t>(Status::kRefused), status);
}

}  // namespace
}  // namespace vanu_test
