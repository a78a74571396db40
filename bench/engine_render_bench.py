#!/usr/bin/python3
"""What a user of `kavrelin render` gets, each figure against a baseline
measured in the same run (medians of interleaved rounds):

  reportlab  `kavrelin render` of a member list of 1k / 10k / 100k rows from a
             real SQLite store through ODBC, against ReportLab reading the
             same rows from the same file (engine_reportlab_baseline.py).
             The two PDFs are checked to be the same document: page count and
             `pdftotext -raw` text. Goal: ReportLab / render >= 8 at every
             size, render's peak memory <= ReportLab's.
  warm       one warm report of a batch (the demo member sheet) against the
             time of its own queries (engine_warm_bench). Goal <= 3.
  memory     resident memory over 1,000 reports in one process, through the
             library (engine_warm_bench, the scripted toolkit of
             KAVRELIN_TOOLKIT=scripted) and through `render`. Goal: flat.
  jobs       a 1,000-member batch with --jobs 1, 2, 4, 8. Goal: speed-up
             >= 0.7 N.

usage: bench/engine_render_bench.py BUILD [--rounds R] [--only NAME ...]
  BUILD is a native build with -DKAVRELIN_BENCH=ON (its tools/kavrelin and
  bench/engine_warm_bench are used). Needs Debian's python3-reportlab and
  poppler-utils. Exit status 1 when a goal is missed.
"""
import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SIZES = {9001: 1000, 9002: 10000, 9003: 100000}
LIST_SQL_ID, LIST_ITEM_ID = 91, 91
SHEET_SQL_ID, SHEET_ITEM_ID = 1, 1
BATCH_MEMBERS = 1000
FIRST_BATCH_MEMBER = 200000


def row_text(index):
    return ("Üye %d Çağdaş Işık Ticaret A.Ş." % index, "İzmir / Konak",
            index * 37 + (index % 100) / 100.0)


def make_store(kavrelin, folder):
    """The demo store, a liste table of member lists, the list report, and
    BATCH_MEMBERS copies of a demo member for the batches."""
    store = os.path.join(folder, "store")
    subprocess.run([kavrelin, "store", "init", store], check=True, stdout=subprocess.DEVNULL)
    adr = sqlite3.connect(os.path.join(store, "adr.db"))
    adr.execute("CREATE TABLE liste (KURUMNO NUMBER(9), SIRA NUMBER(9), UNVAN VARCHAR2(80),"
                " YER VARCHAR2(40), AIDAT NUMBER(15,2))")
    for member, rows in SIZES.items():
        adr.executemany("INSERT INTO liste VALUES (?, ?, ?, ?, ?)",
                        ((member, index) + row_text(index) for index in range(1, rows + 1)))
    adr.execute("CREATE INDEX liste_kurum ON liste (KURUMNO, SIRA)")
    columns = [row[1] for row in adr.execute("PRAGMA table_info(kurum)")]
    source = adr.execute("SELECT * FROM kurum WHERE KURUMNO = 1001").fetchone()
    number = columns.index("KURUMNO")
    for member in range(FIRST_BATCH_MEMBER, FIRST_BATCH_MEMBER + BATCH_MEMBERS):
        row = list(source)
        row[number] = member
        adr.execute("INSERT INTO kurum VALUES (%s)" % ",".join("?" * len(row)), row)
    adr.commit()
    adr.close()
    rapor = sqlite3.connect(os.path.join(store, "rapor.db"))
    with open(os.path.join(HERE, "uye_listesi.json"), encoding="utf-8") as file:
        template = file.read()
    rapor.execute("INSERT INTO rb_sql (SQLID, SQLADI, SQL, ACIKLAMA) VALUES (?, ?, ?, ?)",
                  (LIST_SQL_ID, "Üye Listesi",
                   "SELECT LISTE.UNVAN, LISTE.YER, LISTE.AIDAT FROM ADR.LISTE LISTE"
                   " WHERE LISTE.KURUMNO = :KURUMNO ORDER BY LISTE.SIRA", "benchmark"))
    rapor.execute("INSERT INTO rb_item VALUES (?, 0, 'Üye Listesi', 0, 1, 45650.5, 0, ?, ?, 'U',"
                  " 'Üye Listesi', 'R')", (LIST_ITEM_ID, template, LIST_SQL_ID))
    rapor.commit()
    rapor.close()
    return store


