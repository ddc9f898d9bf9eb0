// The customer file: its record lines and customer numbers, and the editor
// window on copies of a sample model with a small customer descriptor.
#include "editorsfixture.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "common/services.h"
#include "common/ui/dialogservice.h"

#include <unistd.h>
#include "controls/ecrnameedit.h"
#include "controls/stringgridex.h"
#include "editors/masters/customerfile.h"
#include "editors/masters/customerform.h"

#include <QGroupBox>
#include "editors/frame/sheetexchange.h"
#include "app/dialogs/plulistform.h"
#include "app/helpsystem.h"
#include "common/sheet/sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using common::ui::DialogService;
using editors::CustomerEntry;
using editors::TEditCustomerFileAddForm;
using editors::TEditCustomerFileForm;
using namespace edtest;
namespace customer = editors::customer;

namespace {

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
    // Through the packed form a row keeps.
    std::vector<std::string> raw2;
    std::vector<bool> present2;
    customer::UnpackRaw(customer::PackRaw(raw, present), plan.Items.size(), raw2, present2);
    EXPECT_EQ(raw2, raw);
    EXPECT_EQ(present2, present);

    // A name of register codes outside the map (and of the packed form's
    // own marks) is written back byte for byte while its cell is unchanged;
    // the group read as 1 stays as read when the cell says 01.
    const std::string odd = "R5\tNA\x1F\x1E\x1B\x8B\tAStreet 1\tATown\tX9\tG1\tS80\tF01/02/";
    customer::ReadLine(plan, odd, cells, raw, present);
    cells[5] = "01";
    customer::UnpackRaw(customer::PackRaw(raw, present), plan.Items.size(), raw2, present2);
    EXPECT_EQ(raw2, raw);
    EXPECT_EQ(customer::WriteLine(plan, cells, raw2, present2), "6501:" + odd);
    cells[2] = "NEW";
    EXPECT_EQ(customer::WriteLine(plan, cells, raw2, present2),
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

class CustomerTest : public EditorsFixture {
protected:
    void TearDown() override
    {
        TEditCustomerFileAddForm::ExecHook = nullptr;
        EditorsFixture::TearDown();
    }
    // Sample 101 with the customer descriptor given (count), option 1104
    // RNGSF, options 1340 and 1341 when given; the job's customer block.
    QString openCustomers(const std::vector<std::string>& lines, int count = 100, const char* type = nullptr,
                          const char* mask = nullptr, const std::string& layout = "R1_6:N1_8:G1_2:S1_2:F1_2:")
    {
        useSample(101, [&](std::string& l) {
            if (l.rfind("#6501,", 0) == 0)
                l = "#6501,9216,1,64," + std::to_string(count) + "," + layout;
            else if (l.rfind("%1104,", 0) == 0)
                l = "%1104,RNGSF";
            else if (l.rfind("%1341,", 0) == 0) {
                if (mask)
                    l = std::string("%1341,") + mask;
                if (type)
                    l += std::string("\r\n%1340,") + type;
            }
        });
        std::vector<std::string> job;
        bool placed = false;
        for (const std::string& l : sampleLines(101)) {
            if (l.rfind("6501:", 0) == 0) {
                if (!placed)
                    job.insert(job.end(), lines.begin(), lines.end());
                placed = true;
                continue;
            }
            job.push_back(l);
        }
        if (!placed)
            job.insert(job.end(), lines.begin(), lines.end());
        return openSampleJob(101, job);
    }
    TEditCustomerFileForm* openEditor()
    {
        return qobject_cast<TEditCustomerFileForm*>(open(QStringLiteral("AEdit_CustomerFile")));
    }
    controls::TStringGridEx* grid(TEditCustomerFileForm* w) { return child<controls::TStringGridEx>(w, "DataGrid"); }
    std::vector<std::string> column(TEditCustomerFileForm* w, int col)
    {
        std::vector<std::string> out;
        for (int r = 1; r < grid(w)->RowCount(); ++r)
            out.push_back(grid(w)->CellBytes(col, r));
        return out;
    }
    void select(TEditCustomerFileForm* w, int row)
    {
        grid(w)->FocusCell(1, row);
        grid(w)->OnClick();
    }
    void typeInto(QLineEdit* e, const QString& keys)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, keys);
    }
    // The add dialog answered with number and name (Create), or cancelled.
    void answerAdd(const std::string& number, const std::string& name = "NEW", bool create = true)
    {
        TEditCustomerFileAddForm::ExecHook = [=](TEditCustomerFileAddForm& f) {
            if (auto* e = f.findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt")))
                e->setBytes(number);
            if (auto* e = f.findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt")))
                e->setBytes(name);
            if (create)
                f.OkBtnClick();
            else
                f.CanBtnClick();
        };
    }
    int messages(const QString& text) const
    {
        int n = 0;
        for (const auto& r : DialogService::requests())
            n += r.kind == DialogService::Kind::Message && r.text == text ? 1 : 0;
        return n;
    }
    static QString sibling(const QString& job, const char* ext) { return job.left(job.size() - 4) + QLatin1String(ext); }
    std::vector<std::string> fileLines(const QString& path, const std::string& prefix)
    {
        return QFile::exists(path) ? linesOf(path, prefix) : std::vector<std::string>{};
    }
};

TEST_F(CustomerTest, TypeZeroDeleteAndRenameWriteTheDeletionFirstAndOnlyTheChangedRow)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/", "6501:R77\tNZED\tG00\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Customer File"));
    // The workbook buttons stand in a group named for what they exchange.
    EXPECT_EQ(child<QGroupBox>(w, "PLU")->title(), QStringLiteral("Excel"));
    EXPECT_EQ(grid(w)->Cells(1, 0), QStringLiteral("Number"));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"BOB", "ZED"}));
    EXPECT_EQ(child<QLabel>(w, "TilNumberLb")->text(), QStringLiteral("5"));
    EXPECT_FALSE(w->HasChanges());

    select(w, 2);
    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    EXPECT_EQ(DialogService::requests().back().text, QStringLiteral("Do you delete ? [77 : ZED]"));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_TRUE(w->HasChanges());
    select(w, 1);
    typeInto(child<controls::TEcrNameEdit>(w, "NameEdt"), QStringLiteral("ROB"));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"1"}));

    const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
    jobs_->File_Save();
    std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
    sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
    EXPECT_EQ(sed, (std::vector<std::string>{"6501:V77", "6501:R5\tNROB\tG01\tS00\tF00/"}));
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R5\tNROB\tG01\tS00\tF00/"}));
    EXPECT_FALSE(w->HasChanges());

    // Nothing changed: nothing written.
    const std::string sedNow = readFile(sibling(job, ".sed"));
    jobs_->File_Save();
    EXPECT_EQ(readFile(sibling(job, ".sed")), sedNow);
}

