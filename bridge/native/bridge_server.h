// The bridge server: a JVM in this process, a listener on the loopback address, and one
// attached thread per client connection, for at most 16 connections at once and only for
// clients that show the token the server made when it started (see session.h). It ends by
// itself: when its last client has gone,
// when no client comes, after a time limit, or when asked to (SIGTERM, SIGINT).
#pragma once

#include <string>
#include <vector>

namespace vanu_bridge {

struct ServerOptions {
  std::string javaHome;                // the JDK whose lib/server/libjvm.so runs
  std::vector<std::string> classPath;  // the contract's and the model's classes
  std::string portFile;                // where the port and the token are written once the
                                       // server listens (port_file.h); must not exist yet
  int firstClientSeconds = 300;        // end when no client has come within this time
  int lingerSeconds = 5;               // end this long after the last client has gone
  int maxSeconds = 1800;               // end after this time whatever happens
  int idleSeconds = 600;               // close a connection silent for this long
};

// Reads the command line (see server_main.cpp); false with `*error` on anything malformed.
bool ParseServerOptions(int argc, char** argv, ServerOptions* options, std::string* error);

// Runs the server until it ends; returns the process's exit status: 0 after an orderly end,
// 1 when it cannot start (something at the port file's path already, no random source for the
// token, no JVM, no socket, the port file not written), 3 when connections would not end.
// Everything it reports goes to standard error, where the JVM's standard output is also
// copied as it arrives.
int RunBridgeServer(const ServerOptions& options);

}  // namespace vanu_bridge
