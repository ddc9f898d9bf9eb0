// Frame builders and checkers of the three framing families, byte for byte.
#include "bytes.h"
#include "comm/link/frames.h"

#include <gtest/gtest.h>

using namespace varrow::link;
using linktest::B;
using linktest::Show;
using linktest::XorAll;

namespace {

// The default parameters stand for the Morv family, so these tests also depend on the defaults of
// FrameParams.
FrameParams Morv() { return FrameParams{}; }

// Model 250 lies in the range 200 to 399, whose check character is the xor of the whole frame.
FrameParams Kelv(int model = 250)
{
    FrameParams p;
    p.modelCode = model;
    return p;
}

// Model 100 lies in a range that takes the Morv check character, which is why the Hobrin data
// frames below are expected through WithMorvBcc.
FrameParams Hobrin(int connectType = 1)
{
    FrameParams p;
    p.modelCode = 100;
    p.connectType = connectType;
    return p;
}

// The Morv check character: xor after the first SOH/STX up to and including ETX/ETB.
QByteArray WithMorvBcc(const QByteArray &frame)
{
    // Bytes before the first SOH or STX are skipped. The frame must contain one of the two,
    // because the search has no other end.
    int start = 0;
    while (frame[start] != SOH && frame[start] != STX)
        ++start;
    char x = 0;
    // The start byte itself is left out, while the closing ETX or ETB is counted before the loop
    // stops. For "<STX>AB<ETB>" this gives 41 xor 42 xor 17 = 14 in hex.
    for (int i = start + 1; i < frame.size(); ++i) {
        x ^= frame[i];
        if (frame[i] == ETX || frame[i] == ETB)
            break;
    }
    return frame + x;
}

// Unlike WithMorvBcc this counts the whole frame, its first control byte included.
QByteArray WithXor(const QByteArray &frame) { return frame + XorAll(frame); }

// Both sides are compared in readable form, so a failure prints control bytes as <x04> and the
// like.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(Show(actual), Show(expected))

} // namespace

TEST(LinkFrames, SubCodeTextKeepsTheLastTwoCharacters)
{
    EXPECT_EQ(SubCodeText(5), "05");
    EXPECT_EQ(SubCodeText(0), "00");
    EXPECT_EQ(SubCodeText(79), "79");
    EXPECT_EQ(SubCodeText(123), "23");
}

TEST(LinkFrames, EnquiryOfEachFamily)
{
    // id1 is sent twice and id2 once, so "b" and "x1" give "bbx1". The second argument picks the
    // case of the letters: 1 for lower, 0 for upper.
    FrameParams p = Morv();
    p.id1 = "b";
    p.id2 = "x1";
    EXPECT_BYTES(MakeEnq(p, 1), B("<EOT>bbx1<ENQ>"));
    EXPECT_BYTES(MakeEnq(p, 0), B("<EOT>BBX1<ENQ>"));
    p.id1 = "A";
    p.id2 = "";
    EXPECT_BYTES(MakeEnq(p, 1), B("<EOT>aa<ENQ>"));  // no check character: no SOH or STX

    FrameParams k = Kelv();
    k.seqNo = 5;
    k.id2 = "Q";
    // Kelv frames the enquiry the other way round, from ENQ to EOT, and closes it with the xor of
    // the whole frame.
    EXPECT_BYTES(MakeEnq(k, 0), WithXor(B("<ENQ>AAQ<EOT>")));
    // The enquiry sets the sequence number back to 0, so the next data frame is numbered 01.
    EXPECT_EQ(k.seqNo, 0);
    EXPECT_BYTES(MakeEnq(k, 1), WithXor(B("<ENQ>aaq<EOT>")));
    k.useBcc = false;
    EXPECT_BYTES(MakeEnq(k, 1), B("<ENQ>aaq<EOT>"));

    FrameParams h = Hobrin();
    // The machine number is padded to two digits but not cut, so 123 stays whole. The second
    // argument makes no difference here.
    h.machineNo = 7;
    EXPECT_BYTES(MakeEnq(h, 1), B("<EOT>07<ENQ>"));
    EXPECT_BYTES(MakeEnq(h, 0), B("<EOT>07<ENQ>"));
    h.machineNo = 123;
    EXPECT_BYTES(MakeEnq(h, 1), B("<EOT>123<ENQ>"));
}

