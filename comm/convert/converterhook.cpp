// The converter window behind the converter exports: the export frame has
// checked the input and set the owner window; this runs the job modally.
#include "comm/convert/convutil.h"
#include "comm/convert/sparamessbx.h"
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/modelindex.h"
#include "comm/services.h"
#include "comm/site/reportlink.h"
#include "common/codepage.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariant>

Q_LOGGING_CATEGORY(lcConvert, "varrow.convert", QtWarningMsg)

namespace varrow {

namespace {

std::string localPath(const QString& path)
{
    return path.toLocal8Bit().toStdString();
}

// The model's parameter file through the model index beside the library; a
// missing index is reported in a message box.
std::string findParaFileShown(int model)
{
    IndexLookup lookup = ModelIndex(libraryFolder()).findParaFile(model);
    if (!lookup.message.isEmpty())
        common::ui::DialogService::error(HostWindowScope::owner(), QStringLiteral("Warning"), lookup.message);
    return lookup.value.toStdString();
}

// Job 4: the report link, with the window's gauge and the missing-EDF message.
int runReportLink(const ConvertRequest& request, convert::TSParaMessBx& box)
{
    site::report::LinkServices services;
    services.findParaFile = [](int model) {
        const QByteArray path = ModelIndex(libraryFolder()).findParaFile(model).value;
        return !path.isEmpty() && QFileInfo(QString::fromLocal8Bit(path)).isFile() ? path.toStdString() : std::string();
    };
    services.missingEdf = [] {
        common::ui::DialogService::message(HostWindowScope::owner(), QMessageBox::Information, QString(), formText(10, 901, 207));
    };
    services.cutLine = [](const std::string& line) {
        common::ui::DialogService::message(HostWindowScope::owner(), QMessageBox::Warning, QString(),
                                           formText(10, 904, 1).arg(common::DecodeText(line)));
    };
    services.range = [&box](int64_t max) { box.setRange(max); };
    services.position = [&box](int64_t pos) { box.setPosition(pos); };
    services.tempFolder = localPath(libraryFolder());
    services.hostFolder = localPath(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    site::report::ReportLink link(localPath(request.settingsPath), localPath(request.outputPath), services);
    return link.run(localPath(request.inputPath));
}

} // namespace

int32_t runConverter(const ConvertRequest& request)
{
    using namespace varrow::convert;
    if (request.jobType == JobToSendData) {
        // An EDF whose first read meets its end (or the trailer mark) is empty:
        // its first byte tells.
        QFile input(request.inputPath);
        char first = 0;
        if (input.open(QIODevice::ReadOnly) && (input.read(&first, 1) != 1 || first == '\x1a'))
            return ResultEdfEmpty;
    }
    // The record and field of a value too long for the register are left
    // for the caller's error box; an earlier conversion's are gone.
    common::ui::ClearConversionDetails();
    QCoreApplication* app = QCoreApplication::instance();
    TSParaMessBx box(request.settingsPath);
    Converter& cv = box.converter();
    cv.jobType = request.jobType;
    cv.modelCode = request.modelCode;
    cv.inPath = localPath(request.inputPath);
    cv.outPath = localPath(request.outputPath);
    cv.outPath2 = localPath(request.subPath);
    cv.findParaFile = findParaFileShown;
    cv.workDir = localPath(libraryFolder());
    if (request.jobType == 4)
        cv.otherJob = [&] { return runReportLink(request, box); };
    box.setWindowTitle(request.caption);
    box.setCloseBox(request.closeBox);
    box.LbSts1->setText(request.statusLine1);
    if (!request.statusLine2.isEmpty())
        box.LbSts2->setText(request.statusLine2);
    execOwned(box);
    if (app && box.resultCode() == ResultBadField && cv.fieldFault.isSet()) {
        const FieldFault& fault = cv.fieldFault;
        app->setProperty(common::ui::kFieldFaultProperty,
                         QStringList{QString::number(fault.code), QString::fromLocal8Bit(fault.number.c_str()),
                                     QString(QLatin1Char(fault.letter))});
    }
    if (app && box.resultCode() == ResultInputMissing && cv.noPluAreaEnd)
        app->setProperty(common::ui::kNoPluAreaEndProperty, true);
    if (cv.passedOver > 0) {
        qCWarning(lcConvert).noquote() << convert::passedOverText(cv.passedOver);
        if (app)
            app->setProperty(common::ui::kPassedOverProperty, qlonglong(cv.passedOver));
    }
    if (cv.blankedNames > 0) {
        qCWarning(lcConvert).noquote()
            << QStringLiteral("%1 record name(s) held control codes, which became blanks").arg(cv.blankedNames);
        if (app)
            app->setProperty(common::ui::kBlankedNamesProperty, qlonglong(cv.blankedNames));
    }
    return box.resultCode();
}

} // namespace varrow
