/*
 * Thin adapters between the byte strings and font settings of the core and the Qt types of the
 * widgets; text passes through the common code page functions both ways.
 */
#include "formtext.h"

#include "common/codepage.h"
#include "common/texttable.h"

namespace orvik {

QString FormText(int section, int form, int item)
{
    return common::FormText(std::uint16_t(section), form, item);
}

QString toUi(const std::string &bytes) { return common::DecodeText(bytes); }

std::string fromUi(const QString &text) { return common::EncodeText(text); }

QFont toQFont(const FontSpec &spec)
{
    QFont font(common::DecodeText(spec.name), spec.size > 0 ? spec.size : 8);
    if (spec.fixedPitch)
        font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(spec.fixedPitch);
    return font;
}

FontSpec fromQFont(const QFont &font, bool fixedPitch)
{
    // Qt reports -1 for a font sized in pixels; that is stored as 8, the same fallback toQFont
    // uses.
    return FontSpec{common::EncodeText(font.family()), font.pointSize() > 0 ? font.pointSize() : 8, fixedPitch};
}

} // namespace orvik