TEST(LinkFrames, AcknowledgeNakAndEnd)
{
    for (FrameParams p : {Morv(), Hobrin(), Hobrin(2)}) {
        EXPECT_BYTES(MakeAck(p, 1), B("<DLE>1"));
        EXPECT_BYTES(MakeAck(p, 0), B("<DLE>0"));
        EXPECT_BYTES(MakeNak(p), B("<NAK>"));
        EXPECT_BYTES(MakeEot(p), B("<EOT>"));
    }
    FrameParams k = Kelv();
    k.seqNo = 0x0A;
    // The sequence number goes out as two hex digits. Acknowledge and refusal repeat the current
    // number and leave it as it is, so the order of these calls matters for the end frame below.
    EXPECT_BYTES(MakeAck(k, 1), WithXor(B("<STX>0A<ACK><ETX>")));
    EXPECT_BYTES(MakeNak(k), WithXor(B("<STX>0A<NAK><ETX>")));
    EXPECT_EQ(k.seqNo, 0x0A);
    // The end frame after a data frame numbered 0A.
    EXPECT_BYTES(MakeEot(k), WithXor(B("<STX>0B<EOT><ETX>")));
    // The end frame raises the number before writing it and keeps the new value in the parameters.
    EXPECT_EQ(k.seqNo, 0x0B);
}

TEST(LinkFrames, CheckCharacterFollowsTheModelCodeRange)
{
    const QByteArray frame = B("<SOH>R-N<STX>X01<CR><ETX>");
    const QByteArray morv = WithMorvBcc(frame);
    const QByteArray kelv = WithXor(frame);
    // The Morv check covers the bytes after SOH, STX included.
    EXPECT_EQ(morv.back(), XorAll(B("R-N<STX>X01<CR><ETX>")));
    // The cases sit on the edges of the ranges: 0 to 199 and 800 to 999 take the Morv check, 200
    // to 399 the Kelv one, and 400 to 799 or numbers outside 0 to 999 none. The connect types
    // given here do not change that.
    const struct {
        int model;
        int connectType;
        QByteArray expected;
    } cases[] = {
        {0, 0, morv},     {199, 0, morv},   {800, 0, morv},  {999, 0, morv},   {100, 1, morv},
        {200, 0, kelv},   {399, 1, kelv},   {400, 0, frame}, {450, 0, frame},  {799, 0, frame},
        {1000, 0, frame}, {-1, 0, frame},   {450, 2, frame},
    };
    for (const auto &c : cases) {
        FrameParams p;
        p.modelCode = c.model;
        p.connectType = c.connectType;
        // MakeBcc appends to the frame it is given, so each run needs its own copy.
        QByteArray f = frame;
        MakeBcc(p, f);
        EXPECT_BYTES(f, c.expected) << "model " << c.model;
        p.useBcc = false;
        f = frame;
        MakeBcc(p, f);
        EXPECT_BYTES(f, frame) << "model " << c.model << " without check character";
    }
    // Only the bytes up to the first ETX/ETB count; a frame without SOH/STX gets nothing.
    QByteArray f = B("<STX>AB<ETB>ZZ");
    MakeBCCMorv(f);
    // "ZZ" after the ETB is not counted, yet the check character still goes to the very end of the
    // frame.
    EXPECT_EQ(f.back(), XorAll(B("AB<ETB>")));
    f = B("<DLE>1");
    MakeBCCMorv(f);
    EXPECT_BYTES(f, B("<DLE>1"));
}

TEST(LinkFrames, MorvSelection)
{
    // Sub codes are cut to two digits, so 123 becomes 23. The command 'W' and the sub code 9999
    // both fall back to D00. These frames carry no check character.
    const struct {
        char command;
        int subCode;
        const char *expected;
    } cases[] = {
        {'X', 1, "<SOH>R-N<STX>X01<CR><ETX>"},  {'Z', 79, "<SOH>R-N<STX>Z79<CR><ETX>"},
        {'F', 5, "<SOH>R-N<STX>F05<CR><ETX>"},  {'D', 0, "<SOH>R-N<STX>D00<CR><ETX>"},
        {'C', 123, "<SOH>R-N<STX>C23<CR><ETX>"}, {'Q', 9999, "<SOH>R-N<STX>D00<CR><ETX>"},
        {'W', 3, "<SOH>R-N<STX>D00<CR><ETX>"},  {'S', 99, "<SOH>R-N<STX>S99<CR><ETX>"},
    };
    for (const auto &c : cases) {
        FrameParams p = Morv();
        p.command = c.command;
        p.subCode = c.subCode;
        EXPECT_BYTES(MakeSelectionMorv(p), B(c.expected)) << c.command;
        EXPECT_BYTES(MakeSelection(p), B(c.expected)) << c.command;
    }
}

