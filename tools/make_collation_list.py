#!/usr/bin/env python3
"""Writes the collation facts of Pagewright from one place:

  base/CollationTable.cpp  the compiled-in tables (designators, SQL sort orders)
  base/collation.txt       the same facts as a list (name TAB id TAB code page),
                          shipped beside the executables as a user-editable
                          extension of the compiled table

Run from anywhere:  python3 tools/make_collation_list.py
Both outputs are checked in; rerun after editing the tables below.

THE COLLATION ID
----------------
SQL Server keeps a 32-bit collation id in the boot page (offset 488), in
every character column of the catalog (syscolpars.collationid, SQL Server
2000 syscolumns.collationid) and in every character sql_variant value. Read
as an unsigned number, it has this layout:

  bits  0-11  Windows collation designator index (SQL Server's own list)
  bit   12    ignore case            (_CI; clear: _CS)
  bit   13    ignore accent          (_AI; clear: _AS)
  bit   14    ignore kana type       (clear: _KS)
  bit   15    ignore width           (clear: _WS)
  bit   16    binary                 (_BIN)
  bit   17    binary, code point     (_BIN2)
  bit   18    UTF-8                  (_UTF8): char data is UTF-8, code page 65001
  bit   19    not seen set
  bits 20-23  collation version: 0 (2000), 1 (_90), 2 (_100), 3 (_140)
  bits 24-31  sort order id of a SQL collation; 0 for a Windows collation.
              A SQL collation keeps its Windows equivalent in bits 0-23.

Where each field comes from:
  * The flag byte and the version nibble follow the collation of the wire
    protocol, whose 20-bit LCID is replaced on disk by a 12-bit designator
    index: [MS-TDS] 2.2.5.1.2 "Collation Rule Definition" lists the flags in
    least-significant-bit order fIgnoreCase, fIgnoreAccent, fIgnoreKana,
    fIgnoreWidth, fBinary, fBinary2, fUTF8, then a 4-bit Version and the
    SortId byte (SOURCES["ms-tds"]).
  * COLLATIONPROPERTY(..., 'Version') is "derived from the version field of
    the collation ID" and is 0, 1 (_90), 2 (_100) or 3 (_140)
    (SOURCES["collationproperty"]).
  * The real files (SOURCES["corpus"]) prove: 0xD000 is _CI_AS (bits 12, 14,
    15: 53256 = Latin1_General_CI_AS, 53269, 53274, 53284 ...); 0xF000 is
    _CI_AI (61448, v655_northwind_script2008); 0x1000 alone is
    _CI_AS_KS_WS (4104 on sysschobjs.type, sysprivs.type ... of every
    catalog since 2005, the columns behind sys.objects.type, which is
    Latin1_General_CI_AS_KS_WS); 0x10000 is _BIN (65544 on the Service
    Broker and XML name columns, compared byte by byte); a SQL collation
    carries its sort order in the top byte and its Windows equivalent below
    (872468488 = 0x3400D008 = sort order 52 over Latin1_General_CI_AS;
    520142856 = 0x1F00C008 = sort order 31 over Latin1_General_CS_AS on
    sysftproperties.property_name).
  * The bits of _KS and _WS (14, 15) are always set together in the files;
    which is which follows the wire protocol's order. Neither changes the
    code page.
  * _SC (supplementary characters) of a version-1/2 collation without
    _UTF8 is not encoded in any bit known here (the wire protocol does not
    carry it either); names built here omit it. UTF-8 collations of
    version 2 are _SC by definition, so their names carry it.

THE DESIGNATOR INDEX
--------------------
No document lists the index. It was worked out from the files and fits
this rule: SQL Server 2000's designators ordered by language id (the low
16 bits of the LCID), a sort variant after its base (alphabetically by
name within one language id), index 0 unused. Every index the files hold
sits where the rule puts it:

    3  950 (Chinese_Taiwan_Stroke): v611_renthouse_a Renter.Name holds
       A4 70 A9 FA / A4 70 B5 D8 / A4 70 A7 F5, which read as the names
       小明 小華 小李 in 950 only (936, 949, 932 give broken or unrelated
       text); both files of this id come from Taiwanese sources.
    8  Latin1_General 1252 (Northwind, pubs, every catalog's system columns)
   21  Cyrillic_General 1251 (truth/text_samples.tsv, 13 rows)
   26  Turkish 1254 (truth/text_samples.tsv, 6 rows)
   27  Ukrainian 1251 (a file outside the corpus: 72 values, all Cyrillic,
       with the Ukrainian-only letters)
   32  Vietnamese (files from Vietnamese sources; no non-ASCII char value,
       so its code page 1258 is not proved)
   36  Chinese_PRC 936 (truth/text_samples.tsv, 9 rows)
   40  Modern_Spanish: the two backups of this id (pubs, Northwind) store
       the database's Unicode locale id 3082 (0x0C0A, Spanish - Modern
       Sort) beside its comparison style 0x00030001 in the backup set
       header, where the backup of a SQL_Latin1_General_CP1_CI_AS database
       stores 1033 (0x0409).

The rule needs exactly one of the three sort variants Hungarian_Technical,
Japanese_Unicode and Korean_Wansung_Unicode to be missing from 9 .. 20
(indexes 8 and 21 leave room for twelve designators, there are thirteen).
No file decides which. Japanese_Unicode is left out: with it out, every
index from 14 to 18 has the code page that at least two of the three
readings give. Japanese_Unicode (932) has no index here.

Designators first named in SQL Server 2005 and later (Kazakh_90,
Bashkir_100 ...) whose language id SQL Server 2000 did not have got new
indexes no file here shows; they are listed in NEW_DESIGNATORS with their
code pages but get no index, so their ids are reported as unknown. Later
generations of a 2000 designator (Latin1_General_100, Japanese_90,
Chinese_Simplified_Pinyin_100 ...) keep the 2000 index and set the version
field, so they resolve.

EVIDENCE of an index: "data" = proved by the bytes of a real file (name and
code page), "data-code-page" = code page proved, name by the rule,
"rule" = placed by the rule only.
"""

