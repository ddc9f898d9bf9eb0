#include "app/job/editorbase.h"

#include "controls/stringgridex.h"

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

bool EditorBase::FindNext(const QString& text, bool matchCase)
{
    auto* grid = qobject_cast<controls::TStringGridEx*>(DataGrid());
    return grid && grid->SearchNext(text, matchCase);
}

bool EditorBase::FindPrevius(const QString& text, bool matchCase)
{
    auto* grid = qobject_cast<controls::TStringGridEx*>(DataGrid());
    return grid && grid->SearchPrev(text, matchCase);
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
