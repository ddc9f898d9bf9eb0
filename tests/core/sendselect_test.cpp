#include "app/core/sendselect.h"

#include "app/core/paratable.h"

#include "common/texttable.h"

#include <QDir>

#include <gtest/gtest.h>

#include <set>

using orvik::MakeSendEdfData;
using orvik::SendCategory;
using orvik::SendSelection;

TEST(SendSelect, LinesByGroupAndCode)
{
    const std::string edf =
        "0101:1/FLAG\r\n"
        "9001:PB2\tNbanana\r\n"
        "0601:1/5\r\n"
        "7001:1/ANNA\r\n"
        "6001:C1\tX\r\n"
        "0611:2/7\r\n"
        "9001:PA1\tNapple\r\n"
        "8001:1/FOOD\r\n"
        "9001:Pa3\tNcherry\r\n"
        "9010:P1\tNkelv\r\n"
        "5114:1/HE900\r\n"
        "5107:1/O1C\r\n"
        "5114:2/HE901\r\n"
        "0405:1/MSG\r\n"
        "5107:2/O2C\r\n"
        "\x1a"
        "0150";
    struct Case {
        const char* name;
        SendSelection selection;
        std::string expected;
    };
    const std::vector<Case> cases = {
        // PLU lines of both series last, sorted without regard to case.
        {"plu", {{90}, {}}, "9001:PA1\tNapple\r\n9001:Pa3\tNcherry\r\n9001:PB2\tNbanana\r\n9010:P1\tNkelv\r\n"},
        // Rates are 600-699, not 6000-6999.
        {"rate", {{6}, {}}, "0601:1/5\r\n0611:2/7\r\n"},
        {"clerk", {{}, {7001}}, "7001:1/ANNA\r\n"},
        {"group", {{80}, {}}, "8001:1/FOOD\r\n"},
        // 5107 stands for every 5114 and 5107 line, in the file's order, wherever they stand.
        {"lookup", {{}, {5107}}, "5114:1/HE900\r\n5107:1/O1C\r\n5114:2/HE901\r\n5107:2/O2C\r\n"},
        {"lookup and messages", {{}, {5107, 405}},
         "5114:1/HE900\r\n5107:1/O1C\r\n5114:2/HE901\r\n0405:1/MSG\r\n5107:2/O2C\r\n"},
        {"codes and groups", {{90}, {101}}, "0101:1/FLAG\r\n9001:PA1\tNapple\r\n9001:Pa3\tNcherry\r\n9001:PB2\tNbanana\r\n9010:P1\tNkelv\r\n"},
        {"nothing", {{}, {}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSendEdfData(edf, c.selection), c.expected) << c.name;

    // The two records in two blocks, as the large sample keeps them.
    const std::string blocks = "5114:1/HE900\r\n5114:2/HE901\r\n5110:1/HE902\r\n5107:1/O1C\r\n5107:2/O2C\r\n\x1a" "0220";
    EXPECT_EQ(MakeSendEdfData(blocks, {{}, {5107}}), "5114:1/HE900\r\n5114:2/HE901\r\n5107:1/O1C\r\n5107:2/O2C\r\n");
}

TEST(SendSelect, TwoEdfsJoinedAsTheirJoinedLinesWouldBe)
{
    // A register's lines and the network's: equal PLU texts (case aside) keep the register's first.
    const std::string reg = "9001:Pb\tNx\r\n0601:1/5\r\n9001:pa\tNreg\r\n\x1a" "0150";
    const std::string net = "9001:PA\tNnet\r\n0611:2/7\r\n9001:Pc\tNnet\r\n9001:PB\tNX\r\n";
    for (const SendSelection& s : {SendSelection{{90}, {}}, SendSelection{{6, 90}, {}}, SendSelection{{}, {7001}}}) {
        const std::string joined = "9001:Pb\tNx\r\n0601:1/5\r\n9001:pa\tNreg\r\n" + net;
        EXPECT_EQ(orvik::JoinSendEdfData(orvik::SelectSendEdfData(reg, s), orvik::SelectSendEdfData(net, s)),
                  MakeSendEdfData(joined, s));
    }
    EXPECT_EQ(orvik::JoinSendEdfData(orvik::SelectSendEdfData(reg, {{6, 90}, {}}), orvik::SelectSendEdfData(net, {{6, 90}, {}})),
              "0601:1/5\r\n0611:2/7\r\n9001:PA\tNnet\r\n9001:pa\tNreg\r\n9001:Pb\tNx\r\n9001:PB\tNX\r\n9001:Pc\tNnet\r\n");
}

TEST(SendSelect, CategoriesOfAModel)
{
    const std::vector<SendCategory> table = {
        {7001, "Clerk/Cashier"}, {5401, "Assorted Report"}, {5401, "Second caption"}, {9001, "PLU"}};
    // In the parameter file's order, each code once with its first caption; no category, no entry.
    const auto items = orvik::SendEdfCustomItems({"9001", "5401", "101", "5401"}, table);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].code, 9001);
    EXPECT_EQ(items[1].caption, "Assorted Report");
    EXPECT_TRUE(orvik::SendEdfCustomItems({"9001"}, {}).empty());

    // The built-in table: item 100 is the number of the last item.
    const std::vector<SendCategory> builtIn = orvik::SendEdfCategories();
    ASSERT_FALSE(builtIn.empty());
    const int last = std::stoi(common::GetFormText(10, 12, 100));
    EXPECT_FALSE(common::GetFormText(10, 12, last).empty());
    EXPECT_TRUE(common::GetFormText(10, 12, last + 1).empty());
    EXPECT_EQ(int(builtIn.size()), last - 100);
    for (int code : {7001, 9001, 5107, 601})
        EXPECT_TRUE(std::any_of(builtIn.begin(), builtIn.end(), [code](const SendCategory& c) { return c.code == code; }))
            << code;
}

TEST(SendSelect, EveryBundledModelListsEachCaptionOnce)
{
    // Two categories of one caption cannot be told apart in the customize dialog.
    const QDir para(QStringLiteral(ORVIK_SOURCE_DIR "/data/para"));
    const QStringList files = para.entryList({QStringLiteral("*.PAM")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        std::vector<std::string> codes;
        orvik::LoadParaNumbers(QFile::encodeName(para.filePath(file)).toStdString(), codes);
        const std::vector<SendCategory> items = orvik::SendEdfCustomItems(codes, orvik::SendEdfCategories());
        ASSERT_GT(items.size(), 10u) << file.toStdString();
        std::set<std::string> captions;
        for (const SendCategory& c : items)
            EXPECT_TRUE(captions.insert(c.caption).second) << file.toStdString() << ": " << c.caption << " (" << c.code << ")";
    }
}
