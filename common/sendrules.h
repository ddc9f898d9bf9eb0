// Which record kinds a send to a register carries, by the register's family:
// the classic send takes its setting records as memory and its list records
// as lines; the large-register send takes value lines. Kinds outside them
// stay in the job and never reach the register.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace common {

// How the classic send writes the records of a code: setting records as
// memory (hex data, characters, media fields), list records as lines of the
// list file (list, look-up or PLU lines); Model for the records that describe
// the model itself (the PLU code ranges, the RAM option), which no line sends.
enum class ClassicSend { None, Hex, Chars, Media, List, LookUp, Plu, Model };
ClassicSend ClassicSendOf(int code);

// How the large-register send writes the records of a code as value lines.
enum class LargeSend {
    None,
    Untagged,       // the data as it stands
    HexPairs,       // hex pairs, a value each
    ListOrUntagged, // tagged when the data holds a TAB, else as it stands
    Tare,           // an untagged value goes as the L field
    Media,
    Table,
    List,
    Key,
    KeyText,        // the key texts go in blocks
    Plu,
    PluLink,
    LookUp
};
LargeSend LargeSendOf(int code);

// True when the send to a register of model carries records of code (also
// for a model of neither family, which no send rule tells apart).
bool SendCarriesRecord(int model, int code);

// The job's record lines that the send to model does not carry, counted by
// record code (lines of text, each "code:..."; other lines are passed over).
std::map<int, int> UncarriedRecordCounts(int model, std::string_view job);

// The number of the job's record lines that the send to model carries.
int CarriedRecordLines(int model, std::string_view job);

} // namespace common