import os
import sys

# Every document a fact below comes from.
SOURCES = {
    "ms-tds": ("[MS-TDS] 2.2.5.1.2 Collation Rule Definition",
               "https://learn.microsoft.com/en-us/openspecs/windows_protocols/ms-tds/"
               "3d29e8dc-218a-42c6-9ba4-947ebca9fd7e"),
    "collationproperty": ("COLLATIONPROPERTY (Transact-SQL)",
                          "https://learn.microsoft.com/en-us/sql/t-sql/functions/"
                          "collation-functions-collationproperty-transact-sql"),
    "designators-2000": ("Windows Collation Designators (SQL Server 2000 Books Online)",
                         "http://technet.microsoft.com/en-us/library/aa176553(v=sql.80).aspx"),
    "windows-collation-name": ("Windows Collation Name (Transact-SQL), table of collation versions 100 and 90",
                               "https://learn.microsoft.com/en-us/sql/t-sql/statements/"
                               "windows-collation-name-transact-sql"),
    "sql-collation-name": ("SQL Server Collation Name (Transact-SQL)",
                           "https://learn.microsoft.com/en-us/previous-versions/sql/sql-server-2008-r2/"
                           "ms180175(v=sql.105)"),
    "selecting-sql-collation": ("Selecting a SQL Server Collation (sort order ids, sort order files "
                                "diction.437, nocase.850 ... naming the code page)",
                                "https://learn.microsoft.com/en-us/previous-versions/sql/sql-server-2008/"
                                "ms144250(v=sql.100)"),
    "locale-table": ("Locale Code Table (LCID and default ANSI code page)",
                     "https://learn.microsoft.com/en-us/previous-versions/windows/embedded/ms930130(v=msdn.10)"),
    "utf8": ("Collation and Unicode support: UTF-8 support (_UTF8 collations, SQL Server 2019)",
             "https://learn.microsoft.com/en-us/sql/relational-databases/collations/collation-and-unicode-support"),
    "corpus": ("The real data files of ../shared/corpus (MANIFEST.tsv collation ids, truth/text_samples.tsv, "
               "the catalogs' system columns, the backup set headers)", "../shared/corpus/README.md"),
}

