/*
 * Looks up model files and numbered texts in a text index and reads its model tree. The start of a
 * line tells its kind: '#' opens a model entry with fields split by ':', 'T' a numbered text,
 * while a tree line has a '.' followed by two backslashes. Each lookup reads the file again
 * through lines(), so a changed index counts from the next call. Tree lines pass through
 * adjReadStr, which hides models without a parameter file, and modelTreeParents then turns the
 * depths of the shown records into parent positions.
 */
#include "comm/modelindex.h"

#include "comm/services.h"
#include "common/filelayer.h"

#include <QDir>
#include <QFileInfo>

namespace varrow {

namespace {

const char kIndexName[] = "para/para.idx";

QByteArray trimBlanks(const QByteArray &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    return text.mid(from, to - from);
}

// The text up to the next ':' and the rest after it (empty when there is none).
QByteArray takeField(QByteArray &rest)
{
    // Once the last field is taken, rest is empty and further calls keep giving empty text, so a
    // line with too few fields reads as having empty ones. "a:b" gives "a", then "b", then "".
    const qsizetype colon = rest.indexOf(':');
    if (colon < 0) {
        QByteArray field = rest;
        rest.clear();
        return field;
    }
    QByteArray field = rest.left(colon);
    rest = rest.mid(colon + 1);
    return field;
}

QString fileMessage(const QString &path)
{
    return QStringLiteral("\"%1\" \n%2").arg(QDir::toNativeSeparators(path), formText(1, 4, 6));
}

} // namespace

QByteArray cutComment(const QByteArray &text)
{
    const qsizetype semi = text.indexOf(';');
    return trimBlanks(semi < 0 ? text : text.left(semi));
}

int readDecimal(const QByteArray &text, int fallback)
{
    // The whole text must be a number: " 12 " gives 12, but "12x", an empty text or a value beyond
    // the int range gives the fallback.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

ModelIndex::ModelIndex(QString folder) : folder_(std::move(folder)) {}

QString ModelIndex::indexPath() const { return common::ResolvePathNoCase(folder_, QString::fromLatin1(kIndexName)); }

bool ModelIndex::exists() const { return QFileInfo(indexPath()).isFile(); }

std::vector<QByteArray> ModelIndex::lines() const
{
    std::vector<std::string> raw;
    common::ReadTextLines(indexPath(), raw);
    std::vector<QByteArray> out;
    out.reserve(raw.size());
    for (const std::string &line : raw)
        out.emplace_back(line.data(), qsizetype(line.size()));
    return out;
}

// The caller picks the icon: Error for a parameter file, Warning for initial data and numbered
// texts.
IndexLookup ModelIndex::missingIndex(MessageIcon icon) const
{
    IndexLookup result;
    result.message = fileMessage(indexPath());
    result.icon = icon;
    return result;
}

// Field 5 (parameter file) or 6 (initial-data file) of the first entry of the model.
QByteArray ModelIndex::entryField(int modelCode, int field) const
{
    for (const QByteArray &line : lines()) {
        if (!line.startsWith('#'))
            continue;
        const qsizetype colon = line.indexOf(':');
        // The code is taken from the line before its comment is cut, and one that cannot be read
        // counts as 0.
        const QByteArray code = colon < 0 ? line.mid(1) : line.mid(1, colon - 1);
        if (readDecimal(code, 0) != modelCode)
            continue;
        // Cutting the comment before splitting keeps a ':' behind the ';' from making a field. In
        // "#12:a:b:c:p.par:i.dat" the first call takes "#12", then the loop reaches p.par for
        // field 5 and i.dat for field 6.
        QByteArray rest = cutComment(line);
        takeField(rest);  // the model code
        QByteArray value;
        for (int i = 2; i <= field; ++i)
            value = takeField(rest);
        // The first entry with the code decides, even when its field is empty; later duplicates
        // are not looked at.
        return value;
    }
    return {};
}

IndexLookup ModelIndex::findParaFile(int modelCode) const
{
    if (!exists())
        return missingIndex(MessageIcon::Error);
    IndexLookup result;
    const QByteArray name = entryField(modelCode, 5);
    if (name.isEmpty())
        return result;
    QString found;
    // A listed file that is not found gives an empty value and no message, which adjReadStr takes
    // as the sign to hide the tree line. findInitDataFile reports the same case.
    if (common::FindPathNoCase(folder_, QStringLiteral("para/") + QString::fromLocal8Bit(name), found) && QFileInfo(found).isFile())
        result.value = QFile::encodeName(found);
    return result;
}

IndexLookup ModelIndex::findInitDataFile(int modelCode) const
{
    if (!exists())
        return missingIndex(MessageIcon::Warning);
    IndexLookup result;
    const QByteArray name = entryField(modelCode, 6);
    if (name.isEmpty())
        return result;
    const QString relative = QStringLiteral("InitData/") + QString::fromLocal8Bit(name);
    QString found;
    if (common::FindPathNoCase(folder_, relative, found) && QFileInfo(found).isFile()) {
        result.value = QFile::encodeName(found);
    } else {
        result.message = fileMessage(common::ResolvePathNoCase(folder_, relative));
        result.icon = MessageIcon::Warning;
    }
    return result;
}

IndexLookup ModelIndex::findIndexText(int number) const
{
    if (!exists())
        return missingIndex(MessageIcon::Warning);
    IndexLookup result;
    for (const QByteArray &line : lines()) {
        if (!line.startsWith('T'))
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArray code = colon < 0 ? line.mid(1) : line.mid(1, colon - 1);
        if (readDecimal(code, 0) != number)
            continue;
        const QByteArray cut = cutComment(line);
        // Only the first ':' separates, so "T7:a:b ; note" gives "a:b". A line without ':' gives
        // an empty text.
        const qsizetype textStart = cut.indexOf(':');
        result.value = textStart < 0 ? QByteArray() : cut.mid(textStart + 1);
        return result;
    }
    return result;
}

// Depth is set last, so each early return leaves it at 0 and modelRecords skips the line, even if
// the node text is already filled.
ModelRecord ModelIndex::adjReadStr(const QByteArray &line) const
{
    ModelRecord record;
    const qsizetype dot = line.indexOf('.');
    const qsizetype semi = line.indexOf(';');
    // A ';' ahead of the first '.' puts the dot inside a comment.
    if (dot < 0 || (semi >= 0 && semi < dot))
        return record;
    QByteArray rest = line.mid(dot);
    const qsizetype slash = rest.indexOf('\\');
    if (slash < 0)
        return record;
    // The depth is the distance from the first '.' to the backslash, so it is at least 1. In
    // "..\Pump\12" it is 2, the node text is Pump and the code 12.
    int depth = int(slash);
    rest = rest.mid(slash + 1);
    const qsizetype second = rest.indexOf('\\');
    if (second < 0)
        return record;
    record.nodeText = rest.left(std::min<qsizetype>(second, kMaxNodeText));
    // The fallback -1 keeps an unreadable code apart from a written 0, which marks a group.
    const int code = readDecimal(cutComment(rest.mid(second + 1)), -1);
    if (code < 0)
        return record;
    if (code != 0) {
        const IndexLookup para = findParaFile(code);
        if (para.value.isEmpty())
            return record;
        record.modelCode = code;
        record.paraFile = QFile::decodeName(para.value);
    }
    record.depth = depth;
    return record;
}

std::vector<ModelRecord> ModelIndex::modelRecords() const
{
    std::vector<ModelRecord> records;
    for (const QByteArray &line : lines()) {
        ModelRecord record = adjReadStr(line);
        if (record.depth == 0)
            continue;
        // Tested after the depth, so hidden lines do not use up the limit.
        if (int(records.size()) >= kMaxModelRecords)
            break;
        records.push_back(std::move(record));
    }
    return records;
}

// A parent is either -1 or a position before its record, which lets MakeModelList create the nodes
// in one pass.
std::vector<int> modelTreeParents(const std::vector<ModelRecord> &records)
{
    std::vector<int> parents;
    std::vector<int> levels;  // level of each node, 0 for top level
    parents.reserve(records.size());
    levels.reserve(records.size());
    int previousDepth = 1;
    for (size_t i = 0; i < records.size(); ++i) {
        const int depth = records[i].depth;
        const int last = int(i) - 1;
        int parent = -1;
        if (depth == 1 || last < 0) {
            parent = -1;
        } else if (depth == previousDepth) {
            parent = parents[size_t(last)];
        } else if (depth > previousDepth) {
            parent = last;
        } else {
            parent = last;
            // For depths 1, 2, 3, 2 the last record starts at position 2 (level 2), climbs past
            // position 1 (level 1) and stops at position 0 (level 0), which becomes its parent.
            while (parent >= 0 && levels[size_t(parent)] >= depth - 1)
                parent = parents[size_t(parent)];
        }
        parents.push_back(parent);
        // The level is the real nesting and can be less than depth - 1 where lines skip a depth:
        // depths 1, 3 give levels 0, 1.
        levels.push_back(parent < 0 ? 0 : levels[size_t(parent)] + 1);
        previousDepth = depth;
    }
    return parents;
}

} // namespace varrow
