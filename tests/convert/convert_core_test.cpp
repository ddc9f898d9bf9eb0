// The converter's rules, case by case, on small inline fixtures.
#include "comm/convert/valuetext.h"
#include "convertruns.h"

#include "common/filelayer.h"
#include "common/sendrules.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

using namespace varrow::convert;
using namespace convtest;

namespace {

// ---- parameter file and layouts ---------------------------------------------

// Numbers of outside text: decimal or "$"/"0x" hexadecimal with a sign; too
// many digits give the default instead of an overflow (found by fuzzing:
// eighteen hex digits overflowed).
TEST(NumberText, DigitsThatDoNotFitGiveTheDefault)
{
    EXPECT_EQ(toIntDef(" 42 ", 7), 42);
    EXPECT_EQ(toIntDef("-$1F", 7), -31);
    EXPECT_EQ(toIntDef("0x10", 7), 16);
    EXPECT_EQ(toIntDef("999999999999999999", 7), 999999999999999999);
    EXPECT_EQ(toIntDef("9999999999999999999", 7), 7);
    EXPECT_EQ(toIntDef("$7FFFFFFFFFFFFFFF", 7), INT64_MAX);
    EXPECT_EQ(toIntDef("$FFFFFFFFFFFFFFFF", 7), -1);
    EXPECT_EQ(toIntDef("$655555555555555123", 7), 7);
    EXPECT_EQ(toIntDef("-$8000000000000000", 7), INT64_MIN);
    EXPECT_EQ(toIntDef("$", 7), 7);
    EXPECT_EQ(toIntDef("12a", 7), 7);
}

TEST(ParaReader, ReadsDescriptorsAndDropsNonDescriptors)
{
    Scratch s;
    Converter cv;
    cv.resultCode = ResultOk; // as in a running job
    cv.readParaTable(s.write("m.par", crlf({
        "  #0101,4096,1,2,3,H2_4: ; untagged",
        "#0,1,2,3,4,A1_1:",           // code 0
        "#abc,1,2,3,4,A1_1:",         // code not a number
        "#110",                       // section header, no comma
        "%1000,Model ; %1214 only in a comment",
        "#0201,x,300",                // fewer fields; bank keeps its low byte
        "#0301,1,2,3,4,N1_2,ignored", // text after a sixth comma
    })));
    EXPECT_TRUE(cv.flag1214);
    ASSERT_EQ(cv.findDescriptor(101), 0);
    EXPECT_EQ(cv.paraTable[0].param2, 4096);
    EXPECT_EQ(cv.paraTable[0].param3, 1);
    EXPECT_EQ(cv.paraTable[0].recBytes, 2);
    EXPECT_EQ(cv.paraTable[0].recCount, 3);
    EXPECT_EQ(cv.paraTable[0].layout, "H2_4:");
    ASSERT_EQ(cv.findDescriptor(201), 1);
    EXPECT_EQ(cv.paraTable[1].param2, 0);
    EXPECT_EQ(cv.paraTable[1].param3, 300 & 0xFF);
    EXPECT_EQ(cv.paraTable[1].recBytes, 0);
    EXPECT_EQ(cv.paraTable[1].layout, "");
    EXPECT_EQ(cv.paraTable[2].layout, "N1_2");
    EXPECT_EQ(cv.paraTable[3].code, 0u);
    EXPECT_EQ(cv.findDescriptor(110), NoDescriptor);
}

TEST(ParaReader, LayoutItemWithoutUnderscoreGives34AndIsKept)
{
    int result = 0;
    std::vector<LayoutEntry> entries = parseLayout("N2_10:F3:/1_2", &result);
    EXPECT_EQ(result, ResultLayoutItem);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].letter, 'N');
    EXPECT_EQ(entries[0].count, 2);
    EXPECT_EQ(entries[0].width, 10);
    EXPECT_EQ(entries[1].letter, 'F');
    EXPECT_EQ(entries[1].count, 0);
    EXPECT_EQ(entries[2].letter, '/');
    EXPECT_EQ(entries[2].width, 2);
}

TEST(ParaReader, CommentOnlyParameterFile)
{
    const std::string para = crlf({"; nothing but comments", "; #0101,1,0,1,1,"});
    // Job 2 has a record the file does not describe: it fails and writes nothing,
    // rather than sending nothing with success.
    SendRun send = toSend(para, crlf({"0101:1/AB"}), 42);
    EXPECT_EQ(send.result, ResultParaLacks);
    EXPECT_EQ(send.send, "");
    EXPECT_EQ(send.list, "");
    // The large-register job 1 gets no line: that is no EDF to replace the old one with.
    EdfRun large = toEdf(para, crlf({"1,1,AB"}), 250);
    EXPECT_EQ(large.result, ResultEdfEmpty);
    EXPECT_EQ(large.edf, kOldEdf);
    // The classic job 1 finds no end of the PLU area; the old EDF stays.
    EdfRun classic = toEdf(para, crlf({dataLine(0x011000, "0102")}), 42);
    EXPECT_EQ(classic.result, ResultInputMissing);
    EXPECT_EQ(classic.edf, kOldEdf);
}

// Register data that gives no record line fails with 41 and keeps the job the
// user had: an empty data file, lines no descriptor takes, a model of neither
// family. (Classic data without lines has no end of the PLU area: 31.)
TEST(ConverterJob, DataWithoutLinesKeepsTheOldEdf)
{
    const std::string largePara = crlf({"#0101,1,0,2,1,H2_4:"});
    struct Case {
        const char* name;
        std::string data;
        int model;
    } cases[] = {
        {"large, empty data", "", 250},
        {"large, lines of no descriptor", crlf({"77,1,AB"}), 250},
        {"neither family", crlf({"1,1,AB"}), 500},
    };
    for (const Case& c : cases) {
        EdfRun run = toEdf(largePara, c.data, c.model);
        EXPECT_EQ(run.result, ResultEdfEmpty) << c.name;
        EXPECT_EQ(run.edf, kOldEdf) << c.name;
    }
    // The same data with one line of a descriptor replaces the old EDF.
    EdfRun one = toEdf(largePara, crlf({"1,1,AB"}), 250);
    EXPECT_EQ(one.result, 0);
    EXPECT_NE(one.edf, kOldEdf);
}

