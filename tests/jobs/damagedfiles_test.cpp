// Damaged job and parameter files through the send conversion and the preset send
// to the simulated register: a job that gives no record, or records the parameter
// file cannot describe, is refused, and nothing goes out.
#include "common/ui/errorbox.h"
#include "jobsfixture.h"

#include <random>

using namespace regjobs;

namespace {

const int kModels[] = {101, 150, 203, 210, 220};

QByteArray randomBytes(size_t n, uint32_t seed)
{
    std::mt19937 gen(seed);
    QByteArray out(qsizetype(n), '\0');
    for (char &c : out)
        c = char(gen() & 0xFF);
    return out;
}

QByteArray utf16(const QByteArray &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (char c : text)
        out += QByteArray(1, c) + QByteArray(1, '\0');
    return out;
}

// The first third of a text, ending with a whole line.
QByteArray firstThird(const QByteArray &text)
{
    const QByteArray third = text.left(text.size() / 3);
    return third.left(third.lastIndexOf('\n') + 1);
}

struct Damage {
    const char *name;
    QByteArray (*make)(const QByteArray &);
    int32_t result;  // 0: any failure
};

const Damage kJobDamages[] = {
    {"UTF-16", [](const QByteArray &t) { return utf16(t); }, VARROW_EDF_EMPTY},
    {"random bytes", [](const QByteArray &) { return randomBytes(50000, 7); }, 0},
    {"no separators", [](const QByteArray &t) { return QByteArray(t).replace(',', "").replace(':', ""); }, VARROW_EDF_EMPTY},
    {"empty", [](const QByteArray &) { return QByteArray(); }, VARROW_EDF_EMPTY},
    // The mark an editor puts before UTF-8 text, and nothing else: no record.
    {"a byte-order mark alone", [](const QByteArray &) { return QByteArray("\xEF\xBB\xBF"); }, VARROW_EDF_EMPTY},
    // Without a line end its one line is taken for a line cut short.
    {"all NULs", [](const QByteArray &t) { return QByteArray(t.size(), '\0'); }, VARROW_PRESET_FILE},
    {"NUL lines", [](const QByteArray &t) { return QByteArray(t.size(), '\0') + "\r\n"; }, VARROW_EDF_EMPTY},
};

const Damage kParaDamages[] = {
    {"empty", [](const QByteArray &) { return QByteArray(); }, VARROW_PAM_FILE},
    {"all NULs", [](const QByteArray &t) { return QByteArray(t.size(), '\0'); }, VARROW_PAM_FILE},
    {"random bytes", [](const QByteArray &) { return randomBytes(50000, 11); }, VARROW_PAM_FILE},
    {"UTF-16", [](const QByteArray &t) { return utf16(t); }, VARROW_PAM_FILE},
    {"cut to a third", [](const QByteArray &t) { return firstThird(t); }, VARROW_PAM_FILE},
};

class DamagedFiles : public RegisterJobTest {
protected:
    // The model's sample job; for the classic 101 its setting records (its tagged
    // records do not convert).
    QByteArray sample(int model) const
    {
        const QByteArray data = readAll(QFile::decodeName(initData(model)));
        if (model != 101)
            return data;
        const qsizetype end = data.indexOf('\x1a');
        QByteArray out;
        for (const QByteArray &line : data.left(end).split('\n'))
            if (line.size() > 4 && line.left(4).toInt() < 6500)
                out += line.trimmed() + "\r\n";
        return out + data.mid(end);
    }
    QByteArray initData(int model) const
    {
        const QByteArray names[] = {"ORV101", "ORV150", "ORVK203", "ORVK210", "ORVK220"};
        for (const QByteArray &name : names)
            if (name.endsWith(QByteArray::number(model)))
                return QFile::encodeName(lib.filePath(QStringLiteral("InitData/") + QLatin1String(name) + QStringLiteral(".EDF")));
        return {};
    }
    QString paraFile(int model) const
    {
        const char *prefix = model < 200 ? "ORV" : "ORVK";
        return lib.filePath(QStringLiteral("para/") + QLatin1String(prefix) + QString::number(model) + QStringLiteral(".PAM"));
    }
    // Converts the job file: its result and the send files' bytes.
    int32_t convert(int model, const QByteArray &job, QByteArray &sent)
    {
        writeAll(path("job.edf"), job);
        writeAll(path("conv.tmp"), {});
        writeAll(varrow::companionName(path("conv.tmp")), {});
        writeAll(path("conv.snd"), {});
        const int32_t rc = ecr_Convert_Preset_SendData(model, arg("job.edf"), arg("conv.snd"), arg("conv.tmp"), settings(), 0);
        sent = readAll(path("conv.tmp")) + readAll(varrow::companionName(path("conv.tmp"))) + readAll(path("conv.snd"));
        return rc;
    }
};

TEST_F(DamagedFiles, AJobThatGivesNoRecordIsRefusedAndAMarkedOneConvertsWhole)
{
    for (int model : kModels) {
        const QByteArray job = sample(model);
        QByteArray whole;
        ASSERT_EQ(convert(model, job, whole), VARROW_OK) << model;
        ASSERT_FALSE(whole.isEmpty());
        for (const Damage &d : kJobDamages) {
            SCOPED_TRACE(std::to_string(model) + " " + d.name);
            QByteArray sent;
            const int32_t rc = convert(model, d.make(job), sent);
            EXPECT_NE(rc, VARROW_OK);
            if (d.result != 0) {
                EXPECT_EQ(rc, d.result);
            }
            EXPECT_EQ(sent, QByteArray()) << "nothing of a refused job is left to send";
        }
        // A job saved with a UTF-8 byte-order mark keeps its first record.
        QByteArray sent;
        EXPECT_EQ(convert(model, "\xEF\xBB\xBF" + job, sent), VARROW_OK) << model;
        EXPECT_EQ(sent, whole) << model;
        EXPECT_FALSE(tempFilesLeft());
    }
}

TEST_F(DamagedFiles, AParameterFileWithoutTheJobsDescriptorsFailsWithItsError)
{
    for (int model : kModels) {
        const QByteArray job = sample(model);
        const QByteArray para = readAll(paraFile(model));
        ASSERT_FALSE(para.isEmpty());
        for (const Damage &d : kParaDamages) {
            SCOPED_TRACE(std::to_string(model) + " " + d.name);
            writeAll(paraFile(model), d.make(para));
            QByteArray sent;
            EXPECT_EQ(convert(model, job, sent), d.result);
            EXPECT_EQ(sent, QByteArray());
        }
        writeAll(paraFile(model), para);
        EXPECT_FALSE(tempFilesLeft());
    }
}

TEST_F(DamagedFiles, TheRegisterReceivesNothingOfARefusedJob)
{
    for (const Series &s : kSeries) {
        const QByteArray job = sample(s.model);
        const QByteArray para = readAll(paraFile(s.model));
        struct Case {
            const char *name;
            QByteArray job, para;
            int32_t result;
        } cases[] = {
            {"UTF-16 job", utf16(job), para, VARROW_EDF_EMPTY},
            {"job without separators", QByteArray(job).replace(',', "").replace(':', ""), para, VARROW_EDF_EMPTY},
            {"job of NULs", QByteArray(job.size(), '\0'), para, VARROW_PRESET_FILE},
            {"job of NUL lines", QByteArray(job.size(), '\0') + "\r\n", para, VARROW_EDF_EMPTY},
            {"empty parameter file", job, QByteArray(), VARROW_PAM_FILE},
            {"parameter file cut to a third", job, firstThird(para), VARROW_PAM_FILE},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(s.name) + " " + c.name);
            writeAll(paraFile(s.model), c.para);
            writeAll(path("job.edf"), c.job);
            startRegister({"--family", s.family});
            EXPECT_EQ(ecr_Put_Preset(1, s.model, arg("job.edf"), settings(), 0), c.result);
            EXPECT_EQ(sim->received(), QByteArrayList());
            EXPECT_EQ(sim->storeFile("received.txt"), QByteArray());
            EXPECT_FALSE(tempFilesLeft());
        }
        writeAll(paraFile(s.model), para);
        // The same register takes the intact job.
        writeAll(path("job.edf"), "\xEF\xBB\xBF" + job);
        startRegister({"--family", s.family});
        EXPECT_EQ(ecr_Put_Preset(1, s.model, arg("job.edf"), settings(), 0), VARROW_OK);
        EXPECT_FALSE(sim->storeFile("received.txt").isEmpty());
    }
}

