// A job file with a line no register takes (a NUL or another control
// character in it, a line of a megabyte) is named at the open, with the line
// and why, before anything is read into the windows; the open writes nothing
// over it, and the line is named again at every open until it is corrected.
#include "otherorvik.h"

namespace apptest {
namespace {

class UnreadableJobLines : public OtherOrvikWindows {
protected:
    // The file's lines as an editor counts them (CR LF ends).
    static std::vector<std::string> linesOf(const std::string &bytes)
    {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos)
                end = bytes.size();
            out.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }
    static std::string joined(const std::vector<std::string> &lines)
    {
        std::string out;
        for (const std::string &l : lines)
            out += l + "\r\n";
        return out;
    }
};

// Each fault through File > Open: Cancel opens nothing and writes nothing;
// Yes opens the job and leaves the file as it was; a clerk renamed and saved
// changes that record alone and keeps the line; the next open names it again.
TEST_F(UnreadableJobLines, ALineTheRegisterCannotTakeIsNamedAtEveryOpenAndTheOpenWritesNothing)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    std::vector<std::string> lines = linesOf(sample);
    // Line 493 is clerk 3, line 491 clerk 1.
    ASSERT_GT(lines.size(), 500u);
    ASSERT_TRUE(lines[492].starts_with("7001:3/NCLERK 3")) << lines[492];
    ASSERT_TRUE(lines[490].starts_with("7001:1/NCLERK 1")) << lines[490];
    struct Case {
        const char *name;
        size_t line;          // from 1
        std::string damaged;  // the line as it is in the file
        const char *why;
    } cases[] = {
        {"NUL", 493, "7001:3/NCLE" + std::string(1, '\0') + "K 3     \tR0003\tK00\tJ0000\tF00/00/00/", "a NUL byte at character 12"},
        {"garbled", 10, "\x8b\x03\xd7\x9f~\xfe\x01", "the control character 0x03 at character 2"},
        {"a megabyte", 493, lines[492] + std::string(1 << 20, 'A'),
         "characters long; no record line is longer than 65536"},
    };
    orvik::TMainForm &f = activeForm();
    const QString job = path(QStringLiteral("JOB.EDF"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> file = lines;
        file[c.line - 1] = c.damaged;
        const std::string damaged = joined(file);
        writeFile(QStringLiteral("JOB.EDF"), damaged);
        const auto before = jobFilesIn(dir_.path(), {QStringLiteral("JOB.")});
        auto expectNamed = [&](const QStringList &said) {
            ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(said[0].startsWith(QStringLiteral("The file \"") + job
                                           + QStringLiteral("\" has a line the register cannot take: line ")
                                           + QString::number(c.line) + QStringLiteral(", it ")))
                << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(QLatin1String(c.why))) << said[0].toStdString();
        };
        expectNamed(openFromFileMenu(f, job, {QMessageBox::Cancel}));
        EXPECT_FALSE(f.jobs()->JobOpen());
        EXPECT_EQ(jobFilesIn(dir_.path(), {QStringLiteral("JOB.")}), before);

        expectNamed(openFromFileMenu(f, job, {QMessageBox::Yes}));
        ASSERT_TRUE(f.jobs()->JobOpen());
        EXPECT_EQ(readFile(QStringLiteral("JOB.EDF")), damaged);
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        ASSERT_NE(clerk, nullptr);
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, QStringLiteral("ANNA"));
        ASSERT_NE(edit, nullptr);
        QTest::keyClick(edit, Qt::Key_Tab);
        {
            NoBoxes none;
            f.action(QStringLiteral("AFile_Save"))->trigger();
            QTest::qWait(50);
            EXPECT_EQ(none.texts, QStringList()) << none.texts.join(QLatin1Char('|')).toStdString();
        }
        const std::vector<std::string> saved = linesOf(readFile(QStringLiteral("JOB.EDF")));
        ASSERT_EQ(saved.size(), file.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            if (i == 490)
                EXPECT_TRUE(saved[i].starts_with("7001:1/NANNA ")) << saved[i];
            else
                EXPECT_EQ(saved[i], file[i]) << "line " << i + 1;
        }
        {
            NoBoxes none;
            f.action(QStringLiteral("AFile_Close"))->trigger();
            QTest::qWait(50);
            EXPECT_EQ(none.texts, QStringList()) << none.texts.join(QLatin1Char('|')).toStdString();
        }
        ASSERT_FALSE(f.jobs()->JobOpen());
        expectNamed(openFromFileMenu(f, job, {QMessageBox::Cancel}));
        EXPECT_FALSE(f.jobs()->JobOpen());
        for (const QString &name : filesIn(dir_.path()))
            if (name.startsWith(QStringLiteral("JOB.")))
                QFile::remove(path(name));
    }
}