TEST(ConverterJob, RunsOnceAndReportsMissingInputs)
{
    Scratch s;
    Converter cv;
    setUp(cv, JobToEdf, 42, s.write("m.par", ""), s.dir.path().toStdString());
    cv.inPath = s.path("missing.hex");
    cv.outPath = s.path("job.edf");
    cv.stJob();
    EXPECT_EQ(cv.resultCode, ResultInputMissing);
    cv.inPath = s.write("data.hex", "");
    cv.stJob(); // the second call does nothing
    EXPECT_EQ(cv.resultCode, ResultInputMissing);

    Converter noPara;
    setUp(noPara, JobToSendData, 42, s.path("missing.par"), s.dir.path().toStdString());
    noPara.inPath = s.write("job.edf", "0101:1/00\r\n");
    noPara.stJob();
    EXPECT_EQ(noPara.resultCode, ResultNoParaFile);

    Converter other;
    other.jobType = 7;
    other.stJob();
    EXPECT_EQ(other.resultCode, ResultNotFinished);
}

TEST(PresetLine, ParsesCodeNumberAndData)
{
    struct Case {
        const char* line;
        int code;
        int recNo;
        const char* data;
    } cases[] = {
        {"9001:R12/34", 9001, 0, "R12/34"},
        {"6750:12/x", 6750, 0, "12/x"},
        {"0101:3/abc/def", 101, 3, "abc/def"},
        {"0101:abc", 101, 0, "0101:abc"},
        {"9901:1/ECR", 9901, 0, "1/ECR"},
    };
    for (const Case& c : cases) {
        PresetLine rec = parsePresetLine(c.line);
        EXPECT_EQ(rec.code, c.code) << c.line;
        EXPECT_EQ(rec.recNo, c.recNo) << c.line;
        EXPECT_EQ(rec.data, c.data) << c.line;
    }
}

// ---- values of the memory image -------------------------------------------------

TEST(ValueText, SignedAmountsAndFitting)
{
    struct Case {
        const char* digits;
        int width;
        const char* text;
        int result;
    } cases[] = {
        {"80012345", 7, "-12.345", 0},
        {"80012345", 6, "-12.34", 0},  // one narrower: the third decimal goes
        {"00012345", 8, "12.345", 0},
        {"0000", 8, "0.000", 0},
        {"12", 8, "0.120", 0},         // fewer than three digits
        {"1A23", 8, "0.000", 35},      // not a decimal number
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(fitText(signedAmount(c.digits, &result), c.width), c.text) << c.digits;
        EXPECT_EQ(result, c.result) << c.digits;
    }
    // A longer text keeps the width characters before its last one.
    EXPECT_EQ(fitText("ABCDEFGH", 6), "BCDEFG");
    EXPECT_EQ(fitText("12/", 2), "12");
    EXPECT_EQ(fitText("AB", 6), "AB");
}

// ---- classic register data to EDF ---------------------------------------------

// The end of the PLU area at 01:2000 (record 9902 at 01:0000) for jobs that only
// look at the record blocks.
const std::string kPluEndPara = "#9902,0,1,3,1,\r\n";
const std::string kPluEndData = dataLine(0x010000, "010020") + "\r\n";

TEST(ClassicToEdf, ListFieldsAndIdentification)
{
    const std::string para = kPluEndPara + crlf({
        "#7004,4096,1,4,1,B2_2:",             // counted values, written unfitted
        "#9901,4100,1,1,1,18_ECR-A:19_ECR-B:", // no item for $12FFFF
    });
    const std::string data = kPluEndData + crlf({dataLine(0x011000, "0012000512")});
    EdfRun run = toEdf(para, data, 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"7004:1/B12/5/", "9901:1/0"}));
}

TEST(ClassicToEdf, IdentificationOfNewerModelsIsLittleEndian)
{
    // These models read 9902 as four little-endian bytes as well.
    const std::string para = crlf({"#9902,0,1,4,1,", "#9901,4096,1,4,1,$01020304_NEW:5_OLD:"});
    EdfRun run = toEdf(para, crlf({dataLine(0x010000, "00200100"), dataLine(0x011000, "04030201")}), 850);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"9901:1/NEW"}));
}

TEST(ClassicToEdf, SearchWrapsAndMissingBankWritesNothing)
{
    const std::string para = kPluEndPara + crlf({
        "#0102,4104,1,2,1,", // found first, far in the file
        "#0103,0,7,2,1,",    // bank 7 is not in the file
        "#0101,4096,1,2,1,", // before the previous find: needs the wrap
    });
    const std::string data = kPluEndData + crlf({dataLine(0x011000, "AAAA"), dataLine(0x011008, "BBBB")});
    EdfRun run = toEdf(para, data, 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"0102:1/BBBB", "0101:1/AAAA"}));
}

TEST(ClassicToEdf, SkipRangesAndMissingBytes)
{
    // 01:1002-01:1003 are no part of any block; code 903 ignores the ranges.
    const std::string para = kPluEndPara + crlf({
        "#9002,0,0,0,0,69634-69635:",
        "#0101,4096,1,4,1,",
        "#0903,4096,1,4,1,",
        "#0102,4104,1,4,2,", // 8 bytes, the file holds 3: the rest is zero
    });
    const std::string data = kPluEndData + crlf({dataLine(0x011000, "0102FFFF0304"), dataLine(0x011008, "0A0B0C")});
    EdfRun run = toEdf(para, data, 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"0101:1/01020304", "0903:1/0102FFFF", "0102:1/0A0B0C00", "0102:2/00000000"}));
}

