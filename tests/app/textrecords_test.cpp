// Every text record of the kanji register under the Shift-JIS code page: a
// kanji of the register's kanji map typed into the first row's name, the job
// saved with File Save and opened again. The record holds the register's
// code of the kanji (never the PC's bytes), the job converts, and the window
// reads the name back as typed.
#include "editorwindows.h"
#include "../common/recordchange.h"

#include "common/codepage.h"
#include "controls/ecrnameedit.h"
#include "editors/tables/nameform.h"

#include <QKeyEvent>

#include <string>
#include <vector>

namespace apptest {
namespace {

const QString kKanji = QString::fromUtf8("\xe4\xba\x9c");   // kanji map entry 0
const std::string kRegister = "\xB0\xA1";                   // its register code
const std::string kPc = "\x88\x9F";                         // its Shift-JIS bytes

struct TextRecord {
    std::string entry;   // the Edit menu entry
    std::string box;     // the name box
    int record;
};

class TextRecords : public EditorWindows {
protected:
    void TearDown() override
    {
        EditorWindows::TearDown();
        common::SetCodePage(QStringLiteral("windows-1252"));
    }
    // The text records: the name and message tables but the times and the
    // clerk numbers, and the master files' names.
    static std::vector<TextRecord> records()
    {
        std::vector<TextRecord> out;
        for (const editors::NameTableClass &t : editors::NameTableClasses())
            if (t.Record != 708 && t.Record != 425)
                out.push_back({t.Template, "NameEdt", t.Record});
        out.push_back({"AEdit_Clerk", "ClkNameEdt", 7001});
        out.push_back({"AEdit_MainGroup", "GrpNameEdt", 8003});
        out.push_back({"AEdit_GroupA", "GrpNameEdt", 8001});
        out.push_back({"AEdit_GroupB", "GrpNameEdt", 8002});
        out.push_back({"AEdit_Locations", "GrpNameEdt", 416});
        out.push_back({"AEdit_Media", "MdaNameEdt", 5001});
        return out;
    }
    static std::string code(int record)
    {
        std::string c = std::to_string(record);
        return std::string(4 - std::min<size_t>(4, c.size()), '0') + c + ":";
    }
    // The window of the entry with its first row chosen: its name box.
    controls::TEcrNameEdit *firstRow(orvik::TMainForm &f, const TextRecord &r)
    {
        job::TActionA *e = editMenuEntry(f, r.entry.c_str());
        if (!e)
            return nullptr;
        openEditEntry(f, e);
        job::EditorBase *w = activeEditor(f);
        if (!w || !w->DataGrid())
            return nullptr;
        clickCell(w->DataGrid(), 0);
        return w->findChild<controls::TEcrNameEdit *>(QString::fromStdString(r.box));
    }
};

TEST_F(TextRecords, AKanjiOfTheMapIsSavedInTheRegistersCodeAndReadBack)
{
    writeFile(QStringLiteral("orvik.ini"), "[Option]\r\nCodePage=SHIFT_JIS\r\n");
    std::string dat;
    ASSERT_TRUE(common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/kanji.dat"), dat));
    writeFile(QStringLiteral("kanji.dat"), dat);
    const QString job = QStringLiteral("R.EDF");
    orvik::TMainForm *f = openSample("ORVK210.EDF", job);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const testing_support::RecordChange lines(path(job));

    std::vector<TextRecord> typed;
    std::map<std::string, testing_support::LineChange> expected;
    for (const TextRecord &r : records()) {
        SCOPED_TRACE(r.entry);
        controls::TEcrNameEdit *edit = firstRow(*f, r);
        if (!edit)
            continue;   // not a table of this register
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, kKanji);
        QApplication::sendEvent(edit, &press);
        EXPECT_EQ(edit->text(), kKanji);
        QTest::keyClick(edit, Qt::Key_Tab);
        typed.push_back(r);
        expected[code(r.record) + "*"] = testing_support::LineChange::Any();
    }
    ASSERT_GE(typed.size(), 10u);
    NoBoxes boxes;
    f->action(QStringLiteral("AFile_Save"))->trigger();
    EXPECT_EQ(boxes.texts, QStringList());
    EXPECT_TRUE(lines.Changed(expected));
    const std::map<std::string, std::string> now = lines.Now();
    for (const TextRecord &r : typed) {
        SCOPED_TRACE(r.entry);
        bool registerCode = false, pcBytes = false;
        for (const auto &[key, data] : now)
            if (key.rfind(code(r.record), 0) == 0) {
                registerCode = registerCode || data.find(kRegister) != std::string::npos;
                pcBytes = pcBytes || data.find(kPc) != std::string::npos;
            }
        EXPECT_TRUE(registerCode);
        EXPECT_FALSE(pcBytes);
    }

    // Opened again, every window reads the kanji back.
    {
        BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
        f->action(QStringLiteral("AFile_Close"))->trigger();
    }
    ASSERT_EQ(f->jobs()->OpenJob(path(job)), 0);
    QTest::qWait(50);   // the windows the job had open come back before the user picks from the menu
    for (const TextRecord &r : typed) {
        SCOPED_TRACE(r.entry);
        controls::TEcrNameEdit *edit = firstRow(*f, r);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().trimmed(), kKanji);
    }
}

}  // namespace
}  // namespace apptest
