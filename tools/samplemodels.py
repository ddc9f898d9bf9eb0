#!/usr/bin/env python3
"""Writes the sample model data of the program folder: para/para.idx, one
parameter file and ".PAD" text file per model, and the initial-data EDFs.

Run from the source root: python3 tools/samplemodels.py data
Four models: 101 (classic series), 150 (classic series, Vesh3 keyboard line),
203 (large-register series) and 210 (large-register series with a kanji table,
whose PC characters are double-byte Shift JIS pairs in "kanji.dat")."""

import os
import sys

from samplescreens import COLOUR_CODES, TOUCH_GRIDS, TOUCH_KEY_RECORDS, logo_row, lookup_screens, touch_lines

CRLF = "\r\n"

# ---- record descriptors: (code, address/file no, bank, bytes, count, layout, kind) ----
# kind: "hex" untagged hex pairs, "chr" untagged characters, "tag" tagged fields,
# "key" tagged without record number, "none" no initial lines.

CLASSIC_COMMON = [
    (101, 0x0100, 0, 1, 120, "F1_2:", "hex"),
    (102, 0x0180, 0, 2, 30, "E2_2:", "hex"),
    (103, 0x01C0, 0, 1, 40, "S1_2:", "hex"),
    (104, 0x0200, 0, 1, 40, "S1_2:", "hex"),
    (208, 0x0240, 0, 4, 20, "A2_4:B2_4:", "hex"),
    (209, 0x02A0, 0, 6, 20, "A6_12:", "hex"),
    (303, 0x0310, 0, 2, 1, "C2_4:", "hex"),
    (307, 0x0314, 0, 2, 1, "C2_4:", "hex"),
    (401, 0x0400, 0, 12, 60, "N12_12:", "chr"),
    (402, 0x0700, 0, 4, 8, "N4_4:", "chr"),
    (403, 0x0720, 0, 24, 6, "N24_24:", "chr"),
    (404, 0x07B0, 0, 24, 4, "N24_24:", "chr"),
    (405, 0x0820, 0, 16, 20, "N16_16:", "chr"),
    (406, 0x0960, 0, 16, 1, "N16_16:", "chr"),
    (407, 0x0970, 0, 12, 8, "N12_12:", "chr"),
    (408, 0x09D0, 0, 12, 4, "N12_12:", "chr"),
    (409, 0x0A00, 0, 24, 6, "N24_24:", "chr"),
    (410, 0x0A90, 0, 16, 8, "N16_16:", "chr"),
    (412, 0x0B10, 0, 16, 4, "N16_16:", "chr"),
    (413, 0x0B50, 0, 12, 4, "N12_12:", "chr"),
    (414, 0x0B80, 0, 16, 20, "N16_16:", "chr"),
    (415, 0x0CC0, 0, 12, 20, "N12_12:", "chr"),
    (421, 0x0DC0, 0, 16, 2, "N16_16:", "chr"),
    (501, 0x0E00, 0, 4, 8, "A4_8:", "hex"),
    (502, 0x0E20, 0, 4, 8, "A4_8:", "hex"),
    (503, 0x0E40, 0, 4, 4, "A4_8:", "hex"),
    (504, 0x0E50, 0, 4, 4, "A4_8:", "hex"),
    (601, 0x0E60, 0, 3, 4, "R3_4:", "hex"),
    (602, 0x0E70, 0, 3, 2, "R3_4:", "hex"),
    (603, 0x0E80, 0, 16, 5, "N12_12:R3_4:F1_2:", "hex"),
    (604, 0x0ED0, 0, 3, 2, "R3_4:", "hex"),
    (605, 0x0EE0, 0, 3, 4, "R3_4:", "hex"),
    (606, 0x0EF0, 0, 3, 2, "R3_4:", "hex"),
    (608, 0x0F00, 0, 4, 4, "R4_6:", "hex"),
    (609, 0x0F10, 0, 4, 1, "R4_6:", "hex"),
    (610, 0x0F20, 0, 2, 10, "W2_3:", "hex"),
    (612, 0x0F40, 0, 3, 616, "T1_2:S1_2:G1_2:", "tag"),
    (701, 0x1000, 1, 120, 4, "T2_2:D3_3:", "hex"),
    (702, 0x1200, 1, 2, 8, "C2_4:", "hex"),
    (703, 0x1230, 1, 2, 4, "Y2_2:", "hex"),
    (706, 0x1240, 1, 1, 4, "X1_2:", "hex"),
    (708, 0x1250, 1, 2, 24, "H1_2:M1_2:", "hex"),
    # PLU modifiers: one byte, the value digit and the digit count
    (801, 0x1300, 1, 1, 3, "Q1_2:", "hex"),
    (802, 0x1310, 1, 2, 10, "Q2_3:", "hex"),
    (804, 0x1330, 1, 1, 1, "H1_2:", "hex"),
    (901, 0x1340, 1, 2, 4, "T1_2:L1_2:", "hex"),
    (902, 0x1350, 1, 2, 4, "T1_2:L1_2:", "hex"),
    (903, 0x1360, 1, 2, 10, "P2_4:", "hex"),
    (5001, 0x2000, 1, 28, 10, "N12_12:M4_4:F3_9:J4_8:H1_2:L1_2:P3_6:", "tag"),
    (6501, 0x2400, 1, 64, 50, "R6_6:N20_20:A16_16:A16_16:G1_2:S1_2:F1_2:", "key"),
    (7001, 0x3000, 1, 32, 20, "N12_12:R2_4:K1_2:J2_4:F3_9:", "tag"),
    (7002, 0x3300, 1, 24, 10, "N12_12:K1_2:Q2_4:D3_6:F3_9:", "tag"),
    (7003, 0x3400, 1, 24, 10, "N12_12:P3_6:L1_2:/1_2:F1_3:", "tag"),
    (7004, 0x3500, 1, 40, 20, "N12_12:F1_3:B8_3:", "tag"),
    (8001, 0x3800, 1, 16, 30, "N12_12:F2_6:L1_2:", "tag"),
    (8002, 0x3A00, 1, 16, 10, "N12_12:F2_6:", "tag"),
    (8003, 0x3B00, 1, 14, 5, "N12_12:F1_3:", "tag"),
    (9001, 0x0000, 2, 38, 1000,
     "R3_6:N12_12:L1_2:/1_2:M1_3:P3_6:/3_6:F4_12:H1_2:O1_3:T1_3:B3_6:S4_10:", "key"),
    (9002, 0, 0, 0, 0, "8192-8447:", "none"),
    (9901, 0x00F0, 0, 4, 1, "1_0:2_1:3_2:", "none"),
    (9902, 0x00F4, 0, 4, 1, "", "none"),
]

CLASSIC_MORE = [
    (204, 0x4400, 1, 2, 60, "K2_4:", "hex"),
    (205, 0x4480, 1, 2, 60, "K2_4:", "hex"),
    (206, 0x4500, 1, 2, 60, "K2_4:", "hex"),
    (207, 0x4580, 1, 16, 10, "K16_4:", "hex"),
    # character keys A and B: one register character code a key
    (210, 0x4680, 1, 1, 10, "K1_2:", "hex"),
    (211, 0x4700, 1, 1, 10, "K1_2:", "hex"),
    (212, 0x4720, 1, 2, 10, "M1_2:K1_2:", "hex"),
    (305, 0x4740, 1, 2, 10, "C2_4:", "hex"),
    (309, 0x0318, 0, 2, 1, "C2_4:", "hex"),
    (411, 0x4800, 1, 36, 144, "T1_1:", "hex"),
    (417, 0x0DE0, 0, 12, 10, "N12_12:", "chr"),
    (418, 0x0E60, 2, 24, 4, "N24_24:", "chr"),
    (419, 0x0EC0, 2, 24, 4, "N24_24:", "chr"),
    (420, 0x0F20, 2, 12, 10, "N12_12:", "chr"),
    (422, 0x0FA0, 2, 16, 10, "N16_16:", "chr"),
    (423, 0x1000, 2, 24, 4, "N24_24:", "chr"),
    (424, 0x1060, 2, 24, 4, "N24_24:", "chr"),
    (425, 0x10C0, 2, 16, 10, "C16_16:", "chr"),
    (505, 0x0E58, 0, 4, 2, "A4_8:", "hex"),
    (611, 0x0F30, 0, 16, 10, "N12_12:J4_4:", "tag"),
    (707, 0x1248, 1, 4, 4, "A4_8:", "hex"),
    (709, 0x1260, 1, 24, 4, "N24_24:", "chr"),
    (803, 0x1320, 1, 1, 4, "Q1_2:", "hex"),
]

