// The error box: the text of a numeric result code in a message box.
#pragma once

#include <QString>

class QWidget;

namespace common::ui {

// The caption of every error box (the main window's base caption).
void SetErrorBoxCaption(const QString& caption);
QString ErrorBoxCaption();

// Shows ErrorCodeText(code) with the error icon and an OK button through the
// dialog service; shows nothing when that text is empty (0, 901-904, codes
// whose text is empty). Returns when the box is closed.
void ShowErrorCode(int code, QWidget* parent = nullptr);

}  // namespace common::ui