# SQL Server 2000's Windows collation designators with the index they have in
# the collation id. Names and code pages: SOURCES["designators-2000"];
# LCIDs: SOURCES["locale-table"] (a sort variant's LCID carries its sort id in
# bits 16-19); later generations' names: SOURCES["windows-collation-name"].
# Code page 0: Unicode only (no char data).
#   (index, name, lcid, code page, evidence, {version: name of that generation})
DESIGNATORS = [
    (1, "Arabic", 0x0401, 1256, "rule", {2: "Arabic_100"}),
    (2, "Chinese_Taiwan_Bopomofo", 0x30404, 950, "rule",
     {1: "Chinese_Taiwan_Bopomofo_90", 2: "Chinese_Traditional_Bopomofo_100"}),
    (3, "Chinese_Taiwan_Stroke", 0x0404, 950, "data-code-page",
     {1: "Chinese_Taiwan_Stroke_90", 2: "Chinese_Traditional_Stroke_Count_100"}),
    (4, "Czech", 0x0405, 1250, "rule", {2: "Czech_100"}),
    (5, "Danish_Norwegian", 0x0406, 1252, "rule", {2: "Danish_Greenlandic_100"}),
    (6, "German_PhoneBook", 0x10407, 1252, "rule", {2: "German_PhoneBook_100"}),
    (7, "Greek", 0x0408, 1253, "rule", {2: "Greek_100"}),
    (8, "Latin1_General", 0x0409, 1252, "data", {1: "Latin1_General_90", 2: "Latin1_General_100"}),
    (9, "Traditional_Spanish", 0x040A, 1252, "rule", {2: "Traditional_Spanish_100"}),
    (10, "Finnish_Swedish", 0x040B, 1252, "rule", {2: "Finnish_Swedish_100"}),
    (11, "French", 0x040C, 1252, "rule", {2: "French_100"}),
    (12, "Hebrew", 0x040D, 1255, "rule", {2: "Hebrew_100"}),
    (13, "Hungarian", 0x040E, 1250, "rule", {2: "Hungarian_100"}),
    (14, "Hungarian_Technical", 0x1040E, 1250, "rule", {2: "Hungarian_Technical_100"}),
    (15, "Icelandic", 0x040F, 1252, "rule", {2: "Icelandic_100"}),
    (16, "Japanese", 0x0411, 932, "rule", {1: "Japanese_90", 2: "Japanese_XJIS_100", 3: "Japanese_XJIS_140"}),
    (17, "Korean_Wansung", 0x0412, 949, "rule", {1: "Korean_90", 2: "Korean_100"}),
    (18, "Korean_Wansung_Unicode", 0x10412, 949, "rule", {}),
    (19, "Polish", 0x0415, 1250, "rule", {2: "Polish_100"}),
    (20, "Romanian", 0x0418, 1250, "rule", {2: "Romanian_100"}),
    (21, "Cyrillic_General", 0x0419, 1251, "data", {2: "Cyrillic_General_100"}),
    (22, "Croatian", 0x041A, 1250, "rule", {2: "Croatian_100"}),
    (23, "Slovak", 0x041B, 1250, "rule", {2: "Slovak_100"}),
    (24, "Albanian", 0x041C, 1250, "rule", {2: "Albanian_100"}),
    (25, "Thai", 0x041E, 874, "rule", {2: "Thai_100"}),
    (26, "Turkish", 0x041F, 1254, "data", {2: "Turkish_100"}),
    (27, "Ukrainian", 0x0422, 1251, "data", {2: "Ukrainian_100"}),
    (28, "Slovenian", 0x0424, 1250, "rule", {2: "Slovenian_100"}),
    (29, "Estonian", 0x0425, 1257, "rule", {2: "Estonian_100"}),
    (30, "Latvian", 0x0426, 1257, "rule", {2: "Latvian_100"}),
    (31, "Lithuanian", 0x0427, 1257, "rule", {2: "Lithuanian_100"}),
    (32, "Vietnamese", 0x042A, 1258, "rule", {2: "Vietnamese_100"}),
    (33, "Macedonian", 0x042F, 1251, "rule", {1: "Macedonian_FYROM_90", 2: "Macedonian_FYROM_100"}),
    (34, "Georgian_Modern_Sort", 0x10437, 1252, "rule", {2: "Georgian_Modern_Sort_100"}),
    (35, "Hindi", 0x0439, 0, "rule", {1: "Indic_General_90", 2: "Indic_General_100"}),
    (36, "Chinese_PRC", 0x0804, 936, "data", {1: "Chinese_PRC_90", 2: "Chinese_Simplified_Pinyin_100"}),
    (37, "Chinese_PRC_Stroke", 0x20804, 936, "rule",
     {1: "Chinese_PRC_Stroke_90", 2: "Chinese_Simplified_Stroke_Order_100"}),
    (38, "Mexican_Trad_Spanish", 0x080A, 1252, "rule", {}),
    (39, "Lithuanian_Classic", 0x0827, 1257, "rule", {}),
    (40, "Modern_Spanish", 0x0C0A, 1252, "data", {2: "Modern_Spanish_100"}),
]

