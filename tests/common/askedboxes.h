// The texts of the message boxes the scripted dialog service was asked to
// show since its script was cleared, in turn.
#pragma once

#include "common/ui/dialogservice.h"

#include <QStringList>

namespace testing_support {

inline QStringList AskedBoxTexts()
{
    using common::ui::DialogService;
    QStringList out;
    for (const DialogService::Request &r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message)
            out << r.text;
    return out;
}

}  // namespace testing_support
