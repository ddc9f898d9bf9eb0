// The job's PLUs, cooking instructions and group-A names as item models
// that every choice box of every window shares. A model reads the job lists
// in place (nothing is copied) and is reset only when a job list was
// replaced since its last look (orvik::JobListChanges). Each window puts its
// own item 0 in front through a thin ChoiceWithLead.
//
// Two columns: 0 the code (or number), 1 the name; the comma line of
// TMultiColComboBox ("code,\"name\"") under its LineRole on both.
#pragma once

#include "app/core/combopattern.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;

namespace editors {

enum class ChoiceKind {
    Plu,      // PluCodeList / PluNameList, one row per PLU
    Cooking,  // CookingList, row i = entry i (its "----------" first), number i
    GroupA    // GroupANameList without its first entry, numbers 1, 2, ...
};

class JobChoiceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The process-wide model of a kind.
    static JobChoiceModel& Of(ChoiceKind kind);

    // Takes the job lists again when they changed since the last look
    // (a model reset); true when it did.
    bool Refresh();

    ChoiceKind Kind() const { return kind_; }
    int Count() const { return count_; }
    std::string Code(int row) const;
    std::string Name(int row) const;
    // Position of a PLU code by its value (Plu only), -1 when none.
    int FindCode(std::string_view code) const { return index_.Find(code); }
    const orvik::PluCodeIndex& CodeIndex() const { return index_; }
    // The list was built for this job (its made flag).
    bool Made() const { return made_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    explicit JobChoiceModel(ChoiceKind kind);
    ChoiceKind kind_;
    std::uint64_t seen_ = ~std::uint64_t(0);
    int count_ = 0;
    bool made_ = false;
    orvik::PluCodeIndex index_;
};

// A shared model with one item of the window's own in front (row 0); rows
// 1.. are the source's rows 0... Without a lead item the rows are the
// source's.
class ChoiceWithLead : public QAbstractTableModel {
    Q_OBJECT
public:
    ChoiceWithLead(JobChoiceModel& source, bool lead, QString leadCode, QString leadName, QObject* parent);
    JobChoiceModel& Source() const { return source_; }
    bool HasLead() const { return lead_; }
    // The source row of a row here (-1 for the lead item).
    int SourceRow(int row) const { return lead_ ? row - 1 : row; }
    QString CodeText(int row) const;
    QString NameText(int row) const;
    // Codes left-filled with "0" to this width (the group numbers of a box).
    void SetCodeWidth(int width) { codeWidth_ = width; }
    // The box keeps the item it shows by its code when the job's lists are
    // taken anew (a PLU sorted, renamed or deleted elsewhere): the same PLU,
    // not the same list position; the lead item (row 0) when it is gone.
    void KeepChoiceOf(QComboBox* box);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    JobChoiceModel& source_;
    bool lead_;
    QString leadCode_, leadName_;
    int codeWidth_ = 0;
    struct Kept {
        QPointer<QComboBox> box;
        int row = -1;        // the box's row as the user left it
        std::string code;    // its source code (a PLU's code) then
    };
    std::vector<Kept> kept_;
    bool resetting_ = false;
    void noteChoice(QComboBox* box, int row);
    void restoreChoices();
};

}  // namespace editors
