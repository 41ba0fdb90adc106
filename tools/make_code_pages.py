#!/usr/bin/env python3
"""Writes io/YCodePages.inc, the 28 single-byte code pages of the text encodings.

Each page is its names (first name first, at most 6, the rest of the 7 slots
null) and the characters of the bytes 0x80 to 0xFF; the bytes 0x00 to 0x7F are
ASCII in every page and not stored. A byte that the published mapping leaves
undefined is U+FFFD. The mappings come from Python's codecs, with the changes
listed in PAGES (the 1987 ISO 8859-7, the 1988 ISO 8859-8, Roman-8 without
the C1 controls); every page is then checked against what is known of it.

Usage: tools/make_code_pages.py [output path]   (default: io/YCodePages.inc)
"""

import os
import sys

UNDEFINED = 0xFFFD
MAX_NAMES = 7

# (names, Python codec, {byte: character} changes to the codec's mapping)
PAGES = [
    (["KOI8-R"], "koi8_r", {}),
    (["KOI8-U", "KOI8-RU"], "koi8_u", {}),
    (["ISO-8859-2", "latin2", "iso-ir-101"], "iso8859_2", {}),
    (["ISO-8859-3", "latin3", "iso-ir-109"], "iso8859_3", {}),
    (["ISO-8859-4", "latin4", "iso-ir-110"], "iso8859_4", {}),
    (["ISO-8859-5", "cyrillic", "iso-ir-144"], "iso8859_5", {}),
    (["ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"], "iso8859_6", {}),
    # The 1987 edition: no euro, drachma or ypogegrammeni.
    (["ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"], "iso8859_7",
     {0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED}),
    # The 1988 edition: overline at 0xAF, no direction marks.
    (["ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"], "iso8859_8",
     {0xAF: 0x203E, 0xFD: UNDEFINED, 0xFE: UNDEFINED}),
    (["ISO-8859-9", "iso-ir-148", "latin5"], "iso8859_9", {}),
    (["ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"], "iso8859_10", {}),
    (["ISO-8859-13"], "iso8859_13", {}),
    (["ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"], "iso8859_14", {}),
    (["ISO-8859-16", "iso-ir-226", "latin10"], "iso8859_16", {}),
    (["IBM850", "CP850"], "cp850", {}),
    (["IBM874", "CP874"], "cp874", {}),
    (["IBM866", "CP866"], "cp866", {}),
    (["windows-1250", "CP1250"], "cp1250", {}),
    (["windows-1251", "CP1251"], "cp1251", {}),
    (["windows-1252", "CP1252", "ISO-8859-1"], "cp1252", {}),
    (["windows-1253", "CP1253"], "cp1253", {}),
    (["windows-1254", "CP1254"], "cp1254", {}),
    (["windows-1255", "CP1255"], "cp1255", {}),
    (["windows-1256", "CP1256"], "cp1256", {}),
    (["windows-1257", "CP1257"], "cp1257", {}),
    (["windows-1258", "CP1258"], "cp1258", {}),
    (["Apple Roman"], "mac_roman", {}),
    # Python maps 0x80 to 0x9F to the C1 controls; HP leaves them undefined.
    (["roman8", "hp-roman8"], "hp_roman8", {b: UNDEFINED for b in range(0x80, 0xA0)}),
]

# Facts stated for single pages: (first name, byte, character).
KNOWN = [
    ("KOI8-R", 0xC1, 0x0430),
    ("ISO-8859-7", 0xA4, UNDEFINED), ("ISO-8859-7", 0xA5, UNDEFINED), ("ISO-8859-7", 0xAA, UNDEFINED),
    ("ISO-8859-8", 0xAF, 0x203E), ("ISO-8859-8", 0xFD, UNDEFINED), ("ISO-8859-8", 0xFE, UNDEFINED),
    ("IBM874", 0x80, 0x20AC),
    ("windows-1252", 0x80, 0x20AC),
    ("Apple Roman", 0xDB, 0x20AC), ("Apple Roman", 0xF0, 0xF8FF),
] + [("roman8", b, UNDEFINED) for b in range(0x80, 0xA0)]

# Pages that the published mapping defines completely.
FULLY_DEFINED = ["KOI8-R", "KOI8-U", "ISO-8859-2", "ISO-8859-4", "ISO-8859-5", "ISO-8859-9", "ISO-8859-10",
                 "ISO-8859-13", "ISO-8859-14", "ISO-8859-16", "IBM850", "IBM866", "windows-1256", "Apple Roman"]


def upper_half(codec, changes):
    table = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            text = chr(UNDEFINED)
        if len(text) != 1:
            sys.exit("%s: byte 0x%02X decodes to %d characters" % (codec, byte, len(text)))
        table.append(ord(text))
    for byte, character in changes.items():
        table[byte - 0x80] = character
    return table


def check(pages):
    if len(pages) != 28:
        sys.exit("expected 28 code pages, have %d" % len(pages))
    seen = set()
    for names, table in pages:
        if not 1 <= len(names) <= MAX_NAMES - 1:
            sys.exit("%s: %d names" % (names[0], len(names)))
        for name in names:
            key = name.lower()
            if key in seen:
                sys.exit("name %s is used twice" % name)
            seen.add(key)
        defined = [c for c in table if c != UNDEFINED]
        if len(defined) != len(set(defined)):
            sys.exit("%s: two bytes map to one character" % names[0])
        if any(c < 0x80 or 0xD800 <= c <= 0xDFFF for c in table):
            sys.exit("%s: a byte from 0x80 up maps to ASCII or a surrogate" % names[0])
    by_name = {names[0]: table for names, table in pages}
    for name, byte, character in KNOWN:
        if by_name[name][byte - 0x80] != character:
            sys.exit("%s: byte 0x%02X is U+%04X, expected U+%04X"
                     % (name, byte, by_name[name][byte - 0x80], character))
    for name in FULLY_DEFINED:
        if UNDEFINED in by_name[name]:
            sys.exit("%s: has undefined bytes" % name)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "io", "YCodePages.inc")
    pages = [(names, upper_half(codec, changes)) for names, codec, changes in PAGES]
    check(pages)
    lines = [
        "// Generated by tools/make_code_pages.py; do not edit.",
        "// The 28 code pages in their order: names (first name first, then null), then the",
        "// characters of the bytes 0x80 to 0xFF (U+FFFD where the page defines none).",
    ]
    for names, table in pages:
        slots = ['"%s"' % name for name in names] + ["nullptr"] * (MAX_NAMES - len(names))
        lines.append("{{%s}," % ", ".join(slots))
        for row in range(0, 128, 8):
            end = "}}," if row == 120 else ""
            prefix = " {" if row == 0 else "  "
            lines.append(prefix + ", ".join("0x%04X" % c for c in table[row:row + 8]) + ("," if not end else "") + end)
    with open(output, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
