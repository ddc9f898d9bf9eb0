#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the PLU and customer import window tests
with LibreOffice Calc (Debian's libreoffice-calc-nogui and python3-uno), from
the PLU windows' own exports k210-export.xlsx (sample ORVK210) and
c101-export.xlsx (sample ORV101) and the customer window's exports
cust210-export.xlsx and cust101-export.xlsx of the same samples. Run from
this folder with /usr/bin/python3; the tests read the files written here and
never need LibreOffice."""
import os
import subprocess
import time

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.abspath(os.path.dirname(__file__))
PIPE = "orvikfixtures"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def url(name):
    return uno.systemPathToFileUrl(os.path.join(HERE, name))


def start():
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               "--accept=pipe,name=%s;urp;" % PIPE])
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(60):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % PIPE)
            return office, ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except Exception:
            time.sleep(0.5)
    raise SystemExit("LibreOffice did not start")


def load(desktop, name):
    return desktop.loadComponentFromURL(url(name), "_blank", 0, (prop("Hidden", True),))


def save(doc, name, filt, options=None, password=None):
    args = [prop("FilterName", filt), prop("Overwrite", True)]
    if options is not None:
        args.append(prop("FilterOptions", options))
    if password is not None:
        args.append(prop("Password", password))
    doc.storeToURL(url(name), tuple(args))


XLSX = "Calc Office Open XML"
XLS = "MS Excel 97"
CSV = "Text - txt - csv (StarCalc)"


def column_of(sheet, heading):
    for c in range(60):
        if sheet.getCellByPosition(c, 0).getString() == heading:
            return c
    raise KeyError(heading)


def main():
    office, desktop = start()
    try:
        for src, stem in (("k210-export.xlsx", "k210"), ("c101-export.xlsx", "c101"),
                          ("cust210-export.xlsx", "cust210"), ("cust101-export.xlsx", "cust101")):
            # Unedited resaves.
            doc = load(desktop, src)
            save(doc, stem + "-resave.xlsx", XLSX)
            save(doc, stem + "-resave.xls", XLS)
            save(doc, stem + "-resave.csv", CSV, "44,34,76,1")
            doc.close(True)

        # Numbers typed into the large-register workbook: 150 and 1.5 as
        # prices, a formula, a stock number, a text price of 1250, a new row
        # priced 10.
        doc = load(desktop, "k210-export.xlsx")
        sheet = doc.Sheets.getByIndex(0)
        price = column_of(sheet, "Std Prices 1")
        stock = column_of(sheet, "Stock")
        name = column_of(sheet, "PLU Name")
        sheet.getCellByPosition(price, 1).setValue(150)      # PLU 10
        sheet.getCellByPosition(price, 2).setValue(1.5)      # PLU 20
        sheet.getCellByPosition(price, 3).setFormula("=2*5.25")  # PLU 30
        sheet.getCellByPosition(stock, 4).setValue(12)       # PLU 40
        sheet.getCellByPosition(price, 5).setString("1250")  # PLU 50, text
        sheet.getCellByPosition(price, 6).setValue(0.125)    # PLU 60, too many decimals
        for c in range(column_of(sheet, "Image #") + 1):  # the new row starts as a copy of PLU 100's
            sheet.getCellByPosition(c, 11).setString(sheet.getCellByPosition(c, 10).getString())
        sheet.getCellByPosition(0, 11).setString("00000000000110")
        sheet.getCellByPosition(name, 11).setString("NEW")
        sheet.getCellByPosition(price, 11).setValue(10)
        save(doc, "k210-numbers.xlsx", XLSX)
        save(doc, "k210-numbers.xls", XLS)
        doc.close(True)

        # Formulas: prices by a calculation and by a reference to another
        # cell, a formula giving text digits, one giving an error, and names
        # given by text formulas (Latin-1 letters, kanji) and by a truth value.
        doc = load(desktop, "k210-export.xlsx")
        sheet = doc.Sheets.getByIndex(0)
        price = column_of(sheet, "Std Prices 1")
        name = column_of(sheet, "PLU Name")
        first = sheet.getCellByPosition(price, 1).AbsoluteName.split(".")[-1].replace("$", "")
        sheet.getCellByPosition(price, 1).setFormula("=2*5.25")            # PLU 10
        sheet.getCellByPosition(price, 2).setFormula("=%s*2" % first)      # PLU 20
        sheet.getCellByPosition(price, 3).setFormula('="1250"')            # PLU 30, text
        sheet.getCellByPosition(price, 4).setFormula("=1/0")               # PLU 40, an error
        sheet.getCellByPosition(name, 5).setFormula('="Tea "&"Cup"')       # PLU 50
        sheet.getCellByPosition(name, 6).setFormula('="K"&"\u00e4se"')     # PLU 60
        sheet.getCellByPosition(name, 7).setFormula('="\u5bff\u53f8 "&"Sushi"')  # PLU 70
        sheet.getCellByPosition(name, 8).setFormula("=1>0")                # PLU 80
        save(doc, "k210-formulas.xlsx", XLSX)
        save(doc, "k210-formulas.xls", XLS)
        doc.close(True)

        # Names beyond ASCII, saved as UTF-8 CSV without a byte-order mark
        # and as ';'-separated CSV.
        doc = load(desktop, "k210-export.xlsx")
        sheet = doc.Sheets.getByIndex(0)
        name = column_of(sheet, "PLU Name")
        sheet.getCellByPosition(name, 2).setString("K\u00e4se \u00c4\u00df\u20ac")   # PLU 20
        sheet.getCellByPosition(name, 3).setString("\u5bff\u53f8 Sushi")            # PLU 30
        sheet.getCellByPosition(name, 4).setString("\u039a\u03b1\u03c6\u03ad\u03c2")  # PLU 40, Greek
        save(doc, "k210-utf8.csv", CSV, "44,34,76,1")
        save(doc, "k210-semicolon.csv", CSV, "59,34,76,1")
        doc.close(True)

        # The PLUs on the second sheet, the first one holding notes.
        doc = load(desktop, "k210-export.xlsx")
        doc.Sheets.insertNewByName("Notes", 0)
        doc.Sheets.getByIndex(0).getCellByPosition(0, 0).setString("Price list of spring")
        save(doc, "k210-sheet2.xlsx", XLSX)
        doc.close(True)

        # Customers edited with numbers typed as numbers: the group of
        # customer 2 is 3, the flags of customer 3 are 1 and 10, and a new
        # customer typed as 00000004 (kept by the program as the number 4)
        # named NEW.
        doc = load(desktop, "cust210-export.xlsx")
        sheet = doc.Sheets.getByIndex(0)
        number = column_of(sheet, "Number")
        name = column_of(sheet, " Customer Name")
        group = column_of(sheet, "Group")
        sheet.getCellByPosition(group, 2).setValue(3)                  # customer 2
        sheet.getCellByPosition(column_of(sheet, "F1"), 3).setValue(1)   # customer 3
        sheet.getCellByPosition(column_of(sheet, "F2"), 3).setValue(10)
        for c in range(column_of(sheet, "F2") + 1):  # the new row starts as a copy of customer 3's
            sheet.getCellByPosition(c, 4).setString(sheet.getCellByPosition(c, 3).getString())
        sheet.getCellByPosition(number, 4).setValue(4)
        sheet.getCellByPosition(name, 4).setString("NEW")
        save(doc, "cust210-numbers.xlsx", XLSX)
        save(doc, "cust210-numbers.xls", XLS)
        doc.close(True)

        # Saved with a password (RC4 encryption, a FILEPASS record). An .xlsx
        # stored with "Password" or "EncryptionData" comes out unencrypted
        # from this LibreOffice, so no protected .xlsx is made here.
        doc = load(desktop, "k210-export.xlsx")
        save(doc, "protected.xls", XLS, password="secret")
        doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


if __name__ == "__main__":
    main()
