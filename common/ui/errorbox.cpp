#include "common/ui/errorbox.h"

#include "common/codepage.h"
#include "common/services.h"
#include "common/texttable.h"
#include "common/ui/dialogservice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QVariant>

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
    QString shown = DecodeText(text);
    if (QCoreApplication* app = QCoreApplication::instance(); app && code == 37) {
        const QStringList fault = app->property(kFieldFaultProperty).toStringList();
        app->setProperty(kFieldFaultProperty, QVariant());
        if (fault.size() == 3)
            shown += QLatin1Char('\n')
                     + DecodeText(GetFormText(10, 903, 1)).arg(fault[0], fault[1], fault[2]);
    }
    DialogService::message(parent, QMessageBox::Critical, ErrorBoxCaption(), shown, QMessageBox::Ok);
}

}  // namespace common::ui
