/*
 * Edits three modifier quantities held in one record as a "V" field. DispControl builds the edits
 * and keeps them in edits_, whose order is the order of the values in the record. SetDataToGrid
 * cuts a record into those edits, and ModifierData joins them again for WriteRecords, so both must
 * agree on order, digit count and "/".
 */
#include "editors/plu/plumodifierkelvform.h"

#include "app/core/joblists.h"
#include "common/codepage.h"
#include "common/services.h"
#include "controls/numericedit.h"

#include <QFormLayout>
#include <QLabel>

#include <algorithm>

namespace editors {

namespace {

FrameSettings modifierSettings()
{
    FrameSettings s;
    s.RecordCode = 5010;
    s.Title = {0, 0, 0, "PLU Modifiers"};
    s.HelpContext = 16;
    s.Parser = LayoutParser::Merging;
    s.HasGrid = false;
    s.InitDataFallback = false;
    s.ShowSetupErrors = true;
    s.Font = FontScope::Window;
    return s;
}

constexpr int kDecimals = 3;
constexpr int kMaxLength = 6;  // 99.999: every value keeps its five digits
// Width of each value in the record, without the decimal separator that kMaxLength counts.
constexpr int kDigits = 5;

}  // namespace

TEditPluModifierFormKelv::TEditPluModifierFormKelv(job::EditorHost& host, const job::EditorClass& cls,
                                                   job::TActionA* entry)
    : EditorFrame(host, cls, entry, modifierSettings())
{
    resize(179, 236);
}

job::EditorBase* TEditPluModifierFormKelv::Create(job::EditorHost& host, const job::EditorClass& cls,
                                                  job::TActionA* entry)
{
    return new TEditPluModifierFormKelv(host, cls, entry);
}

void TEditPluModifierFormKelv::DispControl()
{
    struct Row { const char* edit; const char* label; const char* caption; };
    static const Row rows[3] = {{"StdEdt", "StdLb", "No Modifier (Qty)"},
                                {"Mod1Edt", "Mod1Lb", "Modifier 1 (Qty)"},
                                {"Mod2Edt", "Mod2Lb", "Modifier 2 (Qty)"}};
    auto* form = new QFormLayout(EditPane());
    for (int i = 0; i < 3; ++i) {
        auto* e = new controls::TVornNumericEdit;
        e->setObjectName(QString::fromLatin1(rows[i].edit));
        e->setDecimals(kDecimals);
        e->setMaxLength(kMaxLength);
        e->setText(QString());  // empty until a record is read
        // Every change counts, also while the record is read; the set-up
        // clears the flag afterwards.
        e->OnChange = [this] { MarkModified(); };
        e->OnValidChange = [this] { MarkModified(); };
        auto* label = new QLabel(QString::fromLatin1(rows[i].caption));
        label->setObjectName(QString::fromLatin1(rows[i].label));
        label->setBuddy(e);
        // The layout puts both widgets under the edit pane, which then owns them; edits_ only
        // points to them.
        form->addRow(label, e);
        edits_[i] = e;
    }
}

void TEditPluModifierFormKelv::SetDataToGrid(const orvik::TPresetDat& data, int)
{
    // A job whose layout has no V field leaves the edits as they are.
    const bool hasV = std::any_of(ExParList().begin(), ExParList().end(),
                                  [](const orvik::ParaField& f) { return f.Letter == 'V'; });
    if (!hasV)
        return;
    const char sep = common::SystemDecimalSeparator();
    for (const std::string& field : common::SplitTabText(data.Data)) {
        if (field.empty() || field[0] != 'V')
            continue;
        // A view into field, good for this pass only. "V01000/02500/10000/" gives 01000, 02500 and
        // 10000, then rest is empty and the loop ends. With fewer values the later edits keep
        // their text.
        std::string_view rest = std::string_view(field).substr(1);
        for (int i = 0; i < 3 && !rest.empty(); ++i) {
            const size_t slash = rest.find('/');
            const std::string_view value = rest.substr(0, slash);
            edits_[i]->setText(QString::fromStdString(orvik::FormatDecimalText(value, kDecimals, sep)));
            // Without the npos test, slash + 1 would wrap to 0 and the last value would be
            // repeated in the edits after it.
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
    }
}

std::string TEditPluModifierFormKelv::ModifierData() const
{
    std::string data = "V";
    for (const controls::TVornNumericEdit* e : edits_) {
        std::string digits = common::EncodeText(e->text());
        common::RightAlignDigits(digits, kDigits);
        // The third value gets its "/" too; the reader takes the empty rest after it as the end.
        data += digits + "/";
    }
    return data;
}

void TEditPluModifierFormKelv::WriteRecords(std::vector<ModRecord>& out)
{
    // All three values go out together, even if only one was changed.
    out.push_back({1, ModifierData()});
}

}  // namespace editors