TEST_F(CustomerTest, DuplicateNumbersReAddingADeletedOneAndAFullMemory)
{
    const QString job = openCustomers({"6501:R1234\tNANN\tG00\tS00\tF00/"}, 2);
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    answerAdd("12-34");
    w->NewBtnClick();
    EXPECT_EQ(messages(QStringLiteral("Duplicate customer number. [12-34]")), 1);
    EXPECT_EQ(grid(w)->RowCount(), 2);

    // Cancel and an empty number add nothing.
    answerAdd("99", "X", false);
    w->NewBtnClick();
    answerAdd("", "X");
    w->NewBtnClick();
    EXPECT_EQ(grid(w)->RowCount(), 2);

    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    EXPECT_TRUE(w->Empty());
    EXPECT_EQ(w->DeletedList(), (std::vector<std::string>{"1234"}));
    answerAdd("1234", "BEN");
    w->NewBtnClick();
    EXPECT_TRUE(w->DeletedList().empty());
    EXPECT_FALSE(w->Empty());
    EXPECT_TRUE(grid(w)->isEnabled());
    answerAdd("7", "CY");
    w->NewBtnClick();
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"1234", "000007"}));
    answerAdd("8", "DI");
    w->NewBtnClick();
    EXPECT_EQ(messages(QStringLiteral("Customer file memory is full.")), 1);

    jobs_->File_Save();
    std::vector<std::string> lines = linesOf(job, "6501:");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"6501:R000007\tNCY\tG00\tS00\tF00/", "6501:R1234\tNBEN\tG00\tS00\tF00/"}));
    for (const std::string& l : fileLines(sibling(job, ".sed"), "6501:V"))
        ADD_FAILURE() << l;
}

