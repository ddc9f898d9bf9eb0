// A window the program shows and asks to be the active window (a modeless
// one: Find, Help) gets the keyboard only once the window manager hands it
// over; the keys typed meanwhile still reach the window it was opened from,
// where they would go into that window's current box or cell.
#pragma once

class QWidget;

namespace common::ui {

// From now until window is the active window (or hidden, or 2 s have
// passed), the plain keys typed into the window it belongs to (its parent's
// window) go to its focus widget; keys with Ctrl, Alt or Meta stay where
// they were typed. Nothing while window is active already.
void TakeKeysUntilActive(QWidget *window);

}  // namespace common::ui
