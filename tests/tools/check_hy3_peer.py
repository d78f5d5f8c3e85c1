"""Reads our HY3 results export with an HY3 reader another project wrote.

    check_hy3_peer.py QVLFMT PEER SCRATCH FIXTURE.hy3 [FIXTURE.hy3 ...] [--name FILE "Last, First"]

Each FIXTURE is a real HY3 results file: it is imported into an empty
database (qvlfmt import), exported again as the Export page writes HY3
results (qvlfmt export hy3), and both the original and our file are read by
the peer. The peer must read our file as it reads the original, swim for
swim: event, distance, stroke, swimmers in order, round, time or time code,
course, exhibition mark and splits.

--name FILE NAME: FILE (any file the import command reads, a LENEX file for
instance) is imported and exported the same way, and the peer must find NAME
among our file's swimmers: names keep their accented letters.

Where the peer and the real files disagree the real file is right; the
readings set aside are listed in `comparable` below, each with the real file
that shows it.

Exit 0 when every file reads alike, 1 when one does not, 77 when the peer
cannot run outside continuous integration (under CI=true that is a failure).
"""
import json
import os
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77


def peer_usable(peer):
    if not os.path.isfile(peer):
        return f"the HY3 peer reader is not at {peer}"
    try:
        import attrs  # noqa: F401  the peer's one real dependency
    except ImportError:
        return "the HY3 peer reader needs Python's attrs package (Debian: python3-attr)"
    return None


# The peer opens a file in the locale's encoding; HY3 files are written in the
# Windows code page, so it is made to read them so.
PEER_RUNNER = (
    "import builtins, runpy, sys\n"
    "_open = builtins.open\n"
    "def _cp1252(file, mode='r', *a, **k):\n"
    "    if 'b' not in mode and 'encoding' not in k and not a:\n"
    "        k['encoding'] = 'cp1252'\n"
    "    return _open(file, mode, *a, **k)\n"
    "builtins.open = _cp1252\n"
    "sys.argv = sys.argv[1:]\n"
    "runpy.run_path(sys.argv[0], run_name='__main__')\n"
)


def peer_swims(peer, path):
    done = subprocess.run([sys.executable, "-c", PEER_RUNNER, peer, path], capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"the peer refused {path}: {done.stderr.strip()}")
    return [json.loads(line) for line in done.stdout.splitlines() if line.strip()]


def swim_off_events(path):
    """The event numbers of the file's swim-offs: "S" in column 96 of E1 and F1."""
    numbers = set()
    with open(path, encoding="cp1252", errors="replace") as f:
        for line in f:
            if line[:2] in ("E1", "F1") and len(line) > 95 and line[95] == "S":
                numbers.add(line[38:42].strip())
    return numbers


def comparable(swim, swim_offs):
    s = dict(swim)
    # A relay's alternates (legs past the fourth, "P5" in the mm5 results) are
    # kept with the relay's entry, not with each swim; the peer gives every
    # round of an entry the legs of its last F3 line.
    s["swimmers"] = s["swimmers"][:4]
    # "S" next to a time (the SEC results' only one, a prelim swum in 53.35
    # with a place in its heat and overall) is a swum time that the swimmer
    # did not take to the final; the peer reads it as a scratch, we keep the
    # time.
    if s.get("code") == "SCRATCH" and isinstance(s.get("time"), int) and s["time"] > 0:
        s["code"] = "NORMAL"
    # A swim-off is filed under the event it decides and written under a
    # number of its own above the meet's events; the original's own number
    # (50 of the SEC results) is not kept.
    if s["event"] in swim_offs:
        s["event"] = "swim-off"
    # A no-show relay's G1 line of 0.00 groups (event 17 of the mm5 results)
    # holds no split: we keep none and write none.
    if s.get("splits") and not any(s["splits"]):
        s["splits"] = []
    return json.dumps(s, sort_keys=True)


def exported(qvlfmt, source, kind, folder):
    db = os.path.join(folder, "db.qvl")
    run = subprocess.run([qvlfmt, "import", kind, source, "--save", db], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"import of {source} failed: {run.stderr.strip()}")
    out = os.path.join(folder, "out")
    os.makedirs(out)
    run = subprocess.run([qvlfmt, "export", "hy3", "--db", db, "--out", out], capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"export of {source} failed: {run.stderr.strip()}")
    files = []
    for name in sorted(os.listdir(out)):
        with zipfile.ZipFile(os.path.join(out, name)) as archive:
            for member in archive.namelist():
                if member.lower().endswith(".hy3"):
                    archive.extract(member, out)
                    files.append(os.path.join(out, member))
    if len(files) != 1:
        raise RuntimeError(f"{source}: {len(files)} HY3 files written, expected 1")
    return files[0]


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    qvlfmt, peer, scratch = argv[1], argv[2], argv[3]
    fixtures, names = [], []
    rest = argv[4:]
    while rest:
        if rest[0] == "--name" and len(rest) >= 3:
            names.append((rest[1], rest[2]))
            rest = rest[3:]
        else:
            fixtures.append(rest[0])
            rest = rest[1:]
    problem = peer_usable(peer)
    if problem:
        # A CI run must check what it says it checks (as tests/common/reference_tool.h).
        if os.environ.get("CI", "").strip().lower() not in ("", "0", "false"):
            print(f"FAIL: {problem}", file=sys.stderr)
            return 1
        print(f"skipped: {problem}")
        return SKIP
    os.makedirs(scratch, exist_ok=True)
    failed = False
    for fixture in fixtures:
        with tempfile.TemporaryDirectory(dir=scratch) as folder:
            ours = exported(qvlfmt, fixture, "hy3", folder)
            before = sorted(comparable(s, swim_off_events(fixture)) for s in peer_swims(peer, fixture))
            after = sorted(comparable(s, swim_off_events(ours)) for s in peer_swims(peer, ours))
        lost = [s for s in before if s not in after]
        added = [s for s in after if s not in before]
        name = os.path.basename(fixture)
        if before != after or not before:
            failed = True
            print(f"{name}: {len(before)} swims read from the original, {len(after)} from ours")
            for s in lost[:10]:
                print(f"  - {s}")
            for s in added[:10]:
                print(f"  + {s}")
        else:
            print(f"{name}: {len(before)} swims read alike")
    for source, wanted in names:
        with tempfile.TemporaryDirectory(dir=scratch) as folder:
            kind = "lenex" if source.lower().endswith((".lef", ".lxf")) else "hy3"
            ours = exported(qvlfmt, source, kind, folder)
            swimmers = {n for s in peer_swims(peer, ours) for n in s["swimmers"]}
        if wanted not in swimmers:
            failed = True
            print(f"{os.path.basename(source)}: the peer finds no swimmer named {wanted!r} in our file")
        else:
            print(f"{os.path.basename(source)}: {wanted} read back with its letters")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
