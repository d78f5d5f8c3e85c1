#!/usr/bin/env python3
"""What a change to a header costs a build: the objects it recompiles and
their share of the whole compile time.

Usage:
    scripts/header-cost.py BUILD_DIR HEADER... [--times-from NINJA_LOG] [--list]

BUILD_DIR is a Ninja build that has been built in full (the test build,
build/test, for instance). Nothing is built, touched or written: the script
reads three files of it, which may as well be copies taken from another
checkout's build:

- .ninja_deps, the headers each object was compiled from (what the compiler
  reported, so it includes every header reached through another);
- build.ninja, for the objects compiled on a precompiled header: those do
  not list the header's own includes, ninja recompiles them when the
  precompiled header (".gch") is rebuilt, and the .gch is rebuilt when a
  header it includes changes;
- .ninja_log, the time each object took (the newest entry of each output).

A HEADER is named by its path in the source tree (src/store/store_face.h);
it matches whatever way the build wrote that path (absolute, or relative to
the build folder). The objects counted are the compile steps (".o", and the
".gch" files themselves); the share is the sum of their compile times over
the sum over every object in the log.

Times are those of the build that wrote the log: take them from a build that
really compiled, since an object a compiler cache answered costs almost
nothing. To compare two trees, read both with the same --times-from (objects
the other log does not hold are counted, and reported as without a time).

Example, the store's headers before and after a change, timed alike:

    scripts/header-cost.py /tmp/before src/store/*.h --times-from /tmp/before/.ninja_log
    scripts/header-cost.py build/test src/store/*.h --times-from /tmp/before/.ninja_log
"""

import argparse
import os
import re
import struct
import sys


def is_object(path):
    return path.endswith(".o") or path.endswith(".gch")


def compile_times(log_path):
    """Milliseconds per object, the newest entry of each output."""
    times = {}
    with open(log_path, encoding="utf-8") as log:
        header = log.readline()
        if not header.startswith("# ninja log"):
            sys.exit(f"{log_path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            if is_object(output):
                # Later entries are later builds of the same output.
                times[output] = end - start
    return times


def read_deps(deps_path):
    """{output: [inputs]} from a .ninja_deps file (format version 4).

    The file is a list of records: a path record gives the next path its
    id; a deps record (high bit of its size set) names an output by id, its
    modification time, then the ids of its inputs. A later deps record of
    the same output replaces the earlier one."""
    with open(deps_path, "rb") as f:
        data = f.read()
    signature = b"# ninjadeps\n"
    if not data.startswith(signature):
        sys.exit(f"{deps_path}: not a ninja deps log")
    offset = len(signature)
    (version,) = struct.unpack_from("<i", data, offset)
    offset += 4
    if version != 4:
        sys.exit(f"{deps_path}: deps log version {version}, this script reads version 4")
    names = []
    by_id = {}
    while offset + 4 <= len(data):
        (size,) = struct.unpack_from("<I", data, offset)
        offset += 4
        is_deps = size & 0x80000000
        size &= 0x7FFFFFFF
        record = data[offset : offset + size]
        offset += size
        if len(record) < size:
            break  # a record cut short by an interrupted build
        if is_deps:
            (output,) = struct.unpack_from("<i", record, 0)
            count = (size - 12) // 4
            by_id[output] = struct.unpack_from(f"<{count}i", record, 12)
        else:
            # The name, padded with up to three NULs, then a check sum.
            names.append(record[:-4].rstrip(b"\0").decode("utf-8", "replace"))
    return {names[o]: [names[i] for i in ids] for o, ids in by_id.items() if o < len(names)}


BUILD_LINE = re.compile(r"^build ([^:]+?):\s*\S+\s+(.*)$")


def precompiled_header_users(build_ninja):
    """{object: [the .gch files it is compiled on]} from build.ninja."""
    users = {}
    with open(build_ninja, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("build ") or ".gch" not in line:
                continue
            match = BUILD_LINE.match(line.rstrip("\n"))
            if not match:
                continue
            output, inputs = match.group(1), match.group(2)
            if output.endswith(".gch"):
                continue
            implicit = inputs.split("||")[0]
            gch = [p for p in implicit.split() if p.endswith(".gch")]
            if gch and is_object(output):
                users[output] = gch
    return users


def matches(input_path, header):
    # "../../src/store/x.h", "/work/tree/src/store/x.h" and "src/store/x.h"
    # all name src/store/x.h.
    normal = os.path.normpath(input_path).replace(os.sep, "/")
    return normal == header or normal.endswith("/" + header)


def objects_recompiled_by(header, deps, pch_users):
    direct = {output for output, inputs in deps.items() if is_object(output) and any(matches(i, header) for i in inputs)}
    rebuilt_pch = {o for o in direct if o.endswith(".gch")}
    on_pch = {o for o, gch in pch_users.items() if rebuilt_pch.intersection(gch)}
    return direct | on_pch


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("headers", nargs="+", help="paths in the source tree, e.g. src/store/store_face.h")
    parser.add_argument("--times-from", help="the .ninja_log to read compile times from (default: the build's)")
    parser.add_argument("--list", action="store_true", help="also list the objects each header recompiles")
    args = parser.parse_args()

    deps = read_deps(os.path.join(args.build_dir, ".ninja_deps"))
    pch_users = precompiled_header_users(os.path.join(args.build_dir, "build.ninja"))
    times = compile_times(args.times_from or os.path.join(args.build_dir, ".ninja_log"))
    total_ms = sum(times.values())
    if total_ms <= 0:
        sys.exit("the log holds no compile times")

    headers = [os.path.normpath(h).replace(os.sep, "/") for h in args.headers]
    width = max(len(h) for h in headers)
    print(f"{'header':<{width}}  objects  share of compile time")
    for header in headers:
        objects = objects_recompiled_by(header, deps, pch_users)
        missing = [o for o in objects if o not in times]
        spent = sum(times.get(o, 0) for o in objects)
        note = f"  ({len(missing)} without a time in the log)" if missing else ""
        print(f"{header:<{width}}  {len(objects):7d}  {100.0 * spent / total_ms:5.1f}%{note}")
        if args.list:
            for obj in sorted(objects):
                print(f"    {obj}  {times.get(obj, 0) / 1000:.1f} s")
    objects_built = sum(1 for o in deps if is_object(o))
    print(f"objects in the build: {objects_built}; in the log: {len(times)}, {total_ms / 1000:.0f} s of compile time")


if __name__ == "__main__":
    main()
