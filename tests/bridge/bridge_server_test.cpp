// The bridge server as a process: where it listens, its port file, whom it serves, when it
// ends by itself, and what it does with requests the JVM must not see.
#include <gtest/gtest.h>

#include <signal.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
  ASSERT_TRUE(first.Greet(server->token()) && second.Greet(server->token()));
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
  ASSERT_TRUE(client.Greet(server->token()));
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
    bool asGreeting;     // sent as the first request instead of after the greeting
  };
  constexpr bool kAfterGreeting = false;
  auto request = [](Op op, std::function<void(Writer&)> fields) {
    return [op, fields] {
      Writer w = Writer::Request(op);
      fields(w);
      return w;
    };
  };
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  const vanu_bridge_wire::Token token = server->token();
  const Row rows[] = {
      {"an unknown operation", [] { return Writer::Request(static_cast<Op>(200)); },
       "unknown: unknown operation", kAfterGreeting},
      {"another protocol version, with the token",
       request(Op::kHello,
               [&token](Writer& w) {
                 w.U32(99);
                 w.Bytes(token.data(), token.size());
               }),
       "Hello: another protocol version", true},
      {"a second greeting",
       request(Op::kHello,
               [&token](Writer& w) {
                 w.U32(vanu_bridge_wire::kProtocolVersion);
                 w.Bytes(token.data(), token.size());
               }),
       "Hello: the connection has greeted already", kAfterGreeting},
      {"fields cut short", request(Op::kFindClass, [](Writer& w) { w.U32(40); }),
       "FindClass: malformed request", kAfterGreeting},
      {"fields left over", request(Op::kExceptionCheck, [](Writer& w) { w.U8(1); }),
       "ExceptionCheck: malformed request", kAfterGreeting},
      {"a name with a zero byte",
       request(Op::kFindClass, [](Writer& w) { w.Text(std::string("java/lang\0/X", 12)); }),
       "FindClass: a name holds a zero byte", kAfterGreeting},
      {"a local reference this connection never had",
       request(Op::kNewGlobalRef, [](Writer& w) { w.U32(vanu_bridge_wire::MakeHandle(7, 1)); }),
       "NewGlobalRef: no live reference 0x1d", kAfterGreeting},
      {"a handle of neither kind",
       request(Op::kGetStringLength, [](Writer& w) { w.U32(3); }),
       "GetStringLength: no live reference 0x3", kAfterGreeting},
      {"a local handle given to DeleteGlobalRef",
       request(Op::kDeleteGlobalRef, [](Writer& w) { w.U32(vanu_bridge_wire::MakeHandle(1, 1)); }),
       "DeleteGlobalRef: no live global reference 0x5", kAfterGreeting},
      {"PopLocalFrame without a frame pushed",
       request(Op::kPopLocalFrame, [](Writer& w) { w.U32(0); }),
       "PopLocalFrame: no local frame was pushed", kAfterGreeting},
      {"a method handle never given",
       request(Op::kCallMethod, [](Writer& w) {
         w.U8('I');
         w.U32(0);
         w.U32(12345);
       }),
       "CallMethod: no method 0x3039", kAfterGreeting},
  };
  Client observer(port);
  ASSERT_TRUE(observer.Greet(token));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Client client(port);
    ASSERT_TRUE(client.IsOpen());
    if (!row.asGreeting) {
      ASSERT_TRUE(client.Greet(token));
    }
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
  ASSERT_TRUE(client.Greet(server->token()));
  ASSERT_TRUE(client.SendRaw({0xFF, 0xFF, 0xFF, 0x7F, static_cast<uint8_t>(Op::kNewString)}));
  EXPECT_TRUE(client.ClosedByServer());
  Client next(port);
  EXPECT_TRUE(next.Greet(server->token())) << "the server serves on";
}

