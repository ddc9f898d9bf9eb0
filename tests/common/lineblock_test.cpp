#include "common/filelayer.h"
#include "common/filereplace.h"
#include "common/lineblock.h"
#include "tests/common/testfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::LineBlock;

namespace {

// Lines of many lengths: short ones by the hundred thousand (they fill
// blocks of every size), and a few longer than any block.
std::string lineNo(std::size_t i)
{
    if (i % 40000 == 39999)
        return std::string((std::size_t(9) << 20) + i % 7, char('a' + i % 26));   // 9 MiB and more
    return "9010:R" + std::to_string(i) + "\tN" + std::string(i % 300, char('A' + i % 26));
}

} // namespace

// Every line reads back as it was put, through blocks made as the lines
// come or as many lines were said to come (fewer than came, more, and more
// than the largest block holds), lines set anew, and the lines and blocks of
// others taken in: no view is moved or freed under its line.
TEST(LineBlock, EveryLineReadsAsPutWhateverWasAddedOrTakenAfter)
{
    std::vector<std::string> expected;
    LineBlock lines;
    for (std::size_t i = 0; i < 120000; ++i) {
        expected.push_back(lineNo(i));
        lines.push_back(expected.back());
    }
    // Lines of a part made elsewhere, appended; lines set anew from bytes a
    // third kept, whose blocks are taken without lines.
    LineBlock part, composed;
    part.Expect(1000, 1000 * 150);
    composed.Expect(2, 100);
    for (std::size_t i = 120000; i < 200000; ++i) {
        expected.push_back(lineNo(i));
        part.push_back(expected.back());
    }
    lines.Append(std::move(part));
    EXPECT_TRUE(part.empty());
    for (std::size_t i = 0; i < expected.size(); i += 3) {
        expected[i] = "9010:R" + std::to_string(i) + "\tNCHANGED";
        lines.Views()[i] = composed.Keep(expected[i]);
    }
    lines.TakeBlocks(std::move(composed));
    for (std::size_t i = 1; i < expected.size(); i += 1000) {
        expected[i] += "\tP100";
        lines.Views()[i] = lines.Keep(expected[i]);
    }
    // More lines after the blocks taken, far more room said than they take.
    lines.Expect(10000, std::size_t(64) << 20);
    for (std::size_t i = 200000; i < 210000; ++i) {
        expected.push_back(lineNo(i));
        lines.push_back(expected.back());
    }
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines.Copy(), expected);
    lines.resize(5);
    EXPECT_EQ(lines.Copy(), std::vector<std::string>(expected.begin(), expected.begin() + 5));
}

// Large writes are handed to the disk while they go on: the file holds what
// was written, whether it is replaced whole or appended to, and the append
// after bytes already there.
TEST(LargeWrites, FilesWrittenInPiecesHoldEveryPiece)
{
    testing_support::TempProgramFolder folder;
    std::vector<std::string> pieces;
    std::string whole;
    for (std::size_t i = 0; i < 100000; ++i) {
        pieces.push_back(lineNo(i % 39999) + "\r\n");
        whole += pieces.back();
    }
    ASSERT_GT(whole.size(), std::size_t(12) << 20);
    const QString replaced = folder.file(QStringLiteral("job.edf")), appended = folder.file(QStringLiteral("job.sed"));
    ASSERT_TRUE(common::ReplaceFileAtomicWith(replaced, [&](const common::FilePieceWriter &put) {
        for (const std::string &p : pieces)
            if (!put(p))
                return false;
        return true;
    }));
    std::string back;
    ASSERT_TRUE(common::ReadFileBytes(replaced, back));
    EXPECT_TRUE(back == whole);
    ASSERT_TRUE(common::AppendFileBytes(appended, "before\r\n"));
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    ASSERT_TRUE(common::AppendFilePieces(appended, views, common::kModeShared));
    ASSERT_TRUE(common::ReadFileBytes(appended, back));
    EXPECT_TRUE(back == "before\r\n" + whole);
}
