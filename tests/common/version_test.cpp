/*
 * Checks that the version strings the program reports of itself can also be read from its file,
 * and that a file without them yields empty strings. The running program is found through
 * /proc/self/exe, so the tests need Linux.
 */
#include "common/version.h"

#include "common/filelayer.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

using namespace common;
using testing_support::TempProgramFolder;

TEST(VersionBlock, ReadBackFromTheProgramFile)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    EXPECT_FALSE(OwnVersionString("ProductVersion").empty());
    for (const char* name : {"CompanyName", "ProductName", "ProductVersion", "FileVersion", "FileDescription", "LegalCopyright"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetVersionString(self, name), OwnVersionString(name));
        // Two empty strings would pass the comparison above, so the value is checked as well.
        EXPECT_FALSE(GetVersionString(self, name).empty());
    }
    EXPECT_EQ(GetVersionString(self, "NoSuchName"), "");
}

TEST(VersionBlock, FilesWithoutABlock)
{
    TempProgramFolder folder;
    // A missing file, an empty one and one of plain text all give the same empty answer.
    EXPECT_EQ(GetVersionString(folder.file(QStringLiteral("missing.so")), "ProductVersion"), "");
    EXPECT_EQ(GetVersionString(folder.write(QStringLiteral("empty.so"), ""), "ProductVersion"), "");
    EXPECT_EQ(GetVersionString(folder.write(QStringLiteral("plain.txt"), "no block here"), "ProductVersion"), "");
    // A copy of the program keeps its block.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    ASSERT_TRUE(CopyFileIfExists(self, folder.file(QStringLiteral("copy"))));
    EXPECT_EQ(GetVersionString(folder.file(QStringLiteral("copy")), "ProductVersion"), OwnVersionString("ProductVersion"));
}
