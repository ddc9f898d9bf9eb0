// The save dialog for a caller that checks the chosen name before anything is
// asked about it: the dialog does not ask about a file that exists, the caller
// refuses a name it cannot take and then asks itself. Scripted as
// DialogService::saveFileName.
#pragma once

#include <QString>

class QWidget;

namespace common::ui {

QString SaveFileNameUnconfirmed(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter);

}  // namespace common::ui