# Designators without an index known here (see above): name, LCID, code page.
# Sources: SOURCES["windows-collation-name"], SOURCES["designators-2000"].
NEW_DESIGNATORS = [
    ("Japanese_Unicode", 0x10411, 932),
    ("Azeri_Cyrillic_90", 0x082C, 1251), ("Azeri_Latin_90", 0x042C, 1254),
    ("Chinese_Hong_Kong_Stroke_90", 0x0C04, 950), ("Divehi_90", 0x0465, 0),
    ("Kazakh_90", 0x043F, 1251), ("Syriac_90", 0x045A, 0), ("Tatar_90", 0x0444, 1251),
    ("Uzbek_Latin_90", 0x0443, 1254),
    ("Alsatian_100", 0x0484, 1252), ("Assamese_100", 0x044D, 0), ("Bashkir_100", 0x046D, 1251),
    ("Bengali_100", 0x0445, 0), ("Bosnian_Cyrillic_100", 0x201A, 1251), ("Bosnian_Latin_100", 0x141A, 1250),
    ("Breton_100", 0x047E, 1252), ("Chinese_Traditional_Pinyin_100", 0x1404, 950),
    ("Chinese_Traditional_Stroke_Order_100", 0x21404, 950), ("Corsican_100", 0x0483, 1252),
    ("Dari_100", 0x048C, 1256), ("Frisian_100", 0x0462, 1252), ("Japanese_Bushu_Kakusu_100", 0x40411, 932),
    ("Japanese_Bushu_Kakusu_140", 0x40411, 932), ("Khmer_100", 0x0453, 0), ("Lao_100", 0x0454, 0),
    ("Maltese_100", 0x043A, 0), ("Maori_100", 0x0481, 0), ("Mapudungan_100", 0x047A, 1252),
    ("Mohawk_100", 0x047C, 1252), ("Nepali_100", 0x0461, 0), ("Norwegian_100", 0x0414, 1252),
    ("Pashto_100", 0x0463, 0), ("Persian_100", 0x0429, 1256), ("Romansh_100", 0x0417, 1252),
    ("Sami_Norway_100", 0x043B, 1252), ("Sami_Sweden_Finland_100", 0x083B, 1252),
    ("Serbian_Cyrillic_100", 0x0C1A, 1251), ("Serbian_Latin_100", 0x081A, 1250),
    ("Tamazight_100", 0x085F, 1252), ("Tibetan_100", 0x0451, 0), ("Turkmen_100", 0x0442, 1250),
    ("Uighur_100", 0x0480, 1256), ("Upper_Sorbian_100", 0x042E, 1252), ("Urdu_100", 0x0420, 1256),
    ("Welsh_100", 0x0452, 1252), ("Yakut_100", 0x0485, 1251), ("Yi_100", 0x0478, 0),
]