TEST(ClassicToEdf, LookUpKeysEndAtTheFirstBlankKey)
{
    const std::string para = kPluEndPara + crlf({"#6501,4096,1,2,4,R1_1:N1_1:"});
    const std::string data = kPluEndData + crlf({dataLine(0x011000, "4161424220434445")});
    EdfRun run = toEdf(para, data, 42);
    EXPECT_EQ(run.edf, crlf({"6501:RA\tNa", "6501:RB\tNB"}));
}

TEST(ClassicToEdf, FailuresKeepTheOldEdf)
{
    struct Case {
        const char* name;
        std::string para;
        std::string data;
        int result;
    } cases[] = {
        {"line of a wrong length", kPluEndPara + "#0101,4096,1,2,1,\r\n",
         kPluEndData + ":02100001AB\r\n", ResultBadDataLine},
        {"block table without $E8", "#9906,0,1,9,1,\r\n", crlf({dataLine(0x010000, "E70000010000000000")}),
         ResultBadDataLine},
        {"no end of the PLU area", "#0101,4096,1,2,1,\r\n", crlf({dataLine(0x011000, "0102")}),
         ResultInputMissing},
        {"amount not a number", kPluEndPara + "#5001,4096,1,2,1,S2_8:\r\n",
         kPluEndData + crlf({dataLine(0x011000, "1A23")}), ResultBadValue},
        {"layout item without _", kPluEndPara + "#7001,4096,1,2,1,N2:\r\n",
         kPluEndData + crlf({dataLine(0x011000, "4142")}), ResultLayoutItem},
    };
    for (const Case& c : cases) {
        EdfRun run = toEdf(c.para, c.data, 42);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(run.edf, kOldEdf) << c.name;
    }
}

TEST(ClassicToEdf, BlockTableGivesTheEndOfThePluArea)
{
    // Entries (a, b, bank, low, high, mark): the $FE entry is passed over; the
    // next gives 01:2000 + 2*4, so the area holds three records of 4 bytes.
    const std::string para = crlf({"#9906,0,1,15,1,", "#9001,8192,1,4,10,R2_4:N2_2:"});
    const std::string data = crlf({
        dataLine(0x010000, "E80000" "0101000000FE" "020401002001"),
        dataLine(0x012000, "0001414200024343"),
        dataLine(0x012008, "00034444000545"),
    });
    EdfRun run = toEdf(para, data, 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"9001:R0001\tNAB", "9001:R0002\tNCC", "9001:R0003\tNDD"}));
}

TEST(ClassicToEdf, PluValuesByLetter)
{
    // O: little-endian number with at least `width` digits; L: two digits a byte;
    // F: hex pairs with "/"; lower-case entries are filler.
    const std::string para = kPluEndPara + crlf({"#9001,8192,1,8,1,R1_2:O2_5:x1_1:L1_2:F2_6:"});
    EdfRun run = toEdf(para, kPluEndData + crlf({dataLine(0x012000, "123930FF05ABCD00")}), 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"9001:R12\tO12345\tL05\tFAB/CD/"}));
}

// ---- large-register data to EDF -------------------------------------------------

TEST(LargeToEdf, RecordKindsByCode)
{
    const std::string para = crlf({
        "%1213,5",
        "#1001,10,0,2,1,",
        "#0208,20,0,6,1,",
        "#0422,42,0,0,5,A1_4:B2_2:C1_4:",
        "#9010,90,0,0,9,R1_4:N1_4:",
        "#7001,33,0,0,9,N1_3:L3_5:",
    });
    const std::string data = crlf({
        "10,1,1234",          // bytes swapped under parameter 1213 = 5
        "20,007,42",          // zero-padded to the record size
        "42,1,a,1,2,c",       // 422: single values but the last get TAB N
        "90,,lost",           // PLU without record number: nothing
        "33,2,Longname,12345",
    });
    EdfRun run = toEdf(para, data, 250);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"1001:1/3412", "0208:7/000042", "0422:1/Aa\tN\tB1/2/\tCc",
                             "7001:2/NLon\tL123"}));
}

TEST(LargeToEdf, SeparatorFromSettingsAndMissingSeparator)
{
    EdfRun ok = toEdf(crlf({"#0101,1,0,10,5,"}), crlf({"1;5;A,B"}), 250, "[Other]\r\nSeparator=$3B\r\n");
    EXPECT_EQ(ok.result, 0);
    EXPECT_EQ(ok.edf, crlf({"0101:5/A,B"}));
    EdfRun bad = toEdf(crlf({"#0101,1,0,10,5,"}), crlf({"1,5,A", "no separator", "1,6,B"}), 250);
    EXPECT_EQ(bad.result, ResultBadValue);
    EXPECT_EQ(bad.edf, kOldEdf);
}

TEST(LargeToEdf, KeyTextPairsShortenUnderFlag1214)
{
    // With %1214 the pair numbered 131 ends before its first F entry.
    const std::string para = crlf({"%1214,1", "#5114,14,0,0,300,A1_2:B1_2:C1_2:D1_2:E1_2:F1_2:G1_2:"});
    std::string values = "14,1";
    for (int pair = 1; pair <= 131; ++pair)
        values += ",a,b,c,d,e,f,g";
    EdfRun run = toEdf(para, values + "\r\n", 250);
    EXPECT_EQ(run.result, 0);
    EXPECT_NE(run.edf.find("5107:130/Ff\tGg\r\n5114:131/Aa\tBb\tCc\tDd\tEe\r\n5107:131/\r\n"), std::string::npos);
}

