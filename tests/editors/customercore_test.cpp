// The customer file's records without a window: numbers, the inactive
// bits, lines read and written in the layout's order, noted fields laid over
// the job's record, and imported values in the form of their field.
#include "editors/masters/customerfile.h"

#include "app/core/paratable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace customer = editors::customer;

TEST(CustomerCore, NumberFilerAndTheInactiveBits)
{
    for (const char* n : {"12-34", "12 34", "1234", "#12.34", "12/34:", "@1234?"})
        EXPECT_EQ(customer::NumberFiler(n), "1234") << n;
    EXPECT_NE(customer::NumberFiler("12A34"), "1234");
    // Numbers of digits by value.
    for (const char* n : {"1", "0001", "00000001"})
        EXPECT_EQ(customer::NumberKey(n), "1") << n;
    EXPECT_EQ(customer::NumberKey("0000"), "0");
    EXPECT_EQ(customer::NumberKey("0-01"), "1");
    EXPECT_NE(customer::NumberKey("1A"), customer::NumberKey("01A"));
    EXPECT_EQ(customer::FullWidth("77", 8), "00000077");
    EXPECT_EQ(customer::FullWidth("", 8), "");
    EXPECT_TRUE(customer::Inactive("80", 0x80));
    EXPECT_FALSE(customer::Inactive("7F", 0x80));
    EXPECT_EQ(customer::ToggleInactive("01", 0x80), "81");
    EXPECT_EQ(customer::ToggleInactive("81", 0x80), "01");
    EXPECT_EQ(customer::ToggleInactive("41", 0xC0), "01");
    EXPECT_EQ(customer::ToggleInactive("01", 0xC0), "C1");
}

TEST(CustomerCore, LinesReadAndWrittenInLayoutOrder)
{
    std::vector<orvik::ParaField> layout;
    orvik::ParseFieldLayoutPlain("R1_6:N1_8:A1_8:A1_8:X1_3:G1_2:S1_2:F2_2:", layout);
    const customer::Plan plan = customer::MakePlan(layout, "RNAGSF");
    // Column 0 the mark; R, N, two addresses, G, S, two flags.
    ASSERT_EQ(plan.ColumnCount, 9);
    EXPECT_EQ(plan.Column('R'), 1);
    EXPECT_EQ(plan.AddressColumns(), (std::vector<int>{3, 4}));
    EXPECT_EQ(plan.Column('G'), 5);
    EXPECT_EQ(plan.StatusCol, 6);
    EXPECT_EQ(plan.Column('F', 2), 8);

    std::vector<std::string> cells, raw;
    std::vector<bool> present;
    customer::ReadLine(plan, "R5\tNBOB\tAStreet 1\tATown\tX9\tG01\tS80\tF01/02/", cells, raw, present);
    EXPECT_EQ(cells, (std::vector<std::string>{"", "5", "BOB", "Street 1", "Town", "01", "80", "01", "02"}));
    // The unknown letter is written back as read, in its place.
    EXPECT_EQ(customer::WriteLine(plan, cells, raw, present),
              "6501:R5\tNBOB\tAStreet 1\tATown\tX9\tG01\tS80\tF01/02/");

    // The fields as read alone, which a row takes from its line when a save
    // needs them, are ReadLine's for any line: fields repeated, empty, of an
    // unknown letter or the layout's unknown X, address runs, none at all.
    for (const std::string& line :
         {std::string("R5\tNBOB\tAStreet 1\tATown\tX9\tG01\tS80\tF01/02/"), std::string("R5\tF01/02\tF03\tNA\tNB"),
          std::string("R5\t\tAOne\tG1\tATwo\tAThree\tZz\t7x\t"), std::string("NA\x1F\x1E\x1B\x8B\tA\tA\tA"),
          std::string(), std::string("\t")}) {
        for (const customer::Plan& p : {plan, customer::MakePlan(layout, "RNGSF")}) {
            SCOPED_TRACE(line);
            std::vector<std::string> readCells, readRaw, fieldsRaw;
            std::vector<bool> readPresent, fieldsPresent;
            customer::ReadLine(p, line, readCells, readRaw, readPresent);
            customer::ReadFields(p, line, fieldsRaw, fieldsPresent);
            EXPECT_EQ(fieldsRaw, readRaw);
            EXPECT_EQ(fieldsPresent, readPresent);
        }
    }

    // A name of register codes outside the map (and of control bytes) is
    // written back byte for byte while its cell is unchanged; the group read
    // as 1 stays as read when the cell says 01.
    const std::string odd = "R5\tNA\x1F\x1E\x1B\x8B\tAStreet 1\tATown\tX9\tG1\tS80\tF01/02/";
    customer::ReadLine(plan, odd, cells, raw, present);
    cells[5] = "01";
    EXPECT_EQ(customer::WriteLine(plan, cells, raw, present), "6501:" + odd);
    cells[2] = "NEW";
    EXPECT_EQ(customer::WriteLine(plan, cells, raw, present),
              "6501:R5\tNNEW\tAStreet 1\tATown\tX9\tG1\tS80\tF01/02/");

    // Without the option's A, addresses have no column and keep their text;
    // the flag field nobody changed keeps its bytes (one value of two).
    const customer::Plan noAddress = customer::MakePlan(layout, "RNGSF");
    customer::ReadLine(noAddress, "R5\tNBOB\tAStreet 1\tATown\tG01\tS80\tF01/", cells, raw, present);
    EXPECT_EQ(customer::WriteLine(noAddress, cells, raw, present),
              "6501:R5\tNBOB\tAStreet 1\tATown\tG01\tS80\tF01/");
}

