// EDF lines to the large-register value lines of the list file and the
// deletions of its "d" companion.
#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"
#include "comm/convert/largefields.h"
#include "comm/convert/pieces.h"
#include "comm/convert/presetline.h"

#include "common/filelayer.h"
#include "common/sendrules.h"

#include <QString>

#include <algorithm>
#include <atomic>

namespace varrow::convert {

namespace {

// The longest key-text block line: a register's receive frame holds 4,096
// bytes, the line with its end, the frame's start, sequence number, end and
// check character.
constexpr size_t kLongestBlockLine = 4096 - 7;

// How each record kind goes is the send rules' table; the letters that
// hold several values are this writer's.
using Kind = common::LargeSend;

Kind kindOf(int code) { return common::LargeSendOf(code); }

bool isMultiValued(Kind kind, char c)
{
    std::string_view letters;
    switch (kind) {
    case Kind::Media: letters = "BFITUVWXY"; break;
    case Kind::Table: letters = "BFILTVWXY"; break;
    case Kind::List: letters = "BFGIPTUVWXY"; break;
    case Kind::Key: case Kind::PluLink: letters = "M"; break;
    case Kind::Plu: letters = "CDFJP"; break;
    case Kind::LookUp: letters = "CDFP"; break;
    default: return false;
    }
    return letters.find(c) != std::string_view::npos;
}

struct Converted {
    std::string line;
    bool deletion = false;
    // A key-text record: its line depends on the key texts before it. When
    // pieces are converted at once it is made later (keyTextLater), in job
    // order, once every piece is converted.
    bool keyText = false;
    bool keyTextLater = false;
};

// Converts records one after the other. Its first failure is its own: the
// pieces of a job each have a writer, and the job's first failure is the
// first in job order.
class LargeWriter {
public:
    LargeWriter(const Converter& cv, const std::string& paraText1213, int result = ResultOk)
        : cv_(cv), paraText1213_(paraText1213), result_(result)
    {
    }
    // The record's value line into out (out.line empty: nothing to write).
    // Key-text records only say so (out.keyTextLater) unless keyTextsNow.
    void convert(const ParaDat& dat, const PresetLine& rec, Converted& out, bool keyTextsNow);
    void keyText(const ParaDat& dat, const PresetLine& rec, Converted& out);
    // The block line of the keys read since the last one, when there are
    // any: the last block of a job, or of a group the job does not fill.
    bool openBlock(std::string& line);
    int result() const { return result_; }
    // The record and field of a result 37 for a value longer than its field.
    const FieldFault& fault() const { return fault_; }

private:
    void lead(std::string& line, const ParaDat& dat) const
    {
        appendDecimal(line, uint32_t(dat.param2 < 0 ? 0 : dat.param2));
    }
    void fail(int code)
    {
        if (result_ == ResultOk)
            result_ = code;
    }
    bool ok() const { return result_ == ResultOk; }
    // A value of the record being converted does not fit the field of letter.
    void failField(char letter)
    {
        if (!ok())
            return;
        result_ = ResultBadField;
        fault_.code = uint32_t(rec_ ? rec_->code : 0);
        fault_.letter = letter;
        fault_.number = rec_ ? recordNameOf(*rec_) : std::string();
    }
    // The value appended for a field `width` characters wide: false (and 37)
    // when it does not fit. A "/" that ends the value closes its list and
    // is not counted.
    bool fitted(std::string_view& value, char letter, int width)
    {
        std::string_view body = value;
        const size_t slash = !body.empty() && body.back() == '/' ? 1 : 0;
        body.remove_suffix(slash);
        if (!fitNumberToWidth(body, width)) {
            failField(letter);
            return false;
        }
        value = std::string_view(body.data(), body.size() + slash);
        return true;
    }
    // A key code (R, or the code of a deletion) for a field `width` wide: false
    // (and 37) when it holds a character a code of its record's kind cannot
    // hold, or does not fit.
    bool keyFitted(std::string_view& value, char letter, int width)
    {
        const common::KeyKind kind =
            common::KeyKindOfRecord(rec_ ? int(rec_->code) : 0).value_or(common::KeyKind::Customer);
        if (!fitKeyCode(kind, value, width)) {
            failField(letter);
            return false;
        }
        return true;
    }
    void leadNumber(std::string& line, const ParaDat& dat, int recNo) const
    {
        lead(line, dat);
        line += cv_.separator;
        if (recNo < 0)
            line += '-';
        appendDecimal(line, uint32_t(recNo < 0 ? -int64_t(recNo) : recNo));
    }
    // Appends the values of every field of `letter`; multi-valued letters
    // take `count` values and leave the rest of the field for later entries.
    void takeValues(char letter, bool multi, int32_t count, int32_t width, std::string& values);
    // The code of a deletion (V) as the key field R of the layout holds it:
    // false (and 37) when it is wider.
    bool deletionFits(const std::vector<LayoutEntry>& entries, std::string_view& code)
    {
        for (const LayoutEntry& entry : entries)
            if (entry.letter == 'R')
                return keyFitted(code, 'V', entry.width);
        return true;
    }
    // The descriptor's layout, parsed once per conversion.
    const std::vector<LayoutEntry>& layout(const ParaDat& dat)
    {
        int result = ResultOk;
        const std::vector<LayoutEntry>& entries = layouts_.get(dat, &result);
        if (result != ResultOk)
            fail(result);
        return entries;
    }
    void untagged(const ParaDat& dat, const PresetLine& rec, Converted& out);
    void hexPairs(const ParaDat& dat, const PresetLine& rec, Converted& out);
    void tagged(const ParaDat& dat, const PresetLine& rec, Kind kind, Converted& out);
    void plu(const ParaDat& dat, const PresetLine& rec, Converted& out);
    void pluLink(const ParaDat& dat, const PresetLine& rec, Converted& out);
    void lookUp(const ParaDat& dat, const PresetLine& rec, Converted& out);

