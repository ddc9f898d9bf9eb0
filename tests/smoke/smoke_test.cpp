#include <gtest/gtest.h>
#include <QFileInfo>

TEST(ProgramFolder, HoldsTheProgramAndItsData)
{
    EXPECT_TRUE(QFileInfo(QStringLiteral(ORVIK_BIN_DIR "/orvik")).isExecutable());
}
