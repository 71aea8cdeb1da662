#!/usr/bin/env python3
"""Runs each speed aim of Despachos side by side with the tool a user would otherwise reach for,
on the same data and in the same run, and prints ours, the anchor and their ratio (min and median
over the rounds):

  gateway       100,000 rows: bench_gateway against the sqlite3 shell net of its start-up, and
                `despachos-db exec` against `sqlite3` as whole processes (time and peak memory)
  assignment    about 20,000 pending invoices into the assignment list (bench_assignment) against
                LibreOffice Calc loading the same rows as text (net of its start-up); the filter
  pdf           10,000 rows of a list (bench_report) and the delivery status report
                (bench_documents) to PDF against LibreOffice converting the same table to PDF
                (net of its start-up), with both files' sizes
  preview       the delivery status report's preview over a month, first page painted
  init          despachos-db init --scale 30 and 100, and the exponent between them
  startup       despachos from its start to the login window painted, against a ten-line Qt
                Widgets program (benchmarks/anchors/startup_anchor.cpp) painting its window

With --install, the sqlite3 shell and LibreOffice (libreoffice-calc-nogui) are installed with apt
when missing. The programs are taken from BUILD/bin (build/ by default; build it as
RelWithDebInfo or Release, as scripts/build does). Not run by scripts/test.

  benchmarks/compare.py [--install] [--build DIR] [--rounds N] [--keep DIR] [--cpu] [aim ...]

The ratio is ours divided by the anchor's, per round: below 1 we are faster.
"""

import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AIMS = ["gateway", "assignment", "pdf", "preview", "init", "startup"]


def install():
    wanted = []
    if not shutil.which("sqlite3"):
        wanted.append("sqlite3")
    if not (shutil.which("soffice") or shutil.which("libreoffice")):
        wanted.append("libreoffice-calc-nogui")
    if not wanted:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends"] + wanted,
                   check=True, env=env)


# With --cpu every figure is processor time (user and system, the processes' children included)
# instead of wall time: steadier on a machine that others load at the same time.
CPU = False


