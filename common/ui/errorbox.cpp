#include "common/ui/errorbox.h"

#include "common/codepage.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"

#include <QGuiApplication>

namespace common::ui {

namespace {
QString& caption()
{
    static QString text;
    return text;
}
}  // namespace

void SetErrorBoxCaption(const QString& text) { caption() = text; }

QString ErrorBoxCaption()
{
    if (!caption().isEmpty())
        return caption();
    return QGuiApplication::applicationDisplayName();
}

void ShowErrorCode(int code, QWidget* parent)
{
    const std::string text = ErrorCodeText(code);
    if (text.empty())
        return;
    DialogService::message(parent, QMessageBox::Critical, ErrorBoxCaption(), DecodeText(text), QMessageBox::Ok);
}

}  // namespace common::ui
