#!/usr/bin/python3
"""Writes the fixtures of the import window tests whose name cells hold
characters the shipped code page (windows-1252) cannot hold, the same rows
as an .xls (Debian's python3-xlwt 1.3.0: BIFF8, text cells in UTF-16) and
as an .xlsx (python3-openpyxl 3.0.9). Run from this folder with
/usr/bin/python3."""
import openpyxl
import xlwt

ROWS = [
    ["PLU Code", "PLU Name"],
    ["00000000000010", "TEA"],
    ["00000000000020", "K\u00e4se \u03b1"],                # Käse α: one letter lost
    ["00000000000030", "\u039a\u03b1\u03c6\u03ad\u03c2"],  # Καφές: every letter lost
    ["00000000000040", "\uff71\uff72\uff7d"],              # ｱｲｽ, half-width kana: every letter lost
]


def xls():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("PLU")
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            ws.write(r, c, value)
    wb.save("k210-lost.xls")


def xlsx():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "PLU"
    for row in ROWS:
        ws.append(row)
    wb.save("k210-lost.xlsx")


if __name__ == "__main__":
    xls()
    xlsx()