// The key-text block lines the send conversion writes (head, group, the keys'
// values) come back as 5114 and 5107 records numbered by group and block; a
// job whose 5107 records lack their last field (one value fewer per key)
// and a last block with fewer keys read the same way. A descriptor whose file
// number is a block head keeps its lines.
TEST(LargeToEdf, KeyTextBlockLines)
{
    const std::string para = crlf({"#5114,88,0,8,300,H1_4:V1_4:", "#5107,68,0,8,300,O1_4:N1_8:F1_2:"});
    std::string whole = "856,1";
    for (int key = 1; key <= 26; ++key)
        whole += ",h" + std::to_string(key) + ",v,o,n" + std::to_string(key) + ",0A";
    EdfRun run = toEdf(para, crlf({whole, "98,1,h27,v,o,name27,0B,h28,v,o,name28,0C", "856,2,h79,v,o,n79"}), 250);
    EXPECT_EQ(run.result, 0);
    std::vector<std::string> lines = splitLines(run.edf, false);
    ASSERT_EQ(lines.size(), 2u * 26 + 4 + 2);
    EXPECT_EQ(lines[0], "5114:1/Hh1\tVv");
    EXPECT_EQ(lines[1], "5107:1/Oo\tNn1\tF0A");
    EXPECT_EQ(lines[51], "5107:26/Oo\tNn26\tF0A");
    EXPECT_EQ(lines[52], "5114:27/Hh27\tVv");
    EXPECT_EQ(lines[55], "5107:28/Oo\tNname28\tF0C");
    EXPECT_EQ(lines[56], "5114:79/Hh79\tVv");
    EXPECT_EQ(lines[57], "5107:79/Oo\tNn79");

    // Without the F values: four values a key.
    std::string short4 = "856,1";
    for (int key = 1; key <= 26; ++key)
        short4 += ",h,v,o,n" + std::to_string(key);
    run = toEdf(para, crlf({short4}), 250);
    lines = splitLines(run.edf, false);
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[51], "5107:26/Oo\tNn26");

    // A file number that a descriptor has is that descriptor's.
    run = toEdf(crlf({"#5114,88,0,8,300,H1_4:V1_4:", "#5107,68,0,8,300,O1_4:", "#0101,98,0,8,9,"}), crlf({"98,1,AB"}), 250);
    EXPECT_EQ(run.edf, crlf({"0101:1/AB"}));
}

// The table, key and list families and the codes whose family depends on the
// layout or the data, in both directions of the large-register series.
const std::string kFamiliesPara = crlf({
    "#5201,52,0,0,9,L2_3:C1_3:",
    "#0612,61,0,0,9,M2_2:T1_2:",
    "#0416,41,0,10,9,N1_4:", // a layout: list rules
    "#0603,60,0,10,9,A1_4:", // no N in the layout: untagged
});

TEST(LargeToEdf, RuleFamilies)
{
    EdfRun run = toEdf(kFamiliesPara, crlf({"52,1,ab,cd,xyz1", "61,2,m1,m2,t", "41,3,Name12345", "60,4,raw,data"}), 250);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.edf, crlf({"5201:1/Lab/cd/\tCxyz", "0612:2/Mm1/m2/\tTt", "0416:3/NName", "0603:4/raw,data"}));
}

TEST(EdfToLarge, RuleFamilies)
{
    SendRun run = toSend(kFamiliesPara,
                         crlf({"5201:1/Lab/cd/\tCxyz", "0612:2/Mm1/m2/\tTt", "0416:3/NName", "0416:5/NName\tX1",
                               "0603:4/raw,data"}),
                         250);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.list, crlf({"41,3,NName", "41,5,Name", "52,1,ab,cd,xyz", "60,4,raw,data", "61,2,m1,m2,t"}));
}

// ---- EDF to classic send data -------------------------------------------------

TEST(EdfToClassic, RunsOfSettingRecords)
{
    const std::string para = crlf({
        "#0201,9024,1,10,2,", // 01:2340, two records of 10 bytes: one run of 20
        "#0202,9044,1,3,1,",  // right after them: the same run
        "#0203,0,2,2,1,",
    });
    SendRun run = toSend(para, crlf({"0201:1/0", "0201:2/1", "0202:1/ABC", "0203:1/ab"}), 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.send, crlf({":10234001000000000000000000000000000000008C",
                              ":0723500100000001000ABCBE",
                              ":0200000200AB51"}));
}

TEST(EdfToClassic, ListLines)
{
    // The record number has as many digits as the record count; names are
    // padded; a value of several bytes continues in "/" sub-fields, and the
    // "/" after the last value starts none.
    const std::string para = crlf({"#7001,0,0,4,250,N4_4:P1_3:F1_2:/1_2:"});
    SendRun run = toSend(para, crlf({"7001:7/NAB\tP12\tF0A/0B/"}), 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.list, crlf({"21007NAB  P12F0A/0B"}));
}

TEST(EdfToClassic, PluLinksAndLookUpPlusFollowThePlus)
{
    const std::string para = crlf({
        "#9001,0,0,8,100,R1_4:N1_2:B1_3:",
        "#7004,0,0,8,9,R1_4:B3_2:", // B counts its values
        "#8001,0,0,8,9,N1_2:",
    });
    const std::string edf = crlf({"7004:1/R0009\tB1/2/3/", "9001:R0002\tNzz\tB7/", "9001:R0001\tNyy", "8001:3/Nq"});
    SendRun run = toSend(para, edf, 42);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.list, crlf({"813Nq ", "910001RNyy", "910002RNzz", "910002RB7/", "931R0009B1/2/3/"}));
}