# 8-bit display colours, one code a record; the number after the colon is the
# first system flag the colours are mirrored to, clear of every flag an option
# condition names.
CLASSIC_COLOURS = [
    (1001, 0x1380, 1, 1, 16, "H1_2:100", "hex"),
]

# Key records: one key code byte a key position.
CLASSIC_KEYS = [
    (201, 0x4000, 1, 1, 120, "K1_2:", "hex"),
    (202, 0x4100, 1, 1, 120, "K1_2:", "hex"),
]

# Key records with their companions (PLU and look-up keys split in two bytes).
VESH3_KEYS = [
    (215, 0x4100, 1, 1, 144, "K1_2:", "hex"),
    (216, 0x4300, 1, 1, 144, "K1_2:", "hex"),
    (217, 0x4000, 1, 1, 144, "K1_2:", "hex"),
    (218, 0x4200, 1, 1, 144, "K1_2:", "hex"),
]

# File numbers of the large-register records; 46, 47, 48, 98, 99 and 856 are
# the heads of the look-up screens' key-text blocks (records 5107 and 5114)
# and name no record.
LARGE = [
    (101, 1, 0, 1, 160, "F1_2:", "hex"),
    (102, 2, 0, 2, 40, "E2_2:", "hex"),
    (103, 3, 0, 1, 40, "S1_2:", "hex"),
    (104, 4, 0, 1, 40, "S1_2:", "hex"),
    (213, 5, 0, 2, 200, "K2_4:", "hex"),
    (303, 6, 0, 2, 1, "C2_4:", "hex"),
    (309, 7, 0, 2, 1, "C2_4:", "hex"),
    (401, 8, 0, 16, 80, "N16_16:", "chr"),
    (402, 9, 0, 4, 8, "N4_4:", "chr"),
    (403, 10, 0, 32, 8, "N32_32:", "chr"),
    (405, 11, 0, 32, 30, "N32_32:", "chr"),
    (406, 12, 0, 16, 1, "N16_16:", "chr"),
    (407, 13, 0, 16, 16, "N16_16:", "chr"),
    (410, 14, 0, 32, 8, "N32_32:", "chr"),
    (411, 15, 0, 36, 144, "T1_1:", "hex"),
    (413, 16, 0, 16, 8, "N16_16:", "chr"),
    (414, 17, 0, 24, 30, "N24_24:", "chr"),
    (415, 18, 0, 16, 30, "N16_16:", "chr"),
    (416, 19, 0, 16, 20, "N16_16:F1_2:", "tag"),
    (417, 20, 0, 16, 10, "N16_16:", "chr"),
    (418, 21, 0, 32, 4, "N32_32:", "chr"),
    (419, 22, 0, 32, 4, "N32_32:", "chr"),
    (420, 23, 0, 16, 10, "N16_16:", "chr"),
    (421, 24, 0, 32, 2, "N32_32:", "chr"),
    (422, 25, 0, 24, 10, "N16_16:N8_8:", "tag"),
    (423, 26, 0, 32, 4, "N32_32:", "chr"),
    (424, 27, 0, 32, 4, "N32_32:", "chr"),
    (425, 28, 0, 16, 20, "C16_16:", "chr"),
    (502, 29, 0, 4, 10, "A4_8:", "hex"),
    (503, 30, 0, 4, 4, "A4_8:", "hex"),
    (504, 31, 0, 4, 4, "A4_8:", "hex"),
    (505, 32, 0, 4, 2, "A4_8:", "hex"),
    (601, 33, 0, 3, 6, "R3_4:", "hex"),
    (602, 34, 0, 3, 2, "R3_4:", "hex"),
    (603, 35, 0, 20, 10, "N16_16:L1_6:F1_2:", "tag"),
    (604, 36, 0, 3, 2, "R3_4:", "hex"),
    (605, 37, 0, 3, 4, "R3_4:", "hex"),
    (606, 38, 0, 3, 2, "R3_4:", "hex"),
    (608, 39, 0, 4, 6, "R4_6:", "hex"),
    (609, 40, 0, 4, 1, "R4_6:", "hex"),
    (610, 41, 0, 6, 10, "W2_3:", "tag"),
    (611, 42, 0, 20, 10, "N16_16:J4_4:", "tag"),
    # the table plan: tables up to 999, stations up to 99, groups up to 31
    (612, 43, 0, 4, 616, "T1_3:S1_2:G1_2:", "tag"),
    (702, 44, 0, 2, 9, "C2_4:", "hex"),    # eight items and the dot spacing
    (703, 45, 0, 2, 4, "Y2_2:", "hex"),
    (706, 58, 0, 1, 6, "X1_2:", "hex"),
    (708, 59, 0, 2, 24, "H1_2:M1_2:", "hex"),
    (709, 119, 0, 32, 4, "N32_32:", "chr"),
    (803, 49, 0, 1, 4, "Q1_2:", "hex"),
    (804, 50, 0, 1, 1, "H1_2:", "hex"),
    (901, 51, 0, 2, 8, "T1_2:L1_2:", "hex"),
    (902, 52, 0, 2, 8, "T1_2:L1_2:", "hex"),
    (903, 53, 0, 2, 20, "P2_4:", "hex"),
    (1001, 54, 0, 2, 32, "H2_4:", "hex"),
    (308, 55, 0, 2, 10, "C2_4:", "hex"),
    (426, 56, 0, 36, 144, "T1_1:", "hex"),
    (707, 57, 0, 4, 6, "A4_8:", "hex"),
    (5110, 84, 0, 8, 132, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5111, 85, 0, 8, 132, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5112, 86, 0, 8, 132, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5113, 87, 0, 8, 132, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5114, 88, 0, 8, 2640, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5121, 89, 0, 20, 20, "M20_4:", "tag"),
    (5122, 107, 0, 24, 40, "O1_4:B1_4:N16_16:", "tag"),
    (5131, 108, 0, 8, 99, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5132, 109, 0, 8, 99, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5133, 112, 0, 8, 99, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5141, 113, 0, 8, 99, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5142, 114, 0, 8, 99, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5143, 115, 0, 8, 99, "H1_4:V1_4:I1_2:W1_2:D1_4:", "tag"),
    (5001, 60, 0, 40, 16, "N16_16:M1_4:F4_2:J1_6:H1_2:L1_2:P1_8:", "tag"),
    (5010, 61, 0, 15, 1, "V3_5:", "tag"),
    (5101, 62, 0, 8, 132, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5102, 63, 0, 8, 132, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5103, 64, 0, 8, 132, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5104, 65, 0, 8, 132, "O1_4:B1_4:C1_4:N16_16:", "tag"),
    (5105, 66, 0, 8, 616, "T1_4:S1_4:G1_4:", "tag"),
    (5106, 67, 0, 4, 30, "O1_4:B1_4:", "tag"),
    (5107, 68, 0, 8, 2640, "O1_4:B1_4:C1_4:N16_16:F1_2:", "tag"),
    (5123, 69, 0, 8, 100, "K2_4:C2_4:X1_2:Y1_2:W1_2:H1_2:", "tag"),
    # image colours in the model's 16-bit register colours (four hex digits)
    (5160, 70, 0, 5, 50, "O1_4:B1_4:F1_2:", "tag"),
    (5161, 71, 0, 6, 40, "C2_4:E2_4:", "tag"),
    (5162, 72, 0, 6, 20, "C2_4:E2_4:", "tag"),
    (5163, 73, 0, 6, 20, "C2_4:E2_4:", "tag"),
    (5164, 74, 0, 4, 10, "E2_4:", "tag"),
    (5165, 75, 0, 4, 10, "E2_4:", "tag"),
    (5201, 76, 0, 120, 4, "B20_4:R1_2:", "tag"),
    (5202, 77, 0, 8, 2, "V2_8:", "tag"),
    (5301, 78, 0, 4, 84, "T2_4:", "tag"),     # 7 days x 4 levels x 3 prices: start and end
    (5302, 79, 0, 4, 84, "T2_4:", "tag"),
    (5303, 80, 0, 4, 8, "T4_4:", "tag"),
    (5304, 81, 0, 24, 100, "C1_2:D1_6:E1_6:T1_6:U1_6:Y1_2:S1_2:", "tag"),
    (5305, 82, 0, 4, 7, "T1_4:", "tag"),      # a report time a day
    (5401, 83, 0, 40, 40, "W4_2:X4_2:Z1_2:", "tag"),   # four report slots, their types, mode and type
    (6501, 90, 0, 80, 200, "R8_8:N24_24:A24_24:A24_24:G1_2:S1_2:F2_2:", "key"),
    (7001, 91, 0, 48, 30, "N16_16:R1_4:C1_8:K1_2:E1_1:O1_1:Y4_2:J1_4:P4_2:G4_2:F4_2:", "tag"),
    (7003, 93, 0, 24, 20, "N16_16:P4_8:L2_4:", "tag"),
    (7004, 94, 0, 56, 40, "N16_16:F1_2:U20_14:", "tag"),
    (7005, 95, 0, 24, 10, "N16_16:T4_6:", "tag"),
    (7006, 96, 0, 8, 4, "N16_16:J4_4:T4_6:F1_2:", "tag"),
    # mix and match (the large series has no quantity discount table): name,
    # type, factor, discount amount, three flag bytes
    (7007, 97, 0, 24, 20, "N16_16:K1_2:Q2_4:D4_8:F3_9:", "tag"),
    (7008, 117, 0, 40, 20, "N16_16:F1_2:U10_14:", "tag"),
    (7009, 118, 0, 24, 10, "N16_16:F1_2:", "tag"),
    (7010, 100, 0, 24, 10, "N16_16:J1_7:", "tag"),
    (8001, 101, 0, 24, 50, "N16_16:F2_2:L2_2:Q4_4:Z3_6:", "tag"),
    (8002, 102, 0, 20, 20, "N16_16:F2_2:", "tag"),
    (8003, 103, 0, 20, 10, "N16_16:F1_2:", "tag"),
    (8010, 104, 0, 20, 20, "N16_16:F1_2:U10_14:", "tag"),
    (8011, 105, 0, 20, 20, "N16_16:F1_2:I10_4:", "tag"),
    (8012, 106, 0, 20, 10, "N16_16:F1_2:", "tag"),
    (9010, 110, 0, 96, 5000,
     "R14_14:N16_16:n16_16:L1_4:G1_4:P9_8:E1_8:H1_2:F6_2:K1_2:J4_2:A1_4:C5_4:D5_2:I1_4:T1_4:V1_4:S3_10:Z3_10:Y1_4:Q1_4:g1_4:",
     "key"),
    (9011, 111, 0, 32, 200, "R14_14:V1_4:W1_4:X16_16:", "key"),
]

