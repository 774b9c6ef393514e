// The owner of a Winsock socket (closesocket), with the operations of the other owners
// (scoped_handles_win.h). Its own header, since Winsock's header must come before the
// system's.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "scoped_handles_win.h"

namespace scoped_handles_detail {

struct SocketTraits {
  using Handle = SOCKET;
  static Handle Empty() { return INVALID_SOCKET; }
  static void Close(Handle handle) { closesocket(handle); }
};

}  // namespace scoped_handles_detail

using ScopedSocket = ScopedResource<scoped_handles_detail::SocketTraits>;