TEST(LinkFrames, FlashSelectionCarriesStartEndAndSum)
{
    FrameParams p = Morv();
    p.command = 'O';
    // For this command the sub code is the start address, and the end is start plus size minus
    // one: 0x1000 + 0x100 - 1 = 0x10FF. Both are written with six hex digits, 001000 and 0010FF.
    p.subCode = 0x1000;
    p.dataFileSize = 0x100;
    // 00 10 00 00 10 FF sum to 0x11F; the check digits are 0x100 - 0x1F = E1.
    const QByteArray expected = B("<SOH>F-C<STX>0010000010FFE1<CR><ETB>");
    EXPECT_BYTES(MakeSelectionMorv(p), expected);
    EXPECT_BYTES(MakeSelectionHobrin(p), expected);
    FrameParams k = Kelv();
    k.command = 'O';
    k.subCode = 0x1000;
    k.dataFileSize = 0x100;
    EXPECT_BYTES(MakeSelectionKelv(k), expected);
    // The frame is the same for the three families and shows no sequence number, but Kelv still
    // counts it.
    EXPECT_EQ(k.seqNo, 1);
}

TEST(LinkFrames, KelvSelection)
{
    // The digits after STX are the sequence number, here 01. With connect type 1, the F and X
    // selections change their header and add the machine number in three digits: X, 7 and machine
    // 12 give 01, 012, X07. Connect types 2 and 3 and the command 'S' give an empty frame.
    const struct {
        char command;
        int subCode;
        int connectType;
        int machine;
        const char *expected;
    } cases[] = {
        {'C', 0, 0, 1, "<SOH>C-A<STX>01<CR><LF><ETX>"},
        {'C', 0, 1, 1, "<SOH>C-A<STX>01<CR><LF><ETX>"},
        {'D', 0, 0, 1, "<SOH>M-D<STX>01<CR><LF><ETX>"},
        {'F', 3, 0, 5, "<SOH>F-R<STX>01<CR><LF><ETX>"},
        {'F', 3, 1, 5, "<SOH>I-F<STX>01005X03<CR><LF><ETX>"},
        {'Q', 7, 0, 1, "<SOH>S-B<STX>017<CR><LF><ETX>"},
        {'W', 9999, 0, 1, "<SOH>S-B<STX>019999<CR><LF><ETX>"},
        {'X', 7, 0, 1, "<SOH>L-R<STX>01X07<CR><LF><ETX>"},
        {'Z', 1, 0, 1, "<SOH>L-R<STX>01Z01<CR><LF><ETX>"},
        {'X', 7, 1, 12, "<SOH>I-R<STX>01012X07<CR><LF><ETX>"},
        {'S', 90, 0, 1, ""},
        {'C', 0, 2, 1, ""},
        {'X', 7, 3, 1, ""},
    };
    for (const auto &c : cases) {
        // Fresh parameters put the sequence number back to 0, so each case must end at 1.
        FrameParams p = Kelv();
        p.command = c.command;
        p.subCode = c.subCode;
        p.connectType = c.connectType;
        p.machineNo = c.machine;
        EXPECT_BYTES(MakeSelection(p), B(c.expected)) << c.command << " connect type " << c.connectType;
        EXPECT_EQ(p.seqNo, 1) << "the sequence number moves also for an empty frame";
    }
}