# Flash ROM of the models that para.idx offers for an update (lines T3 and T4):
# the default start address, then the ranges ("$" hexadecimal, else decimal).
FLASH_RANGES = {
    101: "$100000:$100000-$17FFFF",
    150: "$080000:$080000-$0FFFFF:$100000-$1BFFFF",
    203: "1048576:$100000-$13FFFF:$180000-$1FFFFF",
}

def classic_params(model, name, vesh3):
    p = {
        1000: name,
        1001: "0",
        1100: "RNLMPFHOTBS",
        1101: "NFLQZ",
        1102: "NURCKEOYJPGF",
        1103: "NUMJHLPF",
        1104: "RNAGSF",
        1105: "NPLFDBUI",
        1106: "NKQDF",
        1107: "ZXW",
        1108: "CDETUYS",
        1109: "NKQDF",
        1150: "SL:F5Pxxxxxx11,M1L",
        1160: "F10P1xxxxxxx",
        1170: "F11Pxxxxxxx1",
        1180: "F12Pxxxxxx1x",
        1200: "16,120",
        1201: "144,60",
        1204: "208,20",      # look-up keys; the look-up table's Add limit after the comma
        1210: "10",
        1211: "20",
        1213: "0",
        1214: "0",
        1215: "0",
        1216: "1",
        1220: "1",
        1230: "1" if vesh3 else "0",
        1321: LEVEL_NAMES,
        1322: LEVEL_NAMES,
        1330: "F20Pxxxxxx1x",
        1341: "F21P11110000",
        1350: "0",
        1351: "0",
        1360: "0",
        1361: "0",
        1421: "0",
        2000: "0_1000:1_2000:2_5000",
    }
    if vesh3:
        # Customer file type 1: inactive customers marked by the status byte's top bit
        p[1340] = "1"
        p[1341] = "F21P1xxxxxxx"
        # PLU and look-up keys from the bases the split key record reads back
        p[1200] = "257,120"
        p[1201] = "16,60"
        p[1204] = "513,20"
        # The media editor's exchange rate decimals
        p[1301] = "4"
    return p

def large_params(model, name):
    return {
        1000: name,
        1001: "0",
        1100: "RNnLGPEHFKJACDITVSZYQg",
        1101: "NFLQZ",
        1102: "NURCKEOYJPGF",
        1103: "NUMJHLPF",
        1104: "RNAGSF",
        1105: "NPLFDBUI",
        1106: "NKQDFT",
        1107: "ZXW",
        1108: "CDETUYS",
        1109: "NKQDF",
        1150: "SL:F5Pxxxxxx11,E:F6A1xxxxxxx:F6Pxxxxx1xx,M1L",
        1160: "F10P1xxxxxxx",
        1170: "F11Pxxxxxxx1",
        1180: "F12Pxxxxxx1x",
        1200: "4096,200",
        1201: "1024",
        1202: "1280,10",
        1203: "1,30",
        1204: "1536,20",
        1205: "1792,20",
        1206: "10",
        1207: "16",
        1208: "F30Pxxxxxxx1",
        1209: "F31Pxxxxxxx1",
        1210: "20",
        1211: "2048,20",
        1212: "F32Pxxxxxxx1",
        1213: "5",
        1214: "1",
        1215: "1",
        1216: "0",
        1220: "3",
        1221: "255",
        1230: "0",
        1313: "F33Pxxxxxxx1",
        # Send EDF All of a site leaves these out: entries of a code, "_" and a name.
        1320: ("0101_System Function Flag,0102_ESF Data Selection,0103_Report Security,0104_Program Security,"
               "0401_Key Name,0425_Clerk iButton,7001_Clerk,8001_Group,8003_Main Group,9010_PLU"),
        1321: LEVEL_NAMES,
        1322: LEVEL_NAMES,
        1330: "F20Pxxxxxx1x",
        1341: "F21P11110000",
        1350: "1",
        1351: "1",
        1360: "0",
        1361: "0",
        1380: "6",           # the highest mix-and-match table type
        1390: "F34Pxxxxxxx1",
        1410: "F35Pxxxxxxx1",
        1420: "F36Pxxxxxxxx",
        1421: "1",
        2000: "0_500",
    }

