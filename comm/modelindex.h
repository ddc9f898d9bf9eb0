// The model index "para/para.idx" beside the library: model entries, numbered texts
// and the lines of the model tree. Plain logic, no widget.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace varrow {

// One line of the model tree (also the model chosen in the selection dialog).
struct ModelRecord {
    int depth = 0;        // 1 for top level; 0: the line is not shown
    QByteArray nodeText;  // at most 128 characters
    int modelCode = 0;    // 0 for a group node
    QString paraFile;     // full path of the parameter file; empty for a group
};

// The tree keeps at most this many records; further tree lines are not shown.
inline constexpr int kMaxModelRecords = 512;
inline constexpr int kMaxNodeText = 128;

enum class MessageIcon { None, Error, Warning };

// The result of a lookup and the message it asks to show (empty when none).
struct IndexLookup {
    QByteArray value;  // a path (local 8-bit) or a numbered text; empty when none
    QString message;
    MessageIcon icon = MessageIcon::None;
};

class ModelIndex {
public:
    explicit ModelIndex(QString folder);  // the folder that holds "para" and "InitData"

    QString indexPath() const;  // the index file, found ignoring letter case
    bool exists() const;

    IndexLookup findParaFile(int modelCode) const;
    IndexLookup findInitDataFile(int modelCode) const;
    IndexLookup findIndexText(int number) const;

    // One line of the index as a tree record (depth 0 when it is no shown tree line).
    ModelRecord adjReadStr(const QByteArray &line) const;
    // The shown tree records of the index, in file order (at most kMaxModelRecords).
    std::vector<ModelRecord> modelRecords() const;

private:
    std::vector<QByteArray> lines() const;
    IndexLookup missingIndex(MessageIcon icon) const;
    QByteArray entryField(int modelCode, int field) const;

    QString folder_;
};

// For records in file order, the index of each record's parent node (-1: top level),
// by the rules of the model tree: depth 1 is top level; the same depth as the previous
// record a sibling of the last node; a greater depth a child of the last node; a
// smaller one a child of the nearest ancestor of the last node whose level is below
// depth - 1.
std::vector<int> modelTreeParents(const std::vector<ModelRecord> &records);

// Text helpers of the index lines.
QByteArray cutComment(const QByteArray &text);     // cut from the first ';', trim blanks
int readDecimal(const QByteArray &text, int fallback);  // the whole text as a decimal integer

} // namespace varrow