# SQL collations: sort order id, name, code page of the char data. Names and
# ids: SOURCES["sql-collation-name"]; code pages: the sort order file named in
# SOURCES["selecting-sql-collation"] (xxx.437, xxx.850, xxx.iso = 1252 ...)
# and the CPnnnn of the name (CP1 = 1252). The binary sort orders 80 ... 152
# (one per code page, "use any of the Windows collations with the code page of
# 1250, and binary order" for 80) come from the same two pages.
# The last field: the designator index of the Windows equivalent kept in bits
# 0-11 (by the name's sort rules; proved for 52 and 31 only).
SQL_COLLATIONS = [
    (30, "SQL_Latin1_General_CP437_BIN", 437, 8), (31, "SQL_Latin1_General_CP437_CS_AS", 437, 8),
    (32, "SQL_Latin1_General_CP437_CI_AS", 437, 8), (33, "SQL_Latin1_General_Pref_CP437_CI_AS", 437, 8),
    (34, "SQL_Latin1_General_CP437_CI_AI", 437, 8),
    (40, "SQL_Latin1_General_CP850_BIN", 850, 8), (41, "SQL_Latin1_General_CP850_CS_AS", 850, 8),
    (42, "SQL_Latin1_General_CP850_CI_AS", 850, 8), (43, "SQL_Latin1_General_Pref_CP850_CI_AS", 850, 8),
    (44, "SQL_Latin1_General_CP850_CI_AI", 850, 8), (49, "SQL_1xCompat_CP850_CI_AS", 850, 8),
    (51, "SQL_Latin1_General_CP1_CS_AS", 1252, 8), (52, "SQL_Latin1_General_CP1_CI_AS", 1252, 8),
    (53, "SQL_Latin1_General_Pref_CP1_CI_AS", 1252, 8), (54, "SQL_Latin1_General_CP1_CI_AI", 1252, 8),
    (55, "SQL_AltDiction_CP850_CS_AS", 850, 8), (56, "SQL_AltDiction_Pref_CP850_CI_AS", 850, 8),
    (57, "SQL_AltDiction_CP850_CI_AI", 850, 8), (58, "SQL_Scandinavian_Pref_CP850_CI_AS", 850, 10),
    (59, "SQL_Scandinavian_CP850_CS_AS", 850, 10), (60, "SQL_Scandinavian_CP850_CI_AS", 850, 10),
    (61, "SQL_AltDiction_CP850_CI_AS", 850, 8),
    (80, "SQL_Latin1_General_1250_BIN", 1250, 8),
    (81, "SQL_Latin1_General_CP1250_CS_AS", 1250, 8), (82, "SQL_Latin1_General_CP1250_CI_AS", 1250, 8),
    (83, "SQL_Czech_CP1250_CS_AS", 1250, 4), (84, "SQL_Czech_CP1250_CI_AS", 1250, 4),
    (85, "SQL_Hungarian_CP1250_CS_AS", 1250, 13), (86, "SQL_Hungarian_CP1250_CI_AS", 1250, 13),
    (87, "SQL_Polish_CP1250_CS_AS", 1250, 19), (88, "SQL_Polish_CP1250_CI_AS", 1250, 19),
    (89, "SQL_Romanian_CP1250_CS_AS", 1250, 20), (90, "SQL_Romanian_CP1250_CI_AS", 1250, 20),
    (91, "SQL_Croatian_CP1250_CS_AS", 1250, 22), (92, "SQL_Croatian_CP1250_CI_AS", 1250, 22),
    (93, "SQL_Slovak_CP1250_CS_AS", 1250, 23), (94, "SQL_Slovak_CP1250_CI_AS", 1250, 23),
    (95, "SQL_Slovenian_CP1250_CS_AS", 1250, 28), (96, "SQL_Slovenian_CP1250_CI_AS", 1250, 28),
    (104, "SQL_Latin1_General_1251_BIN", 1251, 8),
    (105, "SQL_Latin1_General_CP1251_CS_AS", 1251, 8), (106, "SQL_Latin1_General_CP1251_CI_AS", 1251, 8),
    (107, "SQL_Ukrainian_CP1251_CS_AS", 1251, 27), (108, "SQL_Ukrainian_CP1251_CI_AS", 1251, 27),
    (112, "SQL_Latin1_General_1253_BIN", 1253, 8),
    (113, "SQL_Latin1_General_CP1253_CS_AS", 1253, 8), (114, "SQL_Latin1_General_CP1253_CI_AS", 1253, 8),
    (120, "SQL_MixDiction_CP1253_CS_AS", 1253, 8), (121, "SQL_AltDiction_CP1253_CS_AS", 1253, 8),
    (122, "SQL_AltDiction2_CP1253_CS_AS", 1253, 8), (124, "SQL_Latin1_General_CP1253_CI_AI", 1253, 8),
    (128, "SQL_Latin1_General_1254_BIN", 1254, 8),
    (129, "SQL_Latin1_General_CP1254_CS_AS", 1254, 8), (130, "SQL_Latin1_General_CP1254_CI_AS", 1254, 8),
    (136, "SQL_Latin1_General_1255_BIN", 1255, 8),
    (137, "SQL_Latin1_General_CP1255_CS_AS", 1255, 8), (138, "SQL_Latin1_General_CP1255_CI_AS", 1255, 8),
    (144, "SQL_Latin1_General_1256_BIN", 1256, 8),
    (145, "SQL_Latin1_General_CP1256_CS_AS", 1256, 8), (146, "SQL_Latin1_General_CP1256_CI_AS", 1256, 8),
    (152, "SQL_Latin1_General_1257_BIN", 1257, 8),
    (153, "SQL_Latin1_General_CP1257_CS_AS", 1257, 8), (154, "SQL_Latin1_General_CP1257_CI_AS", 1257, 8),
    (155, "SQL_Estonian_CP1257_CS_AS", 1257, 29), (156, "SQL_Estonian_CP1257_CI_AS", 1257, 29),
    (157, "SQL_Latvian_CP1257_CS_AS", 1257, 30), (158, "SQL_Latvian_CP1257_CI_AS", 1257, 30),
    (159, "SQL_Lithuanian_CP1257_CS_AS", 1257, 31), (160, "SQL_Lithuanian_CP1257_CI_AS", 1257, 31),
    (183, "SQL_Danish_Pref_CP1_CI_AS", 1252, 5), (184, "SQL_SwedishPhone_Pref_CP1_CI_AS", 1252, 10),
    (185, "SQL_SwedishStd_Pref_CP1_CI_AS", 1252, 10), (186, "SQL_Icelandic_Pref_CP1_CI_AS", 1252, 15),
    (210, "SQL_EBCDIC037_CP1_CS_AS", 1252, 8), (211, "SQL_EBCDIC273_CP1_CS_AS", 1252, 8),
    (212, "SQL_EBCDIC277_CP1_CS_AS", 1252, 8), (213, "SQL_EBCDIC278_CP1_CS_AS", 1252, 8),
    (214, "SQL_EBCDIC280_CP1_CS_AS", 1252, 8), (215, "SQL_EBCDIC284_CP1_CS_AS", 1252, 8),
    (216, "SQL_EBCDIC285_CP1_CS_AS", 1252, 8), (217, "SQL_EBCDIC297_CP1_CS_AS", 1252, 8),
]