PAD_COMMON = {
    "#110": ["System Function Flags"],
    "#120": ["ESF Data Selection"],
    "#130": ["Report Security"],
    "#131": ["Program Security"],
    "#210": ["a,Open price", "b,Negative item", "c,Condiment", "d,Look up", "e,Scale",
             "f,Non-add", "g,Single item", "h,Inactive"],
    "#211": ["Kitchen 1", "Kitchen 2", "Kitchen 3", "Kitchen 4", "Bar 1", "Bar 2", "Slip", "Journal"],
    "#212": ["Display 1", "Display 2"],
    "#310": ["a,Manager", "b,Training", "c,Drawer 1", "d,Drawer 2", "e,Void allowed",
             "f,Refund allowed", "g,No sale", "h,Cash declare"],
    "#410": ["a,Tax 1", "b,Tax 2", "c,Tax 3", "d,Tax 4", "e,Discount", "f,Report",
             "g,Hash", "h,Inactive"],
    "#610": ["a,Cash", "b,Cheque", "c,Charge", "d,Foreign", "e,Drawer open", "f,Amount entry",
             "g,Change allowed", "h,Inactive"],
    "#611": ["a,Print receipt", "b,Print slip", "c,Validate", "d,EFT", "e,Tip", "f,Round",
             "g,Euro", "h,Local"],
    "#900": ["Financial report,0,0,1,Z1-01:FINANCIAL", "Clerk report,0,0,2,Z1-02:CLERK",
             "PLU report,0,1,3,Z1-05:PLU", "Hourly report,0,0,5,X-12:HOURLY",
             "Weekly report,8,0,4,Z2-07:WEEKLY", "Group report,3,0,4,Z2-09:GROUP"],
    "#901": ["Network financial,0,0,1,Z1-8801:NET FINANCIAL", "Network clerk,0,0,2,Z1-8802:NET CLERK"],
    # Quantity discount / mix-and-match flag bytes: a title and eight bit lines
    # per byte. Bits 6-4 of the third byte give the discount form (110: a
    # percentage).
    "#510": ["QDF-1 Tax status", "a,Tax 1", "b,Tax 2", "c,Tax 3", "d,Tax 4", "e,Tax on net amount",
             "f,Non-add", "g,Hash", "h,Single item",
             "QDF-2 Print", "a,Print on receipt", "b,Print on journal", "c,Print on slip", "d,Report",
             "e,Kitchen print", "f,Validation", "g,Open price", "h,Inactive",
             "QDF-3 Discount form", "a,Repeat in sale", "b,Discount form 4", "c,Discount form 2",
             "d,Discount form 1", "e,Round down", "f,Round up", "g,Per item", "h,Best price"],
}

COLOUR_ITEMS = ["Item text", "Background", "Cursor", "Correction", "Transfer", "Cooking", "Seat and void",
                "Table vacant", "Table seated", "Table ordered", "Table in bill", "Table paid", "Table reserved",
                "Table locked", "Table served"]

# Function keys of the classic samples.
CLASSIC_FUNCTIONS = ["PLU", "Department", "Clear", "Void", "Cash", "Subtotal", "No sale", "Receipt"]

# The classic keyboard names key code n by line n of "#101" (three digits and
# a blank, then the name); code 0 is no key. Function keys 1-8, PLU keys
# from 16, arrangement keys from 144, look-up keys from 208 (options 1200,
# 1201, 1204), all within a key code byte. The list runs to the last
# arrangement key (one a 207 record), so that the key list can place one;
# the PLU keys are named by their number, codes of no key have no name.
CLASSIC_PLU_KEYS = (16, 120)
CLASSIC_ARRANGEMENT_KEYS = (144, 10)


def classic_key_names():
    names = {0: "----"}
    names.update(enumerate(CLASSIC_FUNCTIONS, 1))
    for kind, (base, count) in (("PLU", CLASSIC_PLU_KEYS), ("Arrangement", CLASSIC_ARRANGEMENT_KEYS)):
        names.update({base + n: "%s %d" % (kind, n + 1) for n in range(count)})
    return ["%03d %s" % (code, names.get(code, "")) for code in range(max(names) + 1)]


PAD_CLASSIC_KEYS = {
    "#101": classic_key_names(),
}

# The Vesh3 keyboard: function keys as "code,name" in decimal (codes 1 and 2
# mark a PLU key and a look-up key in the key records, so the functions take
# 3-10 and the arrangement keys 16 on, one a 207 record, named too); the
# prefixes of the PLU and look-up key names.
PAD_VESH3_KEYS = {
    "#101": ["%d,%s" % (n, name) for n, name in enumerate(CLASSIC_FUNCTIONS, 3)]
            + ["%d,Arrangement %d" % (16 + n, n + 1) for n in range(CLASSIC_ARRANGEMENT_KEYS[1])],
    "#102": ["PLU "],
    "#103": ["LU PLU "],
}

PAD_CLASSIC = {
    "#150": ["Standard (1000 PLUs)", "Memory option 1 (2000 PLUs)", "Memory option 2 (5000 PLUs)"],
    # Display colour items 1-7 (register mode) and 8-15 (table-plan states).
    "#810": COLOUR_ITEMS,
}

PAD_LARGE = {
    # Function keys, clear of the key ranges of 1200-1205.
    "#101": ["$0101,PLU", "$0102,Group", "$0103,Clear", "$0104,Void", "$0105,Cash",
             "$0106,Subtotal", "$0107,No sale", "$0108,Receipt", "$0109,Total", "$010A,Price shift"],
    "#102": ["PLU "],
    "#103": ["$0201,Media 1", "$0202,Media 2"],
    "#105": ["Function Key", "Hard PLU Key", "Look Up PLU Key", "Cooking Message Key"],
    "#106": ["$0111,X report", "$0112,Z1 report", "$0113,Z2 report", "$0114,Mode"],
    "#107": ["$0121,Sign on", "$0122,Sign off", "$0123,Training"],
    "#108": ["1,Breakfast", "2,Lunch set", "3,Dinner set"],
    "#109": ["$0105,Cash tender", "$0109,Price shift", "$010A,Menu shift", "$0110,Look up screen"],
    # Key kinds of the table plan and the colour screen: the tables, the
    # colours, the tables shown without their images.
    "#121": ["Table", "Colour", "Table without image"],
    # Key kinds of look-up screen 2: function keys, look-up PLU keys.
    "#122": ["Function Key", "Look Up PLU Key"],
    "#311": ["a,Clock in", "b,Clock out"],
    "#330": ["a,Paid", "b,Unpaid"],
    "#331": ["a,Overtime"],
    "#710": ["a,Discount", "b,Mix"],
    "#711": ["a,Combo"],
    "#712": ["a,Destination"],
    # Display colour items 1-7 (register mode) and 8-15 (table-plan states).
    "#810": COLOUR_ITEMS,
    # Further register-mode colour items from 16 on: the first is the previous-item line.
    "#820": ["Previous item", "Screen tab 1", "Screen tab 2", "Screen tab 3", "Prompt line", "Icons",
             "Status line", "Status text"],
    # Kitchen printers: one byte, one nine-line group.
    "#211": ["Kitchen printers", "Kitchen 1", "Kitchen 2", "Kitchen 3", "Kitchen 4", "Bar 1", "Bar 2",
             "Slip", "Journal"],
    # KDS ids: four bytes, byte 1 the ids 25-32 down to byte 4 the ids 1-8.
    "#212": [line for n in range(1, 5) for line in
             ["KDS ids %d-%d" % (33 - 8 * n, 40 - 8 * n)]
             + ["Display %d" % i for i in range(33 - 8 * n, 41 - 8 * n)]],
}