    const Converter& cv_;
    const std::string& paraText1213_;
    int result_;
    FieldFault fault_;
    const PresetLine* rec_ = nullptr; // the record being converted
    LayoutCache layouts_;
    // Buffers kept from record to record.
    Fields fields_;
    std::string values_;
    std::string text_;
    // Key-text blocks.
    int blockPosition_ = 1;
    int64_t groupNumber_ = 0;
    std::string blockLine_;
    bool blockOpen_ = false;
    int lastKey_ = 0;   // the record number of the last key text read
};

void LargeWriter::takeValues(char letter, bool multi, int32_t count, int32_t width, std::string& values)
{
    const char separator = cv_.separator;
    fields_.forEach(letter, [&](Field& field) {
        if (!ok())
            return;
        if (!multi) {
            std::string_view value = field.body;
            if (!fitted(value, letter, width))
                return;
            values += separator;
            values += value;
            field.use();
            return;
        }
        std::string_view rest = field.body;
        if (count > 0) {
            // The first `count` values ("/" between them), each after a
            // separator: copied at once, their "/" made separators. Values
            // the field lacks are empty.
            int32_t seen = 0;
            const size_t slash = nthSlash(rest, count, seen);
            const size_t end = slash == std::string_view::npos ? rest.size() : slash;
            const int32_t taken = slash == std::string_view::npos ? seen + 1 : count;
            if (valuesWithin(rest.substr(0, end), width)) {
                const size_t at = values.size() + 1;
                values += separator;
                values += rest.substr(0, end);
                if (separator != '/')
                    slashesToSeparator(values.data() + at, end, separator);
            } else {
                // A value longer than the field: one at a time, each fitted.
                std::string_view list = rest.substr(0, end);
                for (;;) {
                    const size_t cut = list.find('/');
                    std::string_view value = list.substr(0, cut);
                    if (!fitted(value, letter, width))
                        return;
                    values += separator;
                    values += value;
                    if (cut == std::string_view::npos)
                        break;
                    list.remove_prefix(cut + 1);
                }
            }
            values.append(size_t(count - taken), separator);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        if (rest.empty())
            field.use();
        else
            field.body = rest;
    });
}

void LargeWriter::untagged(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    std::string_view data = rec.data;
    if (dat.code == 1001 && trimBlanks(paraText1213_) == "5") {
        uint32_t value = uint32_t(toIntDef("$" + std::string(data), 0)) & 0xFFFF;
        text_.clear();
        appendHexPair(text_, uint8_t(value & 0xFF));
        appendHexPair(text_, uint8_t(value >> 8));
        data = text_;
    }
    size_t cut = size_t(std::max(dat.recBytes, 0));
    if (dat.param2 == 160 && data.find(cv_.separator) != std::string_view::npos)
        cut = 2 * cut + 1;
    leadNumber(out.line, dat, rec.recNo);
    out.line += cv_.separator;
    out.line += data.substr(0, cut);
}

void LargeWriter::hexPairs(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    std::string_view data = rec.data.substr(0, 2 * size_t(std::max(dat.recBytes, 0)));
    leadNumber(out.line, dat, rec.recNo);
    for (size_t k = 0; k < data.size(); k += 2) {
        out.line += cv_.separator;
        out.line += data.substr(k, 2);
    }
}

void LargeWriter::tagged(const ParaDat& dat, const PresetLine& rec, Kind kind, Converted& out)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    fields_.split(rec.data);
    values_.clear();
    for (const LayoutEntry& entry : entries) {
        if (entry.letter == '/')
            continue;
        // A list's L value is as wide as the entry's count says (the register
        // sends it back cut to that).
        const int32_t width = kind == Kind::List && entry.letter == 'L' ? entry.count : entry.width;
        takeValues(entry.letter, isMultiValued(kind, entry.letter), entry.count, width, values_);
    }
    if (!ok())
        return;
    leadNumber(out.line, dat, rec.recNo);
    out.line += values_;
}

void LargeWriter::plu(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    if (!rec.data.empty() && rec.data.front() == 'V' && rec.data.find('\t') == std::string_view::npos) {
        std::string_view code = rec.data.substr(1);
        if (!deletionFits(entries, code))
            return;
        out.line.assign(code);
        out.deletion = true;
        return;
    }
    fields_.split(rec.data);
    fields_.forEach('L', [](Field& field) {
        if (!field.body.empty() && field.body.back() == '/')
            field.body.remove_suffix(1);
    });
    values_.clear();
    std::string_view code;
    for (const LayoutEntry& entry : entries) {
        const char letter = entry.letter;
        if (letter == '/')
            continue;
        if (letter == 'R' || letter == 'Q') {
            fields_.forEach(letter, [&](Field& field) {
                std::string_view value = field.body;
                if (!ok() || !(letter == 'R' ? keyFitted(value, letter, entry.width) : fitted(value, letter, entry.width)))
                    return;
                if (letter == 'R') {
                    code = value;
                } else {
                    values_ += cv_.separator;
                    values_ += value;
                    if (entry.width > 0 && value.size() < size_t(entry.width))
                        values_ += '0';
                }
                field.use();
            });
            continue;
        }
        takeValues(letter, isMultiValued(Kind::Plu, letter), entry.count, entry.width, values_);
    }
    if (!ok())
        return;
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += code;
    out.line += values_;
}

void LargeWriter::pluLink(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    if (rec.data.size() >= 2 && rec.data.front() == 'V')
        return;
    const std::vector<LayoutEntry>& entries = layout(dat);
    fields_.split(rec.data);
    values_.clear();
    std::string_view key;
    for (const LayoutEntry& entry : entries) {
        if (entry.letter == '/')
            continue;
        if (entry.letter == 'R') {
            for (Field& field : fields_.items) {
                if (!field.empty && field.letter == 'R') {
                    std::string_view value = field.body;
                    if (!keyFitted(value, 'R', entry.width))
                        return;
                    key = value;
                    field.use();
                }
            }
            continue;
        }
        takeValues(entry.letter, isMultiValued(Kind::PluLink, entry.letter), entry.count, entry.width, values_);
    }
    if (!ok())
        return;
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += key;
    out.line += values_;
}

void LargeWriter::lookUp(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    const std::vector<LayoutEntry>& entries = layout(dat);
    fields_.split(rec.data);
    // A V field marks a deletion; its text is the line.
    for (const Field& field : fields_.items) {
        if (!field.empty && field.letter == 'V') {
            std::string_view code = field.body;
            if (!deletionFits(entries, code))
                return;
            out.line.assign(code);
            out.deletion = true;
            return;
        }
    }
    values_.clear();
    for (const LayoutEntry& entry : entries) {
        const char letter = entry.letter;
        if (letter == '/')
            continue;
        if (letter == 'R') {
            for (const Field& field : fields_.items) {
                // The key replaces everything before it; the field stays.
                if (!field.empty && field.letter == 'R') {
                    std::string_view value = field.body;
                    if (!keyFitted(value, 'R', entry.width))
                        return;
                    values_.assign(value);
                }
            }
            continue;
        }
        takeValues(letter, isMultiValued(Kind::LookUp, letter), entry.count, entry.width, values_);
    }
    if (!ok())
        return;
    lead(out.line, dat);
    out.line += cv_.separator;
    out.line += values_;
}

void LargeWriter::keyText(const ParaDat& dat, const PresetLine& rec, Converted& out)
{
    static const char* const kBlockHeads[] = {"856", "98", "99", "46", "47", "48"};
    const int keysPerGroup = cv_.flag1214 ? 132 : 78;
    if (!ok())
        return;
    rec_ = &rec;
    const std::vector<LayoutEntry>& entries = layout(dat);
    fields_.split(rec.data);
    lastKey_ = rec.recNo;
    const int64_t group = (int64_t(rec.recNo) + keysPerGroup - 1) / keysPerGroup;
    // A key of another group ends the open block (a group the job does not
    // fill): its keys are sent, and the new group starts at its first block.
    if (blockOpen_ && group != groupNumber_) {
        openBlock(out.line);
        blockPosition_ = 1;
    }
    if (!blockOpen_) {
        groupNumber_ = group;
        blockLine_ = kBlockHeads[std::min((blockPosition_ - 1) / 26, 5)];
        blockLine_ += cv_.separator;
        appendDecimal(blockLine_, uint64_t(groupNumber_ < 0 ? 0 : groupNumber_));
        blockOpen_ = true;
    }
    for (const LayoutEntry& entry : entries) {
        for (Field& field : fields_.items) {
            if (!field.empty && field.letter == entry.letter) {
                std::string_view value = field.body;
                if (!fitted(value, entry.letter, entry.width))
                    return;
                blockLine_ += cv_.separator;
                blockLine_ += value;
                field.use();
                break;
            }
        }
    }
    const Field& last = fields_.items.back();
    if (!last.isUsedMark()) {
        blockLine_ += cv_.separator;
        if (!last.empty)
            blockLine_ += last.body;
    }
    if (rec.code != 5107)
        return;
    if (blockPosition_ % 26 == 0 || (cv_.flag1214 && blockPosition_ == 132))
        openBlock(out.line);
    if (++blockPosition_ > keysPerGroup)
        blockPosition_ = 1;
}

bool LargeWriter::openBlock(std::string& line)
{
    if (!blockOpen_ || !ok())
        return false;
    // The register gives a block back as one frame of a receive: a line
    // longer than a frame would go out but never come back, so the job is
    // refused, its last key text named.
    if (blockLine_.size() > kLongestBlockLine) {
        result_ = ResultBadField;
        fault_.code = 5107;
        fault_.letter = 'N';
        fault_.number = std::to_string(lastKey_);
        return false;
    }
    line = blockLine_;
    blockLine_.clear();
    blockOpen_ = false;
    return true;
}

void LargeWriter::convert(const ParaDat& dat, const PresetLine& rec, Converted& out, bool keyTextsNow)
{
    out.line.clear();
    out.deletion = false;
    out.keyText = false;
    out.keyTextLater = false;
    // A record converted after a failure gives no line.
    if (!ok())
        return;
    rec_ = &rec;
    Kind kind = kindOf(rec.code);
    if (kind == Kind::ListOrUntagged)
        kind = rec.data.find('\t') != std::string_view::npos ? Kind::List : Kind::Untagged;
    // The tare table's window writes its value untagged when the layout has
    // no name: that value is the L field. Tagged data begins with its letter.
    if (kind == Kind::Tare) {
        const bool untaggedValue = rec.data.find('\t') == std::string_view::npos
                                   && (rec.data.empty() || rec.data.front() < 'A' || rec.data.front() > 'Z');
        if (!untaggedValue)
            return tagged(dat, rec, Kind::List, out);
        text_.assign(1, 'L');
        text_ += rec.data;
        PresetLine value = rec;
        value.data = text_;
        return tagged(dat, value, Kind::List, out);
    }
    switch (kind) {
    case Kind::Untagged: return untagged(dat, rec, out);
    case Kind::HexPairs: return hexPairs(dat, rec, out);
    case Kind::Media: case Kind::Table: case Kind::List: case Kind::Key:
        return tagged(dat, rec, kind, out);
    case Kind::KeyText:
        out.keyText = true;
        if (keyTextsNow)
            return keyText(dat, rec, out);
        // Its layout is read here all the same: a failure of it counts in job order.
        layout(dat);
        out.keyTextLater = true;
        return;
    case Kind::Plu: return plu(dat, rec, out);
    case Kind::PluLink: return pluLink(dat, rec, out);
    case Kind::LookUp: return lookUp(dat, rec, out);
    default: return;
    }
}

// Output lines, each with its CR LF, kept in one buffer.
class LineList {
public:
    void reserve(size_t bytes, size_t lines)
    {
        text_.reserve(bytes);
        ends_.reserve(lines);
    }
    void add(std::string_view line)
    {
        if (text_.size() + line.size() + 2 > text_.capacity())
            text_.reserve(std::max(2 * text_.capacity(), text_.size() + line.size() + 2));   // room doubles
        text_ += line;
        text_ += "\r\n";
        ends_.push_back(text_.size());
    }
    void clear()
    {
        text_.clear();
        ends_.clear();
    }
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // Line i with its CR LF.
    std::string_view at(size_t i) const
    {
        const size_t start = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_.data() + start, ends_[i] - start);
    }

private:
    std::string text_;
    std::vector<size_t> ends_;
};

// Connection kind 3 (FTP or the PC server) wraps the deletions.
int connectionKind(const std::string& settings)
{
    if (toIntDef(iniReadString(settings, "Ports", "FTP", "2", 255), 0) == 1
        || toIntDef(iniReadString(settings, "Ports", "PCServer", "2", 255), 0) == 1)
        return 3;
    return int(toIntDef(iniReadString(settings, "Connect", "Type", "0", 255), 0));
}

// One piece of a job: whole lines of it, converted on their own.
struct Piece {
    std::string_view bytes;
    std::vector<std::string_view> lines;
    LineList main;
    LineList deletions;
    // The key-text records of the piece, in order: the record line, its
    // descriptor and where its line, if it gives one, goes in main.
    struct KeyText {
        std::string_view text;
        int descriptor = NoDescriptor;
        size_t at = 0;
        int line = -1;   // index in the job's key-text lines, -1: none
    };
    std::vector<KeyText> keyTexts;
    int result = ResultOk;   // the first failure up to the piece's end
    FieldFault fault;        // with result 37 for a value longer than its field
    bool ended = false;      // the text ends in this piece
    bool blocksUsed = false; // the piece has key-text records
    int64_t records = 0;     // lines that are records
    int64_t undescribed = 0; // records the parameter file has no descriptor for
};

// What every piece reads and nothing changes while they run.
struct JobShared {
    const Converter& cv;
    std::string paraText1213;
    int connection = 0;
    std::vector<int> descriptorOf;   // by record code below 10000

