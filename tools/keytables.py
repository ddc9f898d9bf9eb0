#!/usr/bin/env python3
"""Writes editors/keyboard/core/keytables.txt, the keyboard editors' default
key tables: the symbol tables (default corner symbols of the keys) and the
character-key tables (which key carries character-key record n).

The register's own tables are written from their descriptions below. Where
the register's table is not known, an authored layout stands in for it: the
typewriter symbols of "#810" (two-slot tables) or one symbol a key (one-slot
tables), placed on the key cells of the keyboards the table serves. Those
tables are marked in the file; replace them when the register's own tables
are known.

Usage: python3 tools/keytables.py [ROOT]   (ROOT: the source tree, default .)
"""

import os
import re
import sys

# ---- Position tables (read from keypositions.txt) ------------------------------

RUN_ALONG = re.compile(r"^(\d+)(?:-(\d+))?: (column|row) (\d+), (rows|columns) (\d+) to (\d+)(?: shape (\d+))?$")
RUN_CELL = re.compile(r"^(\d+): (\d+)/(\d+)(?: shape (\d+))?$")


def read_positions(path):
    """{(layout, 'flat'|'stroke'): {record: (column, row, shape)}}"""
    tables, current = {}, None
    for line in open(path, encoding="ascii"):
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("position "):
            _, layout, kind = line.split()
            current = tables.setdefault((layout, kind), {})
            continue
        if line == "end":
            current = None
            continue
        m = RUN_CELL.match(line)
        if m:
            rec, col, row, shape = m.groups()
            current[int(rec)] = (int(col), int(row), int(shape or 10))
            continue
        m = RUN_ALONG.match(line)
        if not m:
            raise SystemExit("unreadable run: " + line)
        first, last, axis, fixed, _, a, b, shape = m.groups()
        first, last, fixed, a, b = int(first), int(last or first), int(fixed), int(a), int(b)
        step = 1 if b >= a else -1
        along = list(range(a, b + step, step))
        if len(along) != last - first + 1:
            raise SystemExit("run length differs: " + line)
        for i, v in enumerate(along):
            cell = (fixed, v) if axis == "column" else (v, fixed)
            current[first + i] = (cell[0], cell[1], int(shape or 10))
    return tables


# ---- The register's own tables ------------------------------------------------------

# "#810", flat sheet of keyboard type 0: row -> [(column, slot 1, slot 2)], None = none.
T810 = {
    5: [(1, None, 49), (2, 64, 50), (3, 35, 51), (4, 36, 52), (5, 37, 53), (6, 94, 54), (7, 38, 55),
        (8, 42, 56), (9, 40, 57), (10, 41, 48), (11, 45, 140), (12, None, 61)],
    6: [(1, 81, None), (2, 87, None), (3, 69, None), (4, 82, None), (5, 84, None), (6, 89, None),
        (7, 85, None), (8, 73, None), (9, 79, None), (10, 80, None), (11, 92, 91), (12, None, 93)],
    7: [(1, 65, None), (2, 83, None), (3, 68, None), (4, 70, None), (5, 71, None), (6, 72, None),
        (7, 74, None), (8, 75, None), (9, 76, None), (10, 58, 59), (11, None, 39)],
    8: [(2, 90, None), (3, 88, None), (4, 67, None), (5, 86, None), (6, 66, None), (7, 78, None),
        (8, 77, None), (9, 60, 44), (10, 62, 46), (11, 63, 47), (12, 2, None)],
    9: [(1, 3, None), (2, 4, None), (4, 5, None), (5, 6, None), (6, 7, None), (7, 1, None), (8, 8, None),
        (10, 9, None), (12, 10, None)],
    13: [(12, 10, None)],
}

# Editing keys of the character-key mode: (column, row, slot 1).
EDITING = {
    "#814": [(3, 9, 14), (2, 11, 15), (1, 12, 17), (2, 12, 16), (3, 12, 13)],
    "#816": [(4, 2, 13), (4, 4, 14), (4, 5, 15), (4, 6, 16), (2, 6, 17)],
    "#842": [(2, 10, 14), (3, 10, 13), (1, 11, 17), (2, 11, 16), (3, 11, 15)],
    "#843": [(15, 6, 13), (16, 6, 15), (14, 4, 14), (15, 4, 17), (16, 4, 16)],
}

# Character-key tables: record numbers run through the columns in the order
# given, each column from its bottom row up: (columns, bottom row, top row).
CHARACTER = {
    "#830": [([12], 7, 5), (range(11, 0, -1), 8, 5)],
    "#831": [([9], 8, 2), (range(8, 4, -1), 11, 2)],
    "#844": [([13], 7, 5), (range(12, 1, -1), 8, 5)],
    "#845": [([11], 6, 5), (range(10, 1, -1), 9, 5)],
    "#856": [([13], 5, 5), ([12], 6, 5), (range(11, 0, -1), 8, 5)],
    "#857": [([13, 12], 7, 4), (range(11, 5, -1), 8, 4)],
    "#858": [([11], 2, 1), (range(10, 1, -1), 5, 1)],
    "#859": [([13], 7, 3), (range(12, 5, -1), 8, 3)],
    "#862": [([12], 4, 3), (range(11, 2, -1), 7, 3)],
    "#863": [([10], 6, 4), (range(9, 1, -1), 8, 4)],
}

# ---- Authored tables ---------------------------------------------------------------------