def flag_groups(title, count, bits):
    """A flag text section: nine lines per flag, its title and bits a to h."""
    lines = []
    for n in range(1, count + 1):
        lines.append("%s %d" % (title, n))
        for i, letter in enumerate("abcdefgh"):
            lines.append("%s,%s" % (letter, bits[i] if i < len(bits) else "Option %s-%d" % (letter, n)))
    return lines


FLAG_SECTIONS = {
    "#110": ("System flag", 20, []),
    "#120": ("ESF selection", 10, []),
    "#130": ("Report security", 8, []),
    "#131": ("Program security", 8, []),
    "#210": ("PLU flag", 6, ["Open price", "Negative item", "Condiment", "Look up", "Scale",
                             "Non-add", "Single item", "Inactive"]),
    "#310": ("Clerk flag", 4, ["Manager", "Training", "Drawer 1", "Drawer 2", "Void allowed",
                               "Refund allowed", "No sale", "Cash declare"]),
    "#311": ("Job flag", 1, ["Paid", "Unpaid", "Overtime"]),
    "#330": ("Customer flag", 2, ["Charge", "Credit limit", "Tax exempt"]),
    "#331": ("Customer status", 1, ["Active"]),
    "#410": ("Group flag", 2, ["Tax 1", "Tax 2", "Tax 3", "Tax 4", "Discount", "Report", "Hash",
                               "Inactive"]),
    "#610": ("Media flag", 4, ["Cash", "Cheque", "Charge", "Foreign", "Drawer open", "Amount entry",
                               "Change allowed", "Inactive"]),
    "#611": ("Local currency flag", 4, ["Print receipt", "Print slip", "Validate", "EFT", "Tip",
                                        "Round", "Euro", "Local"]),
    # Look-up family: a title and eight flag lines per flag byte; bits without
    # a text after "x," show unchecked.
    "#220": ("Look-up flag", 2, ["Single", "Multiple", "Preset", "Inactive", "Print", "Menu shift",
                                 "Condiment", ""]),
    "#230": ("Combo flag", 2, ["Condiment required", "Print", "Price shown", "Inactive"]),
    "#240": ("Destination flag", 3, ["Eat in", "Take out", "Delivery", "Print", "Kitchen", "Bar",
                                     "Inactive", "Tax exempt"]),
    "#312": ("Percentage flag", 2, ["Discount", "Premium", "Taxable", "Print", "Open rate",
                                    "Item only", "Subtotal", "Inactive"]),
    "#710": ("Discount flag", 1, ["Discount", "Mix"]),
    "#711": ("Combo flag", 1, ["Combo"]),
    "#712": ("Destination flag", 1, ["Destination"]),
}


# Reports the sample registers send, for the report link: "+" the report
# code, the period kind (1: one period) and the report's number when asked
# with X, Z and F; the sample register's ".PAD" "#900" names them.
REPORT_NUMBERS = [
    "+1:0,1,0,1,1,0:Financial",
    "+2:0,1,0,2,2,0:Clerk",
    "+3:0,1,0,5,5,0:PLU",
    "+4:0,1,0,9,9,0:Group",
]

# Report contents: "@" the item code of a report line ("$" and two hex digits,
# as the report line gives it), the letters it serves
# (D: X, Z and F), any period, any source, then the formatter calls: grand
# totals, main groups and groups (named by 8003 and 8001), media (5001),
# clerks (7001) and PLUs (the PLU records).
REPORT_CONTENTS_LARGE = [
    "@$01,D,0,13:101",
    "@$02,D,0,13:102",
    "@$10,D,0,13:1301",
    "@$11,D,0,13:1302",
    "@$20,D,0,13:201",
    "@$30,D,0,13:5003",
    "@$40,D,0,13:9101",
]
REPORT_CONTENTS_CLASSIC = [
    "@$01,D,0,13:101",
    "@$02,D,0,13:102",
    "@$10,D,0,13:1301",
    "@$11,D,0,13:1302",
    "@$30,D,0,13:5001",
    "@$40,D,0,13:9101",
]


def pam_text(model, name, descriptors, params, functions=(), reports=()):
    lines = [";" + " Parameter file of model %d (%s)" % (model, name), ";"]
    lines.append("; record descriptors: #code,address/file,bank,bytes,count,layout")
    for code, p2, p3, nbytes, count, layout, _kind in descriptors:
        lines.append("#%04d,%d,%d,%d,%d,%s" % (code, p2, p3, nbytes, count, layout))
    lines.append(";")
    lines.append("; numbered parameters")
    for number in sorted(params):
        lines.append("%%%d,%s" % (number, params[number]))
    if functions:
        lines.append(";")
        lines.append("; register functions")
        lines.extend(functions)
    if reports:
        lines.append(";")
        lines.append("; reports: +code:0,period kind,0,X number,Z number,F number:name;"
                     " @item code,letters,period,sources:contents")
        lines.extend(reports)
    return CRLF.join(lines) + CRLF


def pad_text(sections):
    lines = ["; text sections"]
    for header in sorted(sections):
        lines.append(header)
        lines.extend(sections[header])
        lines.append("#000")
    return CRLF.join(lines) + CRLF


def placed(descriptors):
    """The classic descriptors with their blocks moved apart: a block that would
    overlap the one before it in its bank starts at the next 16-byte boundary
    after it, so that no two record kinds share a byte of the register."""
    start = {}
    end = {}
    for code, p2, p3, nbytes, count, _layout, _kind in sorted(descriptors, key=lambda d: (d[2], d[1])):
        if code == 9002:
            continue
        address = max(p2, end.get(p3, 0))
        start[code] = address
        end[p3] = (address + nbytes * count + 15) // 16 * 16
    return [(d[0], start.get(d[0], d[1])) + d[2:] for d in descriptors]