// The fields a user changed laid over a record as the job holds it: every
// other field keeps its bytes and place (letters the layout does not know
// too); a field the record lacks goes after the fields of the items before
// it; a customer the window made is its noted fields in layout order. Of the
// flags, noted as the user changed them, only the bytes changed are laid: the
// record's other byte stays as the job holds it.
TEST(CustomerCore, NotedFieldsOverTheRecordAsTheJobHoldsIt)
{
    std::vector<orvik::ParaField> layout;
    orvik::ParseFieldLayoutPlain("R1_6:N1_8:A1_8:A1_8:X1_3:G1_2:S1_2:F2_2:", layout);
    const customer::Plan plan = customer::MakePlan(layout, "RNAGSF");
    const int name = 1, adr1 = 2, adr2 = 3, group = 5, flags = 7;
    const std::string odd = "R5\tN\xB0\xA1X  \tAStreet\tX9\tG01\tS80\tF01/02/\tZtail";
    // The user's changes, each from the field as shown to the field now.
    struct Change {
        int item;
        std::optional<std::string> was;
        std::string now;
    };
    struct Case {
        const char* what;
        std::string data;
        std::vector<Change> changes;
        std::string composed;
    };
    const std::vector<Case> cases = {
        {"nothing noted", odd, {}, odd},
        {"the second address line, which the record lacks, after the first",
         odd,
         {{adr2, std::nullopt, "TOWN"}},
         "R5\tN\xB0\xA1X  \tAStreet\tATOWN\tX9\tG01\tS80\tF01/02/\tZtail"},
        {"the first address line and the flags in their places",
         odd,
         {{adr1, "Street", "ROAD"}, {flags, "00/00/", "03/04/"}},
         "R5\tN\xB0\xA1X  \tAROAD\tX9\tG01\tS80\tF03/04/\tZtail"},
        {"flag byte 2 alone: the record's byte 1 stays", odd, {{flags, "00/00/", "00/40/"}},
         "R5\tN\xB0\xA1X  \tAStreet\tX9\tG01\tS80\tF01/40/\tZtail"},
        {"flag byte 1 twice, then byte 2", odd,
         {{flags, "00/00/", "80/00/"}, {flags, "80/00/", "C0/00/"}, {flags, "C0/00/", "C0/08/"}},
         "R5\tN\xB0\xA1X  \tAStreet\tX9\tG01\tS80\tFC0/08/\tZtail"},
        {"flags the record ends otherwise: its own ending", "R5\tNBOB\tF01/02", {{flags, "00/00/", "00/40/"}},
         "R5\tNBOB\tF01/40"},
        {"flags noted of a record without them: whole", "R5\tNBOB\tS00", {{flags, std::nullopt, "00/40/"}},
         "R5\tNBOB\tS00\tF00/40/"},
        {"a byte of flags the record no longer holds goes nowhere", "R5\tNBOB\tS00", {{flags, "00/00/", "00/40/"}},
         "R5\tNBOB\tS00"},
        {"the name, bytes as noted", odd, {{name, std::nullopt, "NEW\x84"}},
         "R5\tNNEW\x84\tAStreet\tX9\tG01\tS80\tF01/02/\tZtail"},
        {"a record without the group", "R5\tNBOB\tS00", {{group, std::nullopt, "02"}}, "R5\tNBOB\tG02\tS00"},
        {"a new customer, then a flag byte", "",
         {{0, std::nullopt, "7"}, {name, std::nullopt, "NEW"}, {group, std::nullopt, "00"},
          {flags, std::nullopt, "00/00/"}, {flags, "00/00/", "00/20/"}},
         "R7\tNNEW\tG00\tF00/20/"},
    };
    for (const Case& c : cases) {
        customer::NotedFields noted;
        for (const Change& change : c.changes)
            customer::NoteField(noted, plan, change.item,
                                change.was ? std::optional<std::string_view>(*change.was) : std::nullopt, change.now);
        EXPECT_EQ(customer::ComposeFields(plan, c.data, noted), c.composed) << c.what;
    }
    // Read back, each noted field is in its cells.
    std::vector<std::string> cells, raw;
    std::vector<bool> present;
    customer::ReadLine(plan, cases[1].composed, cells, raw, present);
    EXPECT_EQ(cells[std::size_t(plan.AddressColumns()[1])], "TOWN");
    EXPECT_EQ(customer::Unpadded("CUST THREE    "), "CUST THREE");
    EXPECT_EQ(customer::Unpadded("  "), "");
}

