// Commands that write a job over an existing one (Update EDF, Get EDF,
// Convert RAM to EDF), through the real windows: the replaced job with its
// side files, and the job opened afterwards as a user opens it.
#pragma once

#include "otherorvik.h"

#include <QPointer>

#include <cstdlib>

namespace apptest {

// Types the names into the file dialogs as they come up, one name a dialog.
class FileNamesAnswer : public DialogAnswer {
public:
    explicit FileNamesAnswer(QStringList names) : names_(std::move(names)) {}

private:
    void tick() override
    {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == answered_ || !dlg->isVisible() || names_.isEmpty())
            return;
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit)
            return;
        answered_ = dlg;
        edit->setText(names_.takeFirst());
        done_ = names_.isEmpty();
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QStringList names_;
    QPointer<QFileDialog> answered_;
};

// A clerk pending in the layout of the classic samples.
inline const std::string kPendingClerk = "7001:1/NFOREIGN      \tR0001\tK00\tJ0000\tF00/00/00/\r\n";

class ReplacedJobWindows : public OtherOrvikWindows {
protected:
    // A job of the folder with an edit pending, a send list and a previous
    // version beside it.
    void writeJobWithSideFiles(const QString &base, const std::string &edf, const std::string &pending = kPendingClerk)
    {
        writeFile(base + QStringLiteral(".EDF"), edf);
        writeFile(base + QStringLiteral(".mod"), pending);
        writeFile(base + QStringLiteral(".sed"), pending);
        writeFile(base + QStringLiteral(".~ed"), "the job before its last save");
    }
    // The job opened with File > Open: the first clerk's name in the clerk
    // window; File > Save with nothing edited then asks nothing and writes
    // nothing.
    QString firstClerkAfterOpening(orvik::TMainForm &f, const QString &job)
    {
        {
            FileDialogAnswer name(path(job));
            NoBoxes none;
            f.action(QStringLiteral("AFile_Open"))->trigger();
            EXPECT_TRUE(name.done());
            EXPECT_EQ(none.texts, QStringList());
        }
        EXPECT_TRUE(f.jobs()->JobOpen());
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        auto *edit = clerk ? clerk->findChild<controls::TEcrNameEdit *>(QStringLiteral("ClkNameEdt")) : nullptr;
        const QString name = edit ? edit->text().trimmed() : QStringLiteral("(no clerk window)");
        const std::string bytes = readFile(job);
        NoBoxes none;
        f.action(QStringLiteral("AFile_Save"))->trigger();
        EXPECT_EQ(none.texts, QStringList());
        EXPECT_EQ(readFile(job), bytes);
        return name;
    }
    static int trailerModel(const std::string &edf)
    {
        const size_t end = edf.rfind('\x1a');
        return end == std::string::npos ? -1 : std::atoi(edf.c_str() + end + 1);
    }
};

} // namespace apptest
