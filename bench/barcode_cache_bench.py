#!/usr/bin/python3
"""A list with a QR code per row, as a user renders it: `kavrelin render` of
10,000 rows from a real SQLite store through ODBC, the code made from a
field of each row. The rows of one list repeat ten values, so the report
run's barcode cache (platform/render/barcode.h) encodes ten codes; the
baseline, in the same run (medians of interleaved rounds), is the same list
with every value different, so every row is encoded, as every row was
before the cache. Both lists have the same rows, pages and code sizes
(values of one length). Printed: each time and the ratio baseline / cached,
for a PDF and for a .txt (where the 20 mm code shows its value).

usage: bench/barcode_cache_bench.py BUILD [--rounds R]
  BUILD is a native build (its tools/kavrelin is used).
"""
import argparse
import os
import shutil
import sqlite3
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engine_render_bench as bench  # noqa: E402  (the store and timing helpers)

ROWS = 10000
REPEATING, DIFFERENT = 9101, 9102
SQL_ID, ITEM_ID = 92, 92

TEMPLATE = """{"kavrelin_template": 1, "name": "Belge Listesi",
  "detail": {"height_um": 22000, "components": [
    {"kind": "field", "pipeline": "Pip_Rapor", "field": "UNVAN", "width_um": 100000,
     "height_um": 5000, "font": {"size_pt": 9}},
    {"kind": "barcode", "symbology": "qr", "pipeline": "Pip_Rapor", "field": "KOD",
     "left_um": 120000, "width_um": 20000, "height_um": 20000}]}}"""


def code(index):
    return "https://dogrula.example/belge?sayi=2026/%05d" % index


def add_lists(store):
    adr = sqlite3.connect(os.path.join(store, "adr.db"))
    adr.execute("CREATE TABLE kodlar (KURUMNO NUMBER(9), SIRA NUMBER(9), UNVAN VARCHAR2(80),"
                " KOD VARCHAR2(80))")
    for member, value in ((REPEATING, lambda index: code(index % 10)), (DIFFERENT, code)):
        adr.executemany("INSERT INTO kodlar VALUES (?, ?, ?, ?)",
                        ((member, index, "Üye %d" % index, value(index))
                         for index in range(1, ROWS + 1)))
    adr.execute("CREATE INDEX kodlar_kurum ON kodlar (KURUMNO, SIRA)")
    adr.commit()
    adr.close()
    rapor = sqlite3.connect(os.path.join(store, "rapor.db"))
    rapor.execute("INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (?, ?, ?, ?)",
                  (SQL_ID, "Belge Listesi",
                   "SELECT K.UNVAN, K.KOD FROM ADR.KODLAR K WHERE K.KURUMNO = :KURUMNO"
                   " ORDER BY K.SIRA", "benchmark"))
    rapor.execute("INSERT INTO rb_item VALUES (?, 0, 'Belge Listesi', 0, 1, 45650.5, 0, ?, ?, 'U',"
                  " 'Belge Listesi', 'R')", (ITEM_ID, TEMPLATE, SQL_ID))
    rapor.commit()
    rapor.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    kavrelin = os.path.join(build, "tools", "kavrelin")
    folder = os.path.join(build, "bench", "barcode-bench")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    store = bench.make_store(kavrelin, folder)
    add_lists(store)
    env = bench.environment(folder, store)
    for extension in ("pdf", "txt"):
        times = {REPEATING: [], DIFFERENT: []}
        for _ in range(arguments.rounds):
            for member in (REPEATING, DIFFERENT):
                out = os.path.join(folder, "list-%d.%s" % (member, extension))
                times[member].append(bench.wall_time(
                    [kavrelin, "render", "--member", str(member), "--sql", str(SQL_ID),
                     "--item", str(ITEM_ID), "--out", out], env))
        cached, baseline = (statistics.median(times[member]) for member in (REPEATING, DIFFERENT))
        print("%s, %d rows: ten repeating codes %.0f ms, all different %.0f ms: %.2f"
              % (extension, ROWS, cached * 1000, baseline * 1000, baseline / cached))


if __name__ == "__main__":
    sys.exit(main())
