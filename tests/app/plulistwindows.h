// The PLU windows as a user opens them from Edit > PLU: on a copy of a
// sample, or on a generated job of a large-register or a classic model; the
// list filter, the listed codes and File > Save as the user gives them.
#pragma once

#include "gridinput.h"
#include "pluwindowinput.h"

#include "../common/recordchange.h"

#include "common/filelayer.h"
#include "tools/edfgen.h"

#include <QMdiSubWindow>

#include <set>

namespace apptest {

class PluListWindows : public EditorWindows {
protected:
    PluListWindows() { screen_ = QSize(1366, 768); }

    // A copy of the sample as name (edited before it opens) with its PLU
    // window opened from the Edit menu; nullptr without the sample.
    controls::TStringGridEx *openPlu(const char *sample, const QString &name, const SampleEdits &edits = {})
    {
        job_ = name;
        orvik::TMainForm *f = openSample(sample, name, edits);
        if (!f)
            return nullptr;
        plu_ = openFromMenu(*f, "AEdit_PLU");
        EXPECT_NE(plu_, nullptr);
        return plu_ ? qobject_cast<controls::TStringGridEx *>(plu_->DataGrid()) : nullptr;
    }
    // File > Save with no message box.
    void save()
    {
        NoBoxes none;
        form_->action(QStringLiteral("AFile_Save"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(none.texts, QStringList());
    }
    std::string sendBytes() const
    {
        const QString sed = job_.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".sed");
        return QFile::exists(path(sed)) ? readFile(sed) : std::string();
    }
    // The PLU codes of the record lines a save added to the send file after
    // the bytes it held before.
    std::set<std::string> codesSent(const std::string &sentBefore, int record, int codeWidth) const
    {
        const std::string sent = sendBytes();
        EXPECT_EQ(sent.compare(0, sentBefore.size(), sentBefore), 0);
        std::set<std::string> codes;
        for (const std::string &l : common::SplitLines(sent.substr(std::min(sentBefore.size(), sent.size()))))
            if (l.rfind(std::to_string(record) + ":", 0) == 0 && l.size() >= 6 + std::size_t(codeWidth))
                codes.insert(l.substr(6, std::size_t(codeWidth)));
        return codes;
    }
    // Ticks or unticks "Show PLUs with" and chooses item of the choice's
    // combo box by arrow keys, its radio button clicked first.
    void filterBy(const char *radio, const char *combo, int item)
    {
        auto *on = kid<QCheckBox>(plu_, "SetCheckBox");
        if (!on->isChecked())
            clickButton(on);
        auto *r = kid<QRadioButton>(plu_, radio);
        if (!r->isChecked())
            clickButton(r);
        chooseEntry(kid<QComboBox>(plu_, combo), item);
    }
    void filterOff()
    {
        auto *on = kid<QCheckBox>(plu_, "SetCheckBox");
        if (on->isChecked())
            clickButton(on);
    }
    // The codes the grid lists, in its order.
    static std::vector<std::string> listed(controls::TStringGridEx *grid)
    {
        std::vector<std::string> codes;
        for (int row = 1; row < grid->RowCount(); ++row)
            codes.push_back(grid->Cells(1, row).toStdString());
        return codes;
    }
    // The main window active again, as the window system leaves it after a save.
    void activate()
    {
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    // Clicks the cell under heading in the row, types text and presses Return.
    void typeIntoRow(controls::TStringGridEx *grid, const char *heading, int row, const QString &text)
    {
        const int col = columnHeaded(grid, QLatin1String(heading));
        ASSERT_GT(col, 0) << heading;
        activate();
        clickGridCell(grid, col, row);
        typeKeys(text);
        pressKey(Qt::Key_Return);
    }

    QString job_;
    job::EditorBase *plu_ = nullptr;
};

// A generated job (of 2,000 PLUs unless told) whose PLU window is opened as
// a user opens it: a large-register one, or a classic one.
class PluRangeWindows : public PluListWindows {
protected:
    controls::TStringGridEx *openGenerated(const QString &name, bool classic = false, int count = 2000)
    {
        spec_.paraPath = classic ? ORVIK_BIN_DIR "/para/ORV101.PAM" : ORVIK_BIN_DIR "/para/ORVK203.PAM";
        spec_.model = classic ? 101 : 203;
        spec_.pluCount = count;
        EXPECT_GT(jobgen::GenerateEdf(spath(QStringLiteral("gen.edf")), spec_), 0);
        const std::string generated = readFile(QStringLiteral("gen.edf"));
        return openPlu(classic ? "ORV101.EDF" : "ORVK203.EDF", name, {[&](std::string &bytes) { bytes = generated; }, {}});
    }
    std::vector<std::string> allCodes() const
    {
        std::vector<std::string> codes;
        for (long n = 1; n <= spec_.pluCount; ++n)
            codes.push_back(jobgen::PluCode(spec_, n));
        return codes;
    }
    jobgen::EdfSpec spec_;
};

}  // namespace apptest