def timed(command, stdout=subprocess.DEVNULL, env=None, cwd=None):
    """Seconds and peak resident memory (MB) of one process."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=stdout, stderr=subprocess.PIPE, env=env, cwd=cwd)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = usage.ru_utime + usage.ru_stime if CPU else time.perf_counter() - started
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} failed: {error.strip()[-400:]}")
    return seconds, usage.ru_maxrss / 1024.0


def bench(program, name, env=None, extra=()):
    """One run of a Google Benchmark case: its json entry (times in the case's own unit)."""
    command = [program, f"--benchmark_filter={name}", "--benchmark_format=json", *extra]
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        raise RuntimeError(f"{program} failed: {result.stderr[-400:]}")
    entries = [b for b in json.loads(result.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    if not entries:
        raise RuntimeError(f"{program}: no case matches {name}")
    entry = entries[0]
    if entry.get("error_occurred"):
        raise RuntimeError(f"{program} {name}: {entry.get('error_message')}")
    entry["stderr"] = result.stderr
    return entry


def ms(entry):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry.get("time_unit", "ns")]
    return entry["cpu_time" if CPU else "real_time"] * scale


class Table:
    def __init__(self):
        self.rows = []

    def add(self, aim, ours, anchor=None, unit="ms", note=""):
        self.rows.append((aim, ours, anchor, unit, note))

    def show(self):
        def mm(values):
            return f"{min(values):9.1f} {statistics.median(values):9.1f}"

        print()
        print(f"{'aim':44} {'ours min':>9} {'median':>9} | {'anchor min':>10} {'median':>9} |"
              f" {'ratio min':>9} {'median':>9}")
        for aim, ours, anchor, unit, note in self.rows:
            line = f"{aim + ' (' + unit + ')':44} {mm(ours)} |"
            if anchor:
                ratios = [o / a for o, a in zip(ours, anchor) if a > 0]
                line += f" {mm(anchor):>20} | {min(ratios):9.2f} {statistics.median(ratios):9.2f}"
            else:
                line += f" {'':>20} |"
            print(line + (f"  {note}" if note else ""))
        sys.stdout.flush()


class Office:
    """LibreOffice converting files, with a profile of its own made before the first timing."""

    def __init__(self, work):
        self.program = shutil.which("soffice") or shutil.which("libreoffice")
        if not self.program:
            raise RuntimeError("LibreOffice is not installed (use --install)")
        self.profile = os.path.join(work, "lo-profile")
        self.out = os.path.join(work, "lo-out")
        os.makedirs(self.out, exist_ok=True)
        self.tiny = os.path.join(work, "tiny.tsv")
        with open(self.tiny, "w", encoding="utf-8") as tiny:
            tiny.write("A\tB\n1\tx\n")
        self.convert(self.tiny, "csv")

    def convert(self, path, target):
        command = [self.program, f"-env:UserInstallation=file://{self.profile}", "--headless",
                   "--infilter=CSV:9,34,76,1", "--convert-to", target, "--outdir", self.out, path]
        seconds, _ = timed(command)
        produced = os.path.join(self.out, os.path.splitext(os.path.basename(path))[0] + "." + target)
        return seconds, os.path.getsize(produced) if os.path.exists(produced) else 0

    def net(self, path, target):
        """Seconds to convert path, less those of a one-row file (the start-up); and the size."""
        startup, _ = self.convert(self.tiny, target)
        seconds, size = self.convert(path, target)
        return max(0.0, seconds - startup), size


def database(tools, work, name, scale):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        print(f"  building {name} (scale {scale}) ...", flush=True)
        subprocess.run([tools["db"], "init", path, "--scale", str(scale)], check=True)
    return path


def write_rows(tools, db, command, path):
    with open(path, "wb") as out:
        subprocess.run([tools["db"], "exec", db, command], stdout=out, check=True)
    with open(path, "rb") as rows:
        return sum(1 for _ in rows) - 1


GATEWAY_TABLE = """
CREATE TABLE BenchRows (Id INTEGER PRIMARY KEY, Cliente TEXT NOT NULL, Monto REAL NOT NULL,
                        Fecha DATETIME NOT NULL, Notas TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO BenchRows
SELECT i, 'Cliente ' || i, i * 1.25,
       strftime('%Y-%m-%d %H:%M:%S', '2021-01-01', '+' || (i % 365) || ' days'),
       CASE WHEN i % 3 = 0 THEN NULL ELSE 'Factura pendiente ' || i END
FROM n;
"""


def aim_gateway(tools, work, rounds, table):
    path = database(tools, work, "gateway.sqlite", 1)
    if not subprocess.run(["sqlite3", path, "SELECT 1 FROM BenchRows LIMIT 1"], capture_output=True).stdout:
        subprocess.run(["sqlite3", path], input=GATEWAY_TABLE.encode(), check=True)
    select = "SELECT * FROM BenchRows"
    inner, shell, whole, shellWhole, memory, shellMemory, benchMemory = [], [], [], [], [], [], []
    for _ in range(rounds):
        entry = bench(tools["bench_gateway"], "ReadHundredThousandRows$")
        inner.append(ms(entry))
        benchMemory.append(entry.get("peak_RSS_MB", 0))
        startup, _ = timed(["sqlite3", path, "SELECT 1"])
        seconds, peak = timed(["sqlite3", path, select])
        shell.append((seconds - startup) * 1000)
        shellWhole.append(seconds * 1000)
        shellMemory.append(peak)
        seconds, peak = timed([tools["db"], "exec", path, select])
        whole.append(seconds * 1000)
        memory.append(peak)
    table.add("gateway 100,000 rows, in process", inner, shell)
    table.add("gateway 100,000 rows, whole processes", whole, shellWhole)
    table.add("  peak memory, whole processes", memory, shellMemory, "MB")
    if any(benchMemory):
        table.add("  peak memory of bench_gateway", benchMemory, shellMemory, "MB")


def aim_assignment(tools, work, rounds, table, office):
    db = database(tools, work, "scale67.sqlite", 67)
    env = dict(os.environ, DESPACHOS_BENCH_DB=db)
    probe = bench(tools["bench_assignment"], "BM_PendingCallOnly", env, ["--benchmark_min_time=0.1"])
    centre = 0
    for line in probe["stderr"].splitlines():
        if line.startswith("centre "):
            centre = int(line.split()[1])
    rows_file = os.path.join(work, "pendientes.tsv")
    count = write_rows(tools, db, f"Exec nuvGetDespachos @OPCION='E', @IdCD={centre}", rows_file)
    ours, calc, filters = [], [], []
    for _ in range(rounds):
        ours.append(ms(bench(tools["bench_assignment"], "BM_AssignmentList", env)))
        filters.append(ms(bench(tools["bench_assignment"], "BM_AssignmentTextFilter", env)))
        seconds, _ = office.net(rows_file, "csv")
        calc.append(seconds * 1000)
    table.add(f"assignment list, {count} rows vs Calc load", ours, calc)
    table.add("  text filter", filters)


MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def list_rows(path, count):
    """The rows bench_report lays out, as a table for LibreOffice."""
    with open(path, "w", encoding="utf-8") as out:
        out.write("NUMERO\tFECHA\tIDCLIENTE\tTNOMBRE\tTNIT\tRECIBE\tFECHA_RECIBE\tUSUARIO_ENTREGA\tNOTAS\n")
        for i in range(count):
            out.write(f"{100000 + i}\t{1 + i % 28:02d}-{MONTHS[i % 12]}-2024"
                      f"\tC{i % 997:05d}\tCLIENTE DE PRUEBA NUMERO {i % 997}, S.A.\t{1000000 + i % 997}-K"
                      f"\tPERSONA QUE RECIBE {i % 50}\t15-Mar-2024 02:{i % 60:02d} PM\tdemo"
                      f"\t{'ENTREGAR POR LA PUERTA DE ATRAS' if i % 4 == 0 else ''}\n")


def aim_pdf(tools, work, rounds, table, office):
    listFile = os.path.join(work, "lista.tsv")
    list_rows(listFile, 10000)
    db = database(tools, work, "scale40.sqlite", 40)
    env = dict(os.environ, DESPACHOS_BENCH_DB=db)
    statusFile = os.path.join(work, "estado.tsv")
    count = write_rows(tools, db, "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', "
                                  "@FECHA_FINAL='31-Dec-2099', @OPCION='U'", statusFile)
    ours, lo, status, loStatus = [], [], [], []
    sizes = {}
    for _ in range(rounds):
        entry = bench(tools["bench_report"], "BM_LayoutAndPdf")
        ours.append(ms(entry))
        sizes["ours list"] = entry.get("pdf_MB", 0)
        seconds, size = office.net(listFile, "pdf")
        lo.append(seconds * 1000)
        sizes["LibreOffice list"] = size / 2**20
        entry = bench(tools["bench_documents"], "BM_StatusReportPdf", env)
        status.append(ms(entry))
        sizes["ours status"] = entry.get("pdf_MB", 0)
        seconds, size = office.net(statusFile, "pdf")
        loStatus.append(seconds * 1000)
        sizes["LibreOffice status"] = size / 2**20
    table.add("10,000-row list to PDF vs LibreOffice", ours, lo,
              note=f"PDF {sizes['ours list']:.2f} MB vs {sizes['LibreOffice list']:.2f} MB")
    table.add(f"status report ({count} rows) to PDF vs LibreOffice", status, loStatus,
              note=f"PDF {sizes['ours status']:.2f} MB vs {sizes['LibreOffice status']:.2f} MB")


def aim_preview(tools, work, rounds, table):
    db = database(tools, work, "scale100.sqlite", 100)
    env = dict(os.environ, DESPACHOS_BENCH_DB=db)
    times, firsts = [], []
    rows = 0
    for _ in range(rounds):
        entry = bench(tools["bench_documents"], "BM_StatusReportFirstPage", env)
        times.append(entry["real_time"])  # timed by the case itself, in ms, always wall time
        firsts.append(entry.get("first_ms", 0))
        rows = int(entry.get("rows", 0))
    table.add(f"preview first page, a month ({rows} rows), first", firsts)
    table.add("preview first page, a month, later openings", times)


def aim_init(tools, work, rounds, table):
    results = {}
    for scale in (30, 100):
        results[scale] = []
        for r in range(max(1, rounds // 2)):
            path = os.path.join(work, f"init{scale}-{r}.sqlite")
            seconds, _ = timed([tools["db"], "init", path, "--scale", str(scale)])
            os.remove(path)
            results[scale].append(seconds)
    exponent = math.log(statistics.median(results[100]) / statistics.median(results[30])) / math.log(100 / 30)
    table.add("despachos-db init --scale 30", results[30], unit="s")
    table.add("despachos-db init --scale 100", results[100], unit="s", note=f"exponent {exponent:.2f}")


def aim_startup(tools, work, rounds, table):
    settings = os.path.join(work, "Orbe.ini")
    with open(settings, "w", encoding="utf-8") as ini:
        ini.write("[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=DEMOSTRACION\nSERVER=sqlite:demo.sqlite\n"
                  "DATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=0\n")
    env = dict(os.environ, DESPACHOS_INI=settings, DESPACHOS_QUIT_AT_LOGIN="1",
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    # One run of each first, so that both start from a warm file cache.
    timed([tools["despachos"]], env=env, cwd=work)
    timed([tools["startup_anchor"]], env=env, cwd=work)
    ours, anchor, memory, anchorMemory = [], [], [], []
    for _ in range(rounds):
        seconds, peak = timed([tools["despachos"]], env=env, cwd=work)
        ours.append(seconds * 1000)
        memory.append(peak)
        seconds, peak = timed([tools["startup_anchor"]], env=env, cwd=work)
        anchor.append(seconds * 1000)
        anchorMemory.append(peak)
    table.add("start to the login window painted", ours, anchor)
    table.add("  peak memory", memory, anchorMemory, "MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("only", nargs="*", help="the aims to run, of " + ", ".join(AIMS) + " (all by default)")
    parser.add_argument("--install", action="store_true", help="install sqlite3 and LibreOffice when missing")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--keep", help="a folder for the databases and files, kept for the next run")
    parser.add_argument("--cpu", action="store_true", help="processor time instead of wall time")
    arguments = parser.parse_args()
    global CPU
    CPU = arguments.cpu
    if arguments.install:
        install()
    aims = arguments.only or AIMS
    for aim in aims:
        if aim not in AIMS:
            sys.exit(f"unknown aim {aim}: one of {', '.join(AIMS)}")
    binaries = os.path.join(arguments.build, "bin")
    tools = {name: os.path.join(binaries, name) for name in
             ["bench_gateway", "bench_assignment", "bench_report", "bench_documents", "despachos",
              "startup_anchor"]}
    tools["db"] = os.path.join(binaries, "despachos-db")
    for path in tools.values():
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first")
    if "gateway" in aims and not shutil.which("sqlite3"):
        sys.exit("the sqlite3 shell is missing (use --install)")
    work = arguments.keep or tempfile.mkdtemp(prefix="despachos-compare-")
    os.makedirs(work, exist_ok=True)
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    table = Table()
    try:
        office = Office(work) if {"assignment", "pdf"} & set(aims) else None
        for aim in AIMS:
            if aim not in aims:
                continue
            print(f"{aim} ...", flush=True)
            if aim == "gateway":
                aim_gateway(tools, work, arguments.rounds, table)
            elif aim == "assignment":
                aim_assignment(tools, work, arguments.rounds, table, office)
            elif aim == "pdf":
                aim_pdf(tools, work, arguments.rounds, table, office)
            elif aim == "preview":
                aim_preview(tools, work, arguments.rounds, table)
            elif aim == "init":
                aim_init(tools, work, arguments.rounds, table)
            elif aim == "startup":
                aim_startup(tools, work, arguments.rounds, table)
            table.show()
    finally:
        if not arguments.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