// A PLU's or a customer's code with a character its kind does not hold (a sign, a
// blank, a letter other than a hex digit, a full-width digit in UTF-8 or Shift-JIS;
// for a customer any letter) names no record the register can hold: the conversion
// refuses it with 37 naming the record, on every model, and the register receives
// nothing.
TEST_F(DamagedFiles, AKeyCodeItsKindCannotHoldIsRefusedNamingItsRecord)
{
    const QByteArray codes[] = {"-3", " 3", "3x", "\xEF\xBC\x93", "\x82\x52"};
    for (int model : kModels) {
        const QByteArray job = sample(model);
        for (const QByteArray &record : {QByteArray(model < 200 ? "9001" : "9010"), QByteArray("6501")}) {
            const qsizetype at = job.indexOf("\n" + record + ":R");
            if (at < 0) {
                ASSERT_EQ(model, 101) << "the sample holds a " << record.constData() << " record";
                continue;
            }
            const qsizetype from = at + record.size() + 3, to = job.indexOf('\t', from);
            for (const QByteArray &code : codes) {
                SCOPED_TRACE(std::to_string(model) + " " + record.toStdString() + ":R" + code.toStdString());
                QByteArray bad = job;
                bad.replace(from, to - from, code);
                QByteArray sent;
                EXPECT_EQ(convert(model, bad, sent), VARROW_PRESET_FILE);
                EXPECT_EQ(sent, QByteArray());
                const QStringList fault = qApp->property(common::ui::kFieldFaultProperty).toStringList();
                EXPECT_EQ(fault.value(0), QString::fromLatin1(record)) << fault.join('|').toStdString();
                EXPECT_EQ(fault.value(1), QString::fromLocal8Bit(code)) << fault.join('|').toStdString();
            }
        }
    }
    // A customer's number is decimal digits: a hex digit there is refused too.
    for (int model : kModels) {
        QByteArray bad = sample(model);
        const qsizetype at = bad.indexOf("\n6501:R");
        if (at < 0)
            continue;
        const qsizetype end = bad.indexOf('\t', at);
        bad[end - 1] = 'b';
        SCOPED_TRACE(std::to_string(model) + " " + bad.mid(at + 1, end - at - 1).toStdString());
        QByteArray sent;
        EXPECT_EQ(convert(model, bad, sent), VARROW_PRESET_FILE);
        EXPECT_EQ(qApp->property(common::ui::kFieldFaultProperty).toStringList().value(0), QStringLiteral("6501"));
    }
    // Sent: refused before the register is called, with nothing on the line.
    for (const Series &s : {Series{"classic", 150, "morv", true}, Series{"large", 203, "kelv", false}}) {
        SCOPED_TRACE(s.name);
        QByteArray bad = sample(s.model);
        const qsizetype at = bad.indexOf("\n6501:R");
        ASSERT_GE(at, 0);
        bad.replace(at + 7, bad.indexOf('\t', at) - at - 7, "-3");
        writeAll(path("job.edf"), bad);
        startRegister({"--family", s.family});
        EXPECT_EQ(ecr_Put_Preset(1, s.model, arg("job.edf"), settings(), 0), VARROW_PRESET_FILE);
        EXPECT_EQ(sim->received(), QByteArrayList());
        EXPECT_FALSE(tempFilesLeft());
    }
}