def tagged_fields(layout, record_no, code, large):
    """Default tagged data of one record from its layout: a repeated letter
    adds its values to the first field of that letter, and a "/" item is one
    more value of the field before it."""
    fields = []
    index = {}
    last = None
    for item in filter(None, layout.split(":")):
        letter = item[0]
        count, width = item[1:].split("_")
        count, width = int(count), int(width)
        if letter == "/":
            if last is not None:
                fields[last] += "/" + "0" * max(1, min(width, 8))
            continue
        if letter == "A" and code == 6501 and letter in index:
            # every A item is a field of its own
            fields.append("A" + fit_name("ADDRESS %d" % len(fields), width, large, code))
            last = len(fields) - 1
            continue
        if letter == "N" and code == 422 and large and letter in index:
            fields.append("N" + "0" * width)      # the password after the user name
            last = len(fields) - 1
            continue
        if letter in index:
            if letter == "F":
                fields[index[letter]] += "00/" * count
            last = index[letter]
            continue
        if letter == "A" and code == 6501:
            value = fit_name("ADDRESS %d" % len(fields), width, large, code)
        elif letter == "U" and code in (7004, 7008, 8010):
            # look-up record 1 names the first three sample PLUs, record 2 the
            # next two; combo 1 and condiment group 1 two of them
            # (combo 2 a code pattern: "?" a wildcard digit, codes 20 to 29)
            codes = {7004: {1: [10, 20, 30], 2: [40, 50]}, 7008: {1: [10, 20], 2: ["2?"]},
                     8010: {1: [30, 40]}}[code].get(record_no, [])
            value = "".join(str(c).zfill(width) + "/" for c in codes) + "00000000/" * (count - len(codes))
        elif letter == "U" and code == 5304:
            value = "0" * width           # the logout time, hhmmss
        elif letter == "J" and code == 7010 and large:
            value = "0" * max(1, width - 1)   # the rate in Width - 1 digits, as the editor writes it
        elif code == 5160:
            value = "92" if letter == "O" else "00"   # background colour code, B, alignment
        elif letter in "NUn":
            value = fit_name("%s %d" % (NAMES.get(code, "ITEM"), record_no), width, large, code)
        elif letter == "L" and code == 7003 and large:
            value = "/".join(["0" * width] * count)   # group A and group B, as the window writes them
        elif large and letter in MULTI_VALUE.get(code, ""):
            value = ("0" * max(1, min(width, 8)) + "/") * count
        elif letter == "L" and code == 603 and large:
            value = "0" * count           # the rate's digits, as the rate windows write them
        elif letter == "F" and large and code in KEY_RULES:
            value = "00" * count
        elif letter == "F" and code == 6501 and not large:
            value = "00" * count          # the classic look-up keys keep flag bytes as plain hex
        elif letter == "F":
            value = "00/" * count
        elif letter == "B" and code == 7004 and not large:
            value = "0/" * count          # PLU codes of a classic look-up table
        elif letter == "S" and code == 9001:
            continue                      # the stock is never kept in the job
        elif letter == "S" and code == 9010:
            value = ""                    # written empty unless a stock value is set
        elif letter == "M" and code not in (9001,):
            value = " " * width
        elif letter == "R":
            value = str(record_no * 10 if code in (9001, 9010, 9011) else record_no).zfill(width)
        elif letter in "WXZ" and code == 5401:
            # assorted report 1: PLU (Z1-05) and hourly, local, type Z1; the others empty
            first = {"W": ["05", "12"], "X": ["01", "02"], "Z": []}[letter] if record_no == 1 else []
            if letter == "Z":
                value = "01" if record_no == 1 else "00"
            else:
                value = "".join(v + "/" for v in first) + "0/" * (count - len(first))
        elif letter in "VW" and code == 9011:
            value = {"V": ["F800", "07E0", "001F"], "W": ["FFFF", "0000", "FFFF"]}[letter][(record_no - 1) % 3]
        elif letter == "X" and code == 9011:
            value = (["COFFEE", "TEA", "JUICE"][(record_no - 1) % 3]).ljust(width, "\x60")
        elif letter == "C" and code in (5161, 5162, 5163):
            value = "%02X%02X" % (record_no & 0xFF, record_no >> 8)
        elif letter == "E" and code in (5161, 5162, 5163, 5164, 5165):
            value = "%02X00" % (record_no & 0xFF)
        elif large:
            value = "0" * max(1, width)   # the register gives every value at its width
        else:
            value = "0" * max(1, min(width, 8))
        index[letter] = len(fields)
        last = len(fields)
        fields.append(letter + value)
    return "\t".join(fields)


def as_text(descriptors):
    """The large series keeps a setting record as text: its record size counts
    the characters of its value (two hex digits a byte); records of hex pairs
    (411, 426) keep their size in bytes."""
    return [d[:3] + (d[3] * 2,) + d[4:] if d[6] == "hex" and d[0] not in (411, 426) else d
            for d in descriptors]


def fit_name(text, width, large, code=0):
    """A name cut to its width; the classic series and the large series'
    look-up keys pad it with blanks, as the register holds them."""
    text = text[:width]
    return text if large and code != 6501 else text.ljust(width)


# Fields of the large-register records whose count is a number of values
# (elsewhere the count is the field's size).
MULTI_VALUE = {9010: "CDJLP", 9011: "CDJLP", 7001: "YPG", 7003: "L", 7004: "PU", 7005: "T", 7006: "T",
               7008: "PU", 8010: "U", 8011: "I", 5010: "V", 5201: "B", 5301: "T", 5302: "T", 5303: "T",
               5305: "T", 610: "W", 5121: "M", 5202: "V", 5304: "TY"}

# Fields of the large-register records whose count is the size of their one
# value (the bytes of a number or a key code, the digits of a rate), though
# it is neither 1 nor the field's width. check_item_counts holds every other
# field to its count.
ONE_VALUE = {603: "L", 611: "L", 5123: "KC", 5161: "CE", 5162: "CE", 5163: "CE", 5164: "E", 5165: "E",
             7003: "P", 7007: "QD", 8001: "Z", 9010: "SZ"}

# Large-register records of the key rules: their values are single, F too.
KEY_RULES = {612, 5101, 5102, 5103, 5104, 5105, 5106, 5110, 5111, 5112, 5113, 5120, 5121, 5122,
             5131, 5132, 5133, 5141, 5142, 5143, 5160, 5161, 5162, 5163, 5164, 5165}

NAMES = {
    405: "MESSAGE", 407: "KP", 414: "COOK", 415: "CATEGORY", 416: "LOCATION", 420: "JOB",
    422: "USER", 603: "RATE", 611: "PAY", 5001: "MEDIA", 5160: "BTN", 7001: "CLERK",
    7002: "QTY DISC", 7003: "R.PLU", 7004: "LOOKUP", 7005: "GRACE", 7006: "OVERTIME",
    7007: "MIX", 7008: "COMBO", 7009: "DEST", 7010: "STOCK", 8001: "GROUP A",
    8002: "GROUP B", 8003: "MAIN GRP", 8010: "CONDIMENT", 8011: "COOKING", 8012: "CUST GRP",
    9001: "PLU", 9010: "PLU", 9011: "TOUCH PLU", 6501: "CUSTOMER",
}

# System flags whose initial value is not 00.
FLAG_VALUES = {5: "02", 6: "81", 10: "80"}


