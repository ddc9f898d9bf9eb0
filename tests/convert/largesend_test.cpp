// The large-register send case by case: deletions, key-text blocks, the
// bundled samples sent and received back, and a job converted in pieces.
#include "convertruns.h"

#include "common/filelayer.h"

#include <algorithm>
#include <map>
#include <set>

using namespace varrow::convert;
using namespace convtest;

namespace {

// ---- EDF to large-register send data ------------------------------------------

TEST(EdfToLarge, DeletionsAndTheirWrapping)
{
    const std::string para = crlf({"#9010,90,0,0,9,R1_6:N1_4:", "#9011,91,0,0,9,R1_6:M2_2:", "#6501,65,0,0,9,R1_4:"});
    const std::string edf = crlf({"9010:V000042", "9011:V000042", "6501:V0007", "9011:R000001\tM1/2/"});
    SendRun plain = toSend(para, edf, 250);
    EXPECT_EQ(plain.result, 0);
    EXPECT_EQ(plain.list, crlf({"91,000001,1,2"}));
    EXPECT_EQ(plain.deletions, crlf({"000042", "0007"}));
    SendRun wrapped = toSend(para, edf, 250, "[Connect]\r\nType=3\r\n");
    EXPECT_EQ(wrapped.deletions, crlf({"116,000042,1", "116,0007,1"}));
}

TEST(EdfToLarge, KeyTextBlocksKeepEdfOrder)
{
    const std::string para = crlf({"#5114,856,0,0,300,K1_4:", "#5107,857,0,0,300,T1_4:", "#0101,1,0,4,9,"});
    std::string edf = "0101:1/ZZ\r\n";
    for (int key = 1; key <= 78; ++key) {
        edf += "5114:" + std::to_string(key) + "/K" + std::to_string(key) + "\r\n";
        edf += "5107:" + std::to_string(key) + "/Tt" + std::to_string(key) + "\r\n";
    }
    SendRun run = toSend(para, edf + "0101:2/AA\r\n", 250);
    EXPECT_EQ(run.result, 0);
    std::vector<std::string> lines = splitLines(run.list, false);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "1,1,ZZ");
    EXPECT_EQ(lines[1].substr(0, 18), "856,1,1,t1,2,t2,3,");
    EXPECT_EQ(lines[2].substr(0, 10), "98,1,27,t2");
    EXPECT_EQ(lines[3].substr(0, 10), "99,1,53,t5");
    EXPECT_EQ(lines[3].substr(lines[3].size() - 6), "78,t78");
    EXPECT_EQ(lines[4], "1,2,AA");
}