// A customer deleted and added again, through the tool buttons and the add
// dialog: under its number, also typed with a hyphen ("0000-0001", which the
// add takes as 00000001), the deletion is cancelled; under another form of
// the number the job holds (one the duplicate test files alike) the old
// record is deleted first, so the job ends with one line for the customer,
// under its number as the send takes it.
TEST_F(CustomerTest, ADeletedCustomerAddedAgainEndsAsOneLine)
{
    struct Case {
        const char* type;
        const char* held;    // the number as the job holds it
        const char* number;  // typed into the add dialog
        const char* added;   // the number it is added under (the field is 10 wide)
        std::vector<std::string> deletions;  // 6501:V lines of the save (type 0)
    } cases[] = {
        {"0", "00000001", "00000001", "00000001", {}},
        {"0", "00000001", "0000-0001", "00000001", {}},
        {"0", "0000-0001", "00000001", "0000000001", {"6501:V0000-0001"}},
        {"1", "00000001", "00000001", "00000001", {}},
        {"1", "00000001", "0000-0001", "00000001", {}},
        {"1", "0000-0001", "00000001", "0000000001", {}},
    };
    const std::string layout = "R1_10:N1_8:G1_2:S1_2:F1_2:";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + c.type + ", " + c.held + ", " + c.number);
        const QString job = openCustomers({std::string("6501:R") + c.held + "\tNOLD\tG00\tS00\tF00/",
                                           "6501:R00000002\tNKEEP\tG00\tS00\tF00/"},
                                          100, c.type, "F21P1xxxxxxx", layout);
        TEditCustomerFileForm* w = openEditor();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->CustFileType(), c.type[0] - '0');
        QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {},
                          grid(w)->visualRect(grid(w)->model()->index(0, 1)).center());
        ASSERT_EQ(grid(w)->CellBytes(1, w->CurRow()), c.held);
        if (w->CustFileType() == 1)  // type 1 deletes the inactive customers
            QTest::mouseClick(child<QToolButton>(w, "InABtn"), Qt::LeftButton);
        DialogService::queueButton(QMessageBox::Yes);
        QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
        ASSERT_EQ(column(w, 1), (std::vector<std::string>{"00000002"}));

        // The add dialog, typed into.
        const QString number = QString::fromLatin1(c.number);
        QTimer::singleShot(0, [number] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TEditCustomerFileAddForm*>(top); f && f->isVisible()) {
                    auto* n = f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt"));
                    auto* m = f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt"));
                    QTest::keyClicks(n, number);
                    QTest::keyClicks(m, QStringLiteral("NEW"));
                    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no add dialog";
        });
        QTest::mouseClick(child<QToolButton>(w, "NewBtn"), Qt::LeftButton);
        ASSERT_EQ(column(w, 1), (std::vector<std::string>{"00000002", c.added}));

        const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
        jobs_->File_Save();
        const std::string added = std::string("6501:R") + c.added + "\tNNEW\tG00\tS00\tF00/";
        std::vector<std::string> lines = linesOf(job, "6501:");
        std::vector<std::string> expected{"6501:R00000002\tNKEEP\tG00\tS00\tF00/", added};
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
        sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
        std::vector<std::string> deletions, records;
        for (const std::string& l : sed)
            (l.rfind("6501:V", 0) == 0 ? deletions : records).push_back(l);
        EXPECT_EQ(deletions, c.deletions);
        // Type 0: the deletion goes to the register before the record.
        if (!deletions.empty()) {
            EXPECT_EQ(sed.front(), deletions.front());
        }
        EXPECT_TRUE(w->DeletedList().empty());
        w->close();
        jobs_->File_Close();
    }
}

TEST_F(CustomerTest, TypeOneDeletesInactiveCustomersFromTheJobAndSendsTheirRecords)
{
    const QString job = openCustomers({"6501:R1\tNA\tG00\tS00\tF00/", "6501:R2\tNB\tG00\tS80\tF00/",
                                       "6501:R3\tNC\tG00\tS80\tF00/"},
                                      100, "1", "F21P1xxxxxxx");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CustFileType(), 1);
    EXPECT_EQ(w->InactiveMask(), 0x80);
    EXPECT_EQ(w->CountInActiveDate(), 2);
    auto* del = child<QToolButton>(w, "DelBtn");
    EXPECT_TRUE(del->isEnabled());

    // Inactive twice restores the byte.
    select(w, 1);
    w->InABtnClick();
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "80");
    EXPECT_EQ(w->CountInActiveDate(), 3);
    w->InABtnClick();
    EXPECT_EQ(grid(w)->CellBytes(4, 1), "00");

    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(del->isEnabled());

    const std::vector<std::string> sedBefore = fileLines(sibling(job, ".sed"), "6501:");
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R1\tNA\tG00\tS00\tF00/"}));
    std::vector<std::string> sed = fileLines(sibling(job, ".sed"), "6501:");
    sed.erase(sed.begin(), sed.begin() + std::ptrdiff_t(sedBefore.size()));
    // Customer 1, marked inactive and back, is as the job holds it: not sent.
    EXPECT_EQ(sed, (std::vector<std::string>{"6501:R2\tNB\tG00\tS80\tF00/", "6501:R3\tNC\tG00\tS80\tF00/"}));
    for (const QString& f : {job, sibling(job, ".sed"), sibling(job, ".mod")})
        for (const std::string& l : fileLines(f, "6501:V"))
            ADD_FAILURE() << l;
    EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).entryList({QStringLiteral("~zelm*")}).isEmpty());
    EXPECT_TRUE(w->DeletedList().empty());
}