# The id layout (see the top of this file).
IGNORE_CASE, IGNORE_ACCENT, IGNORE_KANA, IGNORE_WIDTH = 0x1000, 0x2000, 0x4000, 0x8000
BINARY, BINARY2, UTF8 = 0x10000, 0x20000, 0x40000
VERSION_SHIFT, SORT_ID_SHIFT = 20, 24
VERSION_SUFFIX = {1: "_90", 2: "_100", 3: "_140"}

# Ids the real files hold, with what they are (SOURCES["corpus"]).
CORPUS_IDS = {
    53251: ("Chinese_Taiwan_Stroke_CI_AS", 950), 53256: ("Latin1_General_CI_AS", 1252),
    53269: ("Cyrillic_General_CI_AS", 1251), 53274: ("Turkish_CI_AS", 1254),
    53275: ("Ukrainian_CI_AS", 1251), 53280: ("Vietnamese_CI_AS", 1258),
    53284: ("Chinese_PRC_CI_AS", 936), 53288: ("Modern_Spanish_CI_AS", 1252),
    61448: ("Latin1_General_CI_AI", 1252), 4104: ("Latin1_General_CI_AS_KS_WS", 1252),
    65544: ("Latin1_General_BIN", 1252), 520142856: ("SQL_Latin1_General_CP437_CS_AS", 437),
    872468488: ("SQL_Latin1_General_CP1_CI_AS", 1252),
}


def generation_name(designator, version):
    """The designator name of one generation (a later name where it changed)."""
    _, base, _, _, _, names = designator
    if version == 0:
        return base
    return names.get(version, base + VERSION_SUFFIX[version])


def styles():
    """(suffix, flags) of every comparison style of a generation."""
    yield "_BIN", BINARY
    yield "_BIN2", BINARY2  # every generation has it since SQL Server 2005
    for case in ("CI", "CS"):
        for accent in ("AI", "AS"):
            for kana in ("", "_KS"):
                for width in ("", "_WS"):
                    flags = (IGNORE_CASE if case == "CI" else 0) | (IGNORE_ACCENT if accent == "AI" else 0)
                    flags |= 0 if kana else IGNORE_KANA
                    flags |= 0 if width else IGNORE_WIDTH
                    yield f"_{case}_{accent}{kana}{width}", flags


def windows_entries():
    for designator in DESIGNATORS:
        index, _, _, code_page, _, names = designator
        for version in [0] + sorted(names):
            prefix = generation_name(designator, version)
            base = index | (version << VERSION_SHIFT)
            for suffix, flags in styles():
                yield prefix + suffix, base | flags, code_page
                # UTF-8 variants (SQL Server 2019, SOURCES["utf8"]): version 2
                # and 3, not _BIN; also for the Unicode-only designators.
                if version >= 2 and not flags & BINARY:
                    sc = "_SC" if version == 2 and not flags & BINARY2 else ""
                    yield prefix + suffix + sc + "_UTF8", base | flags | UTF8, 65001


