// The server's listening socket: the loopback address only, on a port the system picks.
#pragma once

#include <cstdint>
#include <string>

#include "unique_fd.h"

namespace vanu_bridge {

// A socket listening on 127.0.0.1 on a free port (chosen by the system), with that port in
// `*port`. An empty UniqueFd and `*error` set when it cannot be made; `*port` is then untouched.
UniqueFd ListenOnLoopback(uint16_t* port, std::string* error);

// Accepts one waiting connection with TCP_NODELAY set (small requests must not wait for more).
// An empty UniqueFd when none is waiting or it failed.
UniqueFd AcceptConnection(int listener);

}  // namespace vanu_bridge
