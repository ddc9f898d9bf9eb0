/*
 * Serves the job's PLU, cooking and group-A lists to combo boxes through two layers. One shared
 * JobChoiceModel per kind reads the current job lists on demand and keeps only a row count, a
 * change number and a PLU code index. Each window wraps it in a ChoiceWithLead, which may shift
 * rows by one for its own first item. Of() refreshes the shared model; a change there resets it,
 * the wrapper passes the reset on and then puts registered boxes back on their earlier choice.
 */
#include "editors/tables/choicemodels.h"

#include "app/core/joblists.h"
#include "app/core/jobtables.h"
#include "common/codepage.h"
#include "controls/commatext.h"
#include "controls/multicolcombobox.h"

#include <QComboBox>
#include <QCoreApplication>

namespace editors {

namespace {

const orvik::NamedList& listOf(ChoiceKind kind)
{
    const orvik::DataLists& l = orvik::jobTables().Lists;
    switch (kind) {
    case ChoiceKind::Plu: return l.PluNameList;
    case ChoiceKind::Cooking: return l.CookingList;
    case ChoiceKind::GroupA: return l.GroupANameList;
    }
    return l.PluNameList;
}

QString lineOf(const QString& code, const QString& name)
{
    return controls::JoinCommaText({code, name});
}

}  // namespace

// Builds the model on first use and refreshes it on each call, so asking for a model is also what
// picks up replaced job lists.
JobChoiceModel& JobChoiceModel::Of(ChoiceKind kind)
{
    static JobChoiceModel* models[3] = {};
    JobChoiceModel*& m = models[int(kind)];
    if (!m) {
        m = new JobChoiceModel(kind);
        // Gone with the application, as every window that shows it.
        m->setParent(QCoreApplication::instance());
        // The lambda refers to the slot in the static array, not to a local, so it stays valid
        // after this call. Clearing the slot lets a later call build a new model instead of
        // returning a dangling pointer.
        QObject::connect(m, &QObject::destroyed, [&m] { m = nullptr; });
    }
    m->Refresh();
    return *m;
}

JobChoiceModel::JobChoiceModel(ChoiceKind kind) : kind_(kind) {}

// seen_ starts with all bits set, so the first call normally differs from the change number and
// fills the model.
bool JobChoiceModel::Refresh()
{
    const std::uint64_t now = orvik::JobListChanges();
    if (now == seen_)
        return false;
    beginResetModel();
    seen_ = now;
    const orvik::NamedList& names = listOf(kind_);
    made_ = names.made;
    const int size = int(names.items.size());
    switch (kind_) {
    case ChoiceKind::Plu: {
        const auto& codes = orvik::jobTables().Lists.PluCodeList.items;
        // The shorter list decides, so a row has both a code and a name: 5 names with 4 codes give
        // 4 rows.
        count_ = std::min(size, int(codes.size()));
        index_.Build(codes);
        break;
    }
    case ChoiceKind::Cooking: count_ = size; break;
    // Entry 0 is not offered, so 4 entries give 3 rows; the max keeps an empty list at 0 instead
    // of -1.
    case ChoiceKind::GroupA: count_ = std::max(0, size - 1); break;
    }
    endResetModel();
    return true;
}

std::string JobChoiceModel::Code(int row) const
{
    if (row < 0 || row >= count_)
        return {};
    if (kind_ == ChoiceKind::Plu) {
        const auto& codes = orvik::jobTables().Lists.PluCodeList.items;
        return size_t(row) < codes.size() ? codes[size_t(row)] : std::string();
    }
    // Numbers follow the list entry: row 0 is "1" for groups, whose entry 0 is skipped, and "0"
    // for cooking.
    return std::to_string(kind_ == ChoiceKind::GroupA ? row + 1 : row);
}

std::string JobChoiceModel::Name(int row) const
{
    if (row < 0 || row >= count_)
        return {};
    const auto& items = listOf(kind_).items;
    const size_t at = size_t(kind_ == ChoiceKind::GroupA ? row + 1 : row);
    return at < items.size() ? items[at] : std::string();
}

int JobChoiceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }
int JobChoiceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant JobChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count_)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return common::DecodeText(index.column() == 0 ? Code(index.row()) : Name(index.row()));
    if (role == controls::TMultiColComboBox::LineRole)
        return lineOf(common::DecodeText(Code(index.row())), common::DecodeText(Name(index.row())));
    return {};
}