// Local references live in the JVM's frames: a handle of a popped frame is dead.
TEST(BridgeServer, AHandleDiesWithItsFrame) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client client(port);
  ASSERT_TRUE(client.Greet(server->token()));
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

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The port file is the server's alone and whole from the moment it appears; the token in it is
// new for every server.
TEST(BridgeServer, WritesItsPortFileWholeForItsUserAloneWithATokenOfItsOwn) {
  auto first = ServerProcess::Start({});
  auto second = ServerProcess::Start({});
  ASSERT_TRUE(first && second);
  ASSERT_NE(0, first->WaitForPort());
  ASSERT_NE(0, second->WaitForPort());
  struct stat file;
  ASSERT_EQ(0, lstat(first->PortFile().c_str(), &file));
  EXPECT_TRUE(S_ISREG(file.st_mode));
  EXPECT_EQ(0600u, file.st_mode & 07777) << std::oct << (file.st_mode & 07777);
  EXPECT_EQ(1u, file.st_nlink) << "the file it was written as is gone";
  EXPECT_EQ(getuid(), file.st_uid);
  EXPECT_NE(first->token(), second->token());
  EXPECT_NE(vanu_bridge_wire::Token{}, first->token());
  // Nothing was left beside it, and the token is in no log.
  std::vector<std::string> names;
  if (DIR* dir = opendir(first->folder().c_str())) {
    while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{".", "..", "port", "server.log"}), names);
  const std::string hex = vanu_bridge_wire::TokenToHex(first->token());
  Client client(first->WaitForPort());
  ASSERT_TRUE(client.Greet(first->token()));
  client.Close();
  EXPECT_EQ(std::string::npos, first->Log().find(hex));
}

