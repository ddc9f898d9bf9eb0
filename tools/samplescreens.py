"""Touch screens and graphic logos of the sample models: the REG screen, empty
screens, the look-up screens and the pixel rows of the sample logos."""


# Touch screens: the grid of a model (columns, rows, cell size, origin).
TOUCH_GRIDS = {203: (11, 12, 68, 62, 277, 25), 210: (6, 13, 68, 37, 233, 1), 220: (11, 12, 68, 62, 277, 25)}
# The two-layout models (option 1214 "1"): an order taker of 11 x 12 and a cashier station.
TWO_LAYOUT = {203, 220}
TOUCH_KEY_RECORDS = {5101: 5110, 5102: 5111, 5103: 5112, 5104: 5113, 5131: 5141, 5132: 5142, 5133: 5143}


# The PLU buttons of the large samples (9011, PLUs 10, 20, 30): caption,
# back colour, font colour.
TOUCH_PLU_BUTTONS = {10: ("COFFEE", "F800", "FFFF"), 20: ("TEA", "07E0", "0000"), 30: ("JUICE", "001F", "FFFF")}


def sw4(value):
    """Four hexadecimal digits, low byte first."""
    return "%02X%02X" % (value & 0xFF, (value >> 8) & 0xFF)


def button_name(text, large=False, width=16):
    name = text.ljust(width, "\x60")[:width]
    return name[:-1] + "\xff" if large else name