def initial_lines(descriptors, large, model=0):
    out = []
    # system flags that mirror the 8-bit colours from the number after 1001's colon
    mirror = {}
    for d in descriptors:
        if d[0] == 1001 and not large and d[5].split(":")[1]:
            first = int(d[5].split(":")[1])
            mirror = {first + i: COLOUR_CODES[i % len(COLOUR_CODES)] for i in range(d[4])}
    for code, _p2, _p3, nbytes, count, layout, kind in descriptors:
        if kind == "none":
            continue
        if large and code in TOUCH_KEY_RECORDS and model in TOUCH_GRIDS:
            keys, positions = touch_lines(model, code)
            out += ["%04d:%d/%s" % (code, n, d) for n, d in enumerate(keys, 1)]
            out += ["%04d:%d/%s" % (TOUCH_KEY_RECORDS[code], n, d) for n, d in enumerate(positions, 1)]
            continue
        if large and code in TOUCH_KEY_RECORDS.values() and model in TOUCH_GRIDS:
            continue
        if large and code == 5114 and model in TOUCH_GRIDS:
            out += lookup_screens(model)
            continue
        if large and code == 5107 and model in TOUCH_GRIDS:
            continue
        if kind == "digits":
            for n in range(1, count + 1):
                out.append("%04d:%d/%s" % (code, n, "0" * nbytes))
            continue
        if kind == "hex":
            for n in range(1, count + 1):
                if code == 101 and n in mirror:
                    data = "%02X" % mirror[n]
                elif code == 101:
                    data = FLAG_VALUES.get(n, "00")
                elif code in (215, 216) and not large:
                    # companions: PLU key 10 ($10A), look-up key 5 ($205), then keys that are neither
                    data = {1: "0A", 2: "05"}.get(n, "FF")
                elif code in (217, 218) and not large and n <= 2:
                    data = "%02X" % n   # the marks of a PLU key and a look-up key
                elif code == 702:
                    # cheque items (print line, column), the last record the dot spacing
                    data = "%02d%02d" % (n + 2, 10 + n) if n < count else "0800"
                elif code == 308 and large:
                    data = str(n)   # clerk code of clerk key n, decimal
                elif code == 213 and model == 220 and n <= 10:
                    data = "%02X10" % (n - 1)   # PLU keys 1 to 10 (code $1000 on), low byte first
                elif code == 707 and large and n == 1:
                    data = "1".rjust(nbytes, "0")   # tax table 1: the first tax amount 0.01
                elif code == 701 and not large and n == 1:
                    # tax table 1: exemption 0.10, ranges of 0.14 (irregular), 0.15 and 0.14
                    data = "0001000301000024020029001014151400".ljust(2 * nbytes, "0")
                elif code in (411, 426):
                    data = logo_row(n - 1, 411 if code == 411 else 426)
                elif code == 1001 and not large:
                    data = "%02X" % COLOUR_CODES[(n - 1) % len(COLOUR_CODES)]
                elif large:
                    data = "0" * nbytes
                else:
                    data = "00" * nbytes
                out.append("%04d:%d/%s" % (code, n, data))
        elif kind == "chr":
            # a classic register gives every record of its memory block
            for n in range(1, (count if not large else min(count, 40)) + 1):
                text = ("LEVEL %d" % n).ljust(nbytes) if code == 417 and n <= 5 else " " * nbytes
                out.append("%04d:%d/%s" % (code, n, text))
        elif kind == "tag":
            if code == 612:
                for n in range(1, count + 1):
                    out.append("0612:%d/T0\tS0\tG0" % n)
                continue
            if code == 5201:
                # tax table 1 with its ranges, the others without a table
                values = int(layout[1:layout.index("_")])
                for n in range(1, count + 1):
                    diffs = [10, 14, 15, 14] if n == 1 else [0]
                    out.append("5201:%d/B%s\tR2" % (n, "".join("%d/" % v for v in diffs + [0] * (values - len(diffs)))))
                continue
            if code == 5105:
                # every table cell of the table plan: no table, no seats, no group
                for n in range(1, count + 1):
                    out.append("5105:%d/T0\tS0\tG0" % n)
                continue
            if code == 5106:
                # records 9-22: the screen tabs of the cashier station, white
                # text on dark backs (16-bit colour codes); the others unset
                backs = ["0010", "0320", "8000", "2104"]
                for n in range(1, count + 1):
                    if 9 <= n <= 22:
                        out.append("5106:%d/O%s\tBFFFF" % (n, backs[(n - 9) % len(backs)]))
                    else:
                        out.append("5106:%d/%s" % (n, tagged_fields(layout, n, code, large)))
                continue
            if code == 5161:
                # one record per function key of the ".PAD" "#101", in its order:
                # the function's code and the image linked to it
                for n, entry in enumerate(PAD_LARGE["#101"], 1):
                    function = int(entry[1:entry.index(",")], 16)
                    out.append("5161:%d/C%02X%02X\tE%02X00" % (n, function & 0xFF, function >> 8, n))
                continue
            if code == 611:
                # a name and the value's digits, as many as the L item counts
                digits = 8
                for n in range(1, min(count, 60) + 1):
                    name = fit_name("%s %d" % (NAMES[611], n), 16 if large else 12, large, code)
                    out.append("0611:%d/N%s\tL%s" % (n, name, "0" * digits))
                continue
            # a large job holds no more look-up PLUs than its twenty look-up screens
            lines = min(count, 20) if code == 7004 and large else min(count, 60)
            for n in range(1, lines + 1):
                out.append("%04d:%d/%s" % (code, n, tagged_fields(layout, n, code, large)))
        elif kind == "key":
            sample = 10 if code in (9001, 9010) else 3
            for n in range(1, sample + 1):
                out.append("%04d:%s" % (code, tagged_fields(layout, n, code, large)))
    if not large:
        out.append("9901:1/0")
    return out


def check_item_counts(model, descriptors, lines):
    """Every field of a large model's tagged line holds the values its layout
    item declares: one where the item is characters (count equal to width),
    a single value or a value of ONE_VALUE's sizes; its count of values
    otherwise. A letter the layout repeats (every item a field of its own)
    is left to its own rules."""
    layouts = {d[0]: d for d in descriptors if d[6] in ("tag", "key")}
    faults = []
    for line in lines:
        code = int(line[:line.index(":")])
        d = layouts.get(code)
        if not d:
            continue
        keyed = code > 9000 or 6500 <= code <= 6999
        data = line.split(":", 1)[1] if keyed else line.split("/", 1)[1]
        items = {}
        repeated = set()
        for item in filter(None, d[5].split(":")):
            letter = item[0]
            count, width = (int(n) for n in item[1:].split("_"))
            if letter in items:
                repeated.add(letter)
            items.setdefault(letter, (count, width))
        for field in filter(None, data.split("\t")):
            letter, value = field[0], field[1:]
            if letter not in items or letter in repeated or letter == "/":
                continue
            count, width = items[letter]
            if count <= 1 or count == width or letter in ONE_VALUE.get(code, ""):
                continue
            values = value.split("/")
            if value.endswith("/"):
                values.pop()
            if len(values) != count:
                faults.append("%d %s: %s holds %d values where %s declares %d"
                              % (model, line[:line.index("\t") if "\t" in line else None], letter,
                                 len(values), d[5], count))
    if faults:
        raise SystemExit("sample lines against their layouts:\n  " + "\n  ".join(sorted(set(faults))[:20]))


def edf_text(lines, model):
    return CRLF.join(lines) + CRLF + "\x1a%04d" % model


# Kanji codes of model 210: lead bytes B0-B1, trail bytes A1-FE (94 a lead).
KANJI_PARAMS = "176,177,161,254,188"


def kanji_table(count):
    """The first count double-byte characters of the PC code page, from 889F on."""
    pairs = []
    lead, trail = 0x88, 0x9F
    while len(pairs) < count:
        pair = bytes([lead, trail])
        try:
            pair.decode("shift_jis")
            pairs.append(pair)
        except UnicodeDecodeError:
            pass
        trail += 1
        if trail == 0x7F:
            trail += 1
        if trail > 0xFC:
            lead, trail = lead + 1, 0x40
    return b"".join(pairs)


# Price and menu levels are named by records 417 1-5, which hold texts.
LEVEL_NAMES = "417,1:417,2:417,3:417,4:417,5"

# The numeric setting tables: an L item whose width is the decimals code
# (98: two or three by option 1170, 99: the price decimals), the pay rates
# with a name, the age table's value in hexadecimal (L then H).
RATE_LAYOUTS = {
    303: "L4_0:", 307: "L4_0:", 309: "L4_0:",
    502: "L8_99:", 503: "L8_99:", 504: "L8_99:", 505: "L8_99:",
    601: "L6_98:", 602: "L6_98:", 603: "L6_98:", 604: "L6_98:", 605: "L6_98:", 606: "L6_2:",
    608: "L8_4:", 609: "L8_4:", 610: "L4_3:", 611: None, 703: "L2_0:H2_0:", 706: "L2_0:",
    707: "L8_99:", 802: "L4_3:", 803: "L2_0:", 804: "L2_0:",
}


def media_link_hex(descriptors):
    """Model 101 keeps its media links as one hexadecimal byte a key."""
    return [(212, d[1], d[2], 1, d[4], "H1_2:", d[6]) if d[0] == 212 else d for d in descriptors]


def touch_keys(model):
    """Keys of a look-up screen: the order taker's 11 x 12 on a two-layout
    model, the 6 x 13 layout otherwise."""
    return 11 * 12 if model != 210 else 6 * 13