TEST_F(CustomerTest, AFailedTypeOneMergeKeepsTheJobAndTheDeletions)
{
    const QString job = openCustomers({"6501:R1\tNA\tG00\tS00\tF00/", "6501:R2\tNB\tG00\tS80\tF00/"}, 100, "1",
                                      "F21P1xxxxxxx");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    DialogService::queueButton(QMessageBox::Yes);
    w->DelBtnClick();
    ASSERT_EQ(w->DeletedList().size(), 1u);
    const std::string edf = readFile(job);
    const std::string sed = QFile::exists(sibling(job, ".sed")) ? readFile(sibling(job, ".sed")) : std::string();
    DialogService::clearScript();
    // A folder where the merge keeps the job's old copy makes it fail: the
    // write is refused before anything is written, as a save is.
    ASSERT_TRUE(QDir().mkpath(sibling(job, ".~ed") + QStringLiteral("/x")));
    EXPECT_FALSE(editors::WriteModDataShowingError(*w));
    // The error with the file that refuses, then the way out for the edits
    // the window keeps.
    EXPECT_EQ(messages(QString::fromStdString(common::ErrorCodeText(102)) + QLatin1Char('\n') + sibling(job, ".~ed")
                       + QStringLiteral(" is a folder\nFile > Save As saves it under another name.")),
              1);
    EXPECT_EQ(readFile(job), edf);
    EXPECT_EQ(QFile::exists(sibling(job, ".sed")) ? readFile(sibling(job, ".sed")) : std::string(), sed);
    EXPECT_EQ(w->DeletedList().size(), 1u);
    EXPECT_TRUE(QDir(QFileInfo(job).absolutePath()).entryList({QStringLiteral("~zelm*")}).isEmpty());
    // The next save, with the way clear, takes the customer out.
    ASSERT_TRUE(QDir(sibling(job, ".~ed")).removeRecursively());
    EXPECT_TRUE(editors::WriteModDataShowingError(*w));
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R1\tNA\tG00\tS00\tF00/"}));
}

TEST_F(CustomerTest, EmptyJobAndAnUnknownTypeAndTheGroupAndFlagControls)
{
    const QString job = openCustomers({}, 100, "2", nullptr, "R1_6:N1_8:G1_2:S1_2:F2_2:");
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Empty());
    EXPECT_FALSE(grid(w)->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "DelBtn")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(w, "NewBtn")->isEnabled());
    EXPECT_EQ(w->CustFileType(), 0);
    answerAdd("42", "ZOE");
    w->NewBtnClick();
    EXPECT_EQ(grid(w)->RowCount(), 2);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000042"}));

    // Two flag tabs: a tick on the second changes the second byte only.
    auto* tabs = child<QTabBar>(w, "FlagPanel");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("CFF-2"));
    tabs->setCurrentIndex(1);
    auto* flags = child<QListWidget>(w, "ClkFlag");
    int tickable = -1;
    for (int k = 0; k < 8 && tickable < 0; ++k)
        if (flags->item(k)->flags() & Qt::ItemIsUserCheckable)
            tickable = k;
    ASSERT_GE(tickable, 0) << "no flag text in #330";
    flags->item(tickable)->setCheckState(Qt::Checked);
    EXPECT_EQ(grid(w)->CellBytes(5, 1), "00");
    EXPECT_EQ(grid(w)->CellBytes(6, 1), common::ByteToHexText(std::uint8_t(0x80 >> tickable)));

    // Without a group name list the spin box stores two digits.
    auto* spin = child<QSpinBox>(w, "GrpEdt");
    ASSERT_FALSE(spin->isHidden());
    spin->setValue(3);
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");

    // Type 2 is saved as type 0.
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:").size(), 1u);
    EXPECT_EQ(linesOf(job, "6501:")[0].substr(0, 22), "6501:R000042\tNZOE\tG03\t");
}

