// A PLU window holding its user's unsaved edits while the job changes under
// it (another program's change taken with Yes to "changed on disk", by
// another window's Close > Yes or by File > Save): the window shows the job as
// it stands, with only its user's cells laid over, and the next save writes
// only those cells. The classic and the large-register window, each opened
// from Edit > PLU on a generated job.
#include "plulistwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace apptest {
namespace {

using testing_support::LineChange;
using testing_support::RecordChange;

class PluKeep : public PluRangeWindows {
protected:
    // A record line's data (after its key's TAB) with the field of letter
    // (its letter and value) replaced by field; unchanged without one.
    static std::string withField(const std::string &data, char letter, const std::string &field)
    {
        std::size_t at = 0;
        while (at < data.size()) {
            const std::size_t end = std::min(data.find('\t', at), data.size());
            if (data[at] == letter)
                return data.substr(0, at) + field + data.substr(end);
            at = end + 1;
        }
        return data;
    }
    // The data with the first value of its price list P set to digits (right
    // aligned in the value's width).
    static std::string withFirstPrice(const std::string &data, const std::string &digits)
    {
        const std::size_t p = data.find("\tP");
        if (p == std::string::npos)
            return data;
        const std::size_t slash = data.find_first_of("/\t", p + 2);
        const std::size_t width = std::min(slash, data.size()) - (p + 2);
        std::string value = std::string(width - std::min(width, digits.size()), '0') + digits;
        return data.substr(0, p + 2) + value + data.substr(p + 2 + width);
    }
    // The whole line of the record key in bytes: where it starts, and its
    // length without its line end; npos without one.
    static std::pair<std::size_t, std::size_t> lineAt(const std::string &bytes, const std::string &key)
    {
        const std::size_t at = bytes.find("\n" + key + "\t");
        if (at == std::string::npos)
            return {std::string::npos, 0};
        const std::size_t end = bytes.find_first_of("\r\n", at + 1);
        return {at + 1, end - at - 1};
    }
};

// An unsaved price typed on PLU A and on PLU C of the list (whole, sorted by
// name, filtered by a group). Then another program changes the job: it
// renames A (a field its user left alone) and B; where PLUs come and go it
// also adds a PLU X beside A, deletes a PLU Y the user did not touch and
// deletes C. That change is taken with Yes to "changed on disk":
// - at another window's Close > Yes: the PLU window lists X and not Y, shows
//   A and B with the other program's names and A with its user's price, keeps
//   the sort, the filter and the current PLU; C, edited by its user, stays
//   with its price and a word names it. File > Save then writes A's price
//   over the other program's line (its name kept), C whole again, nothing
//   else of the PLUs.
// - at File > Save: the window's prices go over the other program's lines,
//   and the window shows the job as it then stands.
TEST_F(PluKeep, AnEditHeldWhileTheJobChangesElsewhereIsShownOverTheJobAndWritesOnlyItsCells)
{
    struct Window {
        const char *what;
        bool classic;
        const char *radio, *combo;   // the group filter's
        const char *record, *price;  // the record code and the first price's heading
        int codeWidth;
    };
    const Window windows[] = {{"large", false, "PluGRoundBtn", "PluGroupCb", "9010", "Std Prices 1", 14},
                              {"classic", true, "PluGARoundBtn", "PluGroupACb", "9001", "1st Price", 6}};
    enum class List { Whole, SortedByName, Filtered };
    enum class Route { CloseYes, SaveYes };
    struct Case {
        const char *what;
        Route route;
        List list;
        bool cameAndWent;   // PLUs added and deleted besides the renames
    };
    const Case cases[] = {
        {"another window's Close > Yes, renames", Route::CloseYes, List::Whole, false},
        {"another window's Close > Yes, PLUs came and went", Route::CloseYes, List::Whole, true},
        {"another window's Close > Yes, sorted by name, PLUs came and went", Route::CloseYes, List::SortedByName, true},
        {"another window's Close > Yes, filtered by a group, renames", Route::CloseYes, List::Filtered, false},
        {"another window's Close > Yes, filtered by a group, PLUs came and went", Route::CloseYes, List::Filtered, true},
        {"File > Save, renames", Route::SaveYes, List::Whole, false},
        {"File > Save, PLUs came and went", Route::SaveYes, List::Whole, true},
    };
    int n = 0;
    auto run = [&](const Window &w, const Case &c) {
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        controls::TStringGridEx *grid = openGenerated(QStringLiteral("P%1.EDF").arg(++n), w.classic, 300);
        ASSERT_NE(grid, nullptr);
        const int name = columnHeaded(grid, QStringLiteral("PLU Name"));
        const int price = columnHeaded(grid, QLatin1String(w.price));
        ASSERT_GT(name, 0);
        ASSERT_GT(price, 0);
        const std::string key = std::string(w.record) + ":R";
        // Where PLUs come and go, the user also adds a PLU Z and deletes a
        // PLU D first (neither saved).
        std::string z, d;
        if (c.cameAndWent) {
            const std::vector<std::string> all = listed(grid);
            ASSERT_GT(all.size(), 250u);
            z = all[250];
            z.back() = '7';
            d = all[200];
            fromButton<editors::TEditPluAddForm>(plu_, "NewBtn", [&](editors::TEditPluAddForm *dialog) {
                clickButton(kid<QRadioButton>(dialog, "SngRadio"));
                typeInto(kid<QLineEdit>(dialog, "PluCdSt"), QString::fromStdString(z));
                QTest::mouseClick(kid<QPushButton>(dialog, "OkBtn"), Qt::LeftButton);
            });
            fromButton<editors::TEditPluCopyForm>(plu_, "DelBtn", [&](editors::TEditPluCopyForm *dialog) {
                clickButton(kid<QRadioButton>(dialog, "SngRadio"));
                auto *start = kid<QComboBox>(dialog, "PluStCb");
                chooseEntry(start, 200);
                ASSERT_EQ(start->currentText().left(int(d.size())).toStdString(), d);
                BoxAnswers yes({QMessageBox::Yes});
                QTest::mouseClick(kid<QPushButton>(dialog, "OkBtn"), Qt::LeftButton);
            });
            ASSERT_GE(rowHolding(grid, 1, QString::fromStdString(z)), 1);
            ASSERT_LT(rowHolding(grid, 1, QString::fromStdString(d)), 1);
        }
        if (c.list == List::Filtered)
            filterBy(w.radio, w.combo, 2);
        if (c.list == List::SortedByName) {
            activate();
            clickHeading(grid, name);
            ASSERT_TRUE(grid->SortedHeadingShown());
        }
        std::vector<std::string> shown = listed(grid);
        std::erase(shown, z);
        ASSERT_GT(shown.size(), 9u);
        const std::string a = shown[2], b = shown[4], cc = shown[6], y = shown[8];
        auto rowOfCode = [&](const std::string &code) { return rowHolding(grid, 1, QString::fromStdString(code)); };
        typeIntoRow(grid, w.price, rowOfCode(cc), QStringLiteral("7.89"));
        typeIntoRow(grid, w.price, rowOfCode(a), QStringLiteral("4.56"));
        const QString priceA = grid->Cells(price, rowOfCode(a)), priceC = grid->Cells(price, rowOfCode(cc));
        activate();
        clickGridCell(grid, name, rowOfCode(b));
        const std::string current = b;
        ASSERT_TRUE(plu_->HasUnsavedEdits());

        // Another program's change.
        std::string bytes = readFile(job_);
        const RecordChange asRead(path(job_));
        const std::string dataA = asRead.Before().at(key + a), dataC = asRead.Before().at(key + cc);
        auto replaceLine = [&](const std::string &code, const std::string &data) {
            const auto [at, length] = lineAt(bytes, key + code);
            ASSERT_NE(at, std::string::npos) << code;
            bytes.replace(at, length, data.empty() ? std::string() : key + code + "\t" + data);
            if (data.empty())
                bytes.erase(at, 2);   // the line's CR LF
        };
        replaceLine(a, withField(dataA, 'N', "NOUTA"));
        replaceLine(b, withField(asRead.Before().at(key + b), 'N', "NOUTB"));
        std::string x = a;
        x.back() = '5';
        if (c.cameAndWent) {
            const auto [at, length] = lineAt(bytes, key + a);
            bytes.insert(at + length + 2, key + x + "\t" + withField(dataA, 'N', "NADDEDX") + "\r\n");
            replaceLine(y, {});
            replaceLine(cc, {});
        }
        QTest::qWait(20);
        writeFile(job_, bytes);
        const RecordChange theirs(path(job_));

        auto shownAsTheJobStands = [&](bool held) {
            SCOPED_TRACE(held ? "with the edits held" : "after the save");
            EXPECT_EQ(rowOfCode(x) >= 1, c.cameAndWent);
            EXPECT_EQ(rowOfCode(y) >= 1, !c.cameAndWent);
            ASSERT_GE(rowOfCode(a), 1);
            ASSERT_GE(rowOfCode(b), 1);
            ASSERT_GE(rowOfCode(cc), 1);
            if (c.cameAndWent) {
                EXPECT_EQ(rowOfCode(z) >= 1, c.list != List::Filtered);
                EXPECT_LT(rowOfCode(d), 1);
            }
            if (c.list == List::Whole) {
                const std::vector<std::string> now = listed(grid);
                EXPECT_TRUE(std::is_sorted(now.begin(), now.end()));
            }
            EXPECT_EQ(grid->Cells(name, rowOfCode(a)).trimmed().toStdString(), "OUTA");
            EXPECT_EQ(grid->Cells(price, rowOfCode(a)).toStdString(), priceA.toStdString());
            EXPECT_EQ(grid->Cells(name, rowOfCode(b)).trimmed().toStdString(), "OUTB");
            EXPECT_EQ(grid->Cells(price, rowOfCode(cc)).toStdString(), priceC.toStdString());
            EXPECT_EQ(plu_->HasUnsavedEdits(), held);
            EXPECT_EQ(grid->Cells(1, grid->Row()).toStdString(), current);
            EXPECT_EQ(kid<QLabel>(plu_, "TilNoLb")->text().toStdString(), current);
            EXPECT_EQ(kid<QCheckBox>(plu_, "SetCheckBox")->isChecked(), c.list == List::Filtered);
            EXPECT_EQ(grid->SortedHeadingShown(), c.list == List::SortedByName);
        };
        // The lines the window's save writes: A's price over the other
        // program's line, C's price over its line (C whole as read where
        // the other program deleted it).
        std::map<std::string, LineChange> written = {
            {key + a, LineChange::Is(withFirstPrice(theirs.Before().at(key + a), "456"))},
            {key + cc, LineChange::Is(withFirstPrice(c.cameAndWent ? dataC : theirs.Before().at(key + cc), "789"))}};
        if (c.cameAndWent) {
            // Z as Add made it (the current PLU's data), with its key caption where the window makes one.
            written.emplace(key + z, LineChange{"a PLU line", [](const std::string &data) { return !data.empty(); }});
            written.emplace("9011:R" + z, LineChange::Any());
            written.emplace(key + d, LineChange::Is(""));
        }

        if (c.route == Route::CloseYes) {
            job::EditorBase *clerk = openFromMenu(*form_, "AEdit_Clerk");
            ASSERT_NE(clerk, nullptr);
            controls::TEcrNameEdit *clerkName = renameFirstClerk(clerk, QStringLiteral("CLERKX"));
            ASSERT_NE(clerkName, nullptr);
            QTest::keyClick(clerkName, Qt::Key_Tab);
            std::deque<QMessageBox::StandardButton> answers{QMessageBox::Yes, QMessageBox::Yes};
            if (c.cameAndWent)
                answers.push_back(QMessageBox::Ok);
            BoxAnswers yes(answers);
            ASSERT_TRUE(clerk->parentWidget()->close());
            settle();
            // The close's question, "changed on disk", and the word naming C.
            const QStringList asked = yes.texts + QStringList(3, QString());
            EXPECT_EQ(yes.texts.size(), answers.size()) << yes.texts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(asked[1].contains(QStringLiteral("changed on disk"))) << asked[1].toStdString();
            if (c.cameAndWent) {
                EXPECT_TRUE(asked[2].startsWith(
                    QStringLiteral("PLU %1 is no longer in the job file").arg(QString::fromStdString(cc))))
                    << asked[2].toStdString();
            }
            shownAsTheJobStands(true);
            save();
            written.emplace("7001:1", LineChange::Holds("NCLERKX"));
        } else {
            BoxAnswers yes({QMessageBox::Yes});
            form_->action(QStringLiteral("AFile_Save"))->trigger();
            settle();
            ASSERT_EQ(yes.texts.size(), 1);
            EXPECT_TRUE(yes.texts[0].contains(QStringLiteral("changed on disk"))) << yes.texts[0].toStdString();
        }
        shownAsTheJobStands(false);
        EXPECT_TRUE(theirs.Changed(written));
    };
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF")))
        GTEST_SKIP() << "no sample job in the program folder";
    for (const Window &w : windows)
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            run(w, c);
        }
}

}  // namespace
}  // namespace apptest
