// A screen reader in a window test: the accessibility events switched on as
// when a reader runs, and a listener that keeps the names it heard, as a
// reader that caches them does.
#pragma once

#include "controls/readerfocus.h"

#include <QAccessible>
#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>

// Qt's platform layer, as far as a screen reader's bridge uses it to switch
// the accessibility events on: the platform headers are not installed, these
// are the names the Qt GUI library exports for it.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration *platform_integration;
};

namespace apptest {

// The accessibility events on while it lives, as when a screen reader runs.
class ScreenReaderOn {
public:
    ScreenReaderOn() { set(true); }
    ~ScreenReaderOn() { set(false); }

private:
    static void set(bool on)
    {
        if (QPlatformIntegration *p = QGuiApplicationPrivate::platform_integration)
            if (QPlatformAccessibility *a = p->accessibility())
                a->setActive(on);
    }
};

// A reader that caches names: the first time it meets an object (a focus
// report, a selection, a window it looks at) it reads the name and keeps it; later it
// says the kept name, and reads the name again only when the program tells
// it that the name changed. Objects are told apart as a reader's bridge does,
// by their accessibility ids (a cell dropped and made anew is a new object).
class CachingReader {
public:
    CachingReader()
    {
        current() = this;
        QAccessible::installUpdateHandler(&CachingReader::hear);
        controls::InstallReaderFocusFilter();
    }
    ~CachingReader()
    {
        QAccessible::installUpdateHandler(nullptr);
        controls::InstallReaderFocusFilter();
        current() = nullptr;
    }
    CachingReader(const CachingReader &) = delete;
    CachingReader &operator=(const CachingReader &) = delete;

    // What the reader says of an object: its kept name, read first if new.
    QString say(QAccessibleInterface *iface)
    {
        if (!iface)
            return {};
        const QAccessible::Id id = QAccessible::uniqueId(iface);
        const auto it = names_.constFind(id);
        if (it != names_.constEnd())
            return *it;
        return names_[id] = iface->text(QAccessible::Name);
    }
    QString say(QObject *object) { return say(QAccessible::queryAccessibleInterface(object)); }
    // What it said at the last focus report.
    QString lastFocus() const { return lastFocus_; }
    int namesTold() const { return namesTold_; }
    // The focus reports heard since the last call, each by what was said.
    QStringList takeFocusReports() { return std::exchange(focusReports_, {}); }

private:
    static CachingReader *&current()
    {
        static CachingReader *reader = nullptr;
        return reader;
    }
    static void hear(QAccessibleEvent *event)
    {
        CachingReader *self = current();
        if (!self)
            return;
        QAccessibleInterface *iface = event->accessibleInterface();
        if (!iface)
            return;
        if (event->type() == QAccessible::NameChanged) {
            ++self->namesTold_;
            self->names_[QAccessible::uniqueId(iface)] = iface->text(QAccessible::Name);
        } else if (event->type() == QAccessible::Focus) {
            self->lastFocus_ = self->say(iface);
            self->focusReports_ << self->lastFocus_;
        } else if (event->type() == QAccessible::Selection || event->type() == QAccessible::SelectionAdd) {
            // A row selected is met (and said where the reader follows the selection).
            self->say(iface);
        }
    }

    ScreenReaderOn on_;
    QHash<QAccessible::Id, QString> names_;
    QString lastFocus_;
    QStringList focusReports_;
    int namesTold_ = 0;
};

}  // namespace apptest
