// The pictures of the tool-bar buttons and menu entries, drawn at run time.
#pragma once

#include <QIcon>
#include <QString>

namespace orvik {

// The icon of an action by its objectName; a null icon when it has none.
QIcon ToolIcon(const QString &actionName);

} // namespace orvik