TEST_F(CustomerTest, TheSampleModelsOpenBothTypes)
{
    openSampleJob(150, sampleLines(150));
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CustFileType(), 1);
    EXPECT_EQ(w->InactiveMask(), 0x80);
    EXPECT_EQ(w->Plan().AddressColumns().size(), 2u);
    EXPECT_TRUE(child<QToolButton>(w, "InABtn")->isEnabled() || w->Empty());
}

TEST_F(CustomerTest, GroupComboStoresTheIndex)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    orvik::jobTables().Lists.CustGroupNameList.items = {"----------", "ONE", "TWO", "THREE"};
    orvik::jobTables().Lists.CustGroupNameList.made = true;
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    auto* combo = child<QComboBox>(w, "CFGrpCb1");
    ASSERT_FALSE(combo->isHidden());
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");
}

// ---- the exchange with workbooks ----------------------------------------------------------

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

class CustomerExchangeTest : public CustomerTest {
protected:
    void SetUp() override
    {
        CustomerTest::SetUp();
        orvik::HelpSystem::instance().setOpener([this](const QUrl& url) {
            opened_.push_back(url.toLocalFile().toStdString());
            return true;
        });
    }
    void TearDown() override
    {
        orvik::HelpSystem::instance().setOpener(nullptr);
        editors::ColumnMatcher() = nullptr;
        CustomerTest::TearDown();
    }
    // The matching answers pairs of (target heading, source heading), or cancels.
    void answerMatching(std::vector<std::pair<std::string, std::string>> pairs, bool cancel = false)
    {
        editors::ColumnMatcher() = [=, this](QWidget*, const std::vector<std::string>& sources,
                                             const std::vector<std::string>& targets, int mode,
                                             const QString&) -> std::optional<std::vector<editors::ColumnPair>> {
            ++matchings_;
            EXPECT_EQ(mode, 4);
            shownTargets_ = targets;
            if (cancel)
                return std::nullopt;
            std::vector<editors::ColumnPair> out;
            for (const auto& [t, src] : pairs) {
                const auto ti = std::find(targets.begin(), targets.end(), t);
                const auto si = std::find(sources.begin(), sources.end(), src);
                EXPECT_TRUE(ti != targets.end() && si != sources.end()) << t << " " << src;
                if (ti != targets.end() && si != sources.end())
                    out.push_back({int(ti - targets.begin()), int(si - sources.begin())});
            }
            return out;
        };
    }
    QString writeCsv(const QString& name, const std::string& bytes)
    {
        const QString file = path(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qint64(bytes.size()));
        return file;
    }
    // Import of file into a new editor of the R5 job; the editor.
    TEditCustomerFileForm* importInto(const QString& file)
    {
        TEditCustomerFileForm* w = openEditor();
        if (!w)
            return nullptr;
        EXPECT_TRUE(w->ImportBtn()->isEnabled());
        DialogService::queueFileName(file);
        w->ImportBtnClick();
        return w;
    }
    std::vector<std::string> opened_;
    std::vector<std::string> shownTargets_;
    int matchings_ = 0;
};

// The job keeps its names unpadded ("NBOB"): imported names take that form too.
const std::vector<std::string> kImported = {"6501:R000007\tNBO\tG00\tS00\tF00/", "6501:R000009\tNCY\tG00\tS00\tF00/",
                                            "6501:R5\tNBOB\tG01\tS00\tF00/"};

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(CustomerExchangeTest, CsvImportRebuildsTheCustomersAndWritesNothingBesideTheFile)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    const QString csv = writeCsv(QStringLiteral("cust.csv"), "No,Name\r\n7,AL\r\n7,BO\r\n9,CY\r\n");
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    TEditCustomerFileForm* w = importInto(csv);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(matchings_, 1);
    EXPECT_EQ(shownTargets_, (std::vector<std::string>{"Number", " Customer Name", "Group", "F1"}));
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009"}));
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"1", "1"}));
    jobs_->File_Save();
    EXPECT_EQ(sorted(linesOf(job, "6501:")), kImported);
    EXPECT_EQ(QDir(QFileInfo(csv).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("cust.csv")});
}

