// The caption edits of the touch windows on copies of the large-register
// samples, typed into with more than a key's caption holds: each edit stops
// at the caption's width in bytes (letters on the single-byte model, kanji
// under the Shift-JIS code page on the kanji model), and File Save writes the
// caption as the edit shows it.
#include "touchwindows.h"

#include "common/codepage.h"
#include "common/filelayer.h"
#include "controls/stringgridex.h"

#include <QTabWidget>

namespace apptest {
namespace {

using testing_support::LineChange;

const QString kKanji = QString::fromUtf8("\xe4\xba\x9c");   // one kanji of the shipped table

class TouchCaptions : public TouchSave {
protected:
    TouchCaptions() { screen_ = QSize(1600, 1000); }
    void TearDown() override
    {
        TouchSave::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
    // Characters the key tables of the test library do not know, one key event each.
    static void type(QWidget *w, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
};

// Each touch window with a caption edit, a key or item chosen, its caption
// typed over with 20 letters on 203 and 9 kanji on 210 under Shift-JIS: the
// edit keeps 16 bytes, and the saved line holds those and nothing else.
TEST_F(TouchCaptions, EveryCaptionEditStopsAtTheCaptionWidthInBytes)
{
    struct Case {
        const char *sample, *codePage, *templ, *edit;
        bool kanji;
    };
    const Case cases[] = {
        {"ORVK203.EDF", nullptr, "AEdit_TouchREG", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchREG2", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchXZ1Z2", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchSignOn", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchLookup2", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchLookup", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchCondiment", "BtnCapEdit", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchLookup", "CaptionEdt", false},
        {"ORVK203.EDF", nullptr, "AEdit_TouchCondiment", "CaptionEdt", false},
        {"ORVK210.EDF", "932", "AEdit_TouchREG", "BtnCapEdit", true},
        {"ORVK210.EDF", "932", "AEdit_TouchLookup", "BtnCapEdit", true},
        {"ORVK210.EDF", "932", "AEdit_TouchLookup", "CaptionEdt", true},
        {"ORVK210.EDF", "SHIFT_JIS", "AEdit_TouchCondiment", "CaptionEdt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + c.templ);
        if (c.codePage) {
            writeFile(QStringLiteral("orvik.ini"), std::string("[Option]\r\nCodePage=") + c.codePage + "\r\n");
            std::string dat;
            ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
            writeFile(QStringLiteral("kanji.dat"), dat);
        }
        orvik::TMainForm *f = openSample(c.sample, QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const testing_support::RecordChange lines(path(QStringLiteral("S.EDF")));
        touch::TEditTouchTovelForm *w = openTouch(*f, c.templ);
        ASSERT_NE(w, nullptr);
        touch::TouchEditorState &st = w->State();
        // A key of the screen (the look-up windows: the item shown).
        if (qstrcmp(c.edit, "BtnCapEdit") == 0) {
            int col = 0, row = 0;
            for (bool keyed : {true, false})
                for (int cc = 1; cc <= st.Cols && !col; ++cc)
                    for (int r = 1; r <= st.Rows && !col; ++r)
                        if (st.Cell(cc, r).SizeCode == 0x11 && (!keyed || st.NumToPKeyImgDat(cc, r)))
                            col = cc, row = r;
            ASSERT_GT(col, 0);
            clickCell(w, col, row);
            // A screen without keys: the first of the list assigned.
            if (!st.NumToPKeyImgDat(col, row)) {
                auto *grid = kid<controls::TStringGridEx>(w, "KeyNameGrid");
                const QModelIndex first = grid->model()->index(0, 0);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
                QApplication::processEvents();
            }
            ASSERT_NE(st.NumToPKeyImgDat(col, row), nullptr);
        }
        auto *edit = kid<controls::TEcrNameEdit>(w, c.edit);
        ASSERT_NE(edit, nullptr);
        for (QWidget *p = edit->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                for (int page = 0; page < tabs->count(); ++page)
                    if (tabs->widget(page)->isAncestorOf(edit))
                        tabs->setCurrentIndex(page);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        const QString typed = c.kanji ? kKanji.repeated(9) : QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        type(edit, typed);
        const QString kept = c.kanji ? kKanji.repeated(8) : QStringLiteral("ABCDEFGHIJKLMNOP");
        EXPECT_EQ(edit->text(), kept);
        EXPECT_EQ(edit->Bytes().size(), 16u);
        QTest::keyClick(edit, Qt::Key_Tab);
        f->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        // The caption saved as kept (the kanji in the register's codes), then
        // the padding or the next field: nothing of it cut.
        std::string name;
        for (int i = 0; i < 8; ++i)
            name += c.kanji ? std::string("\xB0\xA1") : std::string(1, char('A' + 2 * i)) + char('B' + 2 * i);
        bool found = false;
        for (const auto &[key, data] : lines.Now())
            for (const char *letter : {"N", "X"}) {   // a key's or a PLU's caption
                const std::string field = letter + name;
                const size_t at = data.rfind(field, 0) == 0 ? 0 : data.find("\t" + field);
                if (at == std::string::npos)
                    continue;
                found = true;
                const size_t after = data.find(field, at) + field.size();
                EXPECT_TRUE(after == data.size() || data[after] == '`' || data[after] == '\t') << key << " " << data;
            }
        EXPECT_TRUE(found) << "no saved line holds the caption";
        {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            f->jobs()->AFile_CloseExecute();
        }
        closeForm();
        common::SetCodePage(QStringLiteral("windows-1252"));
        QFile::remove(path(QStringLiteral("orvik.ini")));
        for (const QString &name : QDir(path(QString())).entryList({QStringLiteral("S.*")}, QDir::Files))
            QFile::remove(path(name));
    }
}

}  // namespace
}  // namespace apptest
