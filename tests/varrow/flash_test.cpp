// The flash ROM dialog and the ".prb" export, with the sample models' index.
#include "comm/flashrom.h"
#include "comm/varrow.h"
#include "dialogdriver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using common::ui::DialogService;

namespace {

// Builds one S2 record. The count byte covers three address bytes, the data and the checksum,
// hence size + 4. The checksum is the complement of the low byte of the sum of all bytes before
// it. For address 0x100004 with 9A BC the count is 06, the sum is 0x170, and the record reads
// S2061000049ABC8F.
std::string s2(uint32_t address, const QByteArray &data, bool badChecksum = false)
{
    QByteArray record;
    record += char(data.size() + 4);
    // The address goes in high byte first; each cast keeps the low eight bits of the shifted
    // value.
    record += char(address >> 16);
    record += char(address >> 8);
    record += char(address);
    record += data;
    unsigned sum = 0;
    for (char c : record)
        sum += uint8_t(c);
    record += char(~sum + (badChecksum ? 1 : 0));
    return "S2" + record.toHex().toUpper().toStdString();
}

QByteArray s24(std::initializer_list<std::string> lines)
{
    QByteArray out;
    for (const std::string &line : lines)
        out += QByteArray::fromStdString(line) + "\r\n";
    return out;
}

// Six data bytes in a row from 0x100000, then an end record. The data literals become byte arrays
// up to their first zero byte, so data given this way must not contain 00.
const QByteArray kFirmware = s24({s2(0x100000, "\x12\x34\x56\x78"), s2(0x100004, "\x9A\xBC"), "S804000000FB"});

// Uses three separate folders: the library's own, one for the flash files, and an empty current
// directory in which a file written without a full path would show up.
class FlashTest : public vt::LibraryTest {
protected:
    void SetUp() override
    {
        vt::LibraryTest::SetUp();
        // The sample models: para.idx with lines T3 and T4, parameter 2100 in their files.
        QDir(dir.path()).removeRecursively();
        // Copying makes the removed folder again under the same path, so the library folder set by
        // the base class stays valid.
        vt::copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/para"), path("para"));
        ASSERT_TRUE(work.isValid() && cwd.isValid());
        savedCwd = QDir::currentPath();
        QDir::setCurrent(cwd.path());
    }
    void TearDown() override
    {
        // The current directory belongs to the whole process. It is restored before the temporary
        // folder goes, or later tests would run in a removed directory.
        QDir::setCurrent(savedCwd);
        vt::LibraryTest::TearDown();
    }
    QString file(const char *name) const { return work.filePath(QLatin1String(name)); }
    QByteArray arg(const char *name) const { return QFile::encodeName(file(name)); }
    bool tempFilesLeft() const { return !QDir(dir.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(); }
    // Hidden files are listed too, so a stray dot file is not missed.
    QStringList cwdFiles() const { return QDir(cwd.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir work, cwd;
    QString savedCwd;
};

// Watches the converter window: when its close button shows, notes the status
// line and clicks it (a window that closes by itself never shows it).
struct ConverterWatch {
    ConverterWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("SParaMessBx") || !w->isVisible())
                    continue;
                auto *close = w->findChild<QPushButton *>(QStringLiteral("CloseBtn"));
                // The button can exist while hidden, so its visibility tells a window that waits
                // for the user from one still working.
                if (close && close->isVisible()) {
                    // The status is read before the click, since the click may close the window.
                    status = w->findChild<QLabel *>(QStringLiteral("LbSts2"))->text();
                    waited = true;
                    close->click();
                }
            }
        });
        timer.start(10);
    }
    QTimer timer;
    bool waited = false;
    QString status;
};

TEST(FlashArea, NumbersAndRangesOfParameter2100)
{
    // The first field is the start address and each later one a range, so the text holds four
    // ranges. The leading space is tolerated, $ marks hexadecimal, and 1048576-2097151 is
    // 0x100000-0x1FFFFF. The last field has no dash and still counts as a range.
    const varrow::FlashArea area = varrow::ParseFlashArea(" $100000:$100000-$17FFFF:1048576-2097151:zz-$10:$20");
    EXPECT_EQ(area.start, 0x100000u);
    ASSERT_EQ(area.ranges.size(), 4u);
    EXPECT_EQ(area.ranges[0].first, 0x100000u);
    EXPECT_EQ(area.ranges[0].last, 0x17FFFFu);
    EXPECT_EQ(area.ranges[1].first, 0x100000u) << "decimal";
    EXPECT_EQ(area.ranges[1].last, 0x1FFFFFu);
    // An unreadable number becomes 0xFFFFFF without dropping its range, so a range can have a
    // first address above its last.
    EXPECT_EQ(area.ranges[2].first, 0xFFFFFFu) << "a number that cannot be read";
    EXPECT_EQ(area.ranges[2].last, 0x10u);
    EXPECT_EQ(varrow::FlashNumber("$"), 0xFFFFFFu);
}

