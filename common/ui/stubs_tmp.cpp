// Temporary bodies until the real ones land.
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

namespace common::ui {

// Answers Cancel whichever buttons were offered, and returns at once without a box.
QMessageBox::StandardButton DialogService::message(QWidget*, QMessageBox::Icon, const QString&, const QString&,
    QMessageBox::StandardButtons, QMessageBox::StandardButton) { return QMessageBox::Cancel; }
void DialogService::error(QWidget*, const QString&, const QString&) {}
void DialogService::information(QWidget*, const QString&, const QString&) {}
void DialogService::warning(QWidget*, const QString&, const QString&) {}
// Questions get No, so a caller that acts only on Yes does nothing.
QMessageBox::StandardButton DialogService::question(QWidget*, const QString&, const QString&,
    QMessageBox::StandardButtons, QMessageBox::StandardButton) { return QMessageBox::No; }
// An empty name, as when nothing was chosen; the last argument is not written to.
QString DialogService::openFileName(QWidget*, const QString&, const QString&, const QString&, QString*) { return {}; }
QStringList DialogService::openFileNames(QWidget*, const QString&, const QString&, const QString&, QString*) { return {}; }
QString DialogService::saveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) { return {}; }
QString DialogService::folder(QWidget*, const QString&, const QString&) { return {}; }
// False leaves the caller's font as it was, and the colour below likewise.
bool DialogService::font(QWidget*, const QString&, QFont&) { return false; }
bool DialogService::color(QWidget*, const QString&, QColor&) { return false; }
void DialogService::setScripted(bool) {}
// Stays false even after setScripted(true), which keeps nothing.
bool DialogService::scripted() { return false; }
// The queue calls drop what they are given, so no answer above depends on them.
void DialogService::queueButton(QMessageBox::StandardButton) {}
void DialogService::queueFileName(const QString&) {}
void DialogService::queueFileNames(const QStringList&) {}
void DialogService::queueFolder(const QString&) {}
void DialogService::queueFont(const std::optional<QFont>&) {}
void DialogService::queueColor(const std::optional<QColor>&) {}
// The static list outlives the call, so the returned reference stays valid; nothing here adds to
// it.
const std::vector<DialogService::Request>& DialogService::requests() { static std::vector<Request> r; return r; }
void DialogService::clearScript() {}

void SetErrorBoxCaption(const QString&) {}
// Empty whatever SetErrorBoxCaption was given.
QString ErrorBoxCaption() { return {}; }
void ShowErrorCode(int, QWidget*) {}

}  // namespace common::ui
