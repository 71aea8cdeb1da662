#!/usr/bin/env python3
"""Runs each speed aim of Despachos side by side with the tool a user would otherwise reach for,
on the same data and in the same run, and prints ours, the anchor and their ratio (min and median
over the rounds):

  gateway       100,000 rows: bench_gateway against the sqlite3 shell net of its start-up, and
                `despachos-db exec` against `sqlite3` as whole processes (time and peak memory)
  assignment    about 20,000 pending invoices into the assignment list (bench_assignment) against
                LibreOffice Calc loading the same rows as text (net of its start-up); the filter
  pdf           the delivery times list and the delivery status report to PDF, whole processes
                on both sides: despachos-report reading the rows from the database against
                LibreOffice converting the same rows, on the same paper and orientation, to PDF;
                with both page counts, both files' sizes and each process's own peak memory
  pdfmem        the delivery times list to PDF at scales 10, 100 and 300 (about 204, 2,027 and
                6,090 pages) on the declared faces, and at scale 100 on two more font setups (with
                the URW and Chinese faces, the machine's own): despachos-report reading the rows
                from the database against a Pango + Cairo program writing the same pages from the
                same rows (benchmarks/anchors/pdf_anchor.c, built where libpango1.0-dev is
                installed); peak memory and processor time of each whole process, our empty
                document's peak memory, and the growth of peak memory per 100 pages of both
  preview       the delivery status report's preview over a month, first page painted
  init          despachos-db init --scale 30 and 100, and the exponent between them
  startup       despachos from its start to the login window painted, against a ten-line Qt
                Widgets program (benchmarks/anchors/startup_anchor.cpp) painting its window

Peak memory is each process's own, as /usr/bin/time (GNU time) reports it: a child forked by this
script would otherwise start its peak from the script's own size. With --install, the sqlite3
shell, GNU time and LibreOffice (libreoffice-calc-nogui) are installed with apt when missing. The programs are taken from BUILD/bin (build/ by default; build it as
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
AIMS = ["gateway", "assignment", "pdf", "pdfmem", "preview", "init", "startup"]


def install():
    wanted = []
    if not os.access(GNU_TIME, os.X_OK):
        wanted.append("time")
    if not shutil.which("sqlite3"):
        wanted.append("sqlite3")
    if not (shutil.which("soffice") or shutil.which("libreoffice")):
        wanted.append("libreoffice-calc-nogui")
    if subprocess.run(["pkg-config", "--exists", "pangocairo"]).returncode != 0:
        wanted.append("libpango1.0-dev")  # pangocairo, for the pdfmem aim's anchor (build it again afterwards)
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


GNU_TIME = "/usr/bin/time"


def timed(command, stdout=subprocess.DEVNULL, env=None, cwd=None):
    """Seconds and the process's own peak resident memory (MB). GNU time starts the process and
    reports its peak: a process forked by this script would count the script's size as its own."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".peak") as peak:
        started = time.perf_counter()
        process = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", peak.name, *command], stdout=stdout,
                                   stderr=subprocess.PIPE, env=env, cwd=cwd)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = usage.ru_utime + usage.ru_stime if CPU else time.perf_counter() - started
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"{command[0]} failed: {error.strip()[-400:]}")
        kilobytes = int(peak.read().split()[-1])
    return seconds, kilobytes / 1024.0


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
        """Seconds, size and peak memory (MB) of converting path: the whole process."""
        command = [self.program, f"-env:UserInstallation=file://{self.profile}", "--headless"]
        if path.endswith(".tsv"):
            command.append("--infilter=CSV:9,34,76,1")
        command += ["--convert-to", target, "--outdir", self.out, path]
        seconds, peak = timed(command)
        produced = self.produced(path, target)
        return seconds, os.path.getsize(produced) if os.path.exists(produced) else 0, peak

    def produced(self, path, target):
        return os.path.join(self.out, os.path.splitext(os.path.basename(path))[0] + "." + target)

    def net(self, path, target):
        """Seconds to convert path, less those of a one-row file (the start-up); and the size."""
        startup, _, _ = self.convert(self.tiny, target)
        seconds, size, _ = self.convert(path, target)
        return max(0.0, seconds - startup), size


