// A window that notes each edit when its user makes it: the window's mark
// of an edit, when an edit sets it, posts the note to the window, which
// runs once the handler that made the edit has finished (the edits of one
// user action give one note, made through the maps of that moment).
#pragma once

#include "app/core/recordcompose.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace editors {

inline void NoteEachEdit(QObject *window, orvik::EditMark &mark, std::function<void()> note)
{
    auto posted = std::make_shared<bool>(false);
    QPointer<QObject> owner(window);
    mark.OnEdit([owner, posted, note = std::move(note)] {
        if (*posted || !owner)
            return;
        *posted = true;
        QMetaObject::invokeMethod(
            owner.data(),
            [posted, note] {
                *posted = false;
                note();
            },
            Qt::QueuedConnection);
    });
}

} // namespace editors