TEST(LinkFrames, HobrinSelection)
{
    // The F and E commands use a longer frame that opens with EOT and the machine number and
    // writes X before the sub code. A job text follows after a slash, and without one the slash is
    // left out too. The command 'D' and the sub code 9999 give S00.
    const struct {
        char command;
        int subCode;
        const char *jobText;
        const char *expected;
    } cases[] = {
        {'D', 0, "", "<SOH>R-N<STX>S00<CR><ETX>"},
        {'Q', 9999, "", "<SOH>R-N<STX>S00<CR><ETX>"},
        {'F', 5, "", "<EOT>03<SOH>FRP<ENQ><STX>X05<ETX>"},
        {'E', 12, "abc", "<EOT>03<SOH>FRP<ENQ><STX>X12/abc<ETX>"},
        {'X', 2, "", "<SOH>R-N<STX>X02<CR><ETX>"},
    };
    for (const auto &c : cases) {
        FrameParams p = Hobrin();
        p.machineNo = 3;
        p.command = c.command;
        p.subCode = c.subCode;
        p.jobText = c.jobText;
        EXPECT_BYTES(MakeSelectionHobrin(p), B(c.expected)) << c.command;
    }
    // The job's selection uses the Morv frame for every model outside 200-399.
    FrameParams p = Hobrin();
    p.command = 'D';
    // The Hobrin builder answered this command with S00 above, while the general entry gives D00.
    // Callers cannot swap the two.
    EXPECT_BYTES(MakeSelection(p), B("<SOH>R-N<STX>D00<CR><ETX>"));
}

TEST(LinkFrames, MorvAndHobrinDataFrames)
{
    FrameParams p = Morv();
    p.subCode = 99;
    // The two flags mean first and last. The first frame carries the header, M-C for sub code 99
    // and M-M for 90; the last one ends in ETX and the others in ETB. With a header the check
    // counts from behind SOH, without one from behind STX.
    EXPECT_BYTES(MakeDataFrameMorv(p, B("L1<CR>"), true, true), WithMorvBcc(B("<SOH>M-C<STX>L1<CR><ETX>")));
    p.subCode = 90;
    EXPECT_BYTES(MakeDataFrameMorv(p, B("L1<CR>L2<CR>"), true, false),
                 WithMorvBcc(B("<SOH>M-M<STX>L1<CR>L2<CR><ETB>")));
    EXPECT_BYTES(MakeDataFrameMorv(p, B("L3<CR>"), false, true), WithMorvBcc(B("<STX>L3<CR><ETX>")));
    p.useBcc = false;
    EXPECT_BYTES(MakeDataFrameMorv(p, B("L3<CR>"), false, true), B("<STX>L3<CR><ETX>"));

    FrameParams h = Hobrin();
    h.subCode = 5;
    // Hobrin sends the header as a frame of its own, so its data frames start at STX and need just
    // the flag for the last one.
    EXPECT_BYTES(MakeDataHeaderHobrin(h), WithMorvBcc(B("<SOH>R-N<STX>S05<CR><ETX>")));
    EXPECT_BYTES(MakeDataFrameHobrin(h, B("L1<CR>"), false), WithMorvBcc(B("<STX>L1<CR><ETB>")));
    EXPECT_BYTES(MakeDataFrameHobrin(h, B("L1<CR>"), true), WithMorvBcc(B("<STX>L1<CR><ETX>")));
}

TEST(LinkFrames, KelvDataFrames)
{
    // The first frame's header depends on the sub code. With connect type 1, sub codes 90 and 91
    // change header and add the machine number, so 01004 is sequence 01 and machine 004. Sub code
    // 99 stays the same for both types.
    const struct {
        int subCode;
        int connectType;
        const char *first;
    } cases[] = {
        {90, 0, "<SOH>P-L<STX>01L1<CR><LF><ETX>"},   {91, 0, "<SOH>D-P<STX>01L1<CR><LF><ETX>"},
        {99, 0, "<SOH>M-L<STX>01L1<CR><LF><ETX>"},   {90, 1, "<SOH>P-I<STX>01004L1<CR><LF><ETX>"},
        {91, 1, "<SOH>D-I<STX>01004L1<CR><LF><ETX>"}, {99, 1, "<SOH>M-L<STX>01L1<CR><LF><ETX>"},
    };
    for (const auto &c : cases) {
        FrameParams p = Kelv();
        p.subCode = c.subCode;
        p.connectType = c.connectType;
        p.machineNo = 4;
        EXPECT_BYTES(MakeDataFrameKelv(p, B("L1<CR><LF>"), true), WithXor(B(c.first)))
            << c.subCode << "/" << c.connectType;
        // Later frames drop the header and the machine number and keep the sequence number. It
        // carries over in p, so the first frame must be built before this one.
        EXPECT_BYTES(MakeDataFrameKelv(p, B("L2<CR><LF>"), false), WithXor(B("<STX>02L2<CR><LF><ETX>")));
        EXPECT_EQ(p.seqNo, 2);
    }
    // The MAC address frame: no sequence number, no check character.
    EXPECT_BYTES(MakeMacFrameKelv("00112233"), B("<SOH>MAC<STX>001122339A<CR><ETX>"));
}

