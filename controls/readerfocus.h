#pragma once
// What a screen reader is told of focus moves: one report per move, on the
// control (or grid cell) that holds the focus afterwards.

namespace controls {

// Puts the program's filter in front of the accessibility events; the
// handler installed before it (if any) gets what the filter passes on,
// else the platform's bridge. Called again it takes the handler installed
// meanwhile as the next one. Windows' title changes are told to the reader
// from then on.
void InstallReaderFocusFilter();

// While a window opens, its controls pass the focus on several times; held,
// the reader hears none of these moves, and when the last hold ends it hears
// once where the focus is then. Holds nest.
void HoldReaderFocus();
void ReleaseReaderFocus();

}  // namespace controls
