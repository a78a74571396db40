#!/usr/bin/python3
"""An edit's round trip in the designer, as the author's browser makes it:
the whole template sent to `kavrelin designer` over loopback, checked by the
strict loader and the store fit, laid out for the member and its first page
drawn as SVG, the answer read back. The report is the member list of
engine_render_bench (uye_listesi.json) over 1,000 rows of a real SQLite
store through ODBC; each edit moves a detail field by a millimetre, so no
two requests are the same template.
  baseline   `kavrelin template preview FILE --item I --member N --out F.pdf`,
             the author's loop before the designer (one render per save),
             started as a user starts it, in the same run.
Goal: the round trip's median and worst <= 100 ms; reported with its ratio
to the baseline.
usage: bench/designer_bench.py BUILD [--edits N] [--rounds R]
  BUILD is a native build (its tools/kavrelin is used). Exit status 1 when
  the goal is missed.
"""
import argparse
import http.client
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engine_render_bench as render_bench  # noqa: E402 (the same store and environment)

MEMBER, ROWS = 9001, 1000
SQL_ID, ITEM_ID = 91, 91
GOAL_MS = 100.0


def make_store(kavrelin, folder):
    """The demo store with a 1k-row member list and its report."""
    store = os.path.join(folder, "store")
    subprocess.run([kavrelin, "store", "init", store], check=True, stdout=subprocess.DEVNULL)
    adr = sqlite3.connect(os.path.join(store, "adr.db"))
    adr.execute("CREATE TABLE liste (KURUMNO NUMBER(9), SIRA NUMBER(9), UNVAN VARCHAR2(80),"
                " YER VARCHAR2(40), AIDAT NUMBER(15,2))")
    adr.executemany("INSERT INTO liste VALUES (?, ?, ?, ?, ?)",
                    ((MEMBER, index) + render_bench.row_text(index) for index in range(1, ROWS + 1)))
    adr.commit()
    adr.close()
    rapor = sqlite3.connect(os.path.join(store, "rapor.db"))
    with open(os.path.join(HERE, "uye_listesi.json"), encoding="utf-8") as file:
        template = file.read()
    rapor.execute("INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (?, ?, ?, ?)",
                  (SQL_ID, "Üye Listesi",
                   "SELECT LISTE.UNVAN, LISTE.YER, LISTE.AIDAT FROM ADR.LISTE LISTE"
                   " WHERE LISTE.KURUMNO = :KURUMNO ORDER BY LISTE.SIRA", "benchmark"))
    rapor.execute("INSERT INTO rb_item VALUES (?, 0, 'Üye Listesi', 0, 1, 45650.5, 0, ?, ?, 'U',"
                  " 'Üye Listesi', 'R')", (ITEM_ID, template, SQL_ID))
    rapor.commit()
    rapor.close()
    return store


class Designer:
    """`kavrelin designer` on the file, and a keep-alive connection to it
    holding the token's cookie, as the browser holds it."""

    def __init__(self, kavrelin, file, env):
        self.process = subprocess.Popen(
            [kavrelin, "designer", file, "--item", str(ITEM_ID), "--member", str(MEMBER)],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "http://" not in line:
            raise SystemExit("the designer printed no address: " + line + self.process.stderr.read())
        address = line.split("kavrelin designer: ", 1)[1].strip()
        host_port = address.split("//", 1)[1].split("/", 1)[0]
        self.host, port = host_port.split(":")
        self.port = int(port)
        self.connection = http.client.HTTPConnection(self.host, self.port)
        self.connection.request("GET", address.split(host_port, 1)[1])
        response = self.connection.getresponse()
        response.read()
        self.cookie = response.getheader("Set-Cookie").split(";", 1)[0]

    def check(self, tree):
        body = json.dumps({"template": tree, "page": 0}).encode()  # one write with the headers
        started = time.perf_counter()
        self.connection.request("POST", "/api/check", body, {
            "Host": "%s:%d" % (self.host, self.port), "Cookie": self.cookie,
            "Content-Type": "application/json"})
        response = self.connection.getresponse()
        answer = json.loads(response.read())
        elapsed = (time.perf_counter() - started) * 1000
        if response.status != 200 or answer["faults"] or not answer.get("svg"):
            raise SystemExit("the check failed: %s" % json.dumps(answer)[:500])
        return elapsed, answer

    def close(self):
        self.connection.close()
        self.process.terminate()
        self.process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--edits", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    kavrelin = os.path.join(os.path.abspath(options.build), "tools", "kavrelin")
    with tempfile.TemporaryDirectory(prefix="kavrelin-designer-bench-") as folder:
        store = make_store(kavrelin, folder)
        env = render_bench.environment(folder, store)
        file = os.path.join(folder, "liste.json")
        with open(os.path.join(HERE, "uye_listesi.json"), encoding="utf-8") as source:
            tree = json.load(source)
        with open(file, "w", encoding="utf-8") as out:
            json.dump(tree, out)
        designer = Designer(kavrelin, file, env)
        try:
            _, answer = designer.check(tree)
            pages = answer["page_count"]
            trips, previews = [], []
            field = tree["detail"]["components"][1]
            for _ in range(options.rounds):
                for edit in range(options.edits // options.rounds):
                    field["left_um"] = 90000 + (edit % 10) * 1000
                    trips.append(designer.check(tree)[0])
                started = time.perf_counter()
                subprocess.run([kavrelin, "template", "preview", file, "--item", str(ITEM_ID),
                                "--member", str(MEMBER), "--out", os.path.join(folder, "p.pdf")],
                               env=env, check=True, stderr=subprocess.DEVNULL)
                previews.append((time.perf_counter() - started) * 1000)
        finally:
            designer.close()
    median, worst = statistics.median(trips), max(trips)
    preview = statistics.median(previews)
    print("designer edit round trip, %d rows (%d pages), %d edits: median %.1f ms, worst %.1f ms"
          % (ROWS, pages, len(trips), median, worst))
    print("template preview to PDF (the loop before), %d runs: median %.1f ms; round trip / preview %.2f"
          % (len(previews), preview, median / preview))
    met = median <= GOAL_MS and worst <= GOAL_MS
    print("goal: median and worst <= %.0f ms: %s" % (GOAL_MS, "met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