TEST_F(FlashTest, DialogOffersTheRegistersOfItsIndexLineWithTheirRanges)
{
    varrow::TFlashRom s24(0);
    ASSERT_EQ(s24.EcrCb->count(), 2);
    EXPECT_EQ(s24.EcrCb->itemText(0), QStringLiteral("ORV-100"));
    EXPECT_EQ(s24.EcrCb->itemText(1), QStringLiteral("ORV-150"));
    EXPECT_EQ(s24.AdrEdt->text(), QStringLiteral("100000"));
    EXPECT_TRUE(s24.UpdBtn->isEnabled());
    EXPECT_TRUE(s24.AdrEdt->isHidden()) << "the address is a detail";
    s24.DtlBtn->click();
    // The test never shows the dialog, so isVisible() would be false for any child; isHidden()
    // tells whether the field itself was hidden.
    EXPECT_FALSE(s24.AdrEdt->isHidden());

    // The ranges follow the register chosen, none of an earlier choice stays.
    s24.EcrCb->setCurrentIndex(1);
    // The address is shown without the $ and padded to six digits.
    EXPECT_EQ(s24.AdrEdt->text(), QStringLiteral("080000"));
    ASSERT_EQ(s24.ranges().size(), 2u);
    EXPECT_EQ(s24.ranges()[1].last, 0x1BFFFFu);
    s24.EcrCb->setCurrentIndex(0);
    // One range again after two: choosing a register replaces the list and does not add to it.
    ASSERT_EQ(s24.ranges().size(), 1u);
    EXPECT_EQ(s24.ranges()[0].last, 0x17FFFFu);

    varrow::TFlashRom loc(1);
    ASSERT_EQ(loc.EcrCb->count(), 1);
    EXPECT_EQ(loc.EcrCb->itemText(0), QStringLiteral("ORV-K203"));
    EXPECT_EQ(loc.AdrEdt->text(), QStringLiteral("100000")) << "1048576 in decimal";
}

TEST_F(FlashTest, AddressEditKeepsHexDigitsAndPadsOnExit)
{
    varrow::TFlashRom dialog(0);
    dialog.DtlBtn->click();
    dialog.AdrEdt->clear();
    // The x and the g are refused with a beep each, which makes the two beeps expected below.
    // Accepted lower-case digits turn into capitals.
    QTest::keyClicks(dialog.AdrEdt, QStringLiteral("1x2g"));
    EXPECT_EQ(dialog.AdrEdt->text(), QStringLiteral("12"));
    EXPECT_EQ(DialogService::beeps(), 2);
    QTest::keyClicks(dialog.AdrEdt, QStringLiteral("ab"));
    EXPECT_EQ(dialog.AdrEdt->text(), QStringLiteral("12AB"));
    // Called directly in place of a focus change. Padding happens here and not while typing, so
    // 12AB stays as typed until the field is left.
    dialog.AdrEdtExit();
    EXPECT_EQ(dialog.AdrEdt->text(), QStringLiteral("0012AB"));
}

TEST_F(FlashTest, StartAddressChecks)
{
    varrow::TFlashRom dialog(0);  // ORV-100: $100000-$17FFFF
    // Set by hand in place of loading a file; the end address check depends on it.
    dialog.ImageSize = 0x1000;
    struct Case {
        uint32_t address;
        QMessageBox::StandardButton answer;
        bool accepted;
        const char *message;
    } cases[] = {
        {0x100001, QMessageBox::Ok, false, "The start address is not even."},
        {0x17F800, QMessageBox::Ok, false, "The end address is over."},
        {0x0FF000, QMessageBox::Ok, false, "The start address is invalid."},
        {0x100000, QMessageBox::Ok, true, "Flash memory range [100000 - 17FFFF] is updated."},
        {0x17E000, QMessageBox::Cancel, false, "Flash memory range [100000 - 17FFFF] is updated."},
    };
    for (const Case &c : cases) {
        // Clearing first leaves requests() with just this case's message; the count of one also
        // shows that a refusal stops at the first failed check.
        DialogService::clearScript();
        DialogService::queueButton(c.answer);
        EXPECT_EQ(dialog.CheckAddress(c.address), c.accepted) << std::hex << c.address;
        ASSERT_EQ(DialogService::requests().size(), 1u);
        EXPECT_EQ(DialogService::requests()[0].text.toStdString(), c.message);
        EXPECT_EQ(DialogService::requests()[0].caption, QStringLiteral("Flash ROM Update"));
    }
}

TEST_F(FlashTest, WithoutAnIndexNothingCanBeUpdated)
{
    // The index has to go before the dialog is built, as the constructor reads it and reports the
    // missing file.
    QFile::remove(path("para/para.idx"));
    varrow::TFlashRom dialog(0);
    EXPECT_EQ(dialog.EcrCb->count(), 0);
    EXPECT_FALSE(dialog.UpdBtn->isEnabled());
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_TRUE(DialogService::requests()[0].text.endsWith(QStringLiteral("para.idx\" File not found.")));
}