TEST(LinkFrames, DateFrames)
{
    const QDateTime leap(QDate(2024, 2, 29), QTime(13, 5, 9));
    const QDateTime next(QDate(2025, 1, 2), QTime(0, 0, 1));
    // Attempts 0 and 1 write the year with four digits, 2 and 3 with two. The odd attempts leave
    // out the L field, which is L0 for 2024 and L1 for 2025.
    const struct {
        int attempt;
        QDateTime when;
        const char *text;
    } cases[] = {
        {0, leap, "D20240229<CR>T130509<CR>L0"}, {1, leap, "D20240229<CR>T130509"},
        {2, leap, "D240229<CR>T130509<CR>L0"},   {3, leap, "D240229<CR>T130509"},
        {0, next, "D20250102<CR>T000001<CR>L1"}, {2, next, "D250102<CR>T000001<CR>L1"},
    };
    for (const auto &c : cases) {
        FrameParams p = Morv();
        EXPECT_BYTES(MakeDateData(p, c.attempt, c.when), B("<SOH>D-T<STX>") + B(c.text) + B("<CR><ETX>"))
            << c.attempt;
    }

    FrameParams k = Kelv();
    EXPECT_BYTES(MakeDateData(k, 0, leap), B("<SOH>P-L<STX>01190,1,240229130509<CR><LF><ETX>"));
    k.connectType = 1;
    k.machineNo = 2;
    // k is still the object used above, so the sequence number has moved to 02; 002 after it is
    // the machine number. The separator replaces both commas.
    k.separator = ';';
    EXPECT_BYTES(MakeDateData(k, 0, leap), B("<SOH>P-I<STX>02002190;1;240229130509<CR><LF><ETX>"));

    FrameParams h = Hobrin();
    EXPECT_TRUE(MakeDateData(h, 0, leap).isEmpty());
}

TEST(LinkFrames, FlashSumsAndFlashFrames)
{
    // The number and the size are written as four hex digits each, 0001 and 0400. The byte pairs
    // add up to 05, and 0x100 - 05 gives FB.
    EXPECT_EQ(MakeFlashHeader(1, 1024), "00010400FB");
    EXPECT_EQ(MakeFlashHeader(3, 452), "000301C438");
    EXPECT_EQ(MakeFlashSum("ZZ01"), "ZZ01FF");   // a pair that is no number counts 0
    EXPECT_EQ(MakeFlashSum(""), "00");
    EXPECT_EQ(MakeFlashSum("ab"), "ab55");
    // This variant adds the raw bytes instead of hex pairs: 1 + 2 = 3 gives FD. In the next check
    // four bytes of 0x80 make 0x200, whose low byte is 0, so the digits are 00.
    EXPECT_BYTES(MakeFlashSumBin(B("<x01><x02>")), B("<x01><x02>FD"));
    EXPECT_BYTES(MakeFlashData(QByteArray(4, char(0x80))), QByteArray(4, char(0x80)) + "00");

    FrameParams h = Hobrin();
    h.machineNo = 2;
    h.subCode = 5;
    // EOT and the machine number stand before SOH and so stay out of the check character.
    EXPECT_BYTES(MakeFlashRequestHobrin(h), WithMorvBcc(B("<EOT>02<SOH>FRP<ENQ><STX>S05<ETX>")));
    EXPECT_BYTES(MakeFlashDataHobrin(h, "LINE"), WithMorvBcc(B("<STX>S05LINE<CR><ETX>")));
}

