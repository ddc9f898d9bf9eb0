// The records of a site file's nodes, the job line of a register's queue and the
// comma text they are written in. All texts are bytes of the file's code page.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace varrow::site {

using ByteList = QList<QByteArray>;

// The job lines of a register's queue, in queue order. A line read from a site file
// stays where it was read, in the file's text (held once, however many registers
// and lines point into it); a line set or added since holds its own bytes. A site
// file of millions of job lines is so kept at little more than its own size.
class JobLines {
public:
    JobLines() = default;
    JobLines(std::initializer_list<QByteArray> lines);

    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    QByteArray operator[](qsizetype i) const;
    // The bytes of a line, valid until the line is set or the lines cleared.
    std::string_view view(qsizetype i) const;
    void set(qsizetype i, const QByteArray &line);
    void append(const QByteArray &line);
    void insert(qsizetype i, const QByteArray &line);
    void clear();
    // A line of text (a view into it): kept as a view when it lies in text.
    void appendView(const QByteArray &text, std::string_view line);
    // A place the file's numbering skips (no line of that number): read as the
    // empty job line, written as nothing until a line is set there.
    void appendGap();
    bool isGap(qsizetype i) const { return entries_[size_t(i)].owned == kGap; }

    class const_iterator {
    public:
        const_iterator(const JobLines *lines, qsizetype i) : lines_(lines), i_(i) {}
        QByteArray operator*() const { return (*lines_)[i_]; }
        const_iterator &operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return i_ != other.i_; }

    private:
        const JobLines *lines_;
        qsizetype i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    static constexpr int32_t kGap = -2;
    struct Entry {
        const char *data = nullptr;  // a line in text_ (when owned < 0; of a gap, the empty job line)
        uint32_t size = 0;
        int32_t owned = -1;          // else the line in owned_; kGap: a gap
    };
    int32_t own(const QByteArray &line);

    std::vector<Entry> entries_;
    QByteArray text_;                // the text the views point into, shared, never changed
    std::vector<QByteArray> owned_;  // lines set or added since
};

// One site (level 0 of both views).
struct TSiteData {
    int32_t ID = -1;
    QByteArray Name;
    QByteArray Section;
    ByteList Locations;  // "ID,name" comma text, one per location
    // Where the file's location numbering has a gap: the number each line was
    // read from, so that a save writes each under its own and makes nothing of
    // the gap. Empty for numbering without a gap, and once the site editor adds
    // or removes a location (the lines are then numbered anew).
    QList<int32_t> LocationKeys;
    int32_t LocationsRead = 0;  // the numbers read, 1 to this: a save leaves none of them behind
};

// One register network (level 1 of the network view).
struct TNetData {
    int32_t ID = 0;
    QByteArray Name;
    int32_t Model = 1;
    int32_t ConnectType = 0;
    int32_t MasterID = 62;
    bool UseModem = false;
    QByteArray TelNo, InitModem, SetupModem;
    QByteArray PORT, BaudRate, DataLen, Parity, Stop;
    QByteArray Separator;
    QByteArray Section;
    QByteArray FTP;
    QByteArray Branch;
    QByteArray ErrorStatus;
    bool PCServe = false;
    QByteArray HOST, UserName, Password;
};

// One register (level 2 of both views).
struct TECRData {
    int32_t ID = 1;
    QByteArray Name;
    int32_t LocationID = 1;
    int32_t IRCID = 1;
    QByteArray ID1, ID2;
    int32_t RetryCnt = 3;
    bool Checked = false;
    JobLines Jobs;  // job lines in queue order
    int32_t JobsRead = 0;  // the ComJob numbers read, 1 to this: a save leaves none of them behind
    int32_t NetworkID = 0;  // set by the location-view loader only
    QByteArray Section;
    QByteArray IPAddress, PortNo;
    bool DefPortNo = true;
    bool PASVMode = false;
};

// One job as parsed from a job line.
struct TComJob {
    char Cmd = 0;
    int32_t Sub = 0;
    QByteArray Text, FileName;
    int32_t Status = -1;  // -1 not run, 0 done, else the last run's result
    QByteArray Caption;
    int32_t Append = 0;
    int32_t Header = 0;
};

inline bool largeModel(int32_t model) { return model >= 200 && model <= 399; }

// Comma text: fields split at commas and at blanks outside double quotes; a quoted
// field reads two quotes as one; a comma at the end adds no field.
ByteList splitCommaText(const QByteArray &line);
// A field in double quotes with inner quotes doubled when it holds a blank or
// control character, a quote or a comma; a single empty field is written "".
QByteArray joinCommaText(const ByteList &fields);
// The value in double quotes, inner quotes doubled.
QByteArray quoted(const QByteArray &value);

// A decimal number, or def when the text is none.
int32_t numberOr(const QByteArray &text, int32_t def);

TComJob ParseComJobLine(const QByteArray &line);
QByteArray FormatComJobLine(const TComJob &job);

// The ID and the name of a location line.
int32_t locationId(const QByteArray &line);
QByteArray locationName(const QByteArray &line);

} // namespace varrow::site