TEST_F(CustomerExchangeTest, QuotedNamesRefusedRowsAndOnlyTheNamePaired)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    // The quoted name stays one field (the sample register has no comma, so
    // its filter drops it as typing does) and the group after it keeps its place.
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}, {"Group", "Grp"}});
    TEditCustomerFileForm* w = importInto(writeCsv(QStringLiteral("q.csv"), "No,Name,Grp\n7,\"SMITH, J\",3\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(grid(w)->CellBytes(2, 1), "SMITH J ");
    EXPECT_EQ(grid(w)->CellBytes(3, 1), "03");
    w->close();

    DialogService::clearScript();
    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    w = importInto(writeCsv(QStringLiteral("r.csv"), "No,Name\n12-34,AL\n1234,BO\n9,CY\n"));
    ASSERT_NE(w, nullptr);
    int warnings = 0;
    for (const auto& r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message && r.text.contains(QStringLiteral("Duplicate customer number")))
            ++warnings;
    // 12-34 is customer 001234, which the file then names again as 1234: its later row wins.
    EXPECT_EQ(warnings, 0);
    // Customer 7 of the first import, not saved (the window was not closed),
    // is not in this file: it keeps its row and its values.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009", "001234"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"SMITH J ", "CY      ", "BO      "}));
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"03", "00", "00"}));
    w->close();

    answerMatching({{" Customer Name", "Name"}});
    w = importInto(writeCsv(QStringLiteral("n.csv"), "No,Name\n7,AL\n9,CY\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007", "000009", "001234"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"AL      ", "CY      ", "BO      "}));
    EXPECT_EQ(column(w, 3), (std::vector<std::string>{"00", "00", "00"}));
}

TEST_F(CustomerExchangeTest, CancelAndBadFilesLeaveTheCustomers)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    answerMatching({}, true);
    TEditCustomerFileForm* w = importInto(writeCsv(QStringLiteral("c.csv"), "No,Name\n7,AL\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_FALSE(w->HasChanges());

    // Missing, damaged and binary files (an error box each); a file without numbers.
    const QString damaged = writeCsv(QStringLiteral("d.xlsx"), std::string("PK\x03\x04garbage", 11));
    const QString binary = writeCsv(QStringLiteral("b.csv"), std::string("\0\x01\xff\r\n\0\"\x02", 9));
    const QString noNumbers = writeCsv(QStringLiteral("e.csv"), "No,Name\n,AL\n");
    DialogService::clearScript();
    for (const QString& f : {path(QStringLiteral("in/gone.csv")), damaged, binary, noNumbers}) {
        DialogService::queueFileName(f);
        w->ImportBtnClick();
        EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"})) << f.toStdString();
    }
    int errors = 0;
    for (const auto& r : DialogService::requests())
        errors += r.kind == DialogService::Kind::Message && r.text.startsWith(QStringLiteral("Excel Error")) ? 1 : 0;
    EXPECT_EQ(errors, 3);
    w->close();

    // In the empty state Cancel keeps it.
    openCustomers({});
    answerMatching({}, true);
    w = importInto(writeCsv(QStringLiteral("c2.csv"), "No,Name\n7,AL\n"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Empty());
    EXPECT_FALSE(grid(w)->isEnabled());
}

// A workbook renamed .csv, chosen through the Excel Import button: the
// error box as for a damaged workbook, before any column matching, and the
// customers and the pending deletion stay as they were.
TEST_F(CustomerExchangeTest, ABinaryFileNamedCsvIsRefusedBeforeTheMatching)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/", "6501:R6\tNAL\tG00\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(grid(w)->viewport(), Qt::LeftButton, {},
                      grid(w)->visualRect(grid(w)->model()->index(1, 1)).center());
    DialogService::queueButton(QMessageBox::Yes);
    QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
    ASSERT_EQ(w->DeletedList(), (std::vector<std::string>{"6"}));

    const QString junk = path(QStringLiteral("in/junk.csv"));
    QDir().mkpath(path(QStringLiteral("in")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_TEST_DATA "/customers.xls"), junk));
    answerMatching({{"Number", "No"}});
    DialogService::clearScript();
    DialogService::queueFileName(junk);
    QTest::mouseClick(w->ImportBtn(), Qt::LeftButton);
    EXPECT_EQ(matchings_, 0);
    int errors = 0;
    for (const auto& r : DialogService::requests())
        errors += r.kind == DialogService::Kind::Message && r.text.startsWith(QStringLiteral("Excel Error")) ? 1 : 0;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"5"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"BOB"}));
    EXPECT_EQ(w->DeletedList(), (std::vector<std::string>{"6"}));
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{"6501:R5\tNBOB\tG01\tS00\tF00/"}));
}