TEST(EdfToClassic, FieldErrors)
{
    const std::string para = crlf({"#7001,0,0,4,9,C3_3:N2_2:", "#7002,0,0,4,9,N2:"});
    struct Case {
        const char* edf;
        int result;
    } cases[] = {
        {"7001:1/CAB\tNxy", ResultBadField},  // C shorter than its width
        {"7001:1/", ResultBadField},          // no data
        {"7001:1/Qxyz", ResultUnknownLetter}, // a letter the layout lacks
        {"7002:1/Nxy", ResultLayoutItem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toSend(para, crlf({c.edf}), 42).result, c.result) << c.edf;
}

// A file cut inside its last line (a copy or transfer that broke off) is not
// converted in part: a job without trailer fails with 37 and sends nothing,
// large-register data fails with 35 and keeps the old EDF. Whole lines convert
// with or without the trailer, and a trailer right after a line's text is the
// end of a whole job.
TEST(CutInputs, LastLineWithoutLineEndFails)
{
    const std::string classicPara = crlf({"#0203,0,2,2,1,", "#8001,0,0,8,9,N1_2:"});
    const std::string largePara = crlf({"#0101,1,0,10,5,"});
    struct SendCase {
        const char* name;
        const std::string* para;
        int model;
        std::string edf;
        int result;
    } sends[] = {
        {"classic, cut", &classicPara, 42, "0203:1/ab\r\n8001:3/N", ResultBadField},
        {"classic, whole lines", &classicPara, 42, "0203:1/ab\r\n8001:3/Nq\r\n", 0},
        {"classic, trailer after the text", &classicPara, 42, "0203:1/ab\r\n8001:3/Nq\x1a" "0042", 0},
        {"classic, last line ends in CR", &classicPara, 42, "0203:1/ab\r\n8001:3/Nq\r", 0},
        {"large, cut", &largePara, 250, "0101:1/AB\r\n0101:2/C", ResultBadField},
        {"large, whole lines", &largePara, 250, "0101:1/AB\n0101:2/CD\n", 0},
        {"large, trailer after the text", &largePara, 250, "0101:1/AB\r\n0101:2/CD\x1a", 0},
    };
    for (const SendCase& c : sends) {
        SendRun run = toSendBytes(*c.para, c.edf, c.model);
        EXPECT_EQ(run.result, c.result) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(run.send, "") << c.name;
            EXPECT_EQ(run.list, "") << c.name;
        } else {
            EXPECT_NE(run.send + run.list, "") << c.name;
        }
    }

    EdfRun cut = toEdf(largePara, "1,1,AB\r\n1,2,C", 250);
    EXPECT_EQ(cut.result, ResultBadValue);
    EXPECT_EQ(cut.edf, kOldEdf);
    EdfRun whole = toEdf(largePara, "1,1,AB\r\n1,2,CD\n", 250);
    EXPECT_EQ(whole.result, 0);
    EXPECT_EQ(whole.edf, crlf({"0101:1/AB", "0101:2/CD"}));
}

// ---- values and their fields ---------------------------------------------------

// Send data never goes past a field: a value longer than its field fails with
// 37 naming the record and the letter, unless it is a number whose extra
// characters are leading zeros (sent at the field's width). Values that fit
// give the bytes they always gave.
TEST(FieldWidths, ClassicMediaRecord)
{
    // Record 8 bytes at 01:1000: N 4 characters, J 4 hex digits (2 bytes), F two hex pairs.
    const std::string para = crlf({"#5001,4096,1,8,3,N4_4:J1_4:F2_6:"});
    struct Case {
        const char* name;
        const char* data;
        const char* bytes; // hex of the record, or null: fails on letter
        char letter;
    } cases[] = {
        {"all at the width", "NABCD\tJ1234\tF0A/0B/", "414243441234" "0A0B", 0},
        {"below the width", "NAB\tJ12\tF0A/", "414220200012" "0A", 0},
        {"J: extra leading zeros", "NAB\tJ00001234\tF0A/0B/", "414220201234" "0A0B", 0},
        {"J: zeros only", "NAB\tJ00000000000000000000000000000000\tF0A/0B/", "414220200000" "0A0B", 0},
        {"N above", "NABCDE\tJ1234\tF0A/0B/", nullptr, 'N'},
        {"N of zeros above", "N00000\tJ1234\tF0A/0B/", nullptr, 'N'},
        {"J above", "NAB\tJ11234\tF0A/0B/", nullptr, 'J'},
        {"F above", "NAB\tJ1234\tF0A/0B/0C/", nullptr, 'F'},
    };
    for (const Case& c : cases) {
        const std::string record = std::string("5001:2/") + c.data;
        if (c.bytes) {
            SendRun run = toSend(para, crlf({record}), 42);
            EXPECT_EQ(run.result, 0) << c.name;
            EXPECT_EQ(run.send, crlf({dataLine(0x011008, c.bytes)})) << c.name;
            continue;
        }
        SendRun run = toSend(para, crlf({"5001:1/NOK\tJ1\tF01/02/", record, "5001:3/NOK\tJ1\tF01/02/"}), 42);
        EXPECT_EQ(run.result, ResultBadField) << c.name;
        EXPECT_EQ(run.fault.code, 5001u) << c.name;
        EXPECT_EQ(run.fault.number, "2") << c.name;
        EXPECT_EQ(run.fault.letter, c.letter) << c.name;
        // Nothing of a job that fails is in the send data.
        EXPECT_EQ(run.send, "") << c.name;
    }
}

