#include "common/filelayer.h"
#include "sizmet/tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    common::IgnoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sizmet"));
    sizmet::TForm1 form;
    form.show();
    return app.exec();
}