// A classic list, look-up or PLU line whose value its field cannot hold (a
// record without fields, a value shorter than the field the register reads
// whole, a control character) is refused with 37 naming the record by its
// number, or a PLU by its code, and the field, as a value too long is.
TEST_F(DamagedFiles, AClassicListLineItsFieldsCannotHoldIsRefusedNamingItsRecord)
{
    struct Case {
        const char *what;
        QByteArray line;     // the sample's line (its start) ...
        QByteArray damaged;  // ... made this line
        QStringList fault;   // record code, number or code, field
    };
    const Case cases[] = {
        {"a clerk without fields", "7001:2/", "7001:2/", {"7001", "2", "N"}},
        {"a clerk's flags cut short", "7001:2/", "7001:2/NCLERK 2     \tR0002\tK00\tJ0000\tF00/00/",
         {"7001", "2", "F"}},
        {"a control character in a clerk's key", "7001:2/", "7001:2/NCLERK 2     \tR0002\tK0\x01\tJ0000\tF00/00/00/",
         {"7001", "2", "K"}},
        {"a group's link cut short", "8001:1/", "8001:1/NGROUP A 1   \tF00/00/\tL0", {"8001", "1", "L"}},
        {"a recyclable PLU's group B cut short", "7003:1/", "7003:1/NR.PLU 1     \tP000000\tL00/0\tF00/",
         {"7003", "1", "L"}},
        {"a look-up PLU's flag cut short", "7004:1/", "7004:1/NLOOKUP 1    \tF0\tB0/0/0/0/0/0/0/0/",
         {"7004", "1", "F"}},
        {"a PLU's flags cut short", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM000\tP000000/000000\tF00/00/00/0\tH00\tO000\tT000\tB000000",
         {"9001", "000010", "F"}},
        {"a control character in a PLU's link message", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM0\x1f" "0\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000",
         {"9001", "000010", "M"}},
        // A sign or a letter in a number: the register would read another
        // group, HALO, message, table or flag byte than the job shows.
        {"a PLU's group with a sign", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL-1/00\tM000\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000",
         {"9001", "000010", "L"}},
        {"a PLU's flag byte not hexadecimal", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM000\tP000000/000000\tF-G/00/00/00/\tH00\tO000\tT000\tB000000",
         {"9001", "000010", "F"}},
        {"a PLU's HALO with a sign", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM000\tP000000/000000\tF00/00/00/00/\tH-5\tO000\tT000\tB000000",
         {"9001", "000010", "H"}},
        {"a PLU's link message with a sign", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM0-2\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000",
         {"9001", "000010", "M"}},
        {"a PLU's table with a letter", "9001:R000010",
         "9001:R000010\tNPLU 1       \tL00/00\tM000\tP000000/000000\tF00/00/00/00/\tH00\tO000\tT0X1\tB000000",
         {"9001", "000010", "T"}},
        {"a clerk's flag byte with a sign", "7001:2/", "7001:2/NCLERK 2     \tR0002\tK00\tJ0000\tF00/-1/00/",
         {"7001", "2", "F"}},
    };
    const QByteArray job = sample(150);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = job;
        const qsizetype at = bad.indexOf("\n" + c.line) + 1;
        ASSERT_GT(at, 0);
        bad.replace(at, bad.indexOf("\r\n", at) - at, c.damaged);
        QByteArray sent;
        EXPECT_EQ(convert(150, bad, sent), VARROW_PRESET_FILE);
        EXPECT_EQ(sent, QByteArray());
        EXPECT_EQ(qApp->property(common::ui::kFieldFaultProperty).toStringList(), c.fault);
    }
}

