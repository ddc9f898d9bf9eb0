// The Excel Import windows' fixtures: the PLU window's and the customer
// window's import and export as a user runs them, on copies of the samples.
#pragma once

#include "pluwindowinput.h"

#include "app/helpsystem.h"
#include "common/filelayer.h"
#include "common/services.h"
#include "common/sheet/sheet.h"

#include <QToolButton>

namespace apptest {

class PluImportWindows : public EditorWindows {
protected:
    // The column dialog opened each way a user reaches it on the open job:
    // Options > PLU Column Setting, then the Excel Import of the PLU and the
    // customer windows with a two-column CSV typed into the file dialog.
    // around(open) watches one opening: it sets up, calls open(), checks.
    void openColumnDialogEachWay(orvik::TMainForm &f, const std::function<void(const std::function<void()> &open)> &around)
    {
        writeFile(QStringLiteral("cols.csv"), "PLU Code,Customer Code\r\n20,1\r\n");
        {
            SCOPED_TRACE("AOption_Column");
            around([&] { f.action(QStringLiteral("AOption_Column"))->trigger(); });
        }
        for (const char *editor : {"AEdit_PLU", "AEdit_CustomerFile"}) {
            SCOPED_TRACE(editor);
            job::EditorBase *w = openFromMenu(f, editor);
            ASSERT_NE(w, nullptr);
            QAbstractButton *button = w->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
            ASSERT_NE(button, nullptr);
            FileDialogAnswer name(path(QStringLiteral("cols.csv")));
            AnyBox boxes;
            around([&] { QTest::mouseClick(button, Qt::LeftButton); });
            EXPECT_TRUE(name.done());
        }
    }
    // Excel Import of file in the PLU window: the button clicked, the file
    // typed into the file dialog, every column paired by "<<"; the texts of
    // the message boxes that came up, the matching question first.
    QStringList importFile(job::EditorBase *plu, const QString &file, bool matched = true)
    {
        auto *button = plu->findChild<QAbstractButton *>(QStringLiteral("ImportBtn"));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        FileDialogAnswer name(file);
        MatchingAnswer matching;
        AnyBox boxes;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(name.done());
        EXPECT_EQ(matching.done(), matched) << file.toStdString();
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
    // A fixture written by a spreadsheet program (see data/spreadsheet/README).
    static QString fixture(const char *name) { return QStringLiteral(ORVIK_TEST_DATA "/spreadsheet/") + QLatin1String(name); }
    // The sample's bytes as shipped.
    static std::string shipped(const char *sample)
    {
        std::string bytes;
        common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample), bytes);
        return bytes;
    }
    static void replaceIn(std::string &bytes, const std::string &from, const std::string &to)
    {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    }
};

class CustomerImportWindows : public PluImportWindows {
protected:
    void SetUp() override
    {
        PluImportWindows::SetUp();
        orvik::HelpSystem::instance().setOpener([](const QUrl &) { return true; });  // the exported workbook "opened"
    }
    void TearDown() override
    {
        orvik::HelpSystem::instance().setOpener(nullptr);
        PluImportWindows::TearDown();
    }
    // Excel Export of the customer window: the button clicked, the file named in the file dialog.
    void exportTo(job::EditorBase *w, const QString &file)
    {
        FileDialogAnswer name(file);
        QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("ExportBtn")), Qt::LeftButton);
        EXPECT_TRUE(name.done());
    }
    // The sheet's cells, row by row.
    static std::vector<std::vector<std::string>> cells(const QString &file)
    {
        sheet::SheetTable t;
        EXPECT_TRUE(sheet::ReadSheet(file, {}, t).ok()) << file.toStdString();
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < t.rowCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < t.columnCount(); ++c)
                out.back().emplace_back(t.cell(r, c));
        }
        return out;
    }
    // The job's customer lines.
    std::vector<std::string> customerLines(const QString &job) const
    {
        std::vector<std::string> out;
        for (const std::string &l : common::SplitLines(readFile(job)))
            if (l.rfind("6501:", 0) == 0)
                out.push_back(l);
        return out;
    }
};

}  // namespace apptest
