"""Checks a phone-app backup archive: "manifest.json" comes first, its
"entries" and "files" name exactly the other members in byte order, the
counts match the store files' items, no folder members, and null stands only
under the keys where the phone app's records allow it."""

import json
import sys
import zipfile

ALLOWED_NULL = {"teamID", "athleteID", "assignedTeamID", "assignedFacilityID", "distance", "relayLegs"}


def nulls(value, key, path, found):
    if value is None and key not in ALLOWED_NULL:
        found.append(path)
    if isinstance(value, list):
        for i, element in enumerate(value):
            nulls(element, key, f"{path}[{i}]", found)
    elif isinstance(value, dict):
        for k, v in value.items():
            nulls(v, k, f"{path}.{k}", found)


def main(path):
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        if not names or names[0] != "manifest.json":
            problems.append(f"first member is not manifest.json: {names[:1]}")
        if any(name.endswith("/") for name in names):
            problems.append("folder members present")
        manifest = json.loads(archive.read("manifest.json"))
        others = names[1:]
        expected = sorted(others, key=lambda n: n.encode("utf-8"))
        if manifest.get("entries") != expected:
            problems.append(f"entries {manifest.get('entries')} != {expected}")
        if manifest.get("files") != expected:
            problems.append("files differ from entries")
        for name in ("Tidewell/teams.json", "Tidewell/meets.json", "Tidewell/results.json"):
            if name not in others:
                problems.append(f"{name} missing")
        counts = {"teamCount": "Tidewell/teams.json", "meetCount": "Tidewell/meets.json",
                  "resultCount": "Tidewell/results.json"}
        for count, name in counts.items():
            document = json.loads(archive.read(name))
            if set(document) != {"schemaVersion", "writtenBy", "items"}:
                problems.append(f"{name}: envelope keys {sorted(document)}")
            if manifest.get(count) != len(document["items"]):
                problems.append(f"{count} {manifest.get(count)} != {len(document['items'])} items")
        found = []
        for name in names:
            nulls(json.loads(archive.read(name)), "", name, found)
        problems.extend(f"null at {p}" for p in found)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