# code: (lines, (first column, last column), (first row, last row), two slots, served tables)
AUTHORED = {
    "#812": (55, (2, 10), (2, 11), True, [("Morv60", "stroke")]),
    "#813": (44, (4, 13), (2, 8), True, [("Morv40", "stroke"), ("Drib54", "stroke")]),
    "#820": (82, (1, 14), (2, 11), False, [("Kelv", "flat")]),
    "#821": (79, (2, 16), (2, 9), False, [("Kelv", "stroke")]),
    "#822": (79, (1, 12), (1, 13), False, [("Morv60", "flat")]),
    "#823": (80, (2, 10), (2, 11), False, [("Morv60", "stroke")]),
    "#840": (72, (1, 14), (2, 11), False, [("Kelv", "flat")]),
    "#841": (70, (2, 16), (2, 9), False, [("Kelv", "stroke")]),
    "#852": (63, (1, 20), (4, 9), True, [("Yant56", "flat")]),
    "#853": (51, (2, 13), (2, 8), True, [("Yant56", "stroke")]),
    "#854": (78, (1, 19), (3, 8), False, [("Fosk57", "flat"), ("Wend5h", "flat")]),
    "#855": (64, (2, 16), (3, 8), False, [("Fosk57", "stroke")]),
    "#861": (64, (2, 16), (3, 8), False, [("Wend5h", "stroke")]),
    "#867": (82, (1, 14), (1, 8), False, [("Wend5h", "flat")]),
    "#868": (69, (2, 16), (3, 8), False, [("Wend5h", "stroke")]),
}

AUTHORED_NOTE = "; authored layout, to be replaced by the register's own table when that is known"


def t810_lines():
    """The lines of "#810" as (column, row, [(slot, value)]), row by row."""
    out = []
    for row in sorted(T810):
        for col, s1, s2 in T810[row]:
            pairs = ([(1, s1)] if s1 is not None else []) + ([(2, s2)] if s2 is not None else [])
            out.append((col, row, pairs))
    return out


def two_slot_values():
    values = [pairs for col, row, pairs in t810_lines() if row <= 9]
    return values + [[(1, code)] for code in range(11, 19)]


def one_slot_values():
    codes = [49, 50, 51, 52, 53, 54, 55, 56, 57, 48]
    codes += [ord(c) for c in "QWERTYUIOPASDFGHJKLZXCVBNM"]
    codes += list(range(1, 20))
    codes += list(range(33, 48)) + list(range(58, 65)) + list(range(91, 97)) + list(range(123, 127))
    return [[(1, code)] for code in codes]


def key_cells(positions, cols, rows, served):
    """Cells of the extent that start as a key in every served table, in the
    order values go onto them: rows from the top, left to right, thin rows last."""
    keyed = []
    for name in served:
        cells = {(c, r) for c, r, shape in positions[name].values() if shape != 0}
        keyed.append(cells)
    width = cols[1] - cols[0] + 1
    full, thin = [], []
    for row in range(rows[0], rows[1] + 1):
        line = [(c, row) for c in range(cols[0], cols[1] + 1) if all((c, row) in k for k in keyed)]
        (thin if len(line) < width / 2 else full).append(line)
    return [cell for line in full + thin for cell in line]


def symbol_line(col, row, pairs):
    return "%2d,%2d," % (col, row) + ",".join("%d:%03d" % p for p in pairs)


def authored(code, positions):
    count, cols, rows, two, served = AUTHORED[code]
    values = (two_slot_values() if two else one_slot_values())[:count]
    cells = key_cells(positions, cols, rows, served)
    if len(cells) < count or len(values) < count:
        raise SystemExit("%s: %d cells, %d values for %d lines" % (code, len(cells), len(values), count))
    return [(c, r, v) for (c, r), v in zip(cells, values)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    folder = os.path.join(root, "editors", "keyboard", "core")
    positions = read_positions(os.path.join(folder, "keypositions.txt"))

    tables = {}  # code -> (authored, lines)
    t810 = t810_lines()
    tables["#810"] = (False, [symbol_line(*l) for l in t810])
    # "#811": the typewriter rows of "#810", six columns right and one row down.
    tables["#811"] = (True, [symbol_line(c + 6, r + 1, p) for c, r, p in t810 if r <= 9])
    for code in AUTHORED:
        tables[code] = (True, [symbol_line(*l) for l in authored(code, positions)])
    for code, cells in EDITING.items():
        tables[code] = (False, [symbol_line(c, r, [(1, v)]) for c, r, v in cells])
    # "#850": the typewriter rows of "#810" at their own cells.
    tables["#850"] = (True, [symbol_line(c, r, p) for c, r, p in t810 if r <= 9])
    # "#865", "#866": "#854" and "#855" with the values of their last two lines exchanged.
    for code, base in (("#865", "#854"), ("#866", "#855")):
        lines = authored(base, positions)
        (c1, r1, v1), (c2, r2, v2) = lines[-2], lines[-1]
        lines[-2], lines[-1] = (c1, r1, v2), (c2, r2, v1)
        tables[code] = (True, [symbol_line(*l) for l in lines])
    for code, segments in CHARACTER.items():
        lines, n = [], 0
        for columns, bottom, top in segments:
            for col in columns:
                for row in range(bottom, top - 1, -1):
                    n += 1
                    lines.append("%2d,%2d,%d" % (n, col, row))
        tables[code] = (False, lines)

    out = ["; Default key tables of the keyboard editors, written by tools/keytables.py.",
           "; A table starts at its code and ends at the line \"#000\".",
           "; Symbol table line: column, row, then slot:value pairs (register character codes).",
           "; Character-key table line: record number, column, row."]
    for code in sorted(tables):
        is_authored, lines = tables[code]
        out.append("")
        if is_authored:
            out.append(AUTHORED_NOTE)
        out.append(code)
        out.extend(lines)
        out.append("#000")
    with open(os.path.join(folder, "keytables.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