// A large-register job converted to send data and back gives the job's record
// lines: every record of a kind the send conversion writes comes back. Untagged
// and hex-pair records and the key texts come back byte for byte (a key text's
// closing "/" of a single value aside); for the other tagged records and the PLUs
// the received line is in the register's form (values padded to their fields,
// fields the job left out as zeros), so the normalisation is to send it again:
// the job made by the receive gives the same send data as the job. Every key
// goes out, the keys of a block the job does not fill too: sample 210 holds 156
// keys in groups of 132, so the second group's 24 keys (133 to 156) go in a
// block of their own and come back. Records 5123, 7003 and 8002 have no send
// rule: none of them is sent.
TEST(EdfToLarge, BundledSamplesComeBackWithTheirRecords)
{
    const std::string data = std::string(ORVIK_SOURCE_DIR) + "/data/";
    const std::set<std::string> notSent = {"5123", "7003", "8002"};
    auto withoutClosingSlashes = [](const std::string& line) {
        std::string out;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (start > 0 && !field.empty() && field.back() == '/')
                field.pop_back();
            out += field;
            if (tab == std::string::npos)
                return out;
            out += '\t';
            start = tab + 1;
        }
    };
    // Records compared byte for byte: the untagged and hex-pair kinds.
    auto untagged = [](const std::string& line) {
        const int code = std::stoi(line.substr(0, 4));
        return code < 5000 && line.find('\t') == std::string::npos && code != 416 && code != 422 && code != 603
               && (code < 610 || code > 612);
    };
    const std::map<std::string, int64_t> lastSentKey = {{"ORVK203", 264}, {"ORVK210", 156}, {"ORVK220", 264}};
    for (const auto& [name, lastSent] : lastSentKey) {
        Scratch s;
        const std::string pam = data + "para/" + name + ".PAM";
        const int model = std::stoi(name.substr(4));
        auto sendOf = [&](const std::string& edf, const std::string& tag) {
            Converter send;
            setUp(send, JobToSendData, model, pam, s.dir.path().toStdString());
            send.inPath = edf;
            send.outPath = s.write("send" + tag + ".tmp", "");
            send.outPath2 = s.write("sub" + tag + ".tmp", "");
            send.stJob();
            EXPECT_EQ(send.resultCode, 0) << name << tag;
            return readBytes(send.outPath2);
        };
        const std::string sent = sendOf(data + "InitData/" + name + ".EDF", "");
        Converter back;
        setUp(back, JobToEdf, model, pam, s.dir.path().toStdString());
        back.inPath = s.write("sent.txt", sent);
        back.outPath = s.path("back.edf");
        back.stJob();
        ASSERT_EQ(back.resultCode, 0) << name;
        EXPECT_EQ(back.passedOver, 0) << name;
        const std::string backEdf = readBytes(back.outPath);

        // Keyed by the record's code and number (a PLU by its R field).
        auto keyOf = [](const std::string& line) {
            const size_t slash = line.find('/');
            if (line.size() > 6 && line[5] == 'R')
                return line.substr(0, line.find('\t'));
            return line.substr(0, slash + 1);
        };
        std::map<std::string, std::string> received;
        for (const std::string& line : splitLines(backEdf, false))
            received[keyOf(line)] = line;
        size_t byteForByte = 0;
        std::set<std::string> lost;
        for (const std::string& line : splitLines(readBytes(data + "InitData/" + name + ".EDF"), true)) {
            if (line.size() < 6)
                continue;
            const std::string code = line.substr(0, 4);
            const auto it = received.find(keyOf(line));
            if (notSent.contains(code) || ((code == "5114" || code == "5107") && std::stoll(line.substr(5)) > lastSent)) {
                EXPECT_EQ(it, received.end()) << name << ": " << line;
                continue;
            }
            if (it == received.end()) {
                lost.insert(code);
                continue;
            }
            if (code == "5114" || code == "5107") {
                EXPECT_EQ(withoutClosingSlashes(it->second), withoutClosingSlashes(line)) << name;
            } else if (untagged(line)) {
                EXPECT_EQ(it->second, line) << name;
                ++byteForByte;
            }
        }
        std::string lostCodes;
        for (const std::string& code : lost)
            lostCodes += " " + code;
        EXPECT_TRUE(lost.empty()) << name << ":" << lostCodes;
        EXPECT_GT(byteForByte, 300u) << name;
        // The received job, sent again, gives the send data of the job; an empty
        // value comes back as the zeros the register holds for it (the PLUs' S).
        auto zerosAsEmpty = [](const std::string& text) {
            std::string out;
            for (size_t start = 0; start < text.size();) {
                size_t end = text.find_first_of(",\r", start);
                if (end == std::string::npos)
                    end = text.size();
                const std::string value = text.substr(start, end - start);
                if (value.find_first_not_of('0') != std::string::npos)
                    out += value;
                if (end < text.size())
                    out += text[end];
                start = end + 1;
            }
            return out;
        };
        const std::string again = sendOf(s.write("back.edf", backEdf + "\x1a" + name.substr(4)), "2");
        EXPECT_EQ(zerosAsEmpty(again), zerosAsEmpty(sent)) << name;
    }
}

// A get of register data: the stock unit names (file 9) and supplementary
// messages (file 11) come back with the other kinds; a line of a file the model
// has no record for is passed over, counted, and the result stays 0.
TEST(LargeToEdf, EveryKindTheSendWritesIsReadAndUnknownFilesAreCounted)
{
    const std::string pam = std::string(ORVIK_SOURCE_DIR) + "/data/para/ORVK203.PAM";
    Scratch s;
    Converter cv;
    setUp(cv, JobToEdf, 203, pam, s.dir.path().toStdString());
    cv.inPath = s.write("data.txt", crlf({"8,1,HELLO", "9,1,ABCD", "11,1,ITEM 1", "11,2,NITEM 2", "15,1,FF,00,A5",
                                          "999,1,LOST", "25,1,ITEM 1,X", "998,2"}));
    cv.outPath = s.path("got.edf");
    cv.stJob();
    EXPECT_EQ(cv.resultCode, 0);
    EXPECT_EQ(cv.passedOver, 2);
    EXPECT_EQ(readBytes(cv.outPath), crlf({"0401:1/HELLO", "0402:1/ABCD", "0405:1/ITEM 1", "0405:2/NITEM 2",
                                           "0411:1/FF00A5", "0422:1/NITEM 1\tNX"}));
}

