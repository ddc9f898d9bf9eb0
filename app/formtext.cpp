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

} // namespace orvik