// Something already at the port file's path (made by someone who could then read or redirect
// what the server writes) stops the server before it listens, and is left as it was.
TEST(BridgeServer, RefusesToStartWhenSomethingIsAtThePortFilesPath) {
  struct Row {
    const char* name;
    std::function<void(const std::string& port, const std::string& target)> make;
    bool isLink;
  };
  auto writeKeep = [](const std::string& path) { std::ofstream(path) << "keep\n"; };
  const Row rows[] = {
      {"a file", [&](const std::string& port, const std::string&) { writeKeep(port); }, false},
      {"a symbolic link to a file",
       [&](const std::string& port, const std::string& target) {
         writeKeep(target);
         ASSERT_EQ(0, symlink(target.c_str(), port.c_str()));
       },
       true},
      {"a dangling symbolic link",
       [](const std::string& port, const std::string& target) {
         ASSERT_EQ(0, symlink(target.c_str(), port.c_str()));
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string target;
    auto server = ServerProcess::Start({}, [&](const std::string& port) {
      target = port + "-target";
      row.make(port, target);
    });
    ASSERT_TRUE(server);
    const std::string before = ReadWhole(target);
    int status = -1;
    ASSERT_TRUE(server->WaitForExit(kEndWithinMs, &status)) << server->Log();
    EXPECT_EQ(1, status) << server->Log();
    EXPECT_NE(std::string::npos, server->Log().find("exists already")) << server->Log();
    EXPECT_NE(std::string::npos, server->Log().find("refusing to start")) << server->Log();
    EXPECT_EQ(before, ReadWhole(target)) << "what the link points at is untouched";
    struct stat left;
    ASSERT_EQ(0, lstat(server->PortFile().c_str(), &left));
    EXPECT_EQ(row.isLink, S_ISLNK(left.st_mode));
    if (!row.isLink) {
      EXPECT_EQ("keep\n", ReadWhole(server->PortFile()));
    }
  }
}

// A connection whose first request is not a Hello with the server's token is closed without an
// answer and before any JNI call; the JVM and the server go on serving invited clients.
TEST(BridgeServer, ClosesAConnectionThatDoesNotShowItsToken) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  const vanu_bridge_wire::Token token = server->token();
  vanu_bridge_wire::Token other = token;
  other[7] ^= 0x01;
  auto hello = [](std::function<void(Writer&)> after) {
    return [after] {
      Writer w = Writer::Request(Op::kHello);
      w.U32(vanu_bridge_wire::kProtocolVersion);
      after(w);
      return w;
    };
  };
  struct Row {
    const char* name;
    std::function<Writer()> request;
  };
  const Row rows[] = {
      {"a JNI call with no greeting",
       [] {
         Writer w = Writer::Request(Op::kFindClass);
         w.Text("java/lang/Runtime");
         return w;
       }},
      {"a Hello without a token", hello([](Writer&) {})},
      {"a Hello with another token",
       hello([&other](Writer& w) { w.Bytes(other.data(), other.size()); })},
      {"a Hello with the token cut short",
       hello([&token](Writer& w) { w.Bytes(token.data(), token.size() - 1); })},
      {"a Hello with a byte after the token",
       hello([&token](Writer& w) {
         w.Bytes(token.data(), token.size());
         w.U8(0);
       })},
      {"the token after another operation",
       [&token] {
         Writer w = Writer::Request(Op::kSessionCount);
         w.U32(vanu_bridge_wire::kProtocolVersion);
         w.Bytes(token.data(), token.size());
         return w;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Client stranger(port);
    ASSERT_TRUE(stranger.IsOpen());
    Writer w = row.request();
    ASSERT_TRUE(stranger.Send(w));
    uint8_t status = 0xFF;
    std::vector<uint8_t> fields;
    EXPECT_FALSE(stranger.Receive(&status, &fields)) << "answered with status " << int(status);
    EXPECT_TRUE(stranger.ClosedByServer());
  }
  Client invited(port);
  ASSERT_TRUE(invited.Greet(token)) << server->Log();
  Writer find = Writer::Request(Op::kFindClass);
  find.Text("java/lang/String");
  std::vector<uint8_t> fields;
  ASSERT_TRUE(invited.Exchange(find, &fields)) << server->Log();
  EXPECT_NE(0u, Reader(fields).U32());
  const std::string log = server->Log();
  const std::string closedLine = "closed: its first request was not a Hello with the server's token";
  size_t closed = 0;
  for (size_t at = log.find(closedLine); at != std::string::npos; at = log.find(closedLine, at + 1))
    ++closed;
  EXPECT_EQ(std::size(rows), closed) << log;
  EXPECT_EQ(std::string::npos, log.find("FATAL ERROR")) << log;
  EXPECT_EQ(std::string::npos, log.find(vanu_bridge_wire::TokenToHex(token))) << "the token in the log";
}

// The server serves kMaxConnections at once: one more is closed as soon as it is made, and
// the others are served on; once one has gone, a new one is served again.
TEST(BridgeServer, ClosesAConnectionOverItsLimitAndServesTheOthers) {
  constexpr uint32_t kLimit = vanu_bridge_wire::kMaxConnections;
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  std::vector<std::unique_ptr<Client>> clients;
  for (uint32_t i = 0; i < kLimit; ++i) {
    clients.push_back(std::make_unique<Client>(port));
    ASSERT_TRUE(clients.back()->Greet(server->token())) << "connection " << i << "\n" << server->Log();
  }
  Client oneTooMany(port);
  EXPECT_FALSE(oneTooMany.Greet(server->token()));
  EXPECT_TRUE(oneTooMany.ClosedByServer());
  EXPECT_NE(std::string::npos, server->Log().find("a connection over the limit of " +
                                                  std::to_string(kLimit) + " was closed"))
      << server->Log();
  std::vector<uint8_t> fields;
  for (auto& client : clients) {
    Writer count = Writer::Request(Op::kSessionCount);
    ASSERT_TRUE(client->Exchange(count, &fields)) << server->Log();
    EXPECT_EQ(kLimit, Reader(fields).U32());
  }
  clients.back()->Close();
  clients.pop_back();
  // The server counts a connection out once it has seen its close; ask until it has.
  uint32_t served = kLimit;
  for (int i = 0; i < 3000 && served != kLimit - 1; ++i) {
    Writer count = Writer::Request(Op::kSessionCount);
    ASSERT_TRUE(clients.front()->Exchange(count, &fields));
    served = Reader(fields).U32();
    if (served != kLimit - 1) usleep(10 * 1000);
  }
  ASSERT_EQ(kLimit - 1, served);
  Client next(port);
  EXPECT_TRUE(next.Greet(server->token())) << server->Log();
}

// Calls whose form or references do not fit what the JNI function requires are refused before
// the JVM sees them (under -Xcheck:jni most would end it), each with its reason, a warning and
// the connection closed; the JVM serves on.
TEST(BridgeServer, RefusesCallsWhoseKindsDoNotFitAndTheJvmLivesOn) {
  auto server = ServerProcess::Start({});
  ASSERT_TRUE(server);
  const uint16_t port = server->WaitForPort();
  ASSERT_NE(0, port);
  Client setup(port);
  ASSERT_TRUE(setup.Greet(server->token()));
  std::vector<uint8_t> fields;
  auto handle = [&](Writer w) {
    EXPECT_TRUE(setup.Exchange(w, &fields)) << server->Log();
    const uint32_t value = Reader(fields).U32();
    EXPECT_NE(0u, value);
    return value;
  };
  auto global = [&](uint32_t local) {
    Writer w = Writer::Request(Op::kNewGlobalRef);
    w.U32(local);
    return handle(w);
  };
  auto findClass = [&](const char* name) {
    Writer w = Writer::Request(Op::kFindClass);
    w.Text(name);
    return global(handle(w));
  };
  auto method = [&](Op op, uint32_t cls, const char* name, const char* signature) {
    Writer w = Writer::Request(op);
    w.U32(cls);
    w.Text(name);
    w.Text(signature);
    return handle(w);
  };
  const uint32_t stringClass = findClass("java/lang/String");
  const uint32_t integerClass = findClass("java/lang/Integer");
  Writer make = Writer::Request(Op::kNewString);
  const uint16_t units[] = {'t', 'e', 'x', 't'};
  make.Utf16(units, 4);
  const uint32_t text = global(handle(make));
  const uint32_t length = method(Op::kGetMethodID, stringClass, "length", "()I");
  const uint32_t toString = method(Op::kGetMethodID, stringClass, "toString", "()Ljava/lang/String;");
  const uint32_t valueOf = method(Op::kGetStaticMethodID, stringClass, "valueOf", "(I)Ljava/lang/String;");
  const uint32_t intValue = method(Op::kGetMethodID, integerClass, "intValue", "()I");
  ASSERT_FALSE(::testing::Test::HasFailure());

  auto call = [](Op op, char kind, uint32_t target, uint32_t method, bool intArgument) {
    Writer w = Writer::Request(op);
    w.U8(static_cast<uint8_t>(kind));
    w.U32(target);
    w.U32(method);
    if (intArgument) w.I32(7);
    return w;
  };
  auto onOne = [](Op op, uint32_t ref) {
    Writer w = Writer::Request(op);
    w.U32(ref);
    return w;
  };
  struct Row {
    const char* name;
    Writer request;
    std::string reason;
  };
  Writer region = onOne(Op::kGetStringRegion, 0);
  region.I32(0);
  region.I32(1);
  Writer throwNewOnString = onOne(Op::kThrowNew, stringClass);
  throwNewOnString.Text("x");
  Writer throwNewOnObject = onOne(Op::kThrowNew, text);
  throwNewOnObject.Text("x");
  Writer methodOfObject = onOne(Op::kGetMethodID, text);
  methodOfObject.Text("length");
  methodOfObject.Text("()I");
  Writer methodOfNull = onOne(Op::kGetStaticMethodID, 0);
  methodOfNull.Text("valueOf");
  methodOfNull.Text("(I)Ljava/lang/String;");
  Row rows[] = {
      {"a static call with an instance method", call(Op::kCallStaticMethod, 'L', stringClass, toString, false),
       "CallStaticMethod: the method ID of an instance method (GetMethodID)"},
      {"an instance call with a static method", call(Op::kCallMethod, 'L', text, valueOf, true),
       "CallMethod: the method ID of a static method (GetStaticMethodID)"},
      {"CallObjectMethod for an int result", call(Op::kCallMethod, 'L', text, length, false),
       "CallMethod: Call<L>Method for a method whose result is I"},
      {"a class where an object is required", call(Op::kCallMethod, 'I', stringClass, length, false),
       "CallMethod: " + Hex(stringClass) + " is not an object of the method's class"},
      {"an object of an unrelated class", call(Op::kCallMethod, 'I', text, intValue, false),
       "CallMethod: " + Hex(text) + " is not an object of the method's class"},
      {"a null object", call(Op::kCallMethod, 'I', 0, length, false),
       "CallMethod: null where an object is required"},
      {"an object where a class is required", call(Op::kCallStaticMethod, 'L', text, valueOf, true),
       "CallStaticMethod: " + Hex(text) + " is not a class"},
      {"a class the static method does not belong to",
       call(Op::kCallStaticMethod, 'L', integerClass, valueOf, true),
       "CallStaticMethod: " + Hex(integerClass) + " is not a class the method belongs to"},
      {"GetMethodID of an object", std::move(methodOfObject), "GetMethodID: " + Hex(text) + " is not a class"},
      {"GetStaticMethodID of null", std::move(methodOfNull),
       "GetStaticMethodID: null where a class is required"},
      {"the length of a class", onOne(Op::kGetStringLength, stringClass),
       "GetStringLength: " + Hex(stringClass) + " is not a string"},
      {"a region of null", std::move(region), "GetStringRegion: null where a string is required"},
      {"a string thrown", onOne(Op::kThrow, text), "Throw: " + Hex(text) + " is not a throwable"},
      {"ThrowNew of a class that is not a throwable's", std::move(throwNewOnString),
       "ThrowNew: " + Hex(stringClass) + " is not a throwable class"},
      {"ThrowNew of an object", std::move(throwNewOnObject),
       "ThrowNew: " + Hex(text) + " is not a throwable class"},
  };
  uint64_t outputAt = 0;
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    Client client(port);
    ASSERT_TRUE(client.Greet(server->token())) << server->Log();
    ASSERT_TRUE(client.Send(row.request));
    uint8_t status = 0xFF;
    ASSERT_TRUE(client.Receive(&status, &fields)) << server->Log();
    EXPECT_EQ(static_cast<uint8_t>(Status::kRefused), status);
    EXPECT_EQ(row.reason, Reader(fields).Text());
    EXPECT_TRUE(client.ClosedByServer());

    // The JVM lives: the setup connection is served, and its output holds the refusal.
    Writer output = Writer::Request(Op::kJvmOutput);
    output.U64(outputAt);
    ASSERT_TRUE(setup.Exchange(output, &fields)) << server->Log();
    Reader read(fields);
    outputAt = read.U64();
    read.U64();
    EXPECT_NE(std::string::npos, read.Text().find(": refused " + row.reason));
  }
  // A call that fits is made, and the JVM reported nothing of its own.
  Writer fits = call(Op::kCallMethod, 'I', text, length, false);
  ASSERT_TRUE(setup.Exchange(fits, &fields)) << server->Log();
  EXPECT_EQ(4, Reader(fields).I32());
  EXPECT_EQ(std::string::npos, server->Log().find("FATAL ERROR")) << server->Log();
  EXPECT_EQ(std::string::npos, server->Log().find("WARNING in native method")) << server->Log();
}

}  // namespace
}  // namespace vanu_test