def xml_text(value):
    return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def spreadsheet(rows_file, path, width_in, height_in):
    """The rows of a table as a flat OpenDocument spreadsheet printed on the given paper."""
    landscape = "landscape" if width_in > height_in else "portrait"
    with open(rows_file, encoding="utf-8") as rows, open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
                  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
                  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
                  'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
                  '<office:automatic-styles><style:page-layout style:name="pm1">'
                  f'<style:page-layout-properties fo:page-width="{width_in}in" fo:page-height="{height_in}in" '
                  f'style:print-orientation="{landscape}" fo:margin="0.5in"/></style:page-layout>'
                  '</office:automatic-styles><office:master-styles>'
                  '<style:master-page style:name="Default" style:page-layout-name="pm1"/></office:master-styles>'
                  '<office:body><office:spreadsheet><table:table table:name="Hoja1">\n')
        for line in rows:
            out.write("<table:table-row>")
            for value in line.rstrip("\n").split("\t"):
                out.write('<table:table-cell office:value-type="string"><text:p>'
                          f"{xml_text(value)}</text:p></table:table-cell>")
            out.write("</table:table-row>\n")
        out.write("</table:table></office:spreadsheet></office:body></office:document>\n")


def pdf_pages(path):
    """Page count and the first page's size in inches, as pdfinfo reads them."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    pages, width, height = 0, 8.5, 11.0
    for line in info.splitlines():
        if line.startswith("Pages:"):
            pages = int(line.split()[1])
        elif line.startswith("Page size:"):
            parts = line.split()
            width, height = float(parts[2]) / 72, float(parts[4]) / 72
    return pages, width, height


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


# The pairs of the pdf aim: a document of despachos-report, and the data call whose rows it prints.
PDF_PAIRS = [
    ("delivery times list", ["tiempos", "--from", "01-Jan-2000", "--to", "31-Dec-2099"],
     "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', @FECHA_FINAL='31-Dec-2099', @OPCION='W'"),
    ("status report", ["estado", "--tipo", "3", "--from", "01-Jan-2000", "--to", "31-Dec-2099"],
     "Exec nuvGetFacturas @FECHA_INICIAL='01-Jan-2000', @FECHA_FINAL='31-Dec-2099', @OPCION='U'"),
]


def aim_pdf(tools, work, rounds, table, office):
    db = database(tools, work, "scale40.sqlite", 40)
    for name, arguments, call in PDF_PAIRS:
        ours_pdf = os.path.join(work, "ours.pdf")
        command = [tools["report"], *arguments[:1], "--source", f"sqlite:{db}", "--user", "demo",
                   *arguments[1:], "--pdf", ours_pdf]
        timed(command)  # once first, so that both start from a warm file cache
        pages, width, height = pdf_pages(ours_pdf)
        rows_file = os.path.join(work, "rows.tsv")
        count = write_rows(tools, db, call, rows_file)
        sheet = os.path.join(work, "rows.fods")
        spreadsheet(rows_file, sheet, width, height)
        office.convert(sheet, "pdf")
        office_pages, _, _ = pdf_pages(office.produced(sheet, "pdf"))
        ours, lo, memory, loMemory = [], [], [], []
        size = loSize = 0
        for _ in range(rounds):
            seconds, peak = timed(command)
            ours.append(seconds * 1000)
            memory.append(peak)
            size = os.path.getsize(ours_pdf)
            seconds, loSize, peak = office.convert(sheet, "pdf")
            lo.append(seconds * 1000)
            loMemory.append(peak)
        paper = f"{width:g}x{height:g} in"
        table.add(f"{name} ({count} rows) to PDF vs LibreOffice", ours, lo,
                  note=f"{paper}, {pages} vs {office_pages} pages, PDF {size / 2**20:.2f} MB vs "
                       f"{loSize / 2**20:.2f} MB")
        table.add("  peak memory, whole processes", memory, loMemory, "MB")


def timed_cpu(command, env=None):
    """Processor time (user and system, seconds) and peak memory (MB) of a whole process."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".peak") as peak:
        process = subprocess.Popen([GNU_TIME, "-f", "%M", "-o", peak.name, *command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        _, status, usage = os.wait4(process.pid, 0)
        error = process.stderr.read().decode(errors="replace")
        process.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"{command[0]} failed: {error.strip()[-400:]}")
        return usage.ru_utime + usage.ru_stime, int(peak.read().split()[-1]) / 1024.0


FONT_SETUPS = [("declared", os.path.join(ROOT, "tests", "fonts", "declared.conf")),
               ("with-urw", os.path.join(ROOT, "tests", "fonts", "with-urw.conf")),
               ("machine", "/etc/fonts/fonts.conf")]


# The pdfmem aim's sizes of the delivery times list (about 204, 2,027 and 6,090 pages), and the
# range of its empty document (headings and footers, no row).
PDFMEM_SCALES = [10, 100, 300]
EMPTY_RANGE = ["--from", "01-Jan-1990", "--to", "01-Jan-1990"]


def aim_pdfmem(tools, work, rounds, table):
    if not os.access(tools["pdf_anchor"], os.X_OK):
        raise RuntimeError(f"{tools['pdf_anchor']} is missing: install libpango1.0-dev (--install) "
                           "and build the pdf_anchor target")
    name, arguments, call = PDF_PAIRS[0]
    ours_pdf = os.path.join(work, "ours.pdf")
    anchor_pdf = os.path.join(work, "anchor.pdf")

    def commands(db, rows_file, document=arguments[1:]):
        ours = [tools["report"], arguments[0], "--source", f"sqlite:{db}", "--user", "demo", *document,
                "--pdf", ours_pdf]
        return ours, [tools["pdf_anchor"], rows_file, anchor_pdf]

    def measure(command, anchor, env):
        timed_cpu(command, env)  # once first: warm file and font caches on both sides
        timed_cpu(anchor, env)
        cpu, anchorCpu, memory, anchorMemory = [], [], [], []
        for _ in range(rounds):
            seconds, peak = timed_cpu(command, env)
            cpu.append(seconds * 1000)
            memory.append(peak)
            seconds, peak = timed_cpu(anchor, env)
            anchorCpu.append(seconds * 1000)
            anchorMemory.append(peak)
        return cpu, anchorCpu, memory, anchorMemory

    # Peak memory as the list grows, on the declared faces: what a page more costs, beside the
    # anchor's and beside our empty document's.
    env = dict(os.environ, FONTCONFIG_FILE=FONT_SETUPS[0][1])
    sizes = []
    for scale in PDFMEM_SCALES:
        db = database(tools, work, f"scale{scale}.sqlite", scale)
        rows_file = os.path.join(work, f"tiempos{scale}.tsv")
        count = write_rows(tools, db, call, rows_file)
        command, anchor = commands(db, rows_file)
        cpu, anchorCpu, memory, anchorMemory = measure(command, anchor, env)
        pages, _, _ = pdf_pages(ours_pdf)
        anchor_pages, _, _ = pdf_pages(anchor_pdf)
        table.add(f"{name} PDF, {pages} pages: peak memory vs Pango+Cairo", memory, anchorMemory, "MB",
                  note=f"{count} rows; {anchor_pages} pages, PDF {os.path.getsize(ours_pdf) / 2**20:.1f} MB "
                       f"vs {os.path.getsize(anchor_pdf) / 2**20:.1f} MB")
        table.add(f"  processor time, {pages} pages", cpu, anchorCpu, "ms cpu")
        sizes.append((pages, statistics.median(memory), statistics.median(anchorMemory)))
    empty = []
    for _ in range(rounds):
        empty.append(timed_cpu(commands(database(tools, work, "scale10.sqlite", 10), "", EMPTY_RANGE)[0], env)[1])
    table.add(f"  our empty document ({pdf_pages(ours_pdf)[0]} page): peak memory", empty, unit="MB")
    (fewest, fewestMemory, fewestAnchor), (most, mostMemory, mostAnchor) = sizes[0], sizes[-1]
    hundreds = (most - fewest) / 100.0
    growth, anchorGrowth = (mostMemory - fewestMemory) / hundreds, (mostAnchor - fewestAnchor) / hundreds
    table.add(f"  growth of peak memory, {fewest} to {most} pages", [growth], unit="MB per 100 pages",
              note=f"ours {growth:.3f}, Pango+Cairo {anchorGrowth:.3f} (medians); the aim is at most 0.05")

    # The other font setups at the middle size.
    scale = PDFMEM_SCALES[1]
    db = database(tools, work, f"scale{scale}.sqlite", scale)
    command, anchor = commands(db, os.path.join(work, f"tiempos{scale}.tsv"))
    for setup, config in FONT_SETUPS[1:]:
        env = dict(os.environ, FONTCONFIG_FILE=config)
        cpu, anchorCpu, memory, anchorMemory = measure(command, anchor, env)
        pages, _, _ = pdf_pages(ours_pdf)
        table.add(f"{name} PDF, {pages} pages, {setup}: peak memory", memory, anchorMemory, "MB")
        table.add(f"  processor time, {setup}", cpu, anchorCpu, "ms cpu")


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
              "startup_anchor", "pdf_anchor"]}
    tools["db"] = os.path.join(binaries, "despachos-db")
    tools["report"] = os.path.join(binaries, "despachos-report")
    # Every aim reads its databases with despachos-db; the programs of the aims not run need not be built.
    needed = {"gateway": ["bench_gateway"], "assignment": ["bench_assignment"], "pdf": ["report"],
              "pdfmem": ["report", "pdf_anchor"], "preview": ["bench_documents"], "init": [],
              "startup": ["despachos", "report", "startup_anchor"]}
    for name, path in tools.items():
        if name != "db" and not any(name in needed[aim] for aim in aims):
            continue
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first")
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"{GNU_TIME} (GNU time) is missing (use --install)")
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
            elif aim == "pdfmem":
                aim_pdfmem(tools, work, arguments.rounds, table)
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