// The register reads a PLU code's digits as nibbles: a code of hex digits of
// either case converts on every model, as written, in the PLU lines, the
// links, the captions and a deletion; the classic register's PLU list comes
// sorted ignoring case (the code ending "b" before the one ending "C", which
// a plain byte order puts first).
TEST_F(DamagedFiles, APluCodeOfHexDigitsOfEitherCaseConverts)
{
    for (int model : {150, 203, 210, 220}) {
        const bool classic = model < 200;
        const QByteArray lower = classic ? "00000b" : "000000000000b1", upper = classic ? "00000C" : "000000000000C1";
        QByteArray job = sample(model);
        const QByteArray record = classic ? "\n9001:R" : "\n9010:R";
        // The job's first PLU takes the capital, its second the small letter.
        qsizetype at = job.indexOf(record);
        ASSERT_GE(at, 0);
        job.replace(at + record.size(), lower.size(), upper);
        at = job.indexOf(record, at + 1);
        ASSERT_GE(at, 0);
        job.replace(at + record.size(), lower.size(), lower);
        QByteArray more;
        if (classic) {
            // The first PLU links the second.
            const qsizetype link = job.indexOf("\tB", job.indexOf(record));
            ASSERT_GE(link, 0);
            job.replace(link + 2, lower.size(), lower);
        } else {
            more = "9011:R" + lower + "\tV07E0\tW0000\tXHEX\r\n9010:V00000000000aBc\r\n";
        }
        job.insert(job.indexOf('\x1a') < 0 ? job.size() : job.indexOf('\x1a'), more);
        SCOPED_TRACE(model);
        QByteArray sent;
        ASSERT_EQ(convert(model, job, sent), VARROW_OK)
            << qApp->property(common::ui::kFieldFaultProperty).toStringList().join('|').toStdString();
        QByteArrayList lines;
        for (const QByteArray &line : readAll(path("conv.tmp")).split('\n'))
            if (line.contains(lower) || line.contains(upper))
                lines << line.trimmed();
        const QByteArray plu = classic ? "NPLU " : "PLU ";
        if (classic) {
            EXPECT_EQ(lines, QByteArrayList({"91" + lower + "R" + plu + "2       L00/00M000P000000/000000F00/00/00/00/H00O000T000",
                                             "91" + upper + "R" + plu + "1       L00/00M000P000000/000000F00/00/00/00/H00O000T000",
                                             "91" + upper + "RB" + lower, "91" + lower + "RB000000"}));
        } else {
            ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
            EXPECT_TRUE(lines[0].startsWith("110," + upper + ",PLU 1,")) << lines[0].toStdString();
            EXPECT_TRUE(lines[1].startsWith("110," + lower + ",PLU 2,")) << lines[1].toStdString();
            EXPECT_EQ(lines[2], "111," + lower + ",07E0,0000,HEX");
            EXPECT_TRUE(readAll(varrow::companionName(path("conv.tmp"))).contains("00000000000aBc")) << "the deletion";
        }
    }
}

} // namespace