def sql_flags(name):
    if name.endswith("_BIN"):
        return BINARY
    flags = IGNORE_KANA | IGNORE_WIDTH
    flags |= IGNORE_CASE if "_CI_" in name else 0
    flags |= IGNORE_ACCENT if name.endswith("_AI") else 0
    return flags


def sql_entries():
    for sort_id, name, code_page, index in SQL_COLLATIONS:
        yield name, (sort_id << SORT_ID_SHIFT) | sql_flags(name) | index, code_page


def check(entries):
    by_id = {}
    for name, collation_id, code_page in entries:
        if collation_id in by_id:
            sys.exit(f"duplicate id {collation_id}: {by_id[collation_id][0]} and {name}")
        by_id[collation_id] = (name, code_page)
    for collation_id, expected in CORPUS_IDS.items():
        if by_id.get(collation_id) != expected:
            sys.exit(f"id {collation_id} should be {expected}, the table gives {by_id.get(collation_id)}")
    indexes = [d[0] for d in DESIGNATORS]
    if indexes != sorted(set(indexes)) or max(indexes) >= 1 << 12:
        sys.exit("designator indexes must be unique, ascending and below 4096")


def signed32(value):
    return value - (1 << 32) if value >= 1 << 31 else value


def c_string(text):
    return '"' + text + '"' if text is not None else "nullptr"


def write_cpp(path):
    lines = [
        "// Generated by tools/make_collation_list.py; do not edit. The facts, the",
        "// layout of the collation id and the documents they come from are",
        "// written down in that script.",
        "",
        '#include "base/CollationTable.h"',
        "",
        "namespace pw::collation {",
        "",
        "// Windows collation designators by their index in the collation id.",
        "// Sources: " + SOURCES["designators-2000"][0] + ", " + SOURCES["designators-2000"][1],
        "//          " + SOURCES["windows-collation-name"][0] + ", " + SOURCES["windows-collation-name"][1],
        "//          " + SOURCES["corpus"][0],
        "const Designator kDesignators[] = {",
    ]
    for designator in DESIGNATORS:
        index, name, lcid, code_page, evidence, names = designator
        generations = ", ".join(c_string(names.get(v)) for v in (1, 2, 3))
        evidence_enum = {"data": "Evidence::Data", "data-code-page": "Evidence::DataCodePage",
                         "rule": "Evidence::Rule"}[evidence]
        lines.append(f'    {{{index}, "{name}", {{{generations}}}, 0x{lcid:05X}, {code_page}, {evidence_enum}}},')
    lines += [
        "};",
        "const size_t kDesignatorCount = sizeof(kDesignators) / sizeof(kDesignators[0]);",
        "",
        "// SQL collations by sort order id (bits 24-31 of the collation id).",
        "// Sources: " + SOURCES["sql-collation-name"][0] + ", " + SOURCES["sql-collation-name"][1],
        "//          " + SOURCES["selecting-sql-collation"][0] + ", " + SOURCES["selecting-sql-collation"][1],
        "const SqlSortOrder kSqlSortOrders[] = {",
    ]
    for sort_id, name, code_page, _ in SQL_COLLATIONS:
        lines.append(f'    {{{sort_id}, "{name}", {code_page}}},')
    lines += [
        "};",
        "const size_t kSqlSortOrderCount = sizeof(kSqlSortOrders) / sizeof(kSqlSortOrders[0]);",
        "",
        "}  // namespace pw::collation",
        "",
    ]
    with open(path, "w", newline="\n", encoding="ascii") as out:
        out.write("\n".join(lines))


def main():
    entries = list(windows_entries()) + list(sql_entries())
    check(entries)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write_cpp(os.path.join(root, "base", "CollationTable.cpp"))
    list_path = os.path.join(root, "base", "collation.txt")
    with open(list_path, "w", newline="\n", encoding="ascii") as out:
        for name, collation_id, code_page in sorted(entries, key=lambda e: e[0].lower()):
            out.write(f"{name}\t{signed32(collation_id)}\t{code_page}\n")
    print(f"{len(DESIGNATORS)} designators, {len(SQL_COLLATIONS)} SQL sort orders, "
          f"{len(entries)} collations written to {list_path}")


if __name__ == "__main__":
    main()
