// The site functions behind the library's exports.
#include "comm/hooks.h"

#include "comm/hostwindow.h"
#include "comm/site/siteedit.h"
#include "comm/site/sitequeue.h"
#include "comm/site/siteselect.h"
#include "comm/varrow.h"

#include <QFile>
#include <QFileInfo>

namespace varrow {

// Returns 0 however the window was closed.
int32_t siteControl(const QString &siteFile, intptr_t)
{
    site::TEdit_SiteForm window(nullptr, siteFile);
    execQuestion(window);
    return 0;
}

QByteArray selectSiteItem(const QString &siteFile, int32_t kind, int32_t mode, intptr_t)
{
    // Both tests come before the dialog, since a widget cannot be built without an application.
    // Either failure gives an empty result.
    if (!QFileInfo(siteFile).isFile() || !ensureApplication())
        return {};
    site::TEdit_SiteSelect dialog(nullptr, siteFile, kind, mode != 0);
    // A single item is taken without asking, by pressing OK in code. With no item the dialog is
    // not shown and SelectedText is returned as it stands. With several the user is asked, and a
    // refusal gives an empty result only when nobody can answer.
    const int count = dialog.CheckItemCount();
    if (count == 1)
        dialog.OkBtnClick();
    else if (count > 1 && execQuestion(dialog) != QDialog::Accepted && nobodyCanAnswer())
        return {};
    return dialog.SelectedText;
}

int32_t siteMultiSelect(const QString &siteFile, const QString &selectionFile, intptr_t)
{
    // The file is tested first, so a missing one is reported as such even where no application can
    // be started.
    if (siteFile.isEmpty() || !QFileInfo(siteFile).isFile())
        return VARROW_FILE_MISSING;
    // Having no application counts as a cancelled selection.
    if (!ensureApplication())
        return VARROW_MULTISELECT_CANCELLED;
    site::TEdit_SiteMultiSelect dialog(nullptr, siteFile, selectionFile);
    return execQuestion(dialog) == QDialog::Accepted ? VARROW_OK : VARROW_MULTISELECT_CANCELLED;
}

int32_t siteComJobDataSet(const QString &siteFile, const QByteArray &command, int32_t sub, const QByteArray &text,
                          const QString &dataFile, const QByteArray &caption, int32_t append, int32_t header, intptr_t)
{
    site::JobRequest request;
    request.command = command;
    request.sub = sub;
    request.text = text;
    // The request carries the file name as bytes in the encoding the platform uses for file names.
    request.fileName = QFile::encodeName(dataFile);
    request.caption = caption;
    request.append = append;
    request.header = header;
    return site::ComJobDataSet(siteFile, request);
}

int32_t siteComJobDataClear(const QString &siteFile, intptr_t) { return site::ComJobDataClear(siteFile); }

int32_t siteItemCount(const QString &siteFile, int32_t kind, intptr_t) { return site::ItemCount(siteFile, kind); }

} // namespace varrow
