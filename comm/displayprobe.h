// Whether the displays the environment names can be reached: a host whose
// DISPLAY names an X server that has gone (the forward of a remote login
// that ended) or whose WAYLAND_DISPLAY names a stale socket has no display,
// and the library's application must not try to open one there (Qt ends
// the process when no platform starts).
#pragma once

namespace varrow {

// True when DISPLAY is set and an X connection to it opens.
bool xDisplayOpens();
// True when WAYLAND_DISPLAY is set and its socket accepts a connection.
bool waylandDisplayAnswers();

} // namespace varrow