TEST_F(FlashTest, PrbBesideTheFlashFileAndTheChecksumWindow)
{
    // The ending is accepted in capitals, and the output keeps the base name with a lower-case
    // .prb.
    vt::writeBytes(file("FW.S24"), kFirmware);
    struct Case {
        int kind;
        bool waits;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const Case &c : cases) {
        // Without this the second pass would find the first one's output and be asked whether to
        // replace it.
        QFile::remove(file("FW.prb"));
        ConverterWatch watch;
        EXPECT_EQ(ecr_Prb_FlashRom(c.kind, arg("FW.S24"), "", 0), VARROW_OK) << c.kind;
        EXPECT_EQ(watch.waited, c.waits) << "kind " << c.kind;
        // Six data bytes, $FF for every other address below $17FFFC.
        const unsigned sum = ((0x17FFFC - 6) * 0xFF + 0x12 + 0x34 + 0x56 + 0x78 + 0x9A + 0xBC) & 0xFFFF;
        if (c.waits) {
            EXPECT_EQ(watch.status, QStringLiteral("CHECK-SUM = %1").arg(sum, 4, 16, QLatin1Char('0')).toUpper());
        }
        const QByteArray prb = vt::fileBytes(file("FW.prb"));
        EXPECT_TRUE(prb.startsWith("9,1,")) << "kind " << c.kind;
        EXPECT_TRUE(prb.contains("\r\n9,2,"));
        EXPECT_TRUE(prb.contains("\r\n9,3,"));
    }
    EXPECT_EQ(cwdFiles(), QStringList());
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(FlashTest, PrbExportRefusesAndFails)
{
    // The content is valid firmware, so the refusal can come from the name alone.
    vt::writeBytes(file("fw.s24.loc"), kFirmware);
    vt::writeBytes(file("empty.s24"), {});
    // The checksums are right, but the data lies at 0x1000, below both start addresses the kind 0
    // dialog offers.
    vt::writeBytes(file("bad.s24"), s24({"S00600004844521B", s2(0x1000, "\x01\x02"), "S804000000FB"}));
    struct Case {
        const char *name;
        int result;
    } cases[] = {
        {"fw.s24.loc", VARROW_FLASH_FILE},
        {"missing.s24", VARROW_FILE_MISSING},
        {"empty.s24", VARROW_FLASH_FILE_MISSING},
        {"bad.s24", VARROW_FLASH_FILE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ecr_Prb_FlashRom(0, arg(c.name), "", 0), c.result) << c.name;
    // A refused or failed export must not leave a partial output beside the flash file.
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*.prb")}, QDir::Files), QStringList());
    EXPECT_EQ(cwdFiles(), QStringList());
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(FlashTest, ExistingPrbIsReplacedOnlyWhenTheUserSaysSo)
{
    vt::writeBytes(file("fw.s24"), kFirmware);
    // The folder has to exist for the name chosen in the second case to be writable.
    QDir().mkpath(file("other"));
    struct Case {
        const char *name;
        QMessageBox::StandardButton answer;
        QString saveName;   // answer to the save dialog after No
        const char *written;
    } cases[] = {
        {"Yes", QMessageBox::Yes, {}, "fw.prb"},
        {"No, then a name", QMessageBox::No, QStringLiteral("other/chosen.txt"), "other/chosen.prb"},
        {"No, then cancel", QMessageBox::No, QStringLiteral(""), nullptr},
        {"Cancel", QMessageBox::Cancel, {}, nullptr},
    };
    for (const Case &c : cases) {
        // Known content put back for each case, so that "old" afterwards proves the file was left
        // alone.
        vt::writeBytes(file("fw.prb"), "old");
        QFile::remove(file("other/chosen.prb"));
        DialogService::clearScript();
        DialogService::queueButton(c.answer);
        // The save dialog follows No only. A null name stands for cancelling it.
        if (c.answer == QMessageBox::No)
            DialogService::queueFileName(c.saveName.isEmpty() ? QString() : file(c.saveName.toLatin1().constData()));
        EXPECT_EQ(ecr_Prb_FlashRom(0, arg("fw.s24"), "", 0), VARROW_OK) << c.name;
        const auto &requests = DialogService::requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].caption, QStringLiteral("Save As"));
        EXPECT_EQ(requests[0].text, QDir::toNativeSeparators(file("fw.prb")) + QStringLiteral(" already exists.\nDo you want to replace it ?"));
        if (c.answer == QMessageBox::No) {
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(requests[1].filter, QStringLiteral("ECR PRB Flash ROM Data File(*.prb)|*.prb"));
        }
        // The null test comes first because the cases that write nothing have no name to compare.
        const bool besideReplaced = c.written && QByteArray(c.written) == "fw.prb";
        // Compares two truth values: the file must still read "old" exactly when this case was not
        // meant to replace it.
        EXPECT_EQ(vt::fileBytes(file("fw.prb")) == "old", !besideReplaced) << c.name;
        if (c.written) {
            EXPECT_TRUE(vt::fileBytes(file(c.written)).startsWith("9,1,")) << c.name;
        }
        EXPECT_FALSE(QFile::exists(file("other/chosen.txt")));
        if (!c.written) {
            EXPECT_FALSE(QFile::exists(file("other/chosen.prb"))) << c.name;
        }
        EXPECT_FALSE(tempFilesLeft()) << c.name;
    }
    EXPECT_EQ(cwdFiles(), QStringList());
}

} // namespace
