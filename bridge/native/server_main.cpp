// vanu_jni_bridge_server: runs a JVM for Windows programs under Wine that reach it through the
// JNI bridge (bridge/windows/).
//
//   vanu_jni_bridge_server --java-home DIR --class-path PATH[:PATH...] --port-file FILE
//                          [--first-client-seconds N] [--linger-seconds N]
//                          [--max-seconds N] [--idle-seconds N]
//
// It listens on 127.0.0.1 on a free port, writes the port and a new random token to FILE
// ("<port> <token>", mode 0600; FILE must not exist yet), serves only connections that show
// the token, and ends by itself (see bridge_server.h). scripts/bridge-run.sh starts and stops it around a Windows program.
#include <cstdio>
#include <string>

#include "bridge_server.h"

int main(int argc, char** argv) {
  vanu_bridge::ServerOptions options;
  std::string error;
  if (!vanu_bridge::ParseServerOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr,
                 "vanu_jni_bridge_server: %s\n"
                 "usage: vanu_jni_bridge_server --java-home DIR --class-path PATH[:PATH...] "
                 "--port-file FILE [--first-client-seconds N] [--linger-seconds N] "
                 "[--max-seconds N] [--idle-seconds N]\n",
                 error.c_str());
    return 2;
  }
  return vanu_bridge::RunBridgeServer(options);
}
