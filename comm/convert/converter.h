// The converter: one job between register data and job-file (EDF) records,
// driven by the record descriptors of the model's parameter file. No widget
// here; the please-wait dialog (sparamessbx.h) runs a Converter and shows
// its progress.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varrow::convert {

// Result codes of a conversion (0 = success).
enum Result : int {
    ResultOk = 0,
    ResultNotFinished = 30,   // job type not run, or ended by an exception
    ResultInputMissing = 31,  // input file missing; no end of the PLU area
    ResultNoParaFile = 33,    // no parameter file for the model
    ResultLayoutItem = 34,    // a layout item without "_"
    ResultParaLacks = 34,     // a record of the job has no descriptor in the parameter file
    ResultBadValue = 35,      // data line without separator, unreadable amount
    ResultUnknownLetter = 36, // field letter the layout does not have
    ResultBadField = 37,      // record without data, control character in a value, value wider than its field
    ResultEdfMissing = 40,
    ResultEdfEmpty = 41,      // EDF without record; register data that gives no line
    ResultBadDataLine = 44,   // register data line of a wrong length, bad block header
};

// Job types.
enum JobKind : int {
    JobToEdf = 1,      // register preset data to EDF
    JobToSendData = 2, // EDF to send data
    JobFlashImage = 3, // ".s24" to the binary flash image
    JobFlashPrb = 5,   // ".s24" to ".prb"; the dialog keeps the checksum on screen
    JobFlashPrbQuiet = 6, // the same, the dialog closes by itself
};

// One record descriptor ('#' line of the parameter file).
struct ParaDat {
    uint32_t code = 0;
    int32_t param2 = 0;   // classic: address bits 0-15; large: register file number
    uint8_t param3 = 0;   // classic: address bank (bits 16-23)
    int32_t recBytes = 0;
    int32_t recCount = 0;
    std::string layout;
};

// One item of a field-layout string: letter, first number, second number.
struct LayoutEntry {
    char letter = 0;
    int32_t count = 0;
    int32_t width = 0;
};

struct SkipRange {
    uint32_t first = 0;
    uint32_t last = 0;
};

// How a conversion may spread its work: at most `threads` pieces (0: one per
// processor, at most eight), none smaller than minPieceBytes. One piece by
// default: on a 100,000-PLU job more threads gained little wall time over one
// and cost up to twice its processor time.
struct PieceLimits {
    int threads = 1;
    size_t minPieceBytes = size_t(1) << 19;

    size_t pieceCount(size_t bytes) const;
};

// Where a conversion reports its progress; the dialog repaints from it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // The step being run: item of the converter's text group (3, 4 or 5).
    virtual void setStep(int textItem) = 0;
    virtual void setRange(int64_t max) = 0;
    virtual void setPosition(int64_t pos) = 0;
};

constexpr int ParaTableSize = 256;
constexpr int MaxLayoutEntries = 100;
constexpr int MaxSkipRanges = 256;
constexpr int NoDescriptor = 0xFFFF;
// The byte-order mark some editors put before a UTF-8 text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Parses a field-layout string; an item without "_" sets *result to 34 (when
// it is still 0) and is kept with zero numbers.
std::vector<LayoutEntry> parseLayout(const std::string& layout, int* result);

// The layouts of a conversion's descriptors, each parsed once; the parse
// result (0 or 34) is kept with it.
class LayoutCache {
public:
    const std::vector<LayoutEntry>& get(const ParaDat& dat, int* result);

private:
    std::unordered_map<const ParaDat*, std::pair<std::vector<LayoutEntry>, int>> layouts_;
};

// Model families of jobs 1 and 2.
bool isClassicModel(int model);
bool isLargeModel(int model);

// Text of numbered parameter `number` ('%' line) of a parameter file.
std::string paraTextFrom(const std::string& paraFile, int number);

