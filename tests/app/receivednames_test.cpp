// A classic register whose memory holds a PLU name with a byte a job line cannot
// carry (a line feed, a carriage return, the end mark 0x1A, a TAB): Convert RAM
// Data To EDF and Get ECR Preset Data through the real menu keep every PLU on a
// line of its own with all its fields, the byte made a blank, and say how many
// names were changed so; the job converts back with every PLU.
#include "getedfwindows.h"

#include "app/core/edffile.h"
#include "common/ui/errorbox.h"

#include <algorithm>

namespace apptest {
namespace {

constexpr int kPlus = 60;
constexpr int kMarked = 50;  // the PLU whose name holds the byte

class ReceivedNames : public GetEdfWindows {
protected:
    // The 150 sample with kPlus PLUs of its own; PLU kMarked is named "AB~CD".
    static std::string job()
    {
        std::string out;
        bool placed = false;
        for (const std::string &line : common::SplitLines(sampleBytes("ORV150.EDF"), common::LineEnd::StopAtCtrlZ)) {
            if (line.rfind("9001:", 0) != 0) {
                out += line + "\r\n";
                continue;
            }
            if (placed)
                continue;
            placed = true;
            for (int n = 1; n <= kPlus; ++n) {
                char buf[160];
                std::snprintf(buf, sizeof buf,
                              "9001:R%06d\tN%s\tL00/00\tM000\tP%06d/000000\tF00/00/00/00/\tH00\tO000\tT000\tB000000\r\n", n,
                              n == kMarked ? "AB~CD" : ("PLU " + std::to_string(n)).c_str(), 100 + n);
                out += buf;
            }
        }
        return out + orvik::EdfTrailer(150);
    }
    // RAM.hex: the memory of a 150 register that took the job, with the marked
    // name's '~' replaced by byte; false without the model's parameter file.
    bool writeImage(char byte)
    {
        std::string pam;
        if (!common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/para/ORV150.PAM"), pam))
            return false;
        std::string send, list;
        if (!sentData(job(), send, list))
            return false;
        samples::ClassicRegister reg(150, samples::readDescriptors(pam));
        reg.loadListFile(list);
        reg.loadSendFile(send);
        EXPECT_EQ(reg.replaceInMemory("AB~CD", std::string("AB") + byte + "CD"), 1);
        writeFile(QStringLiteral("RAM.hex"), reg.dataLines());
        return true;
    }
    // The send data of a job of model 150, memory lines and list lines apart.
    bool sentData(const std::string &edf, std::string &send, std::string &list)
    {
        writeFile(QStringLiteral("mem.edf"), edf);
        for (const char *name : {"mem.tmp", "memd.tmp", "mem.snd"})
            writeFile(QLatin1String(name), {});
        const int r = ecr_Convert_Preset_SendData(150, spath(QStringLiteral("mem.edf")).c_str(),
                                                  spath(QStringLiteral("mem.snd")).c_str(), spath(QStringLiteral("mem.tmp")).c_str(),
                                                  spath(QStringLiteral("orvik.ini")).c_str(), 0);
        EXPECT_EQ(r, VARROW_OK);
        for (const char *name : {"mem.tmp", "memd.tmp", "mem.snd"}) {
            for (const std::string &line : common::SplitLines(readFile(QLatin1String(name))))
                (line.rfind(':', 0) == 0 ? send : list) += line + "\r\n";
            QFile::remove(path(QLatin1String(name)));
        }
        return r == VARROW_OK;
    }
    // The PLUs a register holds after taking the send of the job file: its memory
    // converted back.
    std::vector<std::string> plusAfterSending(const QString &file)
    {
        std::string pam, send, list;
        common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/para/ORV150.PAM"), pam);
        if (!sentData(readFile(file), send, list))
            return {};
        samples::ClassicRegister reg(150, samples::readDescriptors(pam));
        reg.loadListFile(list);
        reg.loadSendFile(send);
        EXPECT_TRUE(reg.refused().empty());
        writeFile(QStringLiteral("back.hex"), reg.dataLines());
        EXPECT_EQ(ecr_Convert_Hex_Preset(150, spath(QStringLiteral("back.hex")).c_str(), spath(QStringLiteral("back.edf")).c_str(),
                                         spath(QStringLiteral("orvik.ini")).c_str(), 0),
                  VARROW_OK);
        std::vector<std::string> plus = pluLines(readFile(QStringLiteral("back.edf")));
        for (std::string &line : plus)
            line = orvik::FinishEdfLine(line);
        return plus;
    }
    static std::vector<std::string> pluLines(const std::string &bytes)
    {
        std::vector<std::string> out;
        for (const std::string &line : common::SplitLines(bytes))
            if (line.rfind("9001:", 0) == 0)
                out.push_back(line);
        return out;
    }
    // The texts of the boxes a command showed, each closed as Escape closes it.
    QStringList convertRam(const QString &target)
    {
        FileNamesAnswer names({path(QStringLiteral("RAM.hex")), path(target)});
        ModelAnswer choice(QStringLiteral("ORV-150"));
        BoxAnswersThenClose boxes({});
        activeForm().action(QStringLiteral("AComm_CvtRamToEdf"))->trigger();
        EXPECT_TRUE(names.done());
        EXPECT_TRUE(choice.done());
        return boxes.texts;
    }
    QStringList getPreset(const QString &target)
    {
        ModelAnswer choice(QStringLiteral("ORV-150"));
        FileDialogAnswer name(path(target));
        BoxAnswersThenClose boxes({});
        activeForm().action(QStringLiteral("AComm_GetEDF"))->trigger();
        EXPECT_TRUE(choice.done());
        EXPECT_TRUE(name.done());
        return boxes.texts;
    }
};

TEST_F(ReceivedNames, AControlByteInAPluNameBecomesABlankAndEveryPluIsKept)
{
    if (sampleBytes("ORV150.EDF").empty() || !writeImage('~'))
        GTEST_SKIP() << "no sample job in the program folder";
    onPort(QStringLiteral("orvik.ini"), "Com1");
    // The clean register's PLUs, as the job holds them.
    ASSERT_EQ(convertRam(QStringLiteral("CLEAN.EDF")), QStringList());
    const std::vector<std::string> clean = pluLines(readFile(QStringLiteral("CLEAN.EDF")));
    ASSERT_EQ(clean.size(), size_t(kPlus));
    ASSERT_NE(clean[kMarked - 1].find("\tNAB~CD "), std::string::npos) << clean[kMarked - 1];

    struct Row {
        const char *name;
        char byte;
    };
    const Row rows[] = {{"line feed", '\x0a'}, {"carriage return", '\x0d'}, {"end mark", '\x1a'}, {"TAB", '\x09'},
                        {"clean", '~'}};
    int n = 0;
    for (const Row &row : rows) {
        const bool changed = row.byte != '~';
        ASSERT_TRUE(writeImage(row.byte));
        std::vector<std::string> expected = clean;
        if (changed)
            expected[kMarked - 1].replace(expected[kMarked - 1].find('~'), 1, " ");
        const QStringList told = changed ? QStringList{common::ui::BlankedNamesText(1)} : QStringList();
        for (const bool fromRegister : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (fromRegister ? ", Get ECR Preset Data" : ", Convert RAM Data To EDF"));
            const QString target = QStringLiteral("R%1.EDF").arg(++n);
            QStringList boxes;
            if (fromRegister) {
                sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QStringLiteral("morv"),
                                                                           QStringLiteral("--frame-size"), QStringLiteral("2000")});
                ASSERT_TRUE(sim_->started());
                sim_->putStoreFile(QStringLiteral("data.txt"), QByteArray::fromStdString(readFile(QStringLiteral("RAM.hex"))));
                qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
                boxes = getPreset(target);
            } else {
                boxes = convertRam(target);
            }
            EXPECT_EQ(boxes.filter(QStringLiteral("control codes")), told) << boxes.join(QLatin1Char('|')).toStdString();
            const std::string received = readFile(target);
            EXPECT_EQ(trailerModel(received), 150);
            const std::vector<std::string> plus = pluLines(received);
            EXPECT_EQ(plus, expected);
            // No line of the job holds a byte a job line cannot carry.
            for (const std::string &line : common::SplitLines(received, common::LineEnd::StopAtCtrlZ))
                EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char c) { return (unsigned char)c < 32 && c != '\t'; }), 0)
                    << line;
            EXPECT_EQ(testing_support::convertJob(path(target)).result, 0);
            EXPECT_EQ(plusAfterSending(target), expected);
        }
    }
}

}  // namespace
}  // namespace apptest
