#pragma once
// The platform's font dialog as a screen reader and the keyboard meet it.

class QFontDialog;

namespace common::ui {

// Names the dialog's lists and boxes after the heading above each (Font,
// Font style, Size) and lets Tab reach its Size box, after the style list
// and before the size list.
void ReadableFontDialog(QFontDialog& dialog);

}  // namespace common::ui