// A value the register's field cannot hold (result 37: longer than the
// field, a key code with a character its kind does not hold, a control
// character, none where the field needs one): the record it belongs to and
// the field's letter.
struct FieldFault {
    uint32_t code = 0;
    std::string number;   // record number, or the key of a record without one
    char letter = 0;

    bool isSet() const { return code != 0; }
};

class Converter {
public:
    explicit Converter(std::string settingsPath = std::string());

    // The job, set by the creator before run().
    int jobType = 0;
    int modelCode = 0;
    std::string inPath;
    std::string outPath;
    std::string outPath2;
    std::string settingsPath;
    // Finds the model's parameter file (empty when there is none).
    std::function<std::string(int model)> findParaFile;
    // Folder of the work files ("~zelm" N ".tmp").
    std::string workDir;
    ProgressSink* progress = nullptr;
    // How far a large job is spread over threads (EDF to large-register data).
    PieceLimits pieceLimits;
    // A job that is not a conversion (the report link), handed in by the
    // window's creator; its result becomes resultCode.
    std::function<int()> otherJob;

    // State of the job.
    int resultCode = ResultNotFinished;
    bool running = false;
    uint16_t flashChecksum = 0;   // job types 5 and 6: the ".prb" checksum
    char separator = ',';
    bool flag1214 = false;
    std::array<ParaDat, ParaTableSize> paraTable;
    std::vector<SkipRange> skipRanges;
    std::string paraPath;
    // Set with result 37 when a value did not fit its field.
    FieldFault fieldFault;
    // Set with result 31 when classic register data hold no end of the PLU area.
    bool noPluAreaEnd = false;
    // Large-register data to EDF: data lines passed over, of a file number no
    // record of the model has or of a record without a rule.
    int64_t passedOver = 0;
    // Register data to EDF: records whose text held bytes that cannot stand in a
    // job line (below 32), which became blanks.
    int64_t blankedNames = 0;

    // Runs the job once (a second call does nothing); leaves resultCode.
    void stJob();

    // Reads the parameter file into paraTable and flag1214.
    void readParaTable(const std::string& paraFile);
    // Index of the first descriptor with this code, NoDescriptor when none.
    int findDescriptor(uint32_t code) const;
    // Reads the skip ranges from the first 9002 descriptor.
    void readSkipRanges();

    // After the records of a job were converted: fails when it held no record, or a
    // record the parameter file does not describe.
    void checkRecords(int64_t records, int64_t undescribed);
    // Sets the first failure.
    void fail(int code)
    {
        if (resultCode == ResultOk)
            resultCode = code;
    }
    bool ok() const { return resultCode == ResultOk; }
    // Sets the first failure to 37 for a value its field cannot hold.
    void failField(FieldFault fault)
    {
        if (resultCode == ResultOk) {
            resultCode = ResultBadField;
            fieldFault = std::move(fault);
        }
    }

    void step(int textItem)
    {
        if (progress)
            progress->setStep(textItem);
    }
    void range(int64_t max)
    {
        if (progress)
            progress->setRange(max);
    }
    void position(int64_t pos)
    {
        if (progress)
            progress->setPosition(pos);
    }

private:
    // readInput false: only the checks and the parameter table.
    bool loadInput(std::string& data, bool readInput = true);
    void runToEdf();
    void runToSendData();
    void convertToSendData();
};

// Conversions (one per direction and family); each reads and writes through
// the converter's paths and leaves its first failure in resultCode.
// Register memory image to EDF lines, appended to edf.
void convertClassicToEdf(Converter& cv, const std::string& data, std::string& edf);
// Large-register value lines to EDF lines, appended to edf.
void convertLargeToEdf(Converter& cv, const std::string& data, std::string& edf);
// EDF to the classic send file (outPath) and list file (outPath2).
void convertEdfToClassic(Converter& cv, const std::string& edf);
// EDF to the large-register list file (outPath2) and its "d" companion.
void convertEdfToLarge(Converter& cv, std::string_view edf);

// Name of the deletion companion of a list file: "d" before the extension.
std::string companionPath(const std::string& listPath);

} // namespace varrow::convert