def reg_screen(model):
    """The REG screen of a model: hard PLU keys, function keys of several sizes
    and colours, two large captions; every other cell an empty one-cell key.
    Keys are (column, row of the bottom-left cell, width, height, code, caption,
    large, back colour, font colour)."""
    cols, rows, cw, ch, ox, oy = TOUCH_GRIDS[model]
    keys = []
    for i in range(10):
        plu = i + 1
        if plu in TOUCH_PLU_BUTTONS:
            # A PLU with a button (9011) shows it on its hard key: the key's
            # line holds the button's caption and colours.
            caption, back, font = TOUCH_PLU_BUTTONS[plu]
            keys.append((1 + i // 5, 1 + i % 5, 1, 1, 4096 + i, caption, False, back, font))
        else:
            keys.append((1 + i // 5, 1 + i % 5, 1, 1, 4096 + i, "PLU %d" % plu, False, "07E0", "0000"))
    keys += [
        (cols - 1, rows, 2, 2, 0x0105, "CASH", True, "F800", "FFFF"),
        (cols - 1, rows - 2, 2, 1, 0x0109, "TOTAL", False, "001F", "FFFF"),
        (cols - 3, rows, 2, 1, 0x0106, "SUBTOTAL", False, "FFE0", "0000"),
        (cols - 3, rows - 1, 1, 1, 0x0103, "CLEAR", False, "8410", "FFFF"),
        (cols - 2, rows - 1, 1, 1, 0x0104, "VOID", False, "8410", "FFFF"),
        (1, rows, 2, 3, 0x010A, "PRICE SHIFT", True, "F81F", "FFFF"),
    ]
    key_at = {}
    covered = set()
    for k in keys:
        col, row, w, h = k[:4]
        key_at[(col, row)] = k
        for c in range(col, col + w):
            for r in range(row - h + 1, row + 1):
                if (c, r) != (col, row):
                    covered.add((c, r))
    key_lines, pos_lines = [], []
    for n in range(1, cols * rows + 1):
        col, row = (n - 1) // rows + 1, rows - (n - 1) % rows
        x, y = (col - 1) * cw + ox, (rows - row) * ch + oy
        if (col, row) in covered:
            key_lines.append("O0000\tB0000\tC0000\tN" + button_name(""))
            pos_lines.append("H%s\tV%s\tI00\tW00\tD0000" % (sw4(x), sw4(y)))
            continue
        k = key_at.get((col, row), (col, row, 1, 1, 0, "", False, "C618", "0000"))
        _c, _r, w, h, code, caption, large, back, font = k
        key_lines.append("O%s\tB%s\tC%s\tN%s" % (back, font, sw4(code), button_name(caption, large)))
        pos_lines.append("H%s\tV%s\tI%02X\tW%02X\tD0000" % (sw4(x), sw4(y), w * cw, h * ch))
    return key_lines, pos_lines


def empty_screen(model, count):
    cols, rows, cw, ch, ox, oy = TOUCH_GRIDS[model]
    keys, positions = [], []
    for n in range(1, count + 1):
        col, row = (n - 1) // rows + 1, rows - (n - 1) % rows
        keys.append("O0000\tB0000\tC0000\tN" + button_name(""))
        positions.append("H%s\tV%s\tI%02X\tW%02X\tD0000"
                         % (sw4((col - 1) * cw + ox), sw4((rows - row) * ch + oy), cw, ch))
    return keys, positions


def touch_lines(model, key_code):
    cols, rows = TOUCH_GRIDS[model][:2]
    if key_code == 5101:
        return reg_screen(model)
    if key_code in (5131, 5132, 5133):
        return empty_screen(model, 99 if model in TWO_LAYOUT else 0)
    return empty_screen(model, cols * rows)


# Look-up screen 2: one screen per look-up PLU (7004 record s + 1 for screen
# s), each key's position line (5114) followed by its key line (5107). The
# first keys of a screen show its look-up PLU's items (code 1000 hex plus the
# item's index); the sample writes the screens of the two records with items.
LOOKUP_SCREEN_ITEMS = [[10, 20, 30], [40, 50]]


def lookup_screens(model):
    cols, rows = TOUCH_GRIDS[model][:2]
    keys_per_screen = 132 if model in TWO_LAYOUT else cols * rows
    _keys, positions = empty_screen(model, keys_per_screen)
    out = []
    for s, items in enumerate(LOOKUP_SCREEN_ITEMS):
        for k in range(keys_per_screen):
            n = s * keys_per_screen + k + 1
            if k < len(items):
                key = "OFFE0\tB0000\tC%s\tN%s" % (sw4(0x1000 + k), button_name("PLU %d" % (items[k] // 10)))
            else:
                key = "O0000\tB0000\tC0000\tN" + button_name("")
            if model in TWO_LAYOUT and k == keys_per_screen - 1:
                key += "\tF00"     # the screen's layout: order taker
            out.append("5114:%d/%s" % (n, positions[k]))
            out.append("5107:%d/%s" % (n, key))
    return out


# A few 8-bit colour codes (3 bits red, 3 green, 2 blue): black, white, red,
# green, blue, yellow, cyan, magenta, greys and darker shades.
COLOUR_CODES = [0x00, 0xFF, 0xE0, 0x1C, 0x03, 0xFC, 0x1F, 0xE3,
                0x92, 0x49, 0x80, 0x10, 0x02, 0x90, 0x12, 0x82]

# Capital letters of a 5 x 7 font, one row a string.
LOGO_FONT = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    " ": ["00000"] * 7,
}

LOGO_WIDTH, LOGO_HEIGHT = 288, 144


def logo_black(x, y, text):
    """A pixel of the sample logo: a double frame and the text in letters six
    pixels a dot, centred."""
    if x < 3 or y < 3 or x >= LOGO_WIDTH - 3 or y >= LOGO_HEIGHT - 3:
        return True
    if 7 <= x < LOGO_WIDTH - 7 and 7 <= y < LOGO_HEIGHT - 7 and \
            (x < 9 or y < 9 or x >= LOGO_WIDTH - 9 or y >= LOGO_HEIGHT - 9):
        return True
    dot = 6
    left = (LOGO_WIDTH - (len(text) * 6 - 1) * dot) // 2
    top = (LOGO_HEIGHT - 7 * dot) // 2
    col, row = (x - left) // dot, (y - top) // dot
    if x < left or y < top or row >= 7 or col >= len(text) * 6 - 1 or col % 6 == 5:
        return False
    return LOGO_FONT[text[col // 6]][row][col % 6] == "1"


def logo_row(y, code):
    """Pixel row y of a sample logo as hex pairs, bit 0 the leftmost pixel of
    its byte, a set bit black."""
    text = "ORVIK" if code == 411 else "WELL"
    out = []
    for byte in range(LOGO_WIDTH // 8):
        value = 0
        for bit in range(8):
            if logo_black(byte * 8 + bit, y, text):
                value |= 1 << bit
        out.append("%02X" % value)
    return "".join(out)
