// Whether the displays the environment names can be reached: a host whose
// DISPLAY names an X server that has gone (the forward of a remote login
// that ended) or whose WAYLAND_DISPLAY names a stale socket has no display,
// and no application must try to open one there (Qt ends the process when no
// platform starts).
#pragma once

#include <QString>

namespace common::ui {

// True when DISPLAY is set and an X connection to it opens.
bool xDisplayOpens();
// True when WAYLAND_DISPLAY is set and its socket accepts a connection.
bool waylandDisplayAnswers();

// Why a program with windows cannot start on the display that argv (its
// "-platform") or the environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY)
// names: the display that cannot be opened, or that none is named. Empty when
// one opens, or when the platform named is one Qt starts without a display
// (offscreen, minimal, ...). Asked before the QApplication is made.
QString UnopenableDisplay(int argc, char **argv);

} // namespace common::ui
