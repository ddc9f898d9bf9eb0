/*
 * Carries a child window's rectangle to and from four keys of an ini section. The Restore and Save
 * functions add the loading and saving of the file around the Apply and Put ones, which work on a
 * document the caller already holds.
 */
#include "editors/frame/placement.h"

#include "app/core/jobstate.h"
#include "app/job/editorbase.h"
#include "common/inifile.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace editors {

void ApplyChildGeometry(const common::IniDocument& ini, const std::string& section, QWidget* child)
{
    if (!child)
        return;
    auto number = [&](const char* key) {
        bool ok = false;
        const int n = QString::fromStdString(ini.readString(section, key)).toInt(&ok);
        // Text that is no number reads as -1: as a width or height it fails the size test below,
        // as a left or top it becomes 0.
        return ok ? n : -1;
    };
    const int l = number("Left"), t = number("Top"), w = number("Width"), h = number("Height");
    if (w > 0 && h > 0) {
        QRect g(std::max(l, 0), std::max(t, 0), w, h);
        // A place stored in a larger workspace is fitted into this one.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child); sub && sub->mdiArea()) {
            const QSize room = sub->mdiArea()->viewport()->size();
            if (room.width() > 0 && room.height() > 0) {
                // The size is cut first, so the room left for the corner is never negative: in a
                // room 800 wide, a child 1000 wide at 300 becomes 800 wide at 0.
                g.setSize(g.size().boundedTo(room));
                g.moveTo(std::min(g.x(), room.width() - g.width()), std::min(g.y(), room.height() - g.height()));
            }
        }
        child->setGeometry(g);
        child->setProperty(job::kStoredPlacement, g);
    }
}

void PutChildGeometry(common::IniDocument& ini, const std::string& section, const QWidget* child)
{
    if (!child)
        return;
    const QRect g = child->isMaximized() || child->isMinimized() ? child->normalGeometry() : child->geometry();
    ini.setValue(section, "Left", std::to_string(g.x()));
    ini.setValue(section, "Top", std::to_string(g.y()));
    ini.setValue(section, "Width", std::to_string(g.width()));
    ini.setValue(section, "Height", std::to_string(g.height()));
}

void RestoreChildGeometry(const QString& iniFile, const std::string& section, QWidget* child)
{
    if (!child || iniFile.isEmpty() || !QFile::exists(iniFile))
        return;
    common::IniDocument ini;
    if (ini.load(iniFile) && ini.hasSection(section))
        ApplyChildGeometry(ini, section, child);
}

void SaveChildGeometry(const QString& iniFile, const std::string& section, const QWidget* child)
{
    if (!child || iniFile.isEmpty() || orvik::jobState().ReadOnly)
        return;
    common::IniDocument ini;
    // Loaded before the change so that the save writes the file's other sections back too.
    ini.load(iniFile);
    PutChildGeometry(ini, section, child);
    ini.save(iniFile);
}

}  // namespace editors