// A large job is converted in pieces at once. Whatever the pieces, result and
// files are those of the job converted as one piece: the sorted list with
// lines equal but for letter case spread over the pieces, key-text blocks in
// job order, deletions (wrapped or not), a failure in the middle that leaves
// both files empty, and lines after the trailer mark.
TEST(EdfToLarge, PiecesGiveTheFilesOfOnePiece)
{
    const std::string para = crlf({"#9010,90,0,0,9,R1_6:N1_4:P3_2:", "#9011,91,0,0,9,R1_6:M2_2:", "#6501,65,0,0,9,R1_4:C2_4:",
                                   "#7001,33,0,0,9,B2_2:N1_4:", "#0101,1,0,4,9,", "#5114,856,0,0,300,K1_4:",
                                   "#5107,857,0,0,300,T1_4:", "#5001,9,0,0,9,A1_4:X1:"});
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto record = [&](bool keyTexts, int& key) {
        switch (next(keyTexts ? 8 : 6)) {
        case 0: return "9010:V" + std::to_string(100000 + next(50));
        case 1: {
            std::string name = next(2) ? "Item" : "ITEM";
            return "9010:R" + std::to_string(100000 + next(20)) + "\tN" + name + "\tP" + std::to_string(next(9)) + "/1/";
        }
        case 2: return "9011:R" + std::to_string(100000 + next(20)) + "\tM1/" + std::to_string(next(5)) + "/";
        case 3: return next(4) == 0 ? "6501:V" + std::to_string(next(99)) : "6501:R" + std::to_string(next(99)) + "\tC1/2/";
        case 4: return "7001:" + std::to_string(next(30)) + "/B1/2/\tN" + (next(2) ? "x" : "X");
        case 5: return "0101:" + std::to_string(next(9)) + "/A" + std::to_string(next(3));
        default: {
            key = key % 150 + 1;
            return "5114:" + std::to_string(key) + "/K" + std::to_string(key) + "\r\n5107:" + std::to_string(key) + "/Tt"
                + std::to_string(key);
        }
        }
    };
    struct Job {
        const char* what;
        bool keyTexts;
        bool failure;
        const char* settings;
    };
    for (const Job& job : {Job{"sorted", false, false, ""}, Job{"key texts", true, false, ""},
                           Job{"failure", false, true, "[Connect]\r\nType=3\r\n"}, Job{"both", true, true, ""}}) {
        SCOPED_TRACE(job.what);
        std::string edf;
        int key = 0;
        for (int i = 0; i < 1500; ++i) {
            if (job.failure && i == 700)
                edf += "5001:1/A1\tXq\r\n";
            edf += record(job.keyTexts, key) + "\r\n";
        }
        // Lines after a trailer mark in the middle of the file are no part of the job.
        edf += "0101:1/AA\r\n\x1a" "0042\r\n9010:V123456\r\n0101:2/BB\r\n";
        const SendRun one = toSend(para, edf, 250, job.settings, PieceLimits{1, 1});
        EXPECT_EQ(one.result, job.failure ? 34 : 0);
        if (job.failure) {
            EXPECT_EQ(one.list, "");
            EXPECT_EQ(one.deletions, "");
        } else {
            EXPECT_GT(std::count(one.list.begin(), one.list.end(), '\n'), 300);
            EXPECT_GT(std::count(one.deletions.begin(), one.deletions.end(), '\n'), 30);
            EXPECT_EQ(one.list.find("BB"), std::string::npos);
            EXPECT_EQ(one.list.find("856,") != std::string::npos, job.keyTexts);
        }
        for (int threads : {2, 3, 7}) {
            SCOPED_TRACE(threads);
            const SendRun many = toSend(para, edf, 250, job.settings, PieceLimits{threads, 1});
            EXPECT_EQ(many.result, one.result);
            EXPECT_EQ(many.list, one.list);
            EXPECT_EQ(many.deletions, one.deletions);
            EXPECT_EQ(many.send, one.send);
        }
    }
}

// Pieces are cut after line feeds only, so their lines are the text's lines.
TEST(EdfToLarge, PiecesAreCutAfterLineFeeds)
{
    const std::string text = "a\r\nbb\rc\n\n\rdd\r\ne";
    for (size_t count = 1; count <= 12; ++count) {
        std::vector<std::string_view> pieces = cutAtLines(text, count);
        ASSERT_FALSE(pieces.empty());
        ASSERT_LE(pieces.size(), count);
        std::string joined;
        std::vector<std::string_view> lines;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(pieces[i].back(), '\n');
            }
            joined += pieces[i];
            for (std::string_view line : common::SplitLineViews(pieces[i]))
                lines.push_back(line);
        }
        EXPECT_EQ(joined, text);
        EXPECT_EQ(lines, common::SplitLineViews(text));
    }
    EXPECT_EQ(cutAtLines("", 4).size(), 1u);
    EXPECT_EQ(cutAtLines("no line feed", 4).size(), 1u);
}

TEST(EdfToLarge, TaggedValuesLeaveTheirSurplusForLaterEntries)
{
    const std::string para = crlf({"#7001,33,0,0,9,B2_2:N1_4:B1_2:", "#5001,9,0,0,9,A1_4:X1_2:"});
    // A field with fewer values than the entry takes gives empty ones; an
    // empty value between two "/" is a value.
    SendRun run = toSend(para, crlf({"7001:4/B1/2/3/\tNname", "5001:1/A\tXq", "5001:2/Aok", "7001:5/B1\tNn",
                                     "7001:6/B1//3/\tNm"}), 250);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.list, crlf({"33,4,1,2,name,3", "33,5,1,,n", "33,6,1,,m,3", "9,1,,q", "9,2,ok"}));
}

} // namespace
