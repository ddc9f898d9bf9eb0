#include "app/helpsystem.h"
#include "app/mainform.h"
#include "app/splash.h"
#include "common/filelayer.h"
#include "common/wait.h"
#include "editors/editors.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString programDir = common::ProgramFolder();

    auto splash = std::make_unique<orvik::TSplash>(programDir);
    splash->show();
    splash->repaint();
    common::WaitMilliseconds(1);

    QApplication::setApplicationName(QStringLiteral("Orvik"));
    orvik::HelpSystem::instance().setHelpFile(QStringLiteral("orvik.chm"));
    common::WaitMilliseconds(100);

    editors::RegisterEditors();
    orvik::TMainForm mainForm(programDir);
    mainForm.show();
    mainForm.StartUpOpen(app.arguments().mid(1));
    splash.reset();
    mainForm.ShowWhatsNew();
    return app.exec();
}
