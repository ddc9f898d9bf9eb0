#include "common/ui/errorbox.h"

#include "common/ui/dialogservice.h"
#include "tests/common/testfolder.h"
#include "tests/common/uiapp.h"

#include <gtest/gtest.h>

using common::ui::DialogService;

TEST(ErrorBox, ShowsTheTextOfTheCodeOrNothing)
{
    testing_support::uiApp();
    testing_support::TempProgramFolder folder;
    DialogService::setScripted(true);
    DialogService::clearScript();
    common::ui::SetErrorBoxCaption(QStringLiteral("Orvik - job.edf"));

    struct Case {
        int code;
        QString text;  // empty: no box
    };
    const std::vector<Case> cases = {
        {0, {}},
        {902, {}},
        {903, {}},
        {15, {}},
        {47, QStringLiteral("Other Error ... ERROR CODE [47]")},
        {101, QStringLiteral("Pam File is not found.")},
        {2, QStringLiteral("Communication Abort")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        DialogService::clearScript();
        common::ui::ShowErrorCode(c.code);
        const auto& log = DialogService::requests();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].icon, QMessageBox::Critical);
        EXPECT_EQ(log[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(log[0].caption, QStringLiteral("Orvik - job.edf"));
        EXPECT_EQ(log[0].text, c.text);
    }

    // Code texts from the override file, decoded from the program's code page.
    folder.write(QStringLiteral("itext.txt"), "#10:901:15:Fehler \xFC" "ber FTP\r\n");
    DialogService::clearScript();
    common::ui::ShowErrorCode(15);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    EXPECT_EQ(DialogService::requests()[0].text, QString::fromUtf8("Fehler \xC3\xBC" "ber FTP"));

    DialogService::clearScript();
    DialogService::setScripted(false);
    common::ui::SetErrorBoxCaption({});
}
