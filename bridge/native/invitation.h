// The token that invites the server's clients: made from the system's random source when the
// server starts, published in the port file (port_file.h), and shown by every connection in
// its first request (bridge_wire.h, Hello). Never written to a log.
#pragma once

#include <cstdint>
#include <string>

#include "bridge_wire.h"

namespace vanu_bridge {

// Fills `*token` with random bytes from the kernel (getrandom, or /dev/urandom where the call
// does not exist). False, with `*error` set and `*token` untouched, when neither gives them:
// the server must not start without a token it can trust.
bool MakeInvitationToken(vanu_bridge_wire::Token* token, std::string* error);

// Whether the `vanu_bridge_wire::kTokenBytes` bytes at `shown` are `token`. Takes the same
// time whichever bytes differ, so that the answer's timing tells nothing about the token.
bool IsInvitationToken(const vanu_bridge_wire::Token& token, const uint8_t* shown);

}  // namespace vanu_bridge