TEST(FieldWidths, LargeValueLines)
{
    const std::string para = crlf({"#5001,60,0,40,16,N1_4:J1_4:F2_2:", "#9010,110,0,96,5000,R1_6:N1_4:Q1_1:",
                                   "#0611,42,0,8,10,N16_16:L8_2:"});
    struct Case {
        const char* name;
        const char* edf;
        const char* line; // or null: fails on letter
        char letter;
        const char* number;
    } cases[] = {
        {"media at the width", "5001:2/NABCD\tJ1234\tF0A/0B/", "60,2,ABCD,1234,0A,0B", 0, ""},
        {"media below the width", "5001:2/NAB\tJ12\tF0A/", "60,2,AB,12,0A,", 0, ""},
        {"J and F: extra leading zeros", "5001:2/NAB\tJ001234\tF0A/000B/", "60,2,AB,1234,0A,0B", 0, ""},
        {"N above", "5001:2/NABCDE\tJ1\tF0A/0B/", nullptr, 'N', "2"},
        {"J above", "5001:2/NAB\tJ11234\tF0A/0B/", nullptr, 'J', "2"},
        {"F value above", "5001:2/NAB\tJ1\tF0A/1BC/", nullptr, 'F', "2"},
        {"Q at the width", "9010:R000042\tNAB\tQ5", "110,000042,AB,5", 0, ""},
        {"Q below the width", "9010:R000042\tNAB\tQ", "110,000042,AB,0", 0, ""},
        {"Q of zeros", "9010:R000042\tNAB\tQ0000", "110,000042,AB,0", 0, ""},
        {"Q above", "9010:R000042\tNAB\tQ12", nullptr, 'Q', "000042"},
        {"PLU code with extra zeros", "9010:R0000042\tNAB\tQ1", "110,000042,AB,1", 0, ""},
        {"PLU name of 5000 characters", nullptr, nullptr, 'N', "000042"},
        // A list's L value is as wide as its entry's count; a closing "/" is not counted.
        {"list L at its count", "0611:1/NPAY\tL00000000", "42,1,PAY,00000000", 0, ""},
        {"list L with a closing /", "0611:1/NPAY\tL0000000A/", "42,1,PAY,0000000A/", 0, ""},
        {"list L above its count", "0611:1/NPAY\tL123456789", nullptr, 'L', "1"},
    };
    for (const Case& c : cases) {
        const std::string edf = c.edf ? std::string(c.edf) : "9010:R000042\tN" + std::string(5000, 'x');
        SendRun run = toSend(para, crlf({edf}), 250);
        if (c.line) {
            EXPECT_EQ(run.result, 0) << c.name;
            EXPECT_EQ(run.list, crlf({c.line})) << c.name;
            continue;
        }
        EXPECT_EQ(run.result, ResultBadField) << c.name;
        EXPECT_EQ(run.list, "") << c.name;
        EXPECT_EQ(run.fault.code, uint32_t(std::stoi(edf.substr(0, 4)))) << c.name;
        EXPECT_EQ(run.fault.number, c.number) << c.name;
        EXPECT_EQ(run.fault.letter, c.letter) << c.name;
    }
}