def lookup_records(descriptors, model):
    """The look-up screen records hold whole screens: twenty of the model's layout."""
    return [d[:4] + (20 * touch_keys(model),) + d[5:] if d[0] in (5107, 5114) else d for d in descriptors]


def table_plan(descriptors, model):
    """The table plan of a large model covers its layout: eight pages of the
    layout's cells less one (the last cell of a page holds no table); 11 x 12
    on a two-layout model, 6 x 13 otherwise."""
    cells = 6 * 13 if model == 210 else 11 * 12
    return [d[:4] + (8 * (cells - 1),) + d[5:] if d[0] == 5105 else d for d in descriptors]


# The percentage rate of a large model, in the form of the window that opens
# it there: the look-up family on a two-layout model (the rate's digits),
# the rate family otherwise (two decimals); a name and a flag byte either way.
LARGE_603 = {203: "N16_16:L6_6:F1_2:", 210: "N16_16:L6_2:F1_2:", 220: "N16_16:L6_6:F1_2:"}


def rate_forms(descriptors, large, model=0):
    out = []
    for code, p2, p3, nbytes, count, layout, kind in descriptors:
        if code == 603 and large:
            layout = LARGE_603[model]
        elif code == 610 and large:
            # the tare table: the value's digits with the tare decimals code,
            # one digit more than is shown
            layout, kind, nbytes = "L5_98:", "digits", 5
        elif code in RATE_LAYOUTS:
            if code == 603:
                nbytes = 3    # a rate of three bytes, as its siblings 601 and 602
            if code == 611:
                layout = ("N16_16:" if large else "N12_12:") + "L8_2:"
            else:
                layout, kind = RATE_LAYOUTS[code], "hex"
            if code == 611 and large:
                nbytes = 8    # the value's eight digits
        out.append((code, p2, p3, nbytes, count, layout, kind))
    return out


# The keyboard model: PLU keys at the menu levels of record 214.
LARGE_KEYBOARD = [
    (214, 116, 0, 7, 50, "P1_14:", "hex"),
]

# Setting records that a classic register neither takes nor gives: the
# security tables, order numbers, cooking instructions, merchant and invoice
# lines, job codes, user names, pay rates, the table plan, tax exemptions and
# the first tax amount, cheque messages and drawer lifts. The classic models
# leave them out, so their windows are not offered there.
# (The category names, the paid-out names that hold the level names, the
# screen-saver message, the clerk iButton numbers, the price and menu levels
# and the hourly report time zones stay: the classic models keep them, the
# report link reads the paid-out names and the zones of any model, and a send
# names them as not sent.)
CLASSIC_NOT_HELD = {103, 104, 309, 414, 418, 419, 420, 422, 611, 612, 706, 707, 709, 803}


# The ".PAD" sections of the records above, which the classic models leave out.
CLASSIC_NO_TEXTS = ("#130", "#131")


def classic_held(descriptors):
    """The classic descriptors without the records a classic register does not
    hold; the others keep the places they were given among all of them."""
    return [d for d in descriptors if d[0] not in CLASSIC_NOT_HELD]


MODELS = [
    (101, "ORV-100 Classic", "ORV101",
     classic_held(placed(media_link_hex(rate_forms(CLASSIC_COMMON + CLASSIC_MORE + CLASSIC_KEYS, False)))),
     False, False),
    (150, "ORV-150 Classic V3", "ORV150",
     classic_held(placed(rate_forms(CLASSIC_COMMON + CLASSIC_MORE + CLASSIC_COLOURS + VESH3_KEYS, False))),
     False, True),
    (203, "ORV-K203 Large", "ORVK203", table_plan(as_text(rate_forms(LARGE, True, 203)), 203), True, False),
    (210, "ORV-K210 Kanji", "ORVK210", lookup_records(table_plan(as_text(rate_forms(LARGE, True, 210)), 210), 210), True, False),
    (220, "ORV-K220 Keyboard", "ORVK220", table_plan(as_text(rate_forms(LARGE + LARGE_KEYBOARD, True, 220)), 220),
     True, False),
]


def main():
    args = sys.argv[1:]
    if len(args) > 1 or (args and args[0].startswith("-")):
        sys.stderr.write("usage: samplemodels.py [OUTPUT-FOLDER]   (default: data)\n")
        sys.exit(0 if args and args[0] in ("-h", "--help") else 2)
    root = args[0] if args else "data"
    para = os.path.join(root, "para")
    init = os.path.join(root, "InitData")
    os.makedirs(para, exist_ok=True)
    os.makedirs(init, exist_ok=True)
    idx = ["; Model index: #code:series:type:memory:parameter file:initial data",
           "T1:203 ; models that take the second send command",
           "T3:101/ORV-100,150/ORV-150",
           "T4:203/ORV-K203"]
    for model, name, base, descriptors, large, vesh3 in MODELS:
        idx.append("#%d:%s:%s:STD:%s.PAM:%s.EDF" % (model, "K" if large else "C",
                                                   name.split()[0], base, base))
    idx += [";", "; Model tree",
            "Models.\\Classic series\\0",
            "Models..\\%s\\101" % MODELS[0][1],
            "Models..\\%s\\150" % MODELS[1][1],
            "Models.\\Large-register series\\0",
            "Models..\\%s\\203 ; touch-screen model" % MODELS[2][1],
            "Models..\\%s\\210 ; kanji names" % MODELS[3][1],
            "Models..\\%s\\220 ; flat keyboard of type 2" % MODELS[4][1]]
    with open(os.path.join(para, "para.idx"), "w", newline="") as f:
        f.write(CRLF.join(idx) + CRLF)
    for model, name, base, descriptors, large, vesh3 in MODELS:
        params = large_params(model, name) if large else classic_params(model, name, vesh3)
        if model in FLASH_RANGES:
            params[2100] = FLASH_RANGES[model]
        if model == 220:
            params[1220] = "2"    # keyboard type 2: flat and stroke key sheets
        if model in TOUCH_GRIDS:
            # look-up keys: as many as a look-up screen of the layout holds
            params[1204] = "1536,%d" % touch_keys(model)
        if model == 210:
            params[1214] = ""     # the 6 x 13 touch model
            params[1001] = "1"
            params[1240] = KANJI_PARAMS
            params[1360] = "1"    # key/symbol names with a second column for display
            # mix-and-match table types up to 11, which the "+8040" line allows
            del params[1380]
            functions = ["+8040"]
        else:
            functions = []
        with open(os.path.join(para, base + ".PAM"), "w", newline="", encoding="latin-1") as f:
            reports = REPORT_NUMBERS + (REPORT_CONTENTS_LARGE if large else REPORT_CONTENTS_CLASSIC)
            f.write(pam_text(model, name, descriptors, params, functions, reports))
        sections = dict(PAD_COMMON)
        sections.update(PAD_LARGE if large else PAD_CLASSIC)
        if not large:
            sections.update(PAD_VESH3_KEYS if vesh3 else PAD_CLASSIC_KEYS)
        for header, (title, count, bits) in FLAG_SECTIONS.items():
            sections[header] = flag_groups(title, count, bits)
        if not large:
            # The security tables' texts: no record of the classic models reads them.
            for header in CLASSIC_NO_TEXTS:
                del sections[header]
        with open(os.path.join(para, base + ".PAD"), "w", newline="", encoding="latin-1") as f:
            f.write(pad_text(sections))
        lines = initial_lines(descriptors, large, model)
        if large:
            check_item_counts(model, descriptors, lines)
        with open(os.path.join(init, base + ".EDF"), "w", newline="", encoding="latin-1") as f:
            f.write(edf_text(lines, model))


    with open(os.path.join(root, "kanji.dat"), "wb") as f:
        f.write(kanji_table(int(KANJI_PARAMS.split(",")[-1])))


if __name__ == "__main__":
    main()
