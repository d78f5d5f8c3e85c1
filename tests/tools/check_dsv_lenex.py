"""Reads the LENEX text of a DSV results list with xml.etree and checks its
shape: one meet, unique club codes, every relay swimmer an athlete of its own
club, and one RESULT per exported result (given as the second argument)."""
import subprocess
import sys
import xml.etree.ElementTree as ET

qvlfmt, dsv_file, expected_results = sys.argv[1], sys.argv[2], int(sys.argv[3])
xml = subprocess.run([qvlfmt, "dsv-lenex", dsv_file], check=True, capture_output=True).stdout
root = ET.fromstring(xml)
assert len(root.findall("./MEETS/MEET")) == 1, "one MEET"
clubs = root.findall(".//CLUB")
codes = [c.get("code") for c in clubs]
assert len(codes) == len(set(codes)), "club codes are unique"
for club in clubs:
    athletes = {a.get("athleteid") for a in club.findall("./ATHLETES/ATHLETE")}
    for position in club.findall(".//RELAYPOSITION"):
        assert position.get("athleteid") in athletes, "relay swimmer inside its club"
results = root.findall(".//RESULT")
assert len(results) == expected_results, f"{len(results)} RESULTs, expected {expected_results}"
print("ok", len(clubs), "clubs", len(results), "results")
