// The file through which the server makes its port and its token known to the one who started
// it (scripts/bridge-run.sh): "<port> <token as 32 hexadecimal digits>\n", readable by the
// server's user only.
#pragma once

#include <cstdint>
#include <string>

#include "bridge_wire.h"

namespace vanu_bridge {

// False, with `*error` set, when something (a file, a folder, a symbolic link, even a
// dangling one) is at `path`: the server does not start then, since whoever put it there
// could read or redirect what it writes.
bool PortFilePathIsFree(const std::string& path, std::string* error);

// Writes the port file at `path` so that a reader never sees it half written and nobody
// else can read it: the whole text goes into a new file of mode 0600 beside it (created with
// O_EXCL and O_NOFOLLOW, under a name of random letters), which is then linked to `path`; the
// link fails when anything is at `path` already (an existing file or a symbolic link is never
// followed or replaced). False, with `*error` set, when it cannot be written; nothing of its
// own is left at `path` or beside it then.
bool WritePortFile(const std::string& path, uint16_t port, const vanu_bridge_wire::Token& token,
                   std::string* error);

}  // namespace vanu_bridge