def environment(folder, store):
    odbc = os.path.join(folder, "odbc")
    os.makedirs(odbc, exist_ok=True)
    with open(os.path.join(odbc, "odbcinst.ini"), "w") as file:
        file.write("[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n")
    with open(os.path.join(odbc, "odbc.ini"), "w") as file:
        file.write("[KavrelinBench]\nDriver=SQLite3\nDatabase=%s/rapor.db\nStepAPI=1\n" % store)
    registry = os.path.join(folder, "registry.reg")
    with open(registry, "w", newline="") as file:
        file.write("Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_LOCAL_MACHINE\\SOFTWARE\\VELMORA\\APP]\r\n"
                   "\"ServerName\"=\"KavrelinBench\"\r\n")
    settings = os.path.join(folder, "settings")
    with open(settings, "w") as file:
        file.write("ReportUserName=Rapor\nReportPassword=bench\n")
    os.chmod(settings, 0o600)
    env = dict(os.environ, ODBCSYSINI=odbc, ODBCINI=os.path.join(odbc, "odbc.ini"),
               KAVRELIN_REGISTRY=registry, KAVRELIN_SETTINGS=settings)
    env.pop("KAVRELIN_TOOLKIT", None)
    return env


def run_or_exit(command, env, stdout, errors):
    status = subprocess.call(command, env=env, stdout=stdout, stderr=errors)
    if status != 0:
        errors.seek(0)
        sys.exit("failed: %s\n%s" % (" ".join(command),
                                      errors.read().decode(errors="replace")[-2000:]))


def wall_time(command, env, stdout=subprocess.DEVNULL):
    """Runs command as a user starts it, straight from here; its wall time in
    seconds. No wrapper: GNU time's own start (a fork and an exec, 2 to 3 ms)
    would be inside the span of both programs, which is most of a 1k render."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        run_or_exit(command, env, stdout, errors)
        return time.perf_counter() - start


def timed(command, env, stdout=subprocess.DEVNULL):
    """Runs command under GNU time; its wall time in seconds (the wrapper's
    start included) and peak resident size in MiB. GNU time is a small
    parent: Linux folds a parent's peak into the peak of the program it
    executes, so this fat Python process must not be the parent."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        run_or_exit(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, env, stdout, errors)
        seconds = time.perf_counter() - start
        return seconds, int(open(peak.name).read().split()[-1]) / 1024.0


def pdf_facts(path):
    pages = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    count = next(line.split()[-1] for line in pages.splitlines() if line.startswith("Pages:"))
    text = subprocess.run(["pdftotext", "-raw", path, "-"], capture_output=True, text=True,
                          check=True).stdout
    return int(count), text


def check(results, name, value, goal, at_most):
    ok = value <= goal if at_most else value >= goal
    results.append(ok)
    print("%-66s %9.2f  (goal %s %g) %s" % (name, value, "<=" if at_most else ">=", goal,
                                           "ok" if ok else "MISSED"))


def bench_reportlab(kavrelin, env, folder, store, rounds, results):
    print("== kavrelin render against ReportLab, same rows from the same SQLite file")
    for member, rows in SIZES.items():
        ours_pdf = os.path.join(folder, "render-%d.pdf" % rows)
        theirs_pdf = os.path.join(folder, "reportlab-%d.pdf" % rows)
        ours = [kavrelin, "render", "--member", str(member), "--sql", str(LIST_SQL_ID),
                "--item", str(LIST_ITEM_ID), "--out", ours_pdf]
        theirs = ["/usr/bin/python3", os.path.join(HERE, "engine_reportlab_baseline.py"), "--db",
                  os.path.join(store, "adr.db"), "--member", str(member), theirs_pdf]
        times, memory = {"ours": [], "theirs": []}, {"ours": [], "theirs": []}
        # Each round times both programs as a user runs them, then measures
        # both peaks in runs of their own under GNU time.
        for _ in range(rounds):
            for name, command in (("ours", ours), ("theirs", theirs)):
                times[name].append(wall_time(command, env))
            for name, command in (("ours", ours), ("theirs", theirs)):
                memory[name].append(timed(command, env)[1])
        ours_facts, theirs_facts = pdf_facts(ours_pdf), pdf_facts(theirs_pdf)
        same = ours_facts == theirs_facts
        results.append(same)
        ratio = statistics.median(times["theirs"]) / statistics.median(times["ours"])
        print("%6d rows: render %.3f s %.1f MiB, ReportLab %.3f s %.1f MiB, %d pages, "
              "same text: %s" % (rows, statistics.median(times["ours"]),
                                 max(memory["ours"]), statistics.median(times["theirs"]),
                                 max(memory["theirs"]), ours_facts[0],
                                 "yes" if same else "NO"))
        if not same:
            diff = os.path.join(folder, "text-%d" % rows)
            for name, facts in (("render", ours_facts), ("reportlab", theirs_facts)):
                with open(diff + "-" + name + ".txt", "w") as file:
                    file.write(facts[1])
            print("   the texts differ: compare %s-render.txt and %s-reportlab.txt" % (diff, diff))
        check(results, "ReportLab / render, %d rows" % rows, ratio, 8, False)
        check(results, "render peak memory / ReportLab's, %d rows" % rows,
              max(memory["ours"]) / max(memory["theirs"]), 1, True)


