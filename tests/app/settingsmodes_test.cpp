// The modes of a job's communication settings file (.pnt) in a folder a group
// shares, as the program writes it through its windows: everyone who sends the
// job reads it, unless it holds a password.
#include "editorwindows.h"

#include <QCheckBox>

#include <sys/stat.h>

namespace apptest {
namespace {

class SettingsModes : public EditorWindows {
protected:
    void TearDown() override
    {
        ::umask(umask_);
        EditorWindows::TearDown();
    }
    unsigned modeOf(const QString &name) const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path(name)).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Comm Port Setting with the PC server ticked and its password typed
    // (empty: cleared), then OK.
    void setPassword(orvik::TMainForm &f, const QString &password)
    {
        bool closed = false;
        withDialog("ComSet", [&] { f.action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *dlg) {
            auto *server = dlg->findChild<QCheckBox *>(QStringLiteral("PCSrvChk"));
            ASSERT_NE(server, nullptr);
            if (!server->isChecked())
                QTest::mouseClick(server, Qt::LeftButton, {}, QPoint(6, server->height() / 2));
            auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("PasswordEdt"));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled());
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, password);
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            closed = !dlg->isVisible();
        });
        EXPECT_TRUE(closed) << "OK left the dialog open";
    }
    const mode_t umask_ = ::umask(002);
};

// Under umask 002 the job's .pnt is made 0664 when the job opens, and stays
// so through a settings dialog's OK; a password typed in Comm Port Setting
// makes it 0600 for as long as it holds one, and clearing it gives the
// group its modes back.
TEST_F(SettingsModes, AJobsSettingsFileIsItsOwnersAloneOnlyWhileItHoldsAPassword)
{
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("S.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(f->jobs()->JobOpen());
    EXPECT_EQ(modeOf(QStringLiteral("S.pnt")), 0664u);
    withDialog("ComSet", [&] { f->action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *dlg) {
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(modeOf(QStringLiteral("S.pnt")), 0664u);

    setPassword(*f, QStringLiteral("secret"));
    EXPECT_EQ(common::IniRead("Ports", "Password", "", path(QStringLiteral("S.pnt"))), "secret");
    EXPECT_EQ(modeOf(QStringLiteral("S.pnt")), 0600u);

    setPassword(*f, QString());
    EXPECT_EQ(common::IniRead("Ports", "Password", "x", path(QStringLiteral("S.pnt"))), "");
    EXPECT_EQ(modeOf(QStringLiteral("S.pnt")), 0664u);
}

} // namespace
} // namespace apptest