// A PLU code is a key: cut to its field it names another PLU, whose record
// the register then overwrites. A PLU code, a deletion's code or a linked
// PLU's code wider than the field fails with 37 naming the PLU and the
// letter; extra leading zeros are passed over, as for other numbers.
TEST(FieldWidths, KeyFieldsWiderThanTheirFieldFail)
{
    const std::string classicPara = crlf({"#9001,0,2,38,1000,R3_6:N4_4:B3_6:", "#6501,9216,1,64,50,R6_6:N4_4:"});
    const std::string largePara =
        crlf({"#9010,110,0,96,5000,R1_6:N1_4:Q1_1:", "#6501,90,0,80,200,R8_8:N24_24:A24_24:A24_24:G1_2:S1_2:F2_2:"});
    struct Case {
        const char* name;
        int model;
        const char* edf;
        const char* sent;   // in the send data, or null: fails on letter
        char letter;
        const char* number;
    } cases[] = {
        {"classic code at the width", 101, "9001:R999999\tNAB", "91999999RNAB  ", 0, ""},
        {"classic code with extra zeros", 101, "9001:R0000042\tNAB", "91000042RNAB  ", 0, ""},
        {"classic code above", 101, "9001:R1000000\tNAB", nullptr, 'R', "1000000"},
        {"classic deletion above", 101, "9001:V1000000", nullptr, 'V', "1000000"},
        {"classic deletion with extra zeros", 101, "9001:V0000042", "91000042V", 0, ""},
        {"classic link at the width", 101, "9001:R000042\tNAB\tB000010", "91000042RNAB  \r\n91000042RB000010", 0, ""},
        {"classic link above", 101, "9001:R000042\tNAB\tB1000010", nullptr, 'B', "000042"},
        {"large deletion at the width", 203, "9010:V000042", "000042", 0, ""},  // to the "d" file
        {"large deletion above", 203, "9010:V1000000", nullptr, 'V', "1000000"},
        {"large code above", 203, "9010:R1000000\tNAB\tQ1", nullptr, 'R', "1000000"},
        // A classic customer's code (the look-up line) is a key as well.
        {"classic customer with extra zeros", 101, "6501:R0000003\tNAB", "65000003\tRNAB", 0, ""},
        {"classic customer code above", 101, "6501:R1000003\tNAB", nullptr, 'R', "1000003"},
        // Shorter than its field it is filled with zeros: the register reads the whole field.
        {"classic customer code shorter", 101, "6501:R3\tNAB", "65000003\tRNAB", 0, ""},
        {"classic customer deletion shorter", 101, "6501:V3", "65000003\tV\r\n", 0, ""},
        {"classic customer without a code", 101, "6501:R\tNAB", nullptr, 'R', ""},
        {"classic customer code of letters above", 101, "6501:RX000003\tNAB", nullptr, 'R', "X000003"},
        // A customer's deletion, as the customer window writes it, names the
        // customer by its code in the code's field.
        {"classic customer deletion", 101, "6501:V000003", "65000003\tV\r\n", 0, ""},
        {"classic customer deletion with extra zeros", 101, "6501:V0000003", "65000003\tV\r\n", 0, ""},
        {"classic customer deletion above", 101, "6501:V1000003", nullptr, 'V', "1000003"},
        {"large customer deletion", 203, "6501:V00000003", "00000003", 0, ""},  // to the "d" file
        {"large customer deletion above", 203, "6501:V100000003", nullptr, 'V', "100000003"},
    };
    for (const Case& c : cases) {
        const bool classic = c.model < 200;
        // A first PLU of the model's own record, so that the job is never without a record it can send.
        SendRun run = toSend(classic ? classicPara : largePara, crlf({classic ? "9001:R000001\tNOK" : "9010:R000001\tNOK", c.edf}), c.model);
        if (c.sent) {
            EXPECT_EQ(run.result, 0) << c.name;
            EXPECT_NE((run.list + run.send + run.deletions).find(c.sent), std::string::npos)
                << c.name << ": " << run.list << run.send << run.deletions;
            continue;
        }
        EXPECT_EQ(run.result, ResultBadField) << c.name;
        EXPECT_EQ(run.list, "") << c.name;
        EXPECT_EQ(run.fault.code, uint32_t(std::stoi(std::string(c.edf).substr(0, 4)))) << c.name;
        EXPECT_EQ(run.fault.number, c.number) << c.name;
        EXPECT_EQ(run.fault.letter, c.letter) << c.name;
    }

    // Every key field of every record kind that names its record by a key,
    // walked from the layouts of the bundled models: the code (R), a
    // deletion's code (V) where the kind sends deletions, and the classic
    // PLU's linked codes (B). One digit too many fails with 37 naming the
    // record code and the key as written; an extra leading zero is passed
    // over and the key sent at its width.
    int walked = 0;
    std::set<std::string> kinds;
    for (const char* name : {"ORV101", "ORV150", "ORVK203", "ORVK210", "ORVK220"}) {
        const std::string pam = readBytes(std::string(ORVIK_SOURCE_DIR) + "/data/para/" + name + ".PAM");
        ASSERT_FALSE(pam.empty()) << name;
        const int model = std::stoi(std::string(name).substr(name[3] == 'K' ? 4 : 3));
        const bool classic = model < 200;
        for (const std::string& l : common::SplitLines(pam)) {
            if (l.size() < 6 || l[0] != '#')
                continue;
            const int code = std::atoi(l.c_str() + 1);
            const std::string kind = classic ? (common::ClassicSendOf(code) == common::ClassicSend::LookUp ? "look-up"
                                                : common::ClassicSendOf(code) == common::ClassicSend::Plu  ? "PLU"
                                                                                                           : "")
                                             : (common::LargeSendOf(code) == common::LargeSend::LookUp    ? "look-up"
                                                : common::LargeSendOf(code) == common::LargeSend::Plu     ? "PLU"
                                                : common::LargeSendOf(code) == common::LargeSend::PluLink ? "PLU link"
                                                                                                          : "");
            if (kind.empty())
                continue;
            size_t at = 0;
            for (int k = 0; k < 5 && at != std::string::npos; ++k)
                at = l.find(',', at + 1);
            ASSERT_NE(at, std::string::npos) << l;
            int layoutResult = 0;
            const std::vector<LayoutEntry> entries = parseLayout(l.substr(at + 1), &layoutResult);
            int width = 0;
            for (const LayoutEntry& e : entries)
                if (e.letter == 'R')
                    width = e.width;
            ASSERT_GT(width, 1) << l;
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%04d:", code);
            const std::string zeros(size_t(width - 1), '0');
            const std::string key = zeros + "3";  // the code 3 at its width
            // The record with the key field one digit wider: a non-zero digit
            // (refused) or a zero (passed over).
            struct Field {
                char letter;
                std::function<std::string(char)> record;
            };
            std::vector<Field> fields = {{'R', [&](char d) { return prefix + std::string("R") + d + key; }}};
            // Deletions: all but the large PLU links, which send none.
            if (kind != "PLU link")
                fields.push_back({'V', [&](char d) { return prefix + std::string("V") + d + key; }});
            for (const LayoutEntry& e : entries)
                if (classic && kind == "PLU" && e.letter == 'B')
                    fields.push_back({'B', [&, w = e.width](char d) {
                                          return prefix + ("R" + key + "\tB") + d + std::string(size_t(w - 1), '0') + "7";
                                      }});
            for (const Field& f : fields) {
                const std::string what = std::string(name) + " " + f.record('1');
                const SendRun run = toSend(pam, crlf({f.record('1')}), model);
                EXPECT_EQ(run.result, ResultBadField) << what;
                EXPECT_EQ(run.list + run.send + run.deletions, "") << what;
                EXPECT_EQ(run.fault.code, uint32_t(code)) << what;
                // A linked code's record is named by its own code.
                EXPECT_EQ(run.fault.number, f.letter == 'B' ? key : "1" + key) << what;
                EXPECT_EQ(run.fault.letter, f.letter) << what;
                const SendRun fine = toSend(pam, crlf({f.record('0')}), model);
                EXPECT_EQ(fine.result, 0) << f.record('0');
                EXPECT_NE((fine.list + fine.send + fine.deletions).find(key), std::string::npos) << f.record('0');
                ++walked;
            }
            kinds.insert(std::string(classic ? "classic " : "large ") + kind);
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"classic look-up", "classic PLU", "large look-up", "large PLU", "large PLU link"}));
    EXPECT_GT(walked, 10);
}