// The column at the left edge of the customer grid's first data row, as the
// user sees it (a fixed-column overlay counted when it lies on top).
int firstShownColumn(controls::TStringGridEx* g)
{
    const QPoint at(2, g->visualRect(g->model()->index(0, 1)).center().y());
    if (QWidget* top = g->childAt(g->viewport()->mapTo(g, at)))
        for (QWidget* w = top; w && w != g; w = w->parentWidget())
            if (auto* overlay = qobject_cast<QTableView*>(w); overlay && overlay->isVisible())
                return overlay->indexAt(overlay->viewport()->mapFrom(g, g->viewport()->mapTo(g, at))).column();
    return g->indexAt(at).column();
}

// The change-mark column stays out of sight through every step that sizes
// or fills the grid again; the marks still say which rows are written.
TEST_F(CustomerExchangeTest, TheChangeMarkColumnStaysHidden)
{
    const QString job = openSampleJob(203, sampleLines(203));
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    w->resize(w->sizeHint().expandedTo(QSize(800, 500)));
    controls::TStringGridEx* g = grid(w);
    auto expectHidden = [&](const char* step) {
        QApplication::processEvents();
        g->horizontalScrollBar()->setValue(0);  // the grid scrolled back to its left edge
        EXPECT_TRUE(g->isColumnHidden(0)) << step;
        EXPECT_EQ(firstShownColumn(g), w->Plan().Column('R')) << step;
    };
    expectHidden("opening");

    auto add = [&](const QString& number) {
        QTimer::singleShot(0, [number] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TEditCustomerFileAddForm*>(top); f && f->isVisible()) {
                    QTest::keyClicks(f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NumberEdt")), number);
                    QTest::keyClicks(f->findChild<controls::TEcrNameEdit*>(QStringLiteral("NameEdt")), QStringLiteral("NEW"));
                    QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
                    return;
                }
        });
        QTest::mouseClick(child<QToolButton>(w, "NewBtn"), Qt::LeftButton);
    };
    add(QStringLiteral("00000009"));
    expectHidden("add");
    EXPECT_EQ(grid(w)->CellBytes(0, w->DataRowCount()), "1");

    for (int n = 0; n < 10 && !w->Empty(); ++n) {
        DialogService::queueButton(QMessageBox::Yes);
        QTest::mouseClick(child<QToolButton>(w, "DelBtn"), Qt::LeftButton);
    }
    ASSERT_TRUE(w->Empty()) << w->DataRowCount() << " rows, current " << w->CurRow();
    add(QStringLiteral("00000010"));
    expectHidden("deleted to empty and added");

    answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
    DialogService::queueFileName(writeCsv(QStringLiteral("h.csv"), "No,Name\r\n7,AL\r\n8,BO\r\n"));
    QTest::mouseClick(w->ImportBtn(), Qt::LeftButton);
    ASSERT_EQ(matchings_, 1);
    // Customers 7 and 8, and 10, added and not saved yet.
    ASSERT_EQ(w->DataRowCount(), 3);
    expectHidden("import");

    QHeaderView* header = g->horizontalHeader();
    const int nameCol = w->Plan().Column('N');
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(nameCol) + 4, header->height() / 2));
    expectHidden("heading sort");

    orvik::jobState().Font = {"DejaVu Sans", 14, false};
    jobs_->FontChange();
    expectHidden("font change");

    jobs_->File_Save();
    EXPECT_EQ(column(w, 0), (std::vector<std::string>{"0", "0", "0"}));
}

TEST_F(CustomerExchangeTest, WorkbookImportsGiveTheSameLines)
{
    for (const QString& kind : {QStringLiteral("xlsx"), QStringLiteral("xls")}) {
        const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
        QString file;
        if (kind == QLatin1String("xls")) {
            file = QStringLiteral(ORVIK_TEST_DATA "/customers.xls");
        } else {
            file = path(QStringLiteral("in/cust.xlsx"));
            QDir().mkpath(path(QStringLiteral("in")));
            sheet::SheetWriter writer;
            ASSERT_TRUE(writer.open(file).ok());
            for (const auto& row : std::vector<std::vector<std::string>>{{"No", "Name"}, {"7", "AL"}, {"7", "BO"}, {"9", "CY"}})
                writer.addRow(row);
            ASSERT_TRUE(writer.close().ok());
        }
        answerMatching({{"Number", "No"}, {" Customer Name", "Name"}});
        TEditCustomerFileForm* w = importInto(file);
        ASSERT_NE(w, nullptr);
        jobs_->File_Save();
        EXPECT_EQ(sorted(linesOf(job, "6501:")), kImported) << kind.toStdString();
        w->close();
        jobs_->File_Close();
    }
}

