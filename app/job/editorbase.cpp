#include "app/job/editorbase.h"

#include <QCloseEvent>

namespace job {

EditorBase::EditorBase(EditorHost& host, const EditorClass& cls, TActionA* entry, QWidget* parent)
    : QWidget(parent), host_(host), cls_(cls), entry_(entry)
{
    setObjectName(QString::fromLatin1(cls.name));
    if (entry_)
        edfFile_ = entry_->EdfName;
}

EditorBase::~EditorBase() = default;

QString EditorBase::ClassName() const
{
    return QString::fromLatin1(cls_.name);
}

void EditorBase::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && !closedNotified_) {
        closedNotified_ = true;
        host_.EditorClosed(*this);
    }
}

}  // namespace job
