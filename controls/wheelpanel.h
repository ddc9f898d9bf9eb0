#pragma once
// The mouse wheel over a scrolled panel scrolls the panel: a list box or a
// number box in it changes by the wheel only while it has the keyboard (a
// click or Tab gives it), never as the wheel passes over it on the way down.
// A scrolling key a control of the panel leaves unused (Up in a line edit)
// does not scroll the panel.

class QAbstractScrollArea;

namespace controls {

void WheelScrollsPanel(QAbstractScrollArea *panel);

}  // namespace controls