TEST_F(CustomerExchangeTest, ExportWritesStringCellsAndOpensTheWorkbook)
{
    openCustomers({"6501:R0012\tNAMY\tG03\tS00\tF01/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ExportBtn()->isEnabled());
    const QString out = path(QStringLiteral("out.xlsx"));
    DialogService::queueFileName(out);
    w->ExportBtnClick();
    ASSERT_EQ(opened_, (std::vector<std::string>{out.toStdString()}));
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::ReadSheet(out, {}, t).ok());
    ASSERT_EQ(t.rowCount(), 2);
    // The headings without the blank that sets them off in the grid.
    const std::vector<std::string> heads = {"Number", "Customer Name", "Group", "", "F1"};
    const std::vector<std::string> row = {"0012", "AMY", "03", "", "01"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(t.cell(0, c), heads[std::size_t(c)]);
        EXPECT_EQ(t.cell(1, c), row[std::size_t(c)]);
    }
}

TEST_F(CustomerExchangeTest, ExportedNamesImportBackByteForByte)
{
    const std::string line = "6501:R1\tN(SHOP   \tG00\tS00\tF00/";
    const QString job = openCustomers({line});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    const QString out = path(QStringLiteral("back.xlsx"));
    DialogService::queueFileName(out);
    w->ExportBtnClick();
    answerMatching({{"Number", "Number"}, {" Customer Name", "Customer Name"}, {"Group", "Group"}, {"F1", "F1"}});
    DialogService::queueFileName(out);
    w->ImportBtnClick();
    jobs_->File_Save();
    EXPECT_EQ(linesOf(job, "6501:"), (std::vector<std::string>{line}));
}

// The column matching dialog the Excel Import button opens shows its
// heading whole, as it does the column titles of the file.
TEST_F(CustomerExchangeTest, TheColumnMatchingDialogShowsItsTitlesWhole)
{
    openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top); f && f->isVisible()) {
                seen = true;
                auto* grid = f->findChild<controls::TStringGridEx*>(QStringLiteral("PluDataGrid"));
                EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Customer Excel Title"));
                for (int row = 0; row < grid->RowCount(); ++row)
                    EXPECT_GE(grid->ColWidths(1), grid->ColumnWidthFor(1, grid->Cells(1, row)))
                        << grid->Cells(1, row).toStdString();
                f->CancelBtnClick();
                return;
            }
    });
    DialogService::queueFileName(writeCsv(QStringLiteral("m.csv"), "Number, Customer Name\r\n7,AL\r\n"));
    QTest::mouseClick(child<QPushButton>(w, "ImportBtn"), Qt::LeftButton);
    EXPECT_TRUE(seen) << "no column matching dialog";
}

TEST_F(CustomerExchangeTest, TheColumnMatchingDialogPairsTheImport)
{
    const QString job = openCustomers({"6501:R5\tNBOB\tG01\tS00\tF00/"});
    // RegisterEditors installed the dialog (mode 4): "<<" pairs the equal captions, Yes confirms.
    TEditCustomerFileForm* w = openEditor();
    ASSERT_NE(w, nullptr);
    QString caption;
    QTimer::singleShot(0, [&caption] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<orvik::TEditPluListForm*>(top)) {
                caption = f->windowTitle();
                f->AllBtnClick();
                DialogService::queueButton(QMessageBox::Yes);
                f->OkBtnClick();
                return;
            }
    });
    DialogService::queueFileName(writeCsv(QStringLiteral("m.csv"), "Other,Number, Customer Name\r\nx,7,AL\r\n"));
    w->ImportBtnClick();
    EXPECT_EQ(caption, QStringLiteral("Excel Import - Customer File Column Matching"));
    // The paired Number column gives the customers their numbers.
    EXPECT_EQ(column(w, 1), (std::vector<std::string>{"000007"}));
    EXPECT_EQ(column(w, 2), (std::vector<std::string>{"AL      "}));
}

}  // namespace
