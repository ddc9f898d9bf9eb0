// Parameter files: the model's descriptor table, its numbered parameters and
// ".PAD" sections, field layouts, flag conditions and option texts, and the
// converter's own reader of the same file.
#include "fuzzcommon.h"

#include "app/core/joblists.h"
#include "app/core/paratable.h"
#include "comm/convert/converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string_view data(reinterpret_cast<const char *>(bytes), size);
    const std::string file = fuzz::path("model.PAM");
    fuzz::write(file, data);
    // Every input is written to the same path, so tables cached from an earlier input must not
    // answer for this one.
    orvik::ClearParaFileCache();
    orvik::ParaTable table;
    // The result is not looked at: the steps below also run on whatever a failed load leaves in
    // the table.
    const int rc = orvik::LoadParaTable(file, table);
    (void)rc;
    std::vector<std::string> numbers;
    (void)orvik::LoadParaNumbers(file, numbers);
    (void)orvik::GetParaTextFrom(file, 1213);
    (void)orvik::ReadPadSection(file, "[1]");
    std::vector<orvik::ParaField> fields;
    for (const orvik::TParaDat &dat : table) {
        // Code 0 ends the used entries.
        if (dat.Code == 0)
            break;
        orvik::ParseFieldLayout(dat.Layout, fields);
        orvik::ParseFieldLayoutPlain(dat.Layout, fields);
    }
    // Gives 0, 1 and 2 in turn (flag 3 is 0, 4 is 1, 5 is 2), so conditions meet clear flags, set
    // flags and a value above 1.
    const auto flag = [](int n) { return n % 3; };
    (void)orvik::TestFlagCondition(data.substr(0, 64), flag);
    (void)orvik::ParaOptionBits(data.substr(0, 64), flag);
    (void)orvik::ParaOptionMask(data.substr(0, 64));
    std::vector<orvik::PluParaEntry> plu;
    (void)orvik::MakePluParaList(table, plu);
    fuzz::check(plu.size() <= size_t(orvik::kPluParaMax), "PLU field table bounded");

    varrow::convert::Converter cv;
    // The converter starts from a good result code and reads the same file with its own reader.
    cv.resultCode = varrow::convert::ResultOk;
    cv.readParaTable(file);
    cv.readSkipRanges();
    // Unlike the loop above, this one does not stop at a code 0, so layouts of unused entries are
    // parsed too.
    for (const varrow::convert::ParaDat &dat : cv.paraTable) {
        int result = 0;
        (void)varrow::convert::parseLayout(dat.layout, &result);
    }
    (void)varrow::convert::paraTextFrom(file, 1213);
    orvik::ClearParaFileCache();
    fuzz::clear();
    return 0;
}
