// The converter window behind the converter exports: the export frame has
// checked the input and set the owner window; this runs the job modally.
#include "comm/convert/convutil.h"
#include "comm/convert/sparamessbx.h"
#include "comm/hooks.h"
#include "comm/hostwindow.h"
#include "comm/modelindex.h"
#include "comm/services.h"
#include "common/ui/dialogservice.h"

#include <QLabel>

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

} // namespace

int32_t runConverter(const ConvertRequest& request)
{
    using namespace varrow::convert;
    if (request.jobType == JobToSendData) {
        // An EDF whose first read meets its end (or the trailer mark) is empty.
        std::string bytes;
        if (readFileBytes(localPath(request.inputPath), bytes) && (bytes.empty() || bytes.front() == '\x1a'))
            return ResultEdfEmpty;
    }
    TSParaMessBx box(request.settingsPath);
    Converter& cv = box.converter();
    cv.jobType = request.jobType;
    cv.modelCode = request.modelCode;
    cv.inPath = localPath(request.inputPath);
    cv.outPath = localPath(request.outputPath);
    cv.outPath2 = localPath(request.subPath);
    cv.findParaFile = findParaFileShown;
    cv.workDir = localPath(libraryFolder());
    box.setWindowTitle(request.caption);
    box.setCloseBox(request.closeBox);
    box.LbSts1->setText(request.statusLine1);
    if (!request.statusLine2.isEmpty())
        box.LbSts2->setText(request.statusLine2);
    execOwned(box);
    return box.resultCode();
}

} // namespace varrow
