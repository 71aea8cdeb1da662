#!/usr/bin/env python3
"""Checks the manual pages against what the programs say of themselves, so that neither drifts.

For each program: --help and --version answer with exit status 0 without a display (and -h, where
--help names it, with the same help); an option it does not know is refused with exit status 64
and a word on standard error, without a display either; the version is the one the page's header
names; every option, environment variable, settings file and
settings section that --help names is in the page, and every long option and variable the page
names is in --help. Every environment variable the sources read is named by some program's
--help (and so by its page).

    check-manpages.py --sources SRC_DIR PROGRAM PAGE [PROGRAM PAGE ...]
"""

import os
import re
import subprocess
import sys

LONG_OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*[a-z0-9]")
SHORT_OPTION = re.compile(r"(?<![\w/-])-[a-z](?![\w-])")
VARIABLE = re.compile(r"\b(?:DESPACHOS|XDG)_[A-Z0-9_]*[A-Z0-9]\b")
SETTINGS_FILE = re.compile(r"\b[\w-]+\.(?:ini|conf|sqlite)\b")
SECTION = re.compile(r"\[[A-Z]+\]")
READ_IN_SOURCES = re.compile(r"(?:qEnvironmentVariable\w*|qgetenv|getenv)\(\s*\"([A-Z][A-Z0-9_]+)\"")


def run(program, argument):
    # No display at all: the answer must come before any window system is touched.
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    done = subprocess.run([program, argument], capture_output=True, env=environment, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")


def page_text(path):
    """The page's words as a reader sees them: escapes undone, font changes dropped."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\e", "\\").replace("\\(bu", "")
    # Alternating-font macros join their arguments without a space.
    lines = []
    for line in text.splitlines():
        if re.match(r"\.(BR|RB|IR|RI|BI|IB)\s", line):
            words = re.findall(r'"[^"]*"|\S+', line.split(None, 1)[1])
            line = "".join(word.strip('"') for word in words)
        elif line.startswith("."):
            line = line.split(None, 1)[1] if " " in line else ""
        lines.append(line)
    return "\n".join(lines)


def named(text):
    return {
        "option": set(LONG_OPTION.findall(text)) | set(SHORT_OPTION.findall(text)),
        "variable": set(VARIABLE.findall(text)),
        "file": set(SETTINGS_FILE.findall(text)),
        "section": set(SECTION.findall(text)),
    }


def main(arguments):
    if len(arguments) < 4 or arguments[0] != "--sources" or len(arguments) % 2:
        print(__doc__, file=sys.stderr)
        return 64
    sources = arguments[1]
    pairs = list(zip(arguments[2::2], arguments[3::2]))
    faults = []
    helped_variables = set()
    for program, page in pairs:
        name = os.path.basename(program)
        status, help_text, errors = run(program, "--help")
        if status != 0 or not help_text.strip():
            faults.append(f"{name} --help: exit status {status}, output {help_text!r} {errors!r}")
            continue
        status, version_text, errors = run(program, "--version")
        header = re.search(r'^\.TH .*"Despachos ([^"]+)"', open(page, encoding="utf-8").read(), re.M)
        expected = f"{name} (Despachos) {header.group(1) if header else '?'}"
        if status != 0 or version_text.splitlines()[:1] != [expected]:
            faults.append(f"{name} --version: exit status {status}, {version_text!r}; the page says {expected!r}")
        in_help = named(help_text)
        if "-h" in in_help["option"]:
            status, short_text, errors = run(program, "-h")
            if status != 0 or short_text != help_text:
                faults.append(f"{name} -h: exit status {status}, not the help of --help {errors!r}")
        status, _, errors = run(program, "--no-such-option")
        if status != 64 or not errors.strip():
            faults.append(f"{name} --no-such-option: exit status {status}, error output {errors!r}")
        in_page = named(page_text(page))
        helped_variables |= in_help["variable"]
        for kind, words in in_help.items():
            for word in sorted(words - in_page[kind]):
                faults.append(f"{page}: --help of {name} names the {kind} {word}, the page does not")
        for kind in ("variable",):
            for word in sorted(in_page[kind] - in_help[kind]):
                faults.append(f"{page}: names the {kind} {word}, --help of {name} does not")
        for word in sorted({w for w in in_page["option"] if w.startswith("--")} - in_help["option"]):
            faults.append(f"{page}: names the option {word}, --help of {name} does not")
    read = set()
    for folder, _, files in os.walk(sources):
        for file in files:
            if file.endswith((".cpp", ".h")):
                with open(os.path.join(folder, file), encoding="utf-8") as source:
                    read |= set(READ_IN_SOURCES.findall(source.read()))
    for variable in sorted(v for v in read if VARIABLE.fullmatch(v) and v not in helped_variables):
        faults.append(f"the sources read {variable}, no program's --help names it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
