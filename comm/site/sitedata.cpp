/*
 * Holds the job lines of a register's queue and turns comma text into fields, jobs and locations
 * and back. JobLines keeps the queue order in entries_; an entry points into the shared text_ or
 * names a line in owned_ by index, and set moves an entry from the first kind to the second. The
 * first text that appendView can point into is the one the views share until clear. splitCommaText
 * is the reading half of the comma text and quoted the writing half, and the job functions are
 * built on both.
 */
#include "comm/site/sitedata.h"

#include "common/services.h"

namespace varrow::site {

namespace {

// The cast keeps bytes from 0x80 up out of the blanks where char is signed; uncast they would be
// negative and compare below the space.
bool blank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }
bool endOfField(char c) { return static_cast<unsigned char>(c) <= ' ' || c == ','; }

// A command character that can stand in a job line without quotes.
bool plainCommand(char c) { return !endOfField(c) && c != '"'; }

} // namespace

JobLines::JobLines(std::initializer_list<QByteArray> lines)
{
    for (const QByteArray &line : lines)
        append(line);
}

QByteArray JobLines::operator[](qsizetype i) const
{
    const Entry &entry = entries_[size_t(i)];
    return entry.owned >= 0 ? owned_[size_t(entry.owned)] : QByteArray(entry.data, qsizetype(entry.size));
}

std::string_view JobLines::view(qsizetype i) const
{
    const Entry &entry = entries_[size_t(i)];
    if (entry.owned < 0)
        return {entry.data, entry.size};
    const QByteArray &line = owned_[size_t(entry.owned)];
    return {line.constData(), size_t(line.size())};
}

// The index returned stays good because lines are added at the end of owned_ and removed by clear
// alone.
int32_t JobLines::own(const QByteArray &line)
{
    owned_.push_back(line);
    return int32_t(owned_.size() - 1);
}

// A view or a gap gets a new owned line; its old data and size stay but are ignored once owned is
// 0 or more, and isGap turns false.
void JobLines::set(qsizetype i, const QByteArray &line)
{
    Entry &entry = entries_[size_t(i)];
    if (entry.owned >= 0)
        owned_[size_t(entry.owned)] = line;
    else
        entry.owned = own(line);
}

void JobLines::append(const QByteArray &line) { entries_.push_back(Entry{nullptr, 0, own(line)}); }

void JobLines::insert(qsizetype i, const QByteArray &line)
{
    // The entries shift, but the line's bytes go to the end of owned_, so the order of that vector
    // is not the queue's.
    entries_.insert(entries_.begin() + i, Entry{nullptr, 0, own(line)});
}

void JobLines::clear()
{
    entries_.clear();
    owned_.clear();
    text_.clear();
}

void JobLines::appendView(const QByteArray &text, std::string_view line)
{
    const char *begin = text.constData();
    // The whole line must lie inside text and its length must fit the 32-bit size. text_ shares
    // the bytes of text and so keeps the pointers good; a line from a second text is copied
    // instead.
    const bool inside = line.data() >= begin && line.data() + line.size() <= begin + text.size() && line.size() <= UINT32_MAX;
    if (inside && (text_.isNull() || text_.constData() == begin)) {
        if (text_.isNull())
            text_ = text;
        entries_.push_back(Entry{line.data(), uint32_t(line.size()), -1});
        return;
    }
    append(QByteArray(line.data(), qsizetype(line.size())));
}

void JobLines::appendGap()
{
    // The line a job read from nothing gives (no command, done).
    static const QByteArray empty = FormatComJobLine(TComJob{0, 0, {}, {}, 0, {}, 0, 0});
    // The empty line is static, so the pointer to it outlives this object.
    entries_.push_back(Entry{empty.constData(), uint32_t(empty.size()), kGap});
}

ByteList splitCommaText(const QByteArray &line)
{
    // For example a,"b ""c""",,d, gives four fields: a, then b "c", then an empty one, then d. A
    // quote left open runs to the end of the text.
    ByteList fields;
    const char *p = line.constData();
    const char *end = p + line.size();
    // A zero byte ends the text.
    if (const void *zero = memchr(p, 0, size_t(line.size())))
        end = static_cast<const char *>(zero);
    while (p < end && blank(*p))
        ++p;
    while (p < end) {
        QByteArray field;
        if (*p == '"') {
            ++p;
            while (p < end) {
                if (*p == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += *p++;
            }
        } else {
            const char *start = p;
            while (p < end && !endOfField(*p))
                ++p;
            field = QByteArray(start, p - start);
        }
        fields.append(field);
        while (p < end && blank(*p))
            ++p;
        if (p < end && *p == ',') {
            ++p;
            while (p < end && blank(*p))
                ++p;
        }
    }
    return fields;
}

QByteArray quoted(const QByteArray &value)
{
    QByteArray out;
    out.reserve(value.size() + 2);
    out += '"';
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

QByteArray joinCommaText(const ByteList &fields)
{
    // Written as nothing, a single empty field would read back as no field at all.
    if (fields.size() == 1 && fields.first().isEmpty())
        return "\"\"";
    QByteArray out;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const QByteArray &field = fields[i];
        bool needsQuotes = false;
        for (char c : field)
            needsQuotes = needsQuotes || endOfField(c) || c == '"';
        out += needsQuotes ? quoted(field) : field;
    }
    return out;
}

int32_t numberOr(const QByteArray &text, int32_t def)
{
    const std::optional<int> value = common::DecimalValue(std::string_view(text.constData(), size_t(text.size())));
    return value ? *value : def;
}

TComJob ParseComJobLine(const QByteArray &line)
{
    TComJob job;
    const ByteList f = splitCommaText(line);
    // A line with any other count gives a default job with status -1. A bare comma at the end does
    // not make an eighth field.
    if (f.size() != 8) {
        job.Status = -1;
        return job;
    }
    job.Cmd = f[0].isEmpty() ? 0 : f[0][0];
    job.Sub = numberOr(f[1], 0);
    job.Text = f[2];
    job.FileName = f[3];
    job.Status = numberOr(f[4], -1);
    job.Caption = f[5];
    job.Append = numberOr(f[6], 0);
    job.Header = numberOr(f[7], 0);
    return job;
}

QByteArray FormatComJobLine(const TComJob &job)
{
    QByteArray line;
    // A command that is no plain character is quoted, so that it can never add a field.
    if (job.Cmd != 0)
        line += plainCommand(job.Cmd) ? QByteArray(1, job.Cmd) : quoted(QByteArray(1, job.Cmd));
    line += ',' + QByteArray::number(job.Sub);
    line += ',' + quoted(job.Text);
    line += ',' + quoted(job.FileName);
    line += ',' + QByteArray::number(job.Status);
    line += ',' + quoted(job.Caption);
    line += ',' + QByteArray::number(job.Append);
    line += ',' + QByteArray::number(job.Header);
    return line;
}

int32_t locationId(const QByteArray &line)
{
    // Cuts at the first comma without splitting the line: 7,Main gives 7, and a number that cannot
    // be read gives 1.
    const int comma = line.indexOf(',');
    return numberOr(comma < 0 ? line : line.left(comma), 1);
}

QByteArray locationName(const QByteArray &line)
{
    const ByteList fields = splitCommaText(line);
    return fields.size() > 1 ? fields[1] : QByteArray();
}

} // namespace varrow::site
