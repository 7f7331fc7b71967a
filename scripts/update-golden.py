#!/usr/bin/env python3
"""Builds every golden case of gfxbuild (tests/gfxbuild/cases/NAME/) with the
gfxbuild of BIN_DIR and writes what it gave into the case's expected/ folder,
then shows what changed for review: usage: update-golden.py BIN_DIR [NAME ...]

expected/ holds the exit status, standard output (its "time:" line left out,
the one line that changes from run to run), standard error, files.txt (the
size and name of every file the run wrote) and files/, each file written
without its trailing zero bytes (ROM images are mostly zeros); of a report
page, only the element of its data (its template is the browser test's)."""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parent.parent
cases = root / "tests" / "gfxbuild" / "cases"
gfxbuild = Path(sys.argv[1]).resolve() / "gfxbuild"
names = sys.argv[2:] or sorted(p.name for p in cases.iterdir() if p.is_dir())


def tree(folder):
    return {p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file()}


for name in names:
    case = cases / name
    with tempfile.TemporaryDirectory() as work:
        work = Path(work) / name
        shutil.copytree(case, work, ignore=shutil.ignore_patterns("expected", "posix-only"))
        inputs = tree(work)
        run = subprocess.run([str(gfxbuild), "game.toml"], cwd=work, capture_output=True)
        expected = case / "expected"
        shutil.rmtree(expected, ignore_errors=True)
        (expected / "files").mkdir(parents=True)
        (expected / "status").write_text(f"{run.returncode}\n")
        out = b"".join(line for line in run.stdout.splitlines(keepends=True) if not line.startswith(b"time: "))
        (expected / "stdout").write_bytes(out)
        (expected / "stderr").write_bytes(run.stderr)
        listing = []
        for written in sorted(tree(work) - inputs):
            data = (work / written).read_bytes()
            listing.append(f"{len(data)} {written}\n")
            target = expected / "files" / written
            target.parent.mkdir(parents=True, exist_ok=True)
            if written.endswith(".html"):
                # A page: its data alone, which the test compares; the
                # template around it is the browser test's.
                opening = b'<script type="application/json" id="set">'
                at = data.find(opening)
                data = data[at:data.find(b"</script>", at) + 9] + b"\n"
            target.write_bytes(data.rstrip(b"\0"))
        (expected / "files.txt").write_text("".join(listing))
        if not listing:
            (expected / "files").rmdir()
    print(f"{name}: exit {run.returncode}, {len(listing)} files")

subprocess.run(["git", "-C", str(root), "status", "--short", "--", str(cases)])
subprocess.run(["git", "-C", str(root), "--no-pager", "diff", "--stat", "--", str(cases)])