def members_file(folder, count):
    path = os.path.join(folder, "members-%d.txt" % count)
    with open(path, "w") as file:
        for member in range(FIRST_BATCH_MEMBER, FIRST_BATCH_MEMBER + count):
            file.write("%d\n" % member)
    return path


def render_batch(kavrelin, env, folder, count, jobs):
    out = tempfile.mkdtemp(dir=folder, prefix="batch-")
    command = [kavrelin, "render", "--members", members_file(folder, count), "--sql",
               str(SHEET_SQL_ID), "--item", str(SHEET_ITEM_ID), "--out",
               os.path.join(out, "sheet.pdf"), "--jobs", str(jobs)]
    result = timed(command, env)
    written = len(os.listdir(out))
    shutil.rmtree(out)
    if written != count:
        sys.exit("the batch wrote %d files for %d members" % (written, count))
    return result


def bench_jobs(kavrelin, env, folder, rounds, results):
    print("== --jobs scaling, a %d-member batch of the demo member sheet (PDF)" % BATCH_MEMBERS)
    counts = [jobs for jobs in (1, 2, 4, 8) if jobs <= (os.cpu_count() or 1)]
    times = {jobs: [] for jobs in counts}
    for _ in range(max(1, rounds // 2)):
        for jobs in counts:
            times[jobs].append(render_batch(kavrelin, env, folder, BATCH_MEMBERS, jobs)[0])
    single = statistics.median(times[1])
    for jobs in counts:
        seconds = statistics.median(times[jobs])
        print("--jobs %d: %.2f s, %.2f ms per report" % (jobs, seconds,
                                                         seconds * 1000 / BATCH_MEMBERS))
        if jobs > 1:
            check(results, "speed-up with --jobs %d / %d" % (jobs, jobs), single / seconds / jobs,
                  0.7, False)


def bench_memory_render(kavrelin, env, folder, results):
    print("== memory over reports through render (one process)")
    small = render_batch(kavrelin, env, folder, 100, 1)[1]
    large = render_batch(kavrelin, env, folder, BATCH_MEMBERS, 1)[1]
    growth_kb = (large - small) * 1024 / (BATCH_MEMBERS - 100)
    print("peak resident: 100 reports %.1f MiB, %d reports %.1f MiB" % (small, BATCH_MEMBERS,
                                                                      large))
    check(results, "render: growth per report after the first 100 (KiB)", growth_kb, 1, True)


def bench_warm(build, env, results):
    print("== in process: warm report time against its queries, memory through the library")
    program = os.path.join(build, "bench", "engine_warm_bench")
    output = subprocess.run([program, str(FIRST_BATCH_MEMBER), str(BATCH_MEMBERS)], env=env,
                            capture_output=True, text=True)
    print(output.stdout, end="")
    if output.returncode not in (0, 1):
        sys.exit("engine_warm_bench failed:\n" + output.stderr[-2000:])
    results.append(output.returncode == 0)


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--only", nargs="*", default=["reportlab", "warm", "memory", "jobs"])
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    kavrelin = os.path.join(build, "tools", "kavrelin")
    folder = os.path.join(build, "bench", "render-bench")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    store = make_store(kavrelin, folder)
    env = environment(folder, store)
    results = []
    if "reportlab" in arguments.only:
        bench_reportlab(kavrelin, env, folder, store, arguments.rounds, results)
    if "warm" in arguments.only or "memory" in arguments.only:
        bench_warm(build, env, results)
    if "memory" in arguments.only:
        bench_memory_render(kavrelin, env, folder, results)
    if "jobs" in arguments.only:
        bench_jobs(kavrelin, env, folder, arguments.rounds, results)
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