// A model whose job holds a table plan: the open fills a plan that lacks
// numbers, but not over a file with a line the register cannot take; the
// user has only looked at it.
TEST_F(UnreadableJobLines, AJobOpenedAllTheSameHasItsTablePlanLeftAsItIs)
{
    const std::string sample = sampleBytes("ORVK203.EDF");
    if (sample.empty())
        GTEST_SKIP() << "no sample job in the program folder";
    std::vector<std::string> lines = linesOf(sample);
    const auto plan = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("0612:5/"); });
    ASSERT_NE(plan, lines.end());
    lines.erase(plan);
    const auto damaged = std::find_if(lines.begin(), lines.end(), [](const std::string &l) { return l.starts_with("0612:9/"); });
    ASSERT_NE(damaged, lines.end());
    damaged->insert(7, 1, '\0');
    const std::string job = joined(lines);
    writeFile(QStringLiteral("K.EDF"), job);
    orvik::TMainForm &f = activeForm();
    const QStringList said = openFromFileMenu(f, path(QStringLiteral("K.EDF")), {QMessageBox::Yes});
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("a NUL byte at character 8"))) << said[0].toStdString();
    ASSERT_TRUE(f.jobs()->JobOpen());
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), job);
    {
        NoBoxes none;
        f.action(QStringLiteral("AFile_Close"))->trigger();
        QTest::qWait(50);
        EXPECT_EQ(none.texts, QStringList());
    }
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), job);
}

// A parameter file that is there but damaged (emptied, all NULs, random bytes,
// cut to its first lines) is named as damaged at File > Open, with its path, not
// said to be missing; a missing one is still said to be missing. Nothing opens.
TEST_F(UnreadableJobLines, ADamagedParameterFileIsNamedAsDamagedNotAsMissing)
{
    const std::string sample = sampleBytes("ORV101.EDF");
    std::string pam, pad;
    if (sample.empty() || !common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAM"), pam)
        || !common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/para/ORV101.PAD"), pad))
        GTEST_SKIP() << "no sample job in the program folder";
    writeFile(QStringLiteral("JOB.EDF"), sample);
    writeFile(QStringLiteral("para/ORV101.PAD"), pad);
    const QString para = path(QStringLiteral("para/ORV101.PAM"));
    orvik::TMainForm &f = activeForm();
    job::JobHooks hooks;
    hooks.paraFileName = [para](int) { return para; };
    f.jobs()->setHooks(hooks);
    std::string random(4096, '\0');
    unsigned seed = 7;
    for (char &ch : random)
        ch = char((seed = seed * 1103515245u + 12345u) >> 16);
    const struct {
        const char *name;
        bool missing;
        std::string bytes;
    } cases[] = {
        {"empty", false, std::string()},
        {"all NULs", false, std::string(4096, '\0')},
        {"random bytes", false, random},
        {"its first tenth", false, pam.substr(0, pam.size() / 10)},
        {"missing", true, std::string()},
    };
    const QString damaged = QStringLiteral("The parameter file \"%1\" is damaged: it does not hold the settings this "
                                           "model's jobs need. Nothing was opened.")
                                .arg(para);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.missing)
            QFile::remove(para);
        else
            writeFile(QStringLiteral("para/ORV101.PAM"), c.bytes);
        const QStringList said = openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {QMessageBox::Ok});
        EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(),
                  (c.missing ? QStringLiteral("Pam File is not found.") : damaged).toStdString());
        EXPECT_FALSE(f.jobs()->JobOpen());
    }
    // Mended, the job opens.
    writeFile(QStringLiteral("para/ORV101.PAM"), pam);
    EXPECT_EQ(openFromFileMenu(f, path(QStringLiteral("JOB.EDF")), {}), QStringList());
    EXPECT_TRUE(f.jobs()->JobOpen());
}

}  // namespace
}  // namespace apptest
