// A read-only view of one of the job's lists for the keyboard editor's
// combos: the PLU combos show "----------" first (the list's own first item
// when it is that already), the clerk and media name combos the list without
// its first entry, their number combos "1" .. "n" zero-padded to the digits
// of n. Nothing is copied: a list of 100,000 PLUs is viewed as it is, and
// Reload() shows the list's current state.
#pragma once

#include "app/core/joblists.h"
#include "common/codepage.h"

#include <QAbstractListModel>

namespace keyboard {

class JobListModel : public QAbstractListModel {
public:
    enum Mode { WithNoItem, WithoutFirst, Numbers };
    static constexpr const char *kNoItem = "----------";

    JobListModel(const orvik::NamedList &list, Mode mode, QObject *parent)
        : QAbstractListModel(parent), list_(list), mode_(mode)
    {
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (parent.isValid())
            return 0;
        const int n = int(list_.items.size());
        return mode_ == WithNoItem ? n + (ownHeader() ? 0 : 1) : std::max(0, n - 1);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({}))
            return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int row = index.row();
        switch (mode_) {
        case WithNoItem: {
            const int i = row - (ownHeader() ? 0 : 1);
            return i < 0 ? QString::fromLatin1(kNoItem) : common::DecodeText(list_.items[std::size_t(i)]);
        }
        case WithoutFirst: return common::DecodeText(list_.items[std::size_t(row + 1)]);
        case Numbers: {
            const int n = rowCount({});
            return QStringLiteral("%1").arg(row + 1, int(QString::number(n).size()), 10, QLatin1Char('0'));
        }
        }
        return {};
    }
    // The bytes of a row as the list holds them ("" for the no-item row and numbers).
    std::string bytes(int row) const
    {
        if (row < 0 || row >= rowCount({}))
            return {};
        if (mode_ == WithNoItem) {
            const int i = row - (ownHeader() ? 0 : 1);
            return i < 0 ? std::string() : list_.items[std::size_t(i)];
        }
        return mode_ == WithoutFirst ? list_.items[std::size_t(row + 1)] : std::string();
    }
    // The list changed: views show it anew.
    void Reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    bool ownHeader() const { return !list_.items.empty() && list_.items.front() == kNoItem; }
    const orvik::NamedList &list_;
    Mode mode_;
};

} // namespace keyboard
