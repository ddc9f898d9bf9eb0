// Key layout files, the job's layout file and its backup, default symbols,
// character keys, the register character table file and the whole save.
#include "keyjobfixture.h"

#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/merge.h"

#include "editors/keyboard/core/keypositions.h"

#include "common/codepage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

using namespace keyboard;
using keytest::KeyJob;
using keytest::Model;

namespace {

// A small classic model with key names for codes 0 to 15. Option 1220 is the keyboard type, here
// 0, which gives the flat editor a 12 x 13 sheet; option 1221 sets 15 as the highest key code.
Model layoutModel()
{
    Model m;
    m.code = 120;
    m.descriptors = "#201,1,0,1,228,C1_2:\r\n#204,1,0,4,8,P1_4:\r\n";
    m.params = {{1230, "0"}, {1220, "0"}, {1221, "15"}};
    m.pad = "#101\r\n";
    for (int code = 0; code < 16; ++code) {
        char line[32];
        // The "K" text is a temporary string. It lives until the end of this whole call, so the
        // pointer from c_str() is still good when snprintf reads it.
        std::snprintf(line, sizeof line, "%03d %s\r\n", code,
                      code == 5 ? "A B C D" : code == 6 ? "TAX" : ("K" + std::to_string(code)).c_str());
        m.pad += line;
    }
    m.pad += "#000\r\n";
    return m;
}

// Empty lines in the middle are kept, but a CR LF at the very end adds no empty line, so the line
// counts below can be exact. Without a closing CR LF, find gives npos and substr takes the rest.
std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

std::string hexOf(const std::string& bytes)
{
    std::string out;
    char buf[4];
    // Read as unsigned char, because a plain char above 0x7F may be negative and would print as
    // FFFFFFAC instead of AC.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// The bytes of one symbol record of a file, found by walking from offset 225.
std::string recordOf(const std::string& file, int code)
{
    // The 225 bytes of the character table come first. Each record then has a three-byte head,
    // whose second and third bytes are the lengths of the text and the font name that follow. Code
    // 1 comes first, and the file must really hold the code asked for, as no end is checked here.
    std::size_t at = 225;
    for (int c = 1; c < code; ++c)
        at += 3 + std::size_t((unsigned char)file[at + 1]) + std::size_t((unsigned char)file[at + 2]);
    return file.substr(at, 3 + std::size_t((unsigned char)file[at + 1]) + std::size_t((unsigned char)file[at + 2]));
}

// Walks the same chain as recordOf. The result is -1 unless the last record ends exactly at the
// end of the file, so one check covers both the number of records and their lengths.
int countRecords(const std::string& file)
{
    std::size_t at = 225;
    int n = 0;
    while (at + 3 <= file.size()) {
        at += 3 + std::size_t((unsigned char)file[at + 1]) + std::size_t((unsigned char)file[at + 2]);
        ++n;
    }
    return at == file.size() ? n : -1;
}

}  // namespace

// ---- writing and reading layout files ----------------------------------------------------

TEST(KeyLayoutFile, WriterLinesOfAClassicJob)
{
    // Record 1 of 0201 puts key 5 on cell (12, 13) and record 2 puts key 6 on (12, 12). The 0204
    // line gives the job one menu level, and with it one block of key tops.
    KeyJob fx(layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"});
    KeyboardJob job = fx.open("TEditFlatKey");
    LayoutBoxes boxes;
    boxes.PrintSymbols = true;
    const std::vector<std::string> lines = splitCrLf(job.KeyLayoutText(boxes, 120));
    // 271 lines are the model, the boxes, 12 x 13 = 156 cells, 16 keys of 7 lines = 112, and the
    // closing "Z0".
    ASSERT_EQ(lines.size(), 271u);
    EXPECT_EQ(lines[0], "MODEL:120");
    EXPECT_EQ(lines[1], "S1110");
    EXPECT_EQ(lines[2], "X1Y1T0N0");
    EXPECT_EQ(lines[156], "X12Y12T10N6");
    EXPECT_EQ(lines[157], "X12Y13T10N5");
    // A D line holds key code, line number, text length, text, font and size, then the style
    // flags, the alignment and the two colours. The first line of key 5 has no text, but it is
    // written all the same.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "D5,1:0,,Arial,6,0,0,0,0,1,0,16777215"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "D5,3:1,A,Arial,8,0,0,0,0,1,0,16777215"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "D6,4:3,TAX,Arial,18,0,0,0,0,1,0,16777215"), lines.end());
    EXPECT_EQ(lines.back(), "Z0");

    // No menu-level list loaded: no block and no "Z0".
    KeyJob bare(layoutModel(), {"0201:1/05"});
    KeyboardJob none = bare.open("TEditFlatKey");
    const std::vector<std::string> noBlock = splitCrLf(none.KeyLayoutText(boxes, 120));
    EXPECT_EQ(noBlock.size(), 158u);
    EXPECT_EQ(noBlock.back(), "X12Y13T10N5");
}

TEST(KeyLayoutFile, ReaderCases)
{
    // "stored" is what the reader reports: true once at least one key-top line was taken in, false
    // when only cells were read or when no line was fit to use. The texts end their lines with CR
    // LF, LF alone or CR alone, and the reader must take all three.
    struct Case {
        const char* what;
        std::string text;
        bool stored;
        std::function<void(const KeyboardJob&)> check;
    };
    const TKeyImgDat1 untouched = ClearedKeyLine(0);
    const auto line = [](const KeyboardJob& j, int code, int n, int group) { return *j.ClassicImages.at(code, n, group); };
    const std::vector<Case> cases = {
        {"cell clamped to the sheet", "X99Y99T10N7\r\n", false,
         [](const KeyboardJob& j) {
             EXPECT_EQ(j.Sheet.at(12, 13).KeyCode, 7);
             EXPECT_EQ(j.Sheet.at(12, 13).Shape, ksSingle);
         }},
        {"text with commas", "D5,2:5,A,B,C,Arial,6,0,0,0,0,1,0,16777215\r\n", true,
         [&](const KeyboardJob& j) { EXPECT_EQ(line(j, 5, 2, 0).Text, "A,B,C"); }},
        {"alignment 7 keeps the previous", "D5,1:0,,Arial,6,0,0,0,0,7,0,0\nD5,2:0,,Arial,6,0,0,0,0,2,0,0\n"
                                           "D5,3:0,,Arial,6,0,0,0,0,7,0,0\n", true,
         [&](const KeyboardJob& j) {
             EXPECT_EQ(line(j, 5, 1, 0).Alignment, KeyAlignment::Left);
             EXPECT_EQ(line(j, 5, 2, 0).Alignment, KeyAlignment::Right);
             EXPECT_EQ(line(j, 5, 3, 0).Alignment, KeyAlignment::Right);
         }},
        {"bold and italic, colours", "D7,4:2,XY,Courier,9,1,1,0,0,1,-1,255\r", true,
         [&](const KeyboardJob& j) {
             const TKeyImgDat1 d = line(j, 7, 4, 0);
             EXPECT_EQ(d.Style, fsBold | fsItalic);
             EXPECT_EQ(d.FontName, "Courier");
             EXPECT_EQ(d.Size, 9);
             // A colour is stored unsigned, so -1 in the file becomes 0xFFFFFFFF.
             EXPECT_EQ(d.Color, 0xFFFFFFFFu);
             EXPECT_EQ(d.BackColor, 255u);
             EXPECT_EQ(d.Alignment, KeyAlignment::Centre);
         }},
        {"sizes taken into 0..42",
         "D5,1:1,A,Arial,99999,0,0,0,0,1,0,0\nD5,2:1,B,Arial,-5,0,0,0,0,1,0,0\n"
         "D5,3:1,C,Arial,2147483647,0,0,0,0,1,0,0\nD5,4:1,D,Arial,99999999999,0,0,0,0,1,0,0\n"
         "D5,5:1,E,Arial,-2147483648,0,0,0,0,1,0,0\nD5,6:1,F,Arial,17,0,0,0,0,1,0,0\n",
         true,
         [&](const KeyboardJob& j) {
             std::vector<int> sizes;
             for (int n = 1; n <= 6; ++n)
                 sizes.push_back(line(j, 5, n, 0).Size);
             // Sizes are held between 0 and 42, including numbers at the ends of the int range and
             // one that does not fit an int: 99999999999 must give 42 and not wrap round to
             // something small.
             EXPECT_EQ(sizes, (std::vector<int>{42, 0, 42, 42, 0, 17}));
         }},
        {"second block goes to group 1", "Z0\r\nD5,4:1,Q,Arial,6,0,0,0,0,1,0,0\r\n", true,
         [&](const KeyboardJob& j) { EXPECT_EQ(line(j, 5, 4, 1).Text, "Q"); }},
        {"bounds skipped",
         "D5,0:1,Q,Arial,6,0,0,0,0,1,0,0\nD5,8:1,Q,Arial,6,0,0,0,0,1,0,0\nD-1,1:1,Q,Arial,6,0,0,0,0,1,0,0\n"
         "D16,1:1,Q,Arial,6,0,0,0,0,1,0,0\nD5,1:40,AB,Arial,6\nD5,1:1,Q,Arial,6,0,0\nX0Y1T10N9\nX1Y0T10N9\nX1Y1T10\n"
         "Z0\nZ0\nZ0\nZ0\nD5,1:1,Q,Arial,6,0,0,0,0,1,0,0\n",
         false,
         [&](const KeyboardJob& j) {
             for (int g = 0; g < 4; ++g)
                 for (int n = 1; n <= 7; ++n)
                     EXPECT_EQ(line(j, 5, n, g).Text, g == 0 && n >= 3 && n <= 5 ? (n == 3 ? "A" : n == 4 ? "B" : "CD") : "")
                         << g << "," << n;
             EXPECT_EQ(j.Sheet.at(1, 1).KeyCode, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh job for each case, since the reader changes the sheet and the key tops of the
        // job it is called on.
        KeyJob fx(layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"});
        KeyboardJob job = fx.open("TEditFlatKey");
        const LayoutReadResult r = job.OpenKeyLytText(c.text);
        EXPECT_EQ(r.stored, c.stored);
        c.check(job);
    }
    (void)untouched;

    // "S1" checks the first box and leaves the other two.
    KeyJob fx(layoutModel(), {"0201:1/05"});
    KeyboardJob job = fx.open("TEditFlatKey");
    LayoutBoxes before;
    // Switched off before reading, as it is on by default: if the reader filled in defaults for
    // the boxes the file does not name, PrintUpper would come back on.
    before.PrintUpper = false;
    const LayoutBoxes after = job.OpenKeyLytText("S1\r\n").applied(before);
    EXPECT_TRUE(after.PrintSymbols);
    EXPECT_FALSE(after.PrintUpper);
    EXPECT_TRUE(after.PrintLower);
    // A cell line alone does not count as stored; the result speaks of key tops only.
    EXPECT_FALSE(job.OpenKeyLytText("X1Y1T10N5").stored);
}

// Key-top texts are cut at 16 bytes between characters: with a double-byte
// code page no lone lead byte is kept, wherever the text comes from.
TEST(KeyLayoutFile, KeyTopTextsAreCutBetweenDoubleByteCharacters)
{
    // The code page holds for the whole process, so it has to be set back for the tests that
    // follow.
    ASSERT_TRUE(common::SetCodePage(QStringLiteral("SHIFT_JIS")));
    // Restoring in a destructor also works when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore() { common::SetCodePage(QStringLiteral("windows-1252")); }
    } restore;
    const auto times = [](const char* ch, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += ch;
        return s;
    };
    const auto kanji = [&](int n) { return times("\x8A\xBF", n); };
    const auto katakana = [&](int n) { return times("\x83\x41", n); };  // its trail byte is "A"
    struct Case {
        const char* what;
        std::string text, kept;
    };
    // "A" and 8 kanji are 17 bytes. Byte 16 would be the lead byte of the last kanji, so the cut
    // falls after byte 15 and leaves "A" with 7 kanji. Half-width kana are single bytes, so there
    // the full 16 are kept. A trail byte that looks like the letter "A" must not pass for a
    // character of its own.
    const Case cases[] = {
        {"lead byte at 16", "A" + kanji(8), "A" + kanji(7)},
        {"16 kanji", kanji(16), kanji(8)},
        {"exactly 16 bytes", kanji(8), kanji(8)},
        {"trail bytes in the ASCII range", "A" + katakana(8), "A" + katakana(7)},
        {"single bytes and half-width kana", "ABCDEFGH\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9", "ABCDEFGH\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKeyImgDat1 d;
        d.setText(c.text);
        EXPECT_EQ(d.Text, c.kept);

        // Read from a layout file and made from a PLU name, the same.
        KeyJob fx(layoutModel(), {"0201:1/05", "0204:1/0"});
        KeyboardJob job = fx.open("TEditFlatKey");
        // The length in the line counts bytes, not characters, and is that of the uncut text. The
        // reader needs all of it to find the font name and cuts afterwards.
        const std::string line = "D5,2:" + std::to_string(c.text.size()) + "," + c.text + ",Arial,6,0,0,0,0,1,0,0\r\n";
        EXPECT_TRUE(job.OpenKeyLytText(line).stored);
        EXPECT_EQ(job.ClassicImages.at(5, 2, 0)->Text, c.kept);
        job.DefKeyData(c.text, 6, 0);
        EXPECT_EQ(job.ClassicImages.at(6, 4, 0)->Text, c.kept);
    }
}

TEST(KeyLayoutFile, WriteReadWriteGivesTheSameBytes)
{
    struct Case {
        const char* className;
        Model model;
        std::vector<std::string> lines;
    };
    // Kelv record codes have the low byte first: "2C01" is 0x012C = 300, the key named CASH, and
    // "0010" is 0x1000 = 4096, the first PLU key of option 1200. The 0214 records 1 and 4 lie one
    // menu page of 3 apart.
    Model kelv;
    kelv.code = 203;
    kelv.descriptors = "#213,1,0,2,228,C1_4:\r\n#214,1,0,14,50,P1_14:\r\n";
    kelv.params = {{1200, "4096,6"}, {1206, "3"}, {1220, "2"}};
    kelv.pad = "#101\r\n300,CASH\r\n301,NO SALE\r\n#000\r\n#102\r\nPLU\r\n#000\r\n";
    const std::vector<Case> cases = {
        {"TEditFlatKey", layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"}},
        {"TEditFlatKeyKelv", kelv, {"0213:1/2C01", "0213:2/0010", "0214:1/0", "0214:4/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        KeyJob fx(c.model, c.lines);
        KeyboardJob job = fx.open(c.className);
        // An edited key top with commas, bold and italic.
        if (TKeyImgDat* img = job.NumToPKeyImgDat(300)) {
            img->line(2, 0).Text = "1,2";
            img->line(2, 0).Style = fsBold | fsItalic;
        } else {
            job.ClassicImages.at(6, 2, 0)->Text = "1,2";
            job.ClassicImages.at(6, 2, 0)->Style = fsBold | fsItalic;
        }
        LayoutBoxes boxes;
        const std::string first = job.KeyLayoutText(boxes, c.model.code);
        // A second job from the same lines but without the edit, so the edited text can only reach
        // it through the layout text.
        KeyJob fx2(c.model, c.lines);
        KeyboardJob again = fx2.open(c.className);
        EXPECT_TRUE(again.OpenKeyLytText(first).stored);
        EXPECT_EQ(again.KeyLayoutText(boxes, c.model.code), first);
    }
}

// The opening in halves: one job read up to its key tops, copied for each
// layout file beside it, reads each as a whole opening does.
TEST(KeyLayoutFile, AJobCopiedBeforeItsKeyTopsOpensEachLayoutFileAsAWholeOpening)
{
    KeyJob fx(layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"});
    KeyboardJob data = *KeyboardJob::ofClass("TEditFlatKey");
    // Reads the job's records but leaves the key tops out. OpenKeyTops must follow on each copy,
    // as the copies are not complete until then.
    ASSERT_TRUE(data.OpenJobData(fx.edfPath));
    const std::string layout = data.LayoutPathOf(fx.edfPath);
    for (const char* text : {"TOP", "OTHER"}) {
        SCOPED_TRACE(text);
        KeyboardJob edited = fx.open("TEditFlatKey");
        edited.ClassicImages.at(6, 2, 0)->Text = text;
        // Boxes other than the defaults are written, so that their way back through OpenKeyTops is
        // checked too.
        const std::string file = edited.KeyLayoutText({true, false, true}, 120);
        QFile out(QString::fromStdString(layout));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file.data(), qint64(file.size()));
        out.close();

        // The copy takes the key tops and the boxes from the file, and "data" must stay as it was:
        // the second round copies it again and would otherwise start with the texts of the first.
        KeyboardJob copy = data;
        LayoutBoxes boxes;
        copy.OpenKeyTops(fx.edfPath, boxes);
        EXPECT_EQ(copy.ClassicImages.at(6, 2, 0)->Text, text);
        EXPECT_EQ(copy.KeyLayoutText(boxes, 120), file);
        EXPECT_EQ(copy.KeyLayoutText(boxes, 120), fx.open("TEditFlatKey").KeyLayoutText(boxes, 120));
        // Laying the file over the job is not an edit, so neither flag may be set; otherwise a job
        // that was merely opened would count as changed.
        EXPECT_FALSE(copy.Modified || copy.KeysModified);
    }
    EXPECT_TRUE(data.ClassicImages.empty());
}

TEST(KeyLayoutFile, KelvFunctionKeysFillEveryLevel)
{
    Model kelv;
    kelv.code = 203;
    kelv.descriptors = "#213,1,0,2,228,C1_4:\r\n#214,1,0,14,50,P1_14:\r\n";
    kelv.params = {{1200, "4096,6"}, {1206, "2"}, {1220, "2"}};
    kelv.pad = "#101\r\n300,CASH\r\n#000\r\n";
    // With a menu page of 2, the records 1, 3 and 5 each begin a level, which makes three levels.
    // "2C01" places key 300 on the sheet.
    KeyJob fx(kelv, {"0213:1/2C01", "0214:1/0", "0214:3/0", "0214:5/0"});
    KeyboardJob job = fx.open("TEditFlatKeyKelv");
    const std::string text = job.KeyLayoutText({}, 203);
    std::size_t count = 0;
    for (std::size_t at = text.find("D300,4:4,CASH"); at != std::string::npos; at = text.find("D300,4:4,CASH", at + 1))
        ++count;
    // CASH comes from the key's name and is written once in each of the three level blocks. The
    // search moves on by one character after each find, so that no match is counted twice.
    EXPECT_EQ(count, 3u);
    KeyJob fx2(kelv, {"0213:1/2C01", "0214:1/0", "0214:3/0", "0214:5/0"});
    KeyboardJob back = fx2.open("TEditFlatKeyKelv");
    // The key is wiped first, so each CASH found below was read from the text and was not left
    // over from opening the job. The fourth group stays empty, because the text holds only three
    // blocks.
    back.NumToPKeyImgDat(300)->clear(5, 0);
    back.OpenKeyLytText(text);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(back.NumToPKeyImgDat(300)->line(4, g).Text, "CASH") << g;
    EXPECT_EQ(back.NumToPKeyImgDat(300)->line(4, 3).Text, "");
}

// ---- the job's file, its backup and the save ------------------------------------------------

// The job's layout file names other keys than the job's records (another
// program changed them since it was written): each position whose record the
// job holds shows the record's key, a larger key the file laid over it falls
// apart, and the file is written again to agree; a cell no record holds keeps
// the file's key. On a read-only job the file stays as it was.
TEST(KeyLayoutFile, TheJobsKeysRuleOverItsLayoutFile)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        KeyJob fx(layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"});
        // Key 6 made double downward over the cell of record 1, which the
        // file remembers as key 9; key 7 where no record is.
        const std::string file = "MODEL:120\r\nS0000\r\nX12Y12T26N6\r\nX12Y13T0N9\r\nX1Y1T10N7\r\n";
        const std::string klf = fx.scratch.write("JOB.klf", file);
        // The flag is global and is taken back right after the job is opened, before the checks,
        // so it cannot leak into the next round or another test.
        orvik::jobState().ReadOnly = readOnly;
        KeyboardJob job = fx.open("TEditFlatKey");
        orvik::jobState().ReadOnly = false;
        // Record 1 says key 5 and the file says key 9, so the record wins. The double key above
        // it, shape 26 on (12, 12), covered this cell and is split: both cells end as single keys,
        // each with the code of its own record.
        EXPECT_EQ(job.Sheet.at(12, 13).KeyCode, 5);
        EXPECT_EQ(job.Sheet.at(12, 13).Shape, ksSingle);
        EXPECT_EQ(job.Sheet.at(12, 12).KeyCode, 6);
        EXPECT_EQ(job.Sheet.at(12, 12).Shape, ksSingle);
        EXPECT_EQ(job.Sheet.at(1, 1).KeyCode, 7);
        // Bringing the sheet into line with the records changes no record, so the job does not
        // count as edited even though its layout file was written again.
        EXPECT_FALSE(job.Modified);
        const std::string written = coretest::read(klf);
        if (readOnly) {
            EXPECT_EQ(written, file);
            continue;
        }
        for (const char* line : {"X12Y13T10N5\r\n", "X12Y12T10N6\r\n", "X1Y1T10N7\r\n"})
            EXPECT_NE(written.find(line), std::string::npos) << line;
        // Opened again, the file agrees and is left as it is.
        KeyboardJob again = fx.open("TEditFlatKey");
        EXPECT_EQ(again.Sheet.at(12, 13).KeyCode, 5);
        // The bytes must be equal after a second opening. If the written file still disagreed with
        // the records, each opening would write it anew.
        EXPECT_EQ(coretest::read(klf), written);
    }
}

TEST(KeyLayoutFile, BackupKeepsTheFirstLayoutAndUpperCaseIsFound)
{
    KeyJob fx(layoutModel(), {"0201:1/05", "0201:2/06", "0204:1/0"});
    const std::string c0 = "MODEL:120\r\nS0000\r\nX12Y13T0N5\r\n";
    const std::string klf = fx.scratch.write("JOB.KLF", c0);
    KeyboardJob job = fx.open("TEditFlatKey");
    // With only an upper-case file there, its own name is given back. A fixed lower-case name
    // would miss it on a file system that tells the two apart and start a second file beside it.
    EXPECT_EQ(job.LayoutPathOf(fx.edfPath), klf);
    EXPECT_EQ(job.Sheet.at(12, 13).Shape, ksNoKey);  // read from the upper-case file
    LayoutBoxes boxes;
    std::string error;
    for (int round = 1; round <= 2; ++round) {
        job.Sheet.at(12, 13).KeyCode = round;
        // The cell is changed directly, which sets no flag. WriteModData writes nothing when the
        // job is not marked as modified, so the flags are set by hand.
        job.Modified = true;
        job.KeysModified = true;
        ASSERT_TRUE(job.WriteModData(fx.edfPath, fx.modPath(), fx.scratch.path("JOB.ecm"), boxes, 120, &error)) << error;
        // The backup is checked after both saves. By the second, the layout file already holds key
        // 1, and copying it again would lose the layout the job had before its first save.
        EXPECT_EQ(coretest::read(fx.scratch.path("JOB.~kf")), c0);
        EXPECT_NE(coretest::read(klf).find("X12Y13T0N" + std::to_string(round) + "\r\n"), std::string::npos);
    }
    EXPECT_FALSE(job.Modified);
    // Only the key changed is written, at each save.
    EXPECT_EQ(coretest::read(fx.modPath()), "0201:1/01\r\n0201:1/02\r\n");
    // No .ecm without a change of the character table.
    EXPECT_FALSE(coretest::exists(fx.scratch.path("JOB.ecm")));
}

// The flat and the stroke keyboard each have their own layout file beside the
// job and their own backup of it: the names the stored jobs carry.
TEST(KeyLayoutFile, FlatAndStrokeKeyboardsKeepTheirOwnLayoutFileAndBackup)
{
    struct Case {
        const char *editor, *layout, *backup;
    };
    for (const Case c : {Case{"TEditFlatKey", "JOB.klf", "JOB.~kf"}, Case{"TEditStrokeKey", "JOB.kls", "JOB.~ks"}}) {
        SCOPED_TRACE(c.editor);
        KeyJob fx(layoutModel(), {"0201:1/05"});
        const KeyboardJob job = fx.open(c.editor);
        EXPECT_EQ(job.LayoutPathOf(fx.edfPath), fx.scratch.path(c.layout));
        EXPECT_EQ(job.BackupPathOf(fx.edfPath), fx.scratch.path(c.backup));
    }
}

TEST(KeyLayoutFile, FailedLayoutWriteKeepsTheOldFileAndTheFlags)
{
    KeyJob fx(layoutModel(), {"0201:1/05", "0204:1/0"});
    const std::string klf = fx.scratch.write("JOB.klf", "MODEL:120\r\n");
    KeyboardJob job = fx.open("TEditFlatKey");
    // Takes away the write permission so that saving the layout file has to fail.
    ASSERT_EQ(::chmod(klf.c_str(), 0444), 0);
    job.MarkAllModified();
    std::string error;
    EXPECT_FALSE(job.WriteModData(fx.edfPath, fx.modPath(), fx.scratch.path("JOB.ecm"), {}, 120, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(coretest::read(klf), "MODEL:120\r\n");
    // The flags must outlive the failure, or the next save would find nothing to do and the edits
    // would be lost. No record lines are left behind either, so the layout and the records cannot
    // drift apart.
    EXPECT_TRUE(job.Modified);
    EXPECT_TRUE(job.KeysModified);
    EXPECT_FALSE(coretest::exists(fx.modPath()));
    ::chmod(klf.c_str(), 0644);

    // Not modified: nothing is written.
    job.ClearModifiedFlags();
    EXPECT_TRUE(job.WriteModData(fx.edfPath, fx.modPath(), fx.scratch.path("JOB.ecm"), {}, 120, &error));
    EXPECT_FALSE(coretest::exists(fx.modPath()));
}

// ---- symbols and character keys ---------------------------------------------------------------

TEST(KeySymbols, DefaultTablesAndCharacterKeys)
{
    Model m = layoutModel();
    m.descriptors += "#210,1,0,2,47,C1_2:\r\n";
    std::vector<std::string> lines = {"0201:1/05"};
    for (int n = 1; n <= 47; ++n)
        lines.push_back("0210:" + std::to_string(n) + "/" + (n == 1 ? "41" : "FF"));
    KeyJob fx(m, lines);
    KeyboardJob job = fx.open("TEditFlatKey");
    EXPECT_EQ(job.Sheet.at(2, 5).symbol(1), 64);
    EXPECT_EQ(job.Sheet.at(2, 5).symbol(2), 50);
    EXPECT_EQ(job.Sheet.at(3, 9).symbol(1), 14);
    // The first 0210 line holds "41", and its cell for character keys is (12, 7). Symbols 1 and 2
    // come from the default table, while symbol 3 is filled from the 0210 records.
    EXPECT_EQ(job.Sheet.at(12, 7).symbol(3), 0x41);
    EXPECT_EQ(job.Sheet.at(12, 7).symbol(4), kEmptySymbol);  // no 211 lines

    // A job with 20 lines of 210: the other entries are left alone.
    std::vector<std::string> twenty = {"0201:1/05"};
    for (int n = 1; n <= 20; ++n)
        twenty.push_back("0210:" + std::to_string(n) + "/30");
    KeyJob fx2(m, twenty);
    KeyboardJob j2 = fx2.open("TEditFlatKey");
    std::vector<std::string> table;
    LoadKeyTable("#830", table);
    // The last entry, 46, is read next, so a shorter table has to stop the test here.
    ASSERT_EQ(table.size(), 47u);
    const CharacterKeyLine first = ParseCharacterKeyLine(table[0]), last = ParseCharacterKeyLine(table[46]);
    j2.Sheet.at(first.col, first.row).symbol(3) = 0x42;
    j2.Sheet.at(last.col, last.row).symbol(3) = 0x43;
    // Writing symbols straight into the sheet marks nothing, so both the record list and the job
    // are marked as changed by hand.
    j2.Records.Rec210List.Modified = true;
    j2.Modified = true;
    // Carries the symbols from the sheet into the record lists, so it has to come before
    // RecordLines. Entry 1 becomes 42, while the change at entry 47 has no line to go to and must
    // not lengthen the list of 20.
    j2.SaveKeyChar();
    const std::string out = j2.RecordLines();
    EXPECT_NE(out.find("0210:1/42\r\n"), std::string::npos);
    EXPECT_EQ(out.find("0210:21/"), std::string::npos);
    EXPECT_EQ(j2.Records.Rec210List.lines.size(), 20u);

    // The classic stroke table names rows beyond a 9-row sheet: skipped.
    Model stroke = m;
    stroke.descriptors = "#202,1,0,1,228,C1_2:\r\n#210,1,0,2,47,C1_2:\r\n";
    // Keyboard type 1 gives the stroke editor a sheet of 14 x 9.
    stroke.params[1220] = "1";
    std::vector<std::string> strokeLines = {"0202:1/05"};
    for (int n = 1; n <= 47; ++n)
        strokeLines.push_back("0210:" + std::to_string(n) + "/" + (n % 2 ? "31" : "32"));
    KeyJob fx3(stroke, strokeLines);
    KeyboardJob j3 = fx3.open("TEditStrokeKey");
    ASSERT_EQ(j3.Sheet.rows(), 9);
    int placed = 0;
    for (int c = 1; c <= j3.Sheet.cols(); ++c)
        for (int r = 1; r <= j3.Sheet.rows(); ++r)
            placed += j3.Sheet.at(c, r).symbol(3) != kEmptySymbol;
    EXPECT_GT(placed, 0);
    j3.MarkAllModified();
    j3.SaveKeyChar();
    // Entries whose cell lies beyond the sheet cannot be read back from it. Their lines have to
    // survive the save all the same, so the count is still 47.
    EXPECT_EQ(j3.Records.Rec210List.lines.size(), 47u);
}

// ---- the register character table file --------------------------------------------------------

TEST(KeySymbols, CharacterTableFile)
{
    KeyJob fx(layoutModel(), {"0201:1/05"});
    // A table of 224 characters from 32 to 255 and a closing zero byte, 225 bytes in all.
    std::string jobTable(225, '\0');
    for (int i = 0; i < 224; ++i)
        jobTable[std::size_t(i)] = char(32 + i);
    orvik::jobState().EcrCharTable = jobTable;
    const Family& classic = Family::of(FamilyId::Classic);

    // A new file after one symbol change.
    const std::string ecm = fx.scratch.path("NEW.ecm");
    SymbolData s;
    // The file does not exist yet, so each symbol starts from the family's defaults, as the checks
    // of code 0xA0 show.
    s.load(ecm, jobTable, classic);
    EXPECT_EQ(s.text(0xA0), std::string(" \xA0 "));
    EXPECT_EQ(s.font(0xA0), "Times New Roman");
    s.setText(41, "AB");
    ASSERT_TRUE(s.write(ecm));
    const std::string file = coretest::read(ecm);
    EXPECT_EQ(file.substr(0, 225), jobTable);
    // The lengths 3 and 6 are followed by a blank, the byte AC and a blank, then by the six
    // letters of "Symbol".
    EXPECT_EQ(hexOf(recordOf(file, 1)), "09 03 06 20 AC 20 53 79 6D 62 6F 6C");
    // The literal is split before "AB" because A and B are hex digits and would be drawn into the
    // escape \x0F. That byte is 15, the length of "Times New Roman".
    EXPECT_EQ(recordOf(file, 41), std::string("\x11\x02\x0F" "AB" "Times New Roman"));
    EXPECT_EQ(countRecords(file), 255);

    // Read back: the records as written.
    SymbolData back;
    back.load(ecm, jobTable, classic);
    EXPECT_EQ(back.text(41), "AB");

    // A 225-byte file keeps its table and gives the defaults.
    const std::string own(225, 'x');
    const std::string t225 = fx.scratch.write("T225.ecm", own);
    SymbolData d;
    d.load(t225, jobTable, classic);
    EXPECT_EQ(d.table(), own);
    EXPECT_EQ(d.text(1), " \xAC ");
    ASSERT_TRUE(d.write(t225));
    EXPECT_EQ(coretest::read(t225).substr(0, 225), own);

    // A 100-byte file: its bytes, the rest of the job's table, the records.
    const std::string t100 = fx.scratch.write("T100.ecm", std::string(100, 'y'));
    SymbolData h;
    h.load(t100, jobTable, classic);
    ASSERT_TRUE(h.write(t100));
    const std::string rewritten = coretest::read(t100);
    // 100 bytes of the file's own table and the last 125 of the job's make up the full 225, so the
    // records start where readers expect them.
    EXPECT_EQ(rewritten.substr(0, 100), std::string(100, 'y'));
    EXPECT_EQ(rewritten.substr(100, 125), jobTable.substr(100));
    EXPECT_EQ(countRecords(rewritten), 255);

    // A damaged file (records cut short) gives the defaults for every code.
    std::string damaged = file.substr(0, file.size() - 5);
    const std::string bad = fx.scratch.write("BAD.ecm", damaged);
    SymbolData b;
    b.load(bad, jobTable, classic);
    EXPECT_EQ(b.text(41), GetAsciiCharData(SymbolTable::A, 41));

    // Long texts are cut to 255 bytes.
    SymbolData l;
    l.setDefaults(classic);
    l.setText(2, std::string(300, 'z'));
    const std::string lfile = l.fileBytes(jobTable);
    // A text length has one byte in the record head, so 255 is the most it can state. A longer
    // text written whole would throw off the walk to all the records after it.
    EXPECT_EQ(recordOf(lfile, 2).size(), 3u + 255u + l.font(2).size());
    // The job state is global, so the table set for this test is taken out again.
    orvik::jobState().EcrCharTable.clear();
}

// ---- keytool ---------------------------------------------------------------------------------

TEST(KeyTool, TablesPositionsAndAJobSave)
{
    const QString dir = QString::fromStdString(std::string(ORVIK_BIN_DIR));
    // Runs the program with a limit of 30 seconds and returns its standard output. A crash is
    // reported as -1, so it cannot be taken for one of the program's own exit codes.
    const auto run = [&](const QStringList& args, int& code) {
        QProcess p;
        p.start(dir + "/keytool", args);
        p.waitForFinished(30000);
        code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return p.readAllStandardOutput().toStdString();
    };
    int code = 0;
    const std::string table = run({"table", "#830"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 47);
    // A table that exists but is empty prints nothing and still ends with 0, so empty output alone
    // is no error.
    EXPECT_EQ(run({"table", "#815"}, code), "");
    EXPECT_EQ(code, 0);
    const std::string positions = run({"positions", "Morv60", "flat"}, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::count(positions.begin(), positions.end(), '\n'), kPositionEntries);
    // rfind with position 0 looks at the start of the text only. The rows are record number,
    // column, row and shape, which is why record 1 sits on (12, 13) in this file's jobs.
    EXPECT_EQ(positions.rfind("1,12,13,10\n2,12,12,10\n", 0), 0u);
    // An unknown layout, an unknown class and missing arguments are mistakes in the call and give
    // 2. A job file that cannot be read gives 1, as the last check shows.
    for (const QStringList& bad : {QStringList {"positions", "Nowhere", "flat"}, QStringList {"read", "TEditNone", "a", "b"},
                                   QStringList {"save"}, QStringList {}}) {
        run(bad, code);
        EXPECT_EQ(code, 2) << bad.join(' ').toStdString();
    }

    Model m = layoutModel();
    m.params[1150] = "SL:F5Pxxxxxx11,M1L";  // the decimal table File Open needs
    KeyJob fx(m, {"0201:1/05", "0201:2/06", "0204:1/7", "0204:2/----------"});
    const QString para = QString::fromStdString(fx.paraPath), edf = QString::fromStdString(fx.edfPath);
    const std::string read = run({"read", "TEditFlatKey", para, edf}, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read.rfind("X1Y1T0N0\n", 0), 0u);
    EXPECT_NE(read.find("X12Y13T10N5\n"), std::string::npos);
    // The ten dashes of 0204:2 stand for an empty entry and come back as 0, so this line differs
    // from the one in the job.
    EXPECT_NE(read.find("0201:1/05\r\n0201:2/06\r\n0204:1/7\r\n0204:2/0\r\n"), std::string::npos);
    run({"save", "TEditFlatKey", para, edf}, code);
    EXPECT_EQ(code, 0);
    // The save writes all the records the class holds, not just changed ones: nothing was edited
    // here and still the four lines are there.
    EXPECT_EQ(coretest::read(fx.modPath()), "0201:1/05\r\n0201:2/06\r\n0204:1/7\r\n0204:2/0\r\n");
    EXPECT_TRUE(coretest::exists(fx.scratch.path("JOB.klf")));
    run({"read", "TEditFlatKey", para, QString::fromStdString(fx.scratch.path("MISSING.EDF"))}, code);
    EXPECT_EQ(code, 1);
}

// ---- the sample models ---------------------------------------------------------------------------

namespace {

// The job's lines of the given record codes, in file order.
std::vector<std::string> linesOfCodes(const std::string& edfBytes, const std::vector<int>& codes)
{
    std::vector<std::string> out;
    // The job ends at the 0x1A byte, and what follows is the trailer with the model code, not a
    // record. Without that byte the whole text is taken.
    const std::string body = edfBytes.substr(0, edfBytes.find('\x1A'));
    for (const std::string& line : splitCrLf(body)) {
        const int code = line.size() > 4 ? std::atoi(line.substr(0, 4).c_str()) : 0;
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            out.push_back(line);
    }
    // Sorted as text, so comparisons look at which lines there are and not at their order. The
    // caller sorts the written lines the same way.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(KeySamples, RecordsWrittenBackEqualTheJobLines)
{
    // The codes name the records that the class writes back. Where the keyboard type has no key
    // record, as for ORVK203, only the clerk and arrangement records 308 and 5121 are left.
    struct Case {
        const char* base;
        int model;
        const char* className;
        std::vector<int> codes;  // the keyboard records the class writes
    };
    // Keyboard type 3 has no key record layout; the keyboard model's type 2
    // has (record 213 for both sheets).
    const std::vector<Case> cases = {
        {"ORV101", 101, "TEditFlatKey", {201, 204, 205, 206, 207, 210, 211, 212, 305}},
        {"ORV101", 101, "TEditStrokeKey", {202, 204, 205, 206, 207, 210, 211, 212, 305}},
        {"ORV150", 150, "TEditFlatKeyVesh3", {215, 217, 204, 205, 206, 207, 210, 211, 212, 305}},
        {"ORV150", 150, "TEditStrokeKeyVesh3", {216, 218, 204, 205, 206, 207, 210, 211, 212, 305}},
        {"ORVK203", 203, "TEditFlatKeyKelv", {308, 5121}},
        {"ORVK210", 210, "TEditStrokeKeyKelv", {308, 5121}},
        {"ORVK220", 220, "TEditFlatKeyKelv", {213, 214, 308, 5121}},
        {"ORVK220", 220, "TEditStrokeKeyKelv", {213, 214, 308, 5121}},
    };
    const std::string bin = ORVIK_BIN_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        coretest::Scratch s;
        const std::string original = coretest::read(bin + "/InitData/" + c.base + ".EDF");
        // Works on a copy in a scratch folder, as the merge at the end rewrites the job file and
        // the sample has to stay as it is.
        const std::string edf = s.write("JOB.EDF", original);
        // The parameter cache and the job tables are global and still hold the model of the
        // previous case, so both are cleared before the next model is opened.
        orvik::ClearParaFileCache();
        orvik::jobTables().Clear();
        orvik::JobState& st = orvik::jobState();
        st.ModelCode = c.model;
        st.ParaPath = bin + "/para/" + c.base + ".PAM";
        st.EdfList = {{edf, {}}};
        st.DeriveJobPaths(edf);
        st.ProgramDir = bin + "/";
        st.ProgramIni = s.path("orvik.ini");
        ASSERT_EQ(orvik::OpenJobTables(), 0);

        auto job = KeyboardJob::ofClass(c.className);
        LayoutBoxes boxes;
        ASSERT_TRUE(job->OpenJob(edf, boxes));
        if (std::string(c.className) == "TEditFlatKeyVesh3") {
            // The sample's split PLU and look-up keys.
            const auto& table = PositionTable(*job->family().setup(job->kind(), job->KeyboardType).positions);
            EXPECT_EQ(job->Sheet.at(table[0].col, table[0].row).KeyCode, 266);
            EXPECT_EQ(job->Sheet.at(table[1].col, table[1].row).KeyCode, 517);
        }
        // Marks all records, so that RecordLines gives the complete set and not just changes.
        // Reading and writing back without an edit has to give the job's own lines, character for
        // character.
        job->MarkAllModified();
        job->SaveKeyChar();
        std::string written = job->RecordLines();
        std::vector<std::string> lines = splitCrLf(written);
        std::sort(lines.begin(), lines.end());
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines, linesOfCodes(original, c.codes));

        // The whole save, then File Save's merge: the job's keyboard lines as they were.
        job->MarkAllModified();
        std::string error;
        ASSERT_TRUE(job->WriteModData(edf, s.path("JOB.mod"), st.EcmPath, boxes, c.model, &error)) << error;
        // The merge takes the lines from the .mod file just written, so it can only come after a
        // successful save. The job is then read from disk again to see what really arrived there.
        ASSERT_EQ(orvik::MergeModIntoJob(edf, s.path("JOB.mod"), s.path("JOB.sed"), c.model), 0);
        EXPECT_EQ(linesOfCodes(coretest::read(edf), c.codes), linesOfCodes(original, c.codes));
    }
}