// The first value too long in job order is the one named, also when the job
// is converted in pieces at once and when it is a key text (made after the
// pieces); the records after it give no line.
TEST(FieldWidths, FirstFailureInJobOrder)
{
    const std::string para = crlf({"#5114,856,0,0,300,K1_4:", "#5107,857,0,0,300,T1_4:", "#0101,1,0,4,9,",
                                   "#5001,60,0,40,99,N1_4:"});
    std::string edf;
    for (int n = 1; n <= 60; ++n)
        edf += "5001:" + std::to_string(n) + (n == 40 ? "/NTOOLONG\r\n" : "/NOK\r\n");
    for (int threads : {1, 4}) {
        SendRun run = toSend(para, edf, 250, "", PieceLimits{threads, 1});
        EXPECT_EQ(run.result, ResultBadField) << threads;
        EXPECT_EQ(run.fault.number, "40") << threads;
    }
    // A key text of the first record fails before the media record 40.
    SendRun key = toSend(para, "5114:1/K12345\r\n5107:1/Tx\r\n" + edf, 250, "", PieceLimits{4, 1});
    EXPECT_EQ(key.result, ResultBadField);
    EXPECT_EQ(key.fault.code, 5114u);
    EXPECT_EQ(key.fault.letter, 'K');
    EXPECT_EQ(key.list, "");
}

// The send data of every bundled sample job, as it was before values were
// held to their fields: none of them has a value that does not fit.
// A change to a sample changes these figures: take them again from the
// converter of the commit before the sample change, not from this one.
TEST(FieldWidths, BundledSamplesSendTheBytesTheyAlwaysSent)
{
    auto fnv = [](const std::string& bytes) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char c : bytes)
            h = (h ^ c) * 0x100000001b3ull;
        return h;
    };
    struct Case {
        int model;
        const char* name;
        size_t sendSize;
        uint64_t sendHash;
        size_t listSize;
        uint64_t listHash;
    } cases[] = {
        {101, "ORV101", 26619, 0xd3e28de482ccba4dull, 4796, 0x7950c47bb1a05dd7ull},
        {150, "ORV150", 27629, 0xa8ab3c9fdc31c03aull, 4796, 0x7950c47bb1a05dd7ull},
        {203, "ORVK203", 0, 0xcbf29ce484222325ull, 173872, 0x7a0488082c028cf1ull},
        {210, "ORVK210", 0, 0xcbf29ce484222325ull, 126840, 0xdd1682d0b3eadd58ull},
        {220, "ORVK220", 0, 0xcbf29ce484222325ull, 175013, 0x80cf1f652eb9cbeeull},
    };
    const std::string data = std::string(ORVIK_SOURCE_DIR) + "/data/";
    for (const Case& c : cases) {
        Scratch s;
        Converter cv;
        setUp(cv, JobToSendData, c.model, data + "para/" + c.name + ".PAM", s.dir.path().toStdString());
        cv.inPath = data + "InitData/" + c.name + ".EDF";
        cv.outPath = s.write("send.tmp", "");
        cv.outPath2 = s.write("sub.tmp", "");
        cv.stJob();
        EXPECT_EQ(cv.resultCode, 0) << c.name;
        const std::string send = readBytes(cv.outPath);
        const std::string list = readBytes(cv.outPath2);
        EXPECT_EQ(send.size(), c.sendSize) << c.name;
        EXPECT_EQ(fnv(send), c.sendHash) << c.name;
        EXPECT_EQ(list.size(), c.listSize) << c.name;
        EXPECT_EQ(fnv(list), c.listHash) << c.name;
    }
}

// Register character codes, double-byte ones included, pass as bytes.
TEST(CharacterCodes, PassThroughUnchanged)
{
    EdfRun classic = toEdf(kPluEndPara + "#0401,4096,1,4,1,\r\n", kPluEndData + crlf({dataLine(0x011000, "82A0E300")}), 42);
    EXPECT_EQ(classic.edf, crlf({"0401:1/\x82\xA0\xE3 "}));
    SendRun send = toSend("#0401,4096,1,4,1,\r\n", crlf({"0401:1/\x82\xA0\xE3"}), 42);
    EXPECT_EQ(send.send, crlf({":0410000182A0E320C6"}));
    EdfRun large = toEdf("#0101,1,0,10,5,\r\n", crlf({"1,1,\x82\xA0x"}), 250);
    EXPECT_EQ(large.edf, crlf({"0101:1/\x82\xA0x"}));
}

} // namespace

// The register lists are sorted ignoring letter case, equal lines in their
// order; the folded keys must order lines exactly as the plain compare does,
// also where lines end inside the key, hold zero bytes or tie on the key.
TEST(ListSort, FoldedKeysOrderAsThePlainCompare)
{
    std::vector<std::string> lines = {
        "110,00000001000000,ITEM B", "110,00000001000000,item a", "110,00000001000000,ITEM A",
        "110,0000000100000", "110,00000001000000", "110,000000010000000", "9", "", "a", "A", "b",
        std::string("110,\0\0", 6), std::string("110,", 4), std::string("110,\0", 5),
        std::string(31, 'x'), std::string(32, 'x'), std::string(33, 'x'), std::string(32, 'X') + "a",
        std::string(32, 'x') + "B", std::string(32, 'x') + std::string(1, '\0'), "90,00000000000001,x",
        "90,00000000000002,x", "90,00000000000001,X", "zeta", "Zeta", "_under", "~tilde", "\xe9t\xe9", "\xc9T\xc9"};
    // Every line again with its case swapped, and longer copies that differ late.
    const size_t base = lines.size();
    for (size_t i = 0; i < base; ++i) {
        std::string swapped = lines[i];
        for (char& c : swapped)
            c = (c >= 'a' && c <= 'z') ? char(c - 32) : (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        lines.push_back(swapped);
        lines.push_back(lines[i] + std::string(40, '0') + std::to_string(i % 3));
    }
    std::vector<std::string> expected = lines;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return compareTextNoCase(a, b) < 0; });
    std::vector<std::string> sorted = lines;
    sortLinesNoCase(sorted);
    EXPECT_EQ(sorted, expected);
}
