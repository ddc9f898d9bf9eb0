#!/usr/bin/python3
"""Writes the small workbook fixtures of the sheet tests (run from this folder;
needs python3-openpyxl and python3-xlwt)."""
import struct
import zipfile

import openpyxl
import xlwt

# The same sheet in both formats: a gap in the heading row, numbers, strings
# with leading zeros, empty cells, a value beyond the headings.
ROWS = [
    ["PLU Code", None, "PLU Name", "Price"],
    ["0010", 1, "Tea, green", 12.5],
    [20, None, "Caf\u00e9", 12],
    [None, None, None, None],
    [30.25, -0.001, "", 1234567890123],
]


def xlsx():
    book = openpyxl.Workbook()
    sheet = book.active
    for r, row in enumerate(ROWS, 1):
        for c, v in enumerate(row, 1):
            if v is not None and v != "":
                sheet.cell(row=r, column=c, value=v)
    sheet.cell(row=2, column=6, value=True)
    other = book.create_sheet("Second")
    other["A1"] = "not read"
    book.save("plain.xlsx")


def xls(name, protect=False):
    book = xlwt.Workbook()
    sheet = book.add_sheet("PLU")
    for r, row in enumerate(ROWS):
        for c, v in enumerate(row):
            if v is not None and v != "":
                sheet.write(r, c, v)
    book.add_sheet("Second").write(0, 0, "not read")
    if not protect:
        book.save(name)
        return
    # A FILEPASS record (XOR obfuscation) after the first BOF, the sheet
    # offsets moved by its length.
    data = bytearray(book.get_biff_data())
    bof_len = 4 + struct.unpack_from("<H", data, 2)[0]
    filepass = struct.pack("<HHHHH", 0x002F, 6, 0, 0x1234, 0x5678)
    out = data[:bof_len] + filepass + data[bof_len:]
    pos = 0
    while pos < len(out):
        rid, size = struct.unpack_from("<HH", out, pos)
        if rid == 0x0085:  # BOUNDSHEET: stream offset of the sheet's BOF
            off = struct.unpack_from("<I", out, pos + 4)[0]
            struct.pack_into("<I", out, pos + 4, off + len(filepass))
        pos += 4 + size
    doc = xlwt.CompoundDoc.XlsDoc()
    doc.save(name, bytes(out))


def handmade_xlsx():
    """Shared and inline strings, a rich-text run with a phonetic reading,
    a cached formula result, a boolean, a relationship target given from the
    package root, a first sheet that is not sheet1.xml."""
    files = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
        '<sheet name="Data" sheetId="2" r:id="rId7"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>'
        '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        '</Relationships>',
        "xl/sharedStrings.xml": '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
        '<si><t>Code</t></si><si><r><t>Ri</t></r><r><rPr><b/></rPr><t xml:space="preserve">ce &amp; more</t></r>'
        '<rPh sb="0" eb="1"><t>ignored</t></rPh></si><si><t>00042</t></si></sst>',
        "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>',
        "xl/worksheets/data.xml": '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<dimension ref="A1:Z99"/><sheetData>'
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>'
        '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2"><f>1+1</f><v>2</v></c><c r="C2" t="str"><f>"x"</f><v>x&lt;y</v></c>'
        '<c r="D2" t="b"><v>1</v></c><c r="E2" t="inlineStr"><is><t>inline \u00fc</t></is></c></row>'
        '<row r="4"><c><v>1.5E-3</v></c><c><v>0.1</v></c><c s="3"/></row>'
        '<row r="6"><c r="B6" s="1"/></row>'
        '</sheetData></worksheet>',
    }
    with zipfile.ZipFile("handmade.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            z.writestr(name, text.encode("utf-8"))


def broken():
    data = open("plain.xlsx", "rb").read()
    open("damaged.xlsx", "wb").write(data[: len(data) // 2])
    open("text.xls", "w").write("PLU Code,PLU Name\r\n10,Tea\r\n")
    # A password-protected workbook: a compound file with the encrypted package.
    sector = 512
    header = bytearray(sector)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHH", header, 24, 0x3E, 3, 0xFFFE, 9)
    struct.pack_into("<I", header, 44, 1)  # one FAT sector
    struct.pack_into("<I", header, 48, 1)  # directory at sector 1
    struct.pack_into("<I", header, 56, 4096)
    struct.pack_into("<I", header, 60, 0xFFFFFFFE)
    struct.pack_into("<I", header, 68, 0xFFFFFFFE)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, 0 if i == 0 else 0xFFFFFFFF)
    fat = bytearray(b"\xff" * sector)
    struct.pack_into("<II", fat, 0, 0xFFFFFFFD, 0xFFFFFFFE)
    directory = bytearray(sector)

    def entry(i, name, kind):
        raw = name.encode("utf-16-le") + b"\0\0"
        directory[i * 128 : i * 128 + len(raw)] = raw
        struct.pack_into("<HBB", directory, i * 128 + 64, len(raw), kind, 1)
        struct.pack_into("<III", directory, i * 128 + 68, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)

    entry(0, "Root Entry", 5)
    entry(1, "EncryptionInfo", 2)
    entry(2, "EncryptedPackage", 2)
    open("protected.xlsx", "wb").write(bytes(header + fat + directory))


xlsx()
xls("plain.xls")
xls("protected.xls", protect=True)
handmade_xlsx()
broken()
