// The PLU windows' Excel Import in the main window, on copies of the bundled
// samples: the file chosen in the real file dialog, the columns paired in the
// real matching dialog ("<<", OK), the questions and the closing report
// answered in the real message boxes, then File Save and the job read back.
#include "editorwindows.h"

#include "app/dialogs/plulistform.h"

#include <QToolButton>

namespace apptest {
namespace {

// Answers the column matching dialog when it comes up: "<<" pairs the equal
// headings, then OK.
class MatchingAnswer {
public:
    MatchingAnswer()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    bool done() const { return done_; }

private:
    void tick()
    {
        auto *d = qobject_cast<orvik::TEditPluListForm *>(QApplication::activeModalWidget());
        if (done_ || !d || !d->isVisible())
            return;
        done_ = true;
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("AllBtn")), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    }
    bool done_ = false;
    QTimer timer_;
};

// Answers every message box with Yes where it has one, else OK; notes their texts.
class AnyBox {
public:
    AnyBox()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton *b = box->button(QMessageBox::Yes);
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (!b)
                return;
            texts << box->text();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

class PluImportWindows : public EditorWindows {
protected:
    // Excel Import of file in the PLU window: the button clicked, the file
    // typed into the file dialog, every column paired by "<<"; the texts of
    // the message boxes that came up, the matching question first.
    QStringList importFile(job::EditorBase *plu, const QString &file)
    {
        auto *button = plu->findChild<QToolButton *>(QStringLiteral("ImportBtn"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        FileDialogAnswer name(file);
        MatchingAnswer matching;
        AnyBox boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(name.done());
        EXPECT_TRUE(matching.done());
        return boxes.texts;
    }
    // The job's 9010 line of the PLU code after File Save.
    std::string savedLine(orvik::TMainForm &f, const std::string &code)
    {
        f.action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        return lineOf(code);
    }
    std::string lineOf(const std::string &code) const
    {
        const std::string bytes = readFile(QStringLiteral("S.EDF"));
        const std::string prefix = "\r\n9010:R" + code + "\t";
        const size_t at = bytes.find(prefix);
        return at == std::string::npos ? std::string() : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
    }
    // The field of the record line that starts with letter (after the first TAB).
    static std::string field(const std::string &line, char letter)
    {
        size_t at = line.find('\t');
        while (at != std::string::npos) {
            const size_t end = line.find('\t', at + 1);
            const std::string f = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            if (!f.empty() && f[0] == letter)
                return f;
            at = end;
        }
        return {};
    }
    static void replaceIn(std::string &bytes, const std::string &from, const std::string &to)
    {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    }
};

// Flag cells that are not one or two hexadecimal digits and group cells with
// another character than digits or more digits than the field holds are
// refused, named in the closing report, and the PLU keeps its value; the
// good cells of the same file are taken.
TEST_F(PluImportWindows, FlagAndGroupCellsTheRegisterCannotReadAreRefusedAndTheCellsKeepTheirValues)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"), {[](std::string &bytes) {
                                         // PLUs 20 and 40 with values of their own in F1, KP, ID1 and Grp.
                                         for (const char *code : {"00000000000020", "00000000000040"}) {
                                             const size_t at = bytes.find(std::string("\r\n9010:R") + code);
                                             ASSERT_NE(at, std::string::npos);
                                             const size_t end = bytes.find("\r\n", at + 2);
                                             std::string line = bytes.substr(at, end - at);
                                             replaceIn(line, "\tF00/", "\tF5A/");
                                             replaceIn(line, "\tK00", "\tK03");
                                             replaceIn(line, "\tJ00/", "\tJ04/");
                                             replaceIn(line, "\tL0000/", "\tL0002/");
                                             bytes.replace(at, end - at, line);
                                         }
                                     }, {}});
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString csv = path(QStringLiteral("flags.csv"));
    writeFile(QStringLiteral("flags.csv"), "PLU Code,F1,KP,ID1,Grp\r\n"
                                           "20,ZZ,255,-1,99999\r\n"
                                           "30,7,ff, 1 ,  12 \r\n"
                                           "40,255,7,G,-1\r\n");
    const QStringList texts = importFile(plu, csv);
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral(" | ")).toStdString();
    const QString report = texts.back();
    EXPECT_TRUE(report.contains(QStringLiteral("Value refused: 7"))) << report.toStdString();

    const std::string l20 = savedLine(*f, "00000000000020");
    const std::string l30 = lineOf("00000000000030");
    const std::string l40 = lineOf("00000000000040");
    struct Case { const std::string &line; char letter; const char *value; };
    for (const Case &c : {Case{l20, 'F', "F5A/00/00/00/00/00/"}, Case{l20, 'K', "K03"}, Case{l20, 'J', "J04/00/00/00/"},
                          Case{l20, 'L', "L0002/"}, Case{l30, 'F', "F07/00/00/00/00/00/"}, Case{l30, 'K', "KFF"},
                          Case{l30, 'J', "J01/00/00/00/"}, Case{l30, 'L', "L0012/"}, Case{l40, 'F', "F5A/00/00/00/00/00/"},
                          Case{l40, 'K', "K07"}, Case{l40, 'J', "J04/00/00/00/"}, Case{l40, 'L', "L0002/"}})
        EXPECT_EQ(field(c.line, c.letter), c.value) << c.line;
}

}  // namespace
}  // namespace apptest
