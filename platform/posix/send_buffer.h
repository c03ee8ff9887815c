// Room on the connection to the display server for requests it has not read yet. Each drawing
// operation is written to the server before it returns, and a writer may queue only a quarter
// of its socket's send buffer, counted at 768 bytes a message here whatever the message's size:
// with the usual 208 KiB buffer, 70 small requests. A run of cheap operations with no pause
// between them (a wipe sends a request for each column of the screen) then waits on every
// request the server handles, and the show lasts as long as the server takes. With a larger
// buffer the server falls behind by a few thousand requests and catches up in the next pause.
#pragma once

namespace love::platform::posix {

// Asks for a send buffer of a few MiB on the socket fd, where it has less; the system grants
// what its limit for unprivileged programs allows. Anything else (not a socket) is left alone.
void widenSendBuffer(int fd);

}  // namespace love::platform::posix
