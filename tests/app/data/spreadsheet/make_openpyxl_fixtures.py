#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the import window tests that need cells
a spreadsheet program would not leave as they are: formulas saved without
their results and hidden sheets (Debian's python3-openpyxl 3.0.9, which
stores no formula results). Run from this folder with /usr/bin/python3."""
import datetime

import openpyxl

DATE = datetime.date(2026, 12, 14)
DATE_TIME = datetime.datetime(2026, 12, 14, 9, 30)


def dated(cell, value, fmt):
    cell.value = value
    cell.number_format = fmt


def plus():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "PLU"
    ws.append(["PLU Code", "PLU Name", "Std Prices 1"])
    # PLU 10: formulas without a stored result.
    ws.append(["00000000000010", '="AB"&"C"', "=2+3"])
    # PLU 20: a date-time name and a date price.
    ws.append(["00000000000020", None, None])
    dated(ws["B3"], DATE_TIME, "yyyy-mm-dd h:mm")
    dated(ws["C3"], DATE, "yyyy-mm-dd")
    # PLU 30: a date name beside a good price.
    ws.append(["00000000000030", None, 1.5])
    dated(ws["B4"], DATE, "yyyy-mm-dd")
    wb.save("k203-unread.xlsx")


def customers():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["Number", " Customer Name", " Address 1", " Address 2", "Group", "F1", "F2"])
    ws.append(["00000001", '="CUSTOMER "&"ONE"', "ADDRESS 2", "ADDRESS 3", "00", "00", "00"])
    ws.append(["00000002", "CUSTOMER 2", "ADDRESS 2", "ADDRESS 3", None, "00", "00"])
    dated(ws["E3"], DATE, "yyyy-mm-dd")
    ws.append(["00000003", None, "ADDRESS 2", "ADDRESS 3", "00", "00", "00"])
    dated(ws["B4"], DATE, "d mmm yyyy")
    wb.save("cust203-unread.xlsx")


def customer_number_cells():
    wb = openpyxl.Workbook()
    ws = wb.active
    # The user's own headings, without the blanks of the window's.
    ws.append(["Number", "Customer Name", "Address 1", "Address 2", "Group", "F1", "F2"])
    ws.append([1, "FIRST", "ADDRESS 2", "ADDRESS 3", 0, 0, 0])
    ws.append([3, "CUSTOMER 3", "ADDRESS 2", "ADDRESS 3", 1, 0, 0])
    wb.save("cust210-numbercells.xlsx")


def hidden_first_sheet():
    wb = openpyxl.Workbook()
    old = wb.active
    old.title = "Old"
    old.append(["PLU Code", "PLU Name"])
    old.append(["00000000000020", "OLD"])
    old.sheet_state = "hidden"
    shown = wb.create_sheet("PLU")
    shown.append(["PLU Code", "PLU Name"])
    shown.append(["00000000000020", "SHOWN"])
    wb.active = 1
    wb.save("k210-hidden.xlsx")


def merged():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["PLU Code", "PLU Name", "Std Prices 1"])
    ws.append(["00000000000010", "WIDE", None])
    ws.merge_cells("B2:C2")
    ws.append(["00000000000020", "TWENTY", 2.5])
    ws.append([None, "LOST", 3])
    ws.merge_cells("A3:A4")
    ws.append(["00000000000030", "THIRTY", 1])
    wb.save("k203-merged.xlsx")


plus()
customers()
customer_number_cells()
hidden_first_sheet()
merged()