// ---- the window's own first item ---------------------------------------------------

ChoiceWithLead::ChoiceWithLead(JobChoiceModel& source, bool lead, QString leadCode, QString leadName,
                               QObject* parent)
    : QAbstractTableModel(parent), source_(source), lead_(lead), leadCode_(std::move(leadCode)),
      leadName_(std::move(leadName))
{
    // While resetting_ is set, index changes that the boxes make because of the reset are not
    // taken for a new choice and the noted codes survive.
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        resetting_ = true;
        beginResetModel();
    });
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        // The boxes must see the new rows before a choice is set again, so the reset ends first.
        // resetting_ is cleared last because restoreChoices itself changes box indexes.
        endResetModel();
        restoreChoices();
        resetting_ = false;
    });
}

void ChoiceWithLead::KeepChoiceOf(QComboBox* box)
{
    std::erase_if(kept_, [](const Kept& k) { return !k.box; });
    kept_.push_back({box, -1, {}});
    // The code is taken as the box's item changes: once the job's lists are
    // replaced the source's rows already hold the new list, before its reset.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box](int row) {
        if (!resetting_)
            noteChoice(box, row);
    });
    noteChoice(box, box->currentIndex());
}

void ChoiceWithLead::noteChoice(QComboBox* box, int row)
{
    for (Kept& k : kept_)
        if (k.box == box) {
            // A box that shows another model gets row -1, which restoreChoices skips. The lead
            // item keeps its row but has no code.
            k.row = box->model() == this ? row : -1;
            const int source = SourceRow(k.row);
            k.code = k.row >= 0 && source >= 0 ? source_.Code(source) : std::string();
        }
}

void ChoiceWithLead::restoreChoices()
{
    const int rows = rowCount();
    for (Kept& k : kept_) {
        if (!k.box || k.box->model() != this || k.row < 0)
            continue;
        int row = 0;
        if (SourceRow(k.row) >= 0) {
            // PLUs by their code; numbered lists (cooking, groups) by their number.
            const int source = source_.Kind() == ChoiceKind::Plu ? source_.FindCode(k.code) : SourceRow(k.row);
            // With a lead item, a PLU noted at row 3 and now at source row 5 goes to row 6. A code
            // no longer found, or a number past the end, falls back to row 0.
            row = source >= 0 && source < source_.Count() ? source + (lead_ ? 1 : 0) : 0;
        }
        k.box->setCurrentIndex(rows > 0 ? row : -1);
        noteChoice(k.box, k.box->currentIndex());
    }
}

QString ChoiceWithLead::CodeText(int row) const
{
    if (lead_ && row == 0)
        return leadCode_;
    // With width 3, "7" becomes "007"; longer codes stay whole and the lead code is never filled.
    QString code = common::DecodeText(source_.Code(SourceRow(row)));
    if (code.size() < codeWidth_)
        code = code.rightJustified(codeWidth_, QLatin1Char('0'));
    return code;
}

QString ChoiceWithLead::NameText(int row) const
{
    return lead_ && row == 0 ? leadName_ : common::DecodeText(source_.Name(SourceRow(row)));
}

int ChoiceWithLead::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : source_.Count() + (lead_ ? 1 : 0);
}

int ChoiceWithLead::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant ChoiceWithLead::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == 0 ? CodeText(index.row()) : NameText(index.row());
    if (role == controls::TMultiColComboBox::LineRole)
        return lineOf(CodeText(index.row()), NameText(index.row()));
    return {};
}

}  // namespace editors