    explicit JobShared(const Converter& converter)
        : cv(converter), paraText1213(paraTextFrom(converter.paraPath, 1213)),
          connection(connectionKind(converter.settingsPath)), descriptorOf(10000, NoDescriptor)
    {
        // The first descriptor of a code, as findDescriptor finds it.
        for (int i = 0; i < ParaTableSize && cv.paraTable[size_t(i)].code != 0; ++i) {
            const uint32_t code = cv.paraTable[size_t(i)].code;
            if (code < descriptorOf.size() && descriptorOf[code] == NoDescriptor)
                descriptorOf[code] = i;
        }
    }
    int descriptor(int code) const
    {
        return code < int(descriptorOf.size()) ? descriptorOf[size_t(code)] : cv.findDescriptor(uint32_t(code));
    }
};

// Converts the piece's lines; a piece after a failure starts with it
// (startResult), as the records after a failure see it. The only piece of a
// job makes its key-text lines at once (keyTextsNow). Every 256 lines are
// counted in done; report (the calling thread only) is told the count.
void convertPiece(const JobShared& job, Piece& piece, int startResult, bool keyTextsNow, std::atomic<int64_t>& done,
                  const std::function<void(int64_t)>& report)
{
    const Converter& cv = job.cv;
    piece.main.clear();
    piece.deletions.clear();
    piece.keyTexts.clear();
    piece.blocksUsed = false;
    piece.records = piece.undescribed = 0;
    // A PLU record gives several send lines: about five bytes out for every
    // byte in. Room not written to costs address space only.
    piece.main.reserve(5 * piece.bytes.size() + 2 * piece.lines.size(), 6 * piece.lines.size());
    LargeWriter writer(cv, job.paraText1213, startResult);
    Converted out;
    std::string wrapped;
    size_t count = 0;
    for (std::string_view text : piece.lines) {
        if ((++count & 255) == 0) {
            const int64_t now = done.fetch_add(256, std::memory_order_relaxed) + 256;
            if (report)
                report(now);
        }
        PresetLine rec = parsePresetLine(text);
        if (rec.code <= 0)
            continue;
        ++piece.records;
        const int index = job.descriptor(rec.code);
        if (index == NoDescriptor) {
            ++piece.undescribed;
            continue;
        }
        writer.convert(cv.paraTable[size_t(index)], rec, out, keyTextsNow);
        piece.blocksUsed = piece.blocksUsed || out.keyText;
        if (out.keyTextLater) {
            piece.keyTexts.push_back({text, index, piece.main.size(), -1});
            continue;
        }
        if (out.line.empty())
            continue;
        if (!out.deletion) {
            piece.main.add(out.line);
        } else if (job.connection == 3) {
            wrapped.assign("116");
            wrapped += cv.separator;
            wrapped += out.line;
            wrapped += cv.separator;
            wrapped += '1';
            piece.deletions.add(wrapped);
        } else {
            piece.deletions.add(out.line);
        }
    }
    // The only piece ends the job: its open key-text block is sent.
    if (keyTextsNow && writer.openBlock(out.line))
        piece.main.add(out.line);
    piece.result = writer.result();
    piece.fault = writer.fault();
}

// The lines of every piece's list sorted as one list (ignoring letter case,
// equal lines in job order), as pieces to write.
std::vector<std::string_view> sortedPieces(std::vector<Piece>& pieces, LineList Piece::*list)
{
    std::vector<SortLine> lines = sortRuns(pieces.size(), [&](size_t i, std::vector<SortLine>& run) {
        const LineList& from = pieces[i].*list;
        run.reserve(from.size());
        for (size_t k = 0; k < from.size(); ++k)
            run.emplace_back(from.at(k));
    });
    std::vector<std::string_view> out;
    for (const SortLine& line : lines)
        addJoined(out, line.line);
    return out;
}

} // namespace

