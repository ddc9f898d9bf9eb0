// Text-table lookups for the main window's widgets: the byte text of the table
// decoded for display, and display text encoded back to the program's code page.
#pragma once

#include "app/core/jobstate.h"

#include <QFont>
#include <QString>

#include <string>

namespace orvik {

// GetFormText (section, form, item) decoded for a widget.
QString FormText(int section, int form, int item);

// Bytes of the program's code page <-> display text.
QString toUi(const std::string &bytes);
std::string fromUi(const QString &text);

// A font as the settings keep it <-> the widget font.
QFont toQFont(const FontSpec &spec);
FontSpec fromQFont(const QFont &font, bool fixedPitch);

} // namespace orvik
