// Small helpers shared by the files of the touch editor's panel.
#pragma once

#include "common/codepage.h"
#include "editors/touch/core/touchcodec.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace touch {

namespace panel {

inline const char *const kNoItem = "----------";
constexpr int kMacroHelpContext = 133;

// The text is held as a bare pointer, so the characters must outlive the item.
struct TextRefItem {
    int item;
    const char *text;
};

inline QString decoded(const std::string &s) { return common::DecodeText(s); }

// The parent must be non-null for Qt to own and delete the widget.
template <typename W> inline W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue; colorRef packs the
// same order and drops alpha.
inline QColor qcolor(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline ColorRef colorRef(const QColor &c) { return ColorRef(c.red()) | ColorRef(c.green()) << 8 | ColorRef(c.blue()) << 16; }

inline void setRowFromGrey(QLabel *l, bool grey)
{
    // An empty style sheet removes the grey, so the label goes back to its inherited colour.
    l->setStyleSheet(grey ? QStringLiteral("color: rgb(128, 128, 128)") : QString());
}

// Calls `changed` whenever a watched widget is enabled or disabled.
class EnabledFollower : public QObject {
public:
    EnabledFollower(QObject *parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends this event after the state has changed, so the callback can read the new
        // isEnabled().
        if (event->type() == QEvent::EnabledChange)
            changed_();
        // The event is passed on, so the widget still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

} // namespace panel

} // namespace touch