TEST(LinkFrames, BankByteOfClassicHexLines)
{
    // Direction 1 raises the bank byte and 2 lowers it, wrapping between FF and 00. The check byte
    // is computed anew, not adjusted: 01+80+00+02+AA is 12D, so D3 replaces the 00 given. Address
    // 0x8000 itself is still rewritten. A record whose length asks for more data than the line
    // holds, or one in lower case, stays as it is.
    const struct {
        const char *line;
        int direction;
        const char *expected;
    } cases[] = {
        // 02+A0+00+FF+11+22 -> check 2C; bank FF+1 = 00 -> check 2B.
        {":02A000FF11222C", 1, ":02A0000011222B"},
        {":02A0000011222B", 2, ":02A000FF11222C"},
        {":021234FF11222C", 1, ":021234FF11222C"},
        // The first record below 0x8000 ends the rewrite.
        {":01800001AA00:01800001AA00", 1, ":01800002AAD3:01800002AAD3"},
        {":01800001AA00:0110000100EE", 1, ":01800002AAD3:0110000100EE"},
        {":0110000100EE:01800001AA00", 1, ":0110000100EE:01800001AA00"},
        // Lines too short for their record pass unchanged.
        {":02A0", 1, ":02A0"},
        {":02A000FF11", 1, ":02A000FF11"},
        {":05A000FF11222C", 1, ":05A000FF11222C"},
        {"ABC:", 1, "ABC:"},
        {":02a000ff11222c", 1, ":02a000ff11222c"},
        {"", 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModBankMorv(c.line, c.direction), QByteArray(c.expected)) << c.line;
}

TEST(LinkFrames, BatchModBankChoosesByModelAndConnectType)
{
    const QByteArray line = ":02A000FF11222C";
    FrameParams p = Morv();
    p.modelCode = 50;
    EXPECT_EQ(BatchModBank(p, line, 1), ":02A0000011222B");
    // With connect type 0, model 50 is rewritten, but these models get the line back unchanged.
    for (int model : {85, 100, 250, 399}) {
        p.modelCode = model;
        EXPECT_EQ(BatchModBank(p, line, 1), line) << model;
    }
    p.modelCode = 50;
    p.connectType = 1;
    EXPECT_EQ(BatchModBank(p, line, 1), line);
    EXPECT_EQ(BatchModBank(p, ":0123456789AB", 1), "");   // 13 characters: dropped when sending
    // The 13-character line is dropped for direction 1 alone, even though connect type 1 turns the
    // rewrite off. One character more and the line passes.
    EXPECT_EQ(BatchModBank(p, ":0123456789AB", 2), ":0123456789AB");
    EXPECT_EQ(BatchModBank(p, ":0123456789ABC", 1), ":0123456789ABC");
}

TEST(LinkFrames, KelvCheckCharacterAndSequence)
{
    // A sequence number of 0 means that the number in the frame is not compared, so a frame
    // numbered 0C passes with 0 but fails with 0B. The hex digits may be in either case. The last
    // byte must be the xor of those before it, and an empty frame fails.
    const struct {
        QByteArray frame;
        int seqNo;
        bool ok;
    } cases[] = {
        {WithXor(B("<STX><ACK><ETX>")), 0, true},
        {B("<STX><ACK><ETX><x00>"), 0, false},
        {WithXor(B("<STX>0B<ACK><ETX>")), 0x0B, true},
        {WithXor(B("<STX>0b<ACK><ETX>")), 0x0B, true},
        {WithXor(B("<STX>0C<ACK><ETX>")), 0x0B, false},
        {WithXor(B("<STX>0C<ACK><ETX>")), 0, true},
        // A pair that is no number reads as 0.
        {WithXor(B("<STX>ZZ<ACK><ETX>")), 1, false},
        // A later STX may carry the number; an STX too close to the end stops the scan.
        {WithXor(B("<SOH>X<STX>05abc<ETX>")), 5, true},
        {WithXor(B("<STX>0<ETX>")), 1, false},
        {WithXor(B("<STX>zz<STX>01<ETX>")), 1, true},
        {QByteArray(), 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckBccKelv(c.frame, std::uint8_t(c.seqNo)), c.ok) << Show(c.frame) << " seq " << c.seqNo;
}

TEST(LinkFrames, MorvReceiveCheck)
{
    EXPECT_TRUE(CheckBccMorv(WithMorvBcc(B("<STX>ABC<ETX>"))));
    EXPECT_TRUE(CheckBccMorv(WithMorvBcc(B("xx<SOH>H<STX>ABC<ETB>"))));
    // The right check character would be 'C', as 41 xor 42 xor 43 xor 03 is 43 in hex.
    EXPECT_FALSE(CheckBccMorv(B("<STX>ABC<ETX>Q")));
    EXPECT_FALSE(CheckBccMorv(B("<STX>ABC<ETX>")));
    // Without SOH or STX there is nothing to check, so a bare control answer passes.
    EXPECT_TRUE(CheckBccMorv(B("<EOT>")));
}

TEST(LinkFrames, FrameEndOfEachFamily)
{
    // After ETX or ETB one more byte must arrive, the check character; its value is not looked at
    // here. Kelv does not accept a bare EOT or NAK as an end. With connect type 2 an EOT waits for
    // one more byte, while a NAK ends at once.
    const struct {
        const char *bytes;
        int model;
        int connectType;
        bool end;
    } cases[] = {
        {"<STX>01<ACK><ETX>x", 250, 0, true},
        {"<STX>01<ACK><ETX>", 250, 0, false},
        {"<EOT>", 250, 0, false},
        {"<NAK>", 250, 0, false},
        {"<EOT>", 0, 0, true},
        {"<NAK>", 0, 0, true},
        {"<DLE>", 0, 0, false},
        {"<DLE>1", 0, 0, true},
        {"<STX>AB<ETB>x", 0, 0, true},
        {"<STX>AB<ETX>x", 0, 1, true},
        {"<EOT>!", 0, 0, false},
        {"<EOT>!", 0, 3, false},
        {"<NAK>", 0, 2, true},
        {"<EOT>", 0, 2, false},
        {"<EOT>!", 0, 2, true},
        {"<DLE>0", 0, 2, true},
        {"<STX>A<ETB>x", 0, 2, true},
        {"AB", 0, 2, false},
    };
    for (const auto &c : cases) {
        const QByteArray b = B(c.bytes);
        EXPECT_EQ(IsFrameEnd(b.constData(), int(b.size()), c.model, c.connectType), c.end)
            << c.bytes << " model " << c.model << " connect " << c.connectType;
    }
}

TEST(LinkFrames, AnswerChecks)
{
    // 0 means accepted, which needs DLE or ACK followed by the expected digit. An EOT gives 4, and
    // everything else in the list gives 5, an empty answer included. Hobrin also reads the byte
    // after EOT: a quote mark gives 11 and "#" gives 3, while other bytes stay at 4.
    const struct {
        const char *answer;
        char expected;
        int morv;
        int hobrin;
    } cases[] = {
        {"<DLE>0", '0', 0, 0},  {"<ACK>0", '0', 0, 0},  {"<DLE>1", '1', 0, 0},   {"<DLE>1", '0', 5, 5},
        {"<EOT>", '0', 4, 4},   {"<EOT>!", '1', 4, 4},  {"<EOT>\"", '1', 4, 11}, {"<EOT>#", '1', 4, 3},
        {"<EOT>x", '1', 4, 4},  {"<NAK>", '0', 5, 5},   {"<DLE>", '0', 5, 5},    {"x1", '1', 5, 5},
        {"", '0', 5, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CheckAnswerMorv(B(c.answer), c.expected), c.morv) << c.answer;
        EXPECT_EQ(CheckAnswerHobrin(B(c.answer), c.expected), c.hobrin) << c.answer;
    }

    // The Kelv status needs both the check character and the sequence number to be right before it
    // is 0. EOT gives 4 even with a wrong check character, so a refusal is not mistaken for a
    // damaged frame. The last case has a correct xor but no answer byte, and gives 5.
    const struct {
        QByteArray answer;
        char expected;
        int seqNo;
        int status;
    } kelv[] = {
        {WithXor(B("<STX><ACK><ETX>")), '0', 0, 0},
        {WithXor(B("<STX><EOT><ETX>")), '0', 0, 4},
        {WithXor(B("<STX><NAK><ETX>")), '0', 0, 5},
        {WithXor(B("<STX>03<ACK><ETX>")), '1', 3, 0},
        {WithXor(B("<STX>04<ACK><ETX>")), '1', 3, 5},   // wrong sequence number
        {B("<STX>03<ACK><ETX><x00>"), '1', 3, 5},       // wrong check character
        {B("<STX>03<EOT><ETX><x00>"), '1', 3, 4},       // wrong check character, but refused
        {WithXor(B("<STX>03<NAK><ETX>")), '1', 3, 5},
        {WithXor(B("<STX>")), '1', 0, 5},
    };
    for (const auto &c : kelv)
        EXPECT_EQ(CheckAnswerKelv(c.answer, c.expected, std::uint8_t(c.seqNo)), c.status) << Show(c.answer);
}
