/*
 * Checks which error codes open a message box and what that box says. DialogService runs in
 * scripted mode, where the boxes asked for can be read back from requests(). The log is cleared
 * before a code is shown, so a count of one belongs to that code alone. The scripted mode, the
 * caption and the noted write fault are held outside the tests, which is why they are reset at the
 * end.
 */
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
    // The fallback text carries the number itself, so 47 must come out as "ERROR CODE [47]", while
    // 101 and 2 have texts of their own.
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
        // A fatal check, because log[0] below would be read out of range if no box had been asked
        // for.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].icon, QMessageBox::Critical);
        EXPECT_EQ(log[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(log[0].caption, QStringLiteral("Orvik - job.edf"));
        EXPECT_EQ(log[0].text, c.text);
    }

    // Code texts from the override file, decoded from the program's code page.
    folder.write(QStringLiteral("itext.txt"), "#10:901:15:Fehler \xFC" "ber FTP\r\n");
    // Code 15 gave no box in the table above. With its line now in itext.txt it must give one, so
    // the earlier silent call must not have settled the answer.
    DialogService::clearScript();
    common::ui::ShowErrorCode(15);
    ASSERT_EQ(DialogService::requests().size(), 1u);
    // The literal is split before "ber" because b and e are hex digits and would otherwise be read
    // as part of the escape.
    EXPECT_EQ(DialogService::requests()[0].text, QString::fromUtf8("Fehler \xC3\xBC" "ber FTP"));

    DialogService::clearScript();
    DialogService::setScripted(false);
    common::ui::SetErrorBoxCaption({});
}

// Received data that could not be written: for 30 and 31 the box names the
// file and why, and the file the data are kept in, or why none took them; the
// note is shown once. Another code leaves it for the box it belongs to.
TEST(ErrorBox, AReceiveWriteFaultNamesTheFileAndWhereTheDataAreKept)
{
    testing_support::uiApp();
    DialogService::setScripted(true);
    struct Case {
        int code;
        QString kept, keepFault, text;
    };
    const QString fault = QStringLiteral("/jobs/GOT.EDF: No space left on device");
    const std::vector<Case> cases = {
        {31, QStringLiteral("/jobs/GOT (received).EDF"), {},
         QStringLiteral("The received data could not be written:\n/jobs/GOT.EDF: No space left on device\n"
                        "They are kept in this file instead:\n/jobs/GOT (received).EDF")},
        {30, {}, QStringLiteral("/jobs/GOT (received).EDF: No space left on device"),
         QStringLiteral("The received data could not be written:\n/jobs/GOT.EDF: No space left on device\n"
                        "Nor could they be kept elsewhere:\n/jobs/GOT (received).EDF: No space left on device")},
        {2, QStringLiteral("/jobs/GOT (received).EDF"), {}, QStringLiteral("Communication Abort")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        common::ui::NoteReceiveWriteFault(fault, c.kept, c.keepFault);
        EXPECT_EQ(common::ui::ReceivedDataKeptIn(), c.kept);
        // Two passes over one note: the first expects the full text, the second has an empty
        // string, meaning that no exact text is compared. For 30 and 31 the second box must then
        // no longer mention GOT.
        for (const QString& expected : {c.text, QString()}) {
            DialogService::clearScript();
            common::ui::ShowErrorCode(c.code);
            ASSERT_EQ(DialogService::requests().size(), 1u);
            if (!expected.isEmpty()) {
                EXPECT_EQ(DialogService::requests()[0].text, expected);
            } else if (c.code != 2) {
                EXPECT_FALSE(DialogService::requests()[0].text.contains(QStringLiteral("GOT"))) << "said twice";
            }
        }
        // Code 2 does not use up the note, so it has to be dropped explicitly.
        common::ui::ClearConversionDetails();
        EXPECT_EQ(common::ui::ReceivedDataKeptIn(), QString());
    }
    DialogService::clearScript();
    DialogService::setScripted(false);
}