void convertEdfToLarge(Converter& cv, std::string_view edf)
{
    // Pieces of whole lines are split and converted at once, each on a thread
    // of its own. The text ends at the first trailer mark: the piece that has
    // it ends there, the pieces after it are dropped.
    const std::vector<std::string_view> cuts = cutAtLines(edf, cv.pieceLimits.pieceCount(edf.size()));
    std::vector<Piece> pieces(cuts.size());
    runPieces(pieces.size(), [&](size_t i) {
        Piece& piece = pieces[i];
        piece.bytes = cuts[i];
        const size_t mark = piece.bytes.find('\x1a');
        piece.ended = mark != std::string_view::npos;
        if (piece.ended)
            piece.bytes = piece.bytes.substr(0, mark);
        piece.lines = common::SplitLineViews(piece.bytes, common::LineEnd::StopAtEof);
    });
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].ended) {
            pieces.resize(i + 1);
            break;
        }
    }
    int64_t total = 0;
    for (const Piece& piece : pieces)
        total += int64_t(piece.lines.size());
    cv.range(total);

    const JobShared job(cv);
    std::atomic<int64_t> done{0};
    const bool onePiece = pieces.size() == 1;
    const std::function<void(int64_t)> report = [&cv](int64_t now) { cv.position(now); };
    auto convertFrom = [&](size_t first, int startResult) {
        runPieces(pieces.size() - first,
                  [&](size_t i) { convertPiece(job, pieces[first + i], startResult, onePiece, done, onePiece ? report : nullptr); },
                  [&] { cv.position(done.load(std::memory_order_relaxed)); });
    };
    convertFrom(0, ResultOk);
    // The first failure in job order holds from its record on: the pieces
    // after the first failed one are converted again as they see it.
    const Piece* failed = nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].result == ResultOk)
            continue;
        failed = &pieces[i];
        if (i + 1 < pieces.size())
            convertFrom(i + 1, pieces[i].result);
        break;
    }

    // Key-text lines follow from the key texts before them: made in job
    // order. The pieces hold only key-text records before their first
    // failure, so a key text that fails here fails first in job order.
    LineList keyTextLines;
    bool blocksUsed = false;
    LargeWriter keyWriter(cv, job.paraText1213);
    Converted out;
    // Where a key text failed: nothing from there on goes into the list.
    const Piece* stopPiece = nullptr;
    size_t stopAt = 0;
    for (Piece& piece : pieces) {
        blocksUsed = blocksUsed || piece.blocksUsed;
        for (Piece::KeyText& record : piece.keyTexts) {
            if (stopPiece)
                break;
            out.line.clear();
            const PresetLine rec = parsePresetLine(record.text);
            keyWriter.keyText(cv.paraTable[size_t(record.descriptor)], rec, out);
            if (keyWriter.result() != ResultOk) {
                stopPiece = &piece;
                stopAt = record.at;
                break;
            }
            if (out.line.empty())
                continue;
            record.line = int(keyTextLines.size());
            keyTextLines.add(out.line);
        }
    }
    // The open block of the job's last keys ends the list, as it ends the
    // list of a job converted as one piece.
    std::string lastBlock;
    if (!stopPiece)
        keyWriter.openBlock(lastBlock);
    if (keyWriter.result() != ResultOk) {
        cv.fail(keyWriter.result());
        if (keyWriter.result() == ResultBadField)
            cv.fieldFault = keyWriter.fault();
    } else if (failed) {
        cv.fail(failed->result);
        if (failed->result == ResultBadField)
            cv.fieldFault = failed->fault;
    } else {
        int64_t records = 0, undescribed = 0;
        for (const Piece& piece : pieces) {
            records += piece.records;
            undescribed += piece.undescribed;
        }
        cv.checkRecords(records, undescribed);
    }

    // With key-text blocks the list keeps job order; else it is sorted.
    std::vector<std::string_view> mainOut;
    if (blocksUsed) {
        for (const Piece& piece : pieces) {
            auto record = piece.keyTexts.begin();
            const size_t end = &piece == stopPiece ? stopAt : piece.main.size();
            for (size_t k = 0; k <= end; ++k) {
                for (; record != piece.keyTexts.end() && record->at == k; ++record) {
                    if (record->line >= 0)
                        addJoined(mainOut, keyTextLines.at(size_t(record->line)));
                }
                if (k < end)
                    addJoined(mainOut, piece.main.at(k));
            }
            if (&piece == stopPiece)
                break;
        }
        if (!lastBlock.empty()) {
            lastBlock += "\r\n";
            mainOut.push_back(lastBlock);
        }
    } else {
        mainOut = sortedPieces(pieces, &Piece::main);
    }
    if (!common::AppendFilePieces(QString::fromLocal8Bit(cv.outPath2.c_str()), mainOut))
        cv.fail(ResultNotFinished);
    const std::string companion = companionPath(cv.outPath2);
    bool anyDeletion = false;
    for (const Piece& piece : pieces)
        anyDeletion = anyDeletion || !piece.deletions.empty();
    if (anyDeletion) {
        if (!common::AppendFilePieces(QString::fromLocal8Bit(companion.c_str()), sortedPieces(pieces, &Piece::deletions)))
            cv.fail(ResultNotFinished);
    } else if (!appendFileBytes(companion, std::string())) {
        cv.fail(ResultNotFinished);
    }
    cv.position(total);
}

} // namespace varrow::convert
