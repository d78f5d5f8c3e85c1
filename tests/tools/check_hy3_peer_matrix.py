"""Reads every HY3 file the results matrix writes with an HY3 reader another
project wrote.

    check_hy3_peer_matrix.py QVLFMT PEER SCRATCH FILE [FILE ...]

Each FILE (any results file: HY3, SDIF, LENEX, DSV) goes through the matrix
(qvlfmt results-matrix), which writes each of its meets as HY3 results; the
peer must read every such file, and find in it the swims our own reader
finds there (a relay's lead-off, which our reader makes from its splits,
aside).

Exit 0 when every file reads alike, 1 when one does not, 77 when the peer
cannot run outside continuous integration (under CI=true that is a failure).
"""
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_hy3_peer import SKIP, peer_swims, peer_usable  # noqa: E402


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    qvlfmt, peer, scratch, files = argv[1], argv[2], argv[3], argv[4:]
    problem = peer_usable(peer)
    if problem:
        if os.environ.get("CI", "").strip().lower() not in ("", "0", "false"):
            print(f"FAIL: {problem}", file=sys.stderr)
            return 1
        print(f"skipped: {problem}")
        return SKIP
    os.makedirs(scratch, exist_ok=True)
    failed = False
    for source in files:
        with tempfile.TemporaryDirectory(dir=scratch) as folder:
            run = subprocess.run([qvlfmt, "results-matrix", "--hy3-out", folder, source],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{os.path.basename(source)}: the matrix failed: {run.stdout.strip()} {run.stderr.strip()}")
                failed = True
                continue
            written = sorted(n for n in os.listdir(folder) if n.endswith(".zip"))
            if not written:
                print(f"{os.path.basename(source)}: no HY3 file written")
                failed = True
            for name in written:
                with zipfile.ZipFile(os.path.join(folder, name)) as archive:
                    members = [m for m in archive.namelist() if m.lower().endswith(".hy3")]
                    if len(members) != 1:
                        print(f"{name}: {len(members)} HY3 files in the zip")
                        failed = True
                        continue
                    hy3 = archive.extract(members[0], folder)
                with open(os.path.join(folder, name[:-4] + ".swims")) as f:
                    ours = int(f.read().strip())
                try:
                    theirs = len(peer_swims(peer, hy3))
                except RuntimeError as e:
                    print(f"{os.path.basename(source)}: {e}")
                    failed = True
                    continue
                if theirs != ours:
                    failed = True
                    print(f"{os.path.basename(source)}: the peer reads {theirs} swims from our HY3, we read {ours}")
                else:
                    print(f"{os.path.basename(source)}: the peer reads our HY3's {ours} swims")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