// Flag fields as a record holds them: unchanged ones keep their bytes, a
// changed one keeps the record's own ending ("/" after each value, or only
// between values), and a new record takes the ending of the job's records.
TEST(CustomerCore, FlagFieldsKeepTheFormOfTheirRecord)
{
    for (const char* fields : {"R1_6:F1_2:", "R1_6:F2_2:"}) {
        std::vector<orvik::ParaField> layout;
        orvik::ParseFieldLayoutPlain(fields, layout);
        const customer::Plan plan = customer::MakePlan(layout, "RF");
        const bool two = std::string(fields).find("F2_2") != std::string::npos;
        for (const std::string& flags : two ? std::vector<std::string>{"00/00/", "00/00", "00/"}
                                            : std::vector<std::string>{"00", "00/"}) {
            SCOPED_TRACE(std::string(fields) + " F" + flags);
            std::vector<std::string> cells, raw;
            std::vector<bool> present;
            customer::ReadLine(plan, "R1\tF" + flags, cells, raw, present);
            EXPECT_EQ(customer::WriteLine(plan, cells, raw, present), "6501:R1\tF" + flags);
            cells[2] = "0A";
            const bool slash = flags.back() == '/';
            const std::string changed = two ? "0A/" + (cells[3].empty() ? std::string() : cells[3]) : "0A";
            EXPECT_EQ(customer::WriteLine(plan, cells, raw, present), "6501:R1\tF" + changed + (slash ? "/" : ""));
            // A new record of a job whose records hold flags so.
            customer::RecordFormReader forms(plan);
            forms.Add(raw, present);
            EXPECT_TRUE(forms.Done());
            std::vector<std::string> fresh(cells.size(), "00");
            fresh[1] = "2";
            EXPECT_EQ(customer::WriteLine(plan, fresh, std::vector<std::string>(plan.Items.size()),
                                          std::vector<bool>(plan.Items.size(), false), forms.Form()),
                      std::string("6501:R2\tF00") + (two ? "/00" : "") + (slash ? "/" : ""));
        }
    }
}

TEST(CustomerCore, ImportedValuesTakeTheFormOfTheirField)
{
    struct Case {
        const char* text;
        char letter;
        int width;
        const char* value;
    };
    const std::vector<Case> cases = {
        {"A much longer name", 'N', 8, "A much l"}, {"BO", 'N', 8, "BO      "}, {"Road", 'A', 6, "Road  "},
        {"1234567", 'R', 6, "123456"},            {"1A", 'G', 2, "10"},      {"123", 'G', 2, "12"},
        {"5", 'F', 2, "05"},                       {"", 'F', 2, "00"},        {"ABC", 'F', 2, "AB"},
        {"x\ty", 'N', 3, "x?y"},                   {"free", 'X', 2, "free"},
        // Numbers and groups of digits in the register's width.
        {"7", 'R', 8, "00000007"},                 {"12-3", 'R', 8, "12-3"},  {"1", 'G', 2, "01"},
        {"", 'G', 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(customer::CheckCustomerFileData(c.text, c.letter, c.width), c.value) << c.text << " " << c.letter;
    EXPECT_EQ(customer::SetInitData('G'), "00");
    EXPECT_EQ(customer::SetInitData('F'), "00");
    EXPECT_EQ(customer::SetInitData('N'), "");
    EXPECT_EQ(customer::SetInitData('A'), "");
}

}  // namespace
