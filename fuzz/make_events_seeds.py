#!/usr/bin/env python3
"""Writes the seed corpus of the events_file fuzz target: small headless events files made here."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "events_file")

SEEDS = {
    "lifecycle": "# life-cycle\n0 memory-warning\n2 resign\n3 background\n5 active\n9 terminate\n",
    "touches": "1 touch began 1 10 20\n1 touch moved 1 11.5 -2e1\n1 touch ended 1 12 22\n4 touch cancelled 2 0 0\n",
    "crlf_and_tabs": "\t0\tactive\r\n\r\n 7  touch began 3 1 1 \r\n",
    "bad_phase": "0 touch stationary 1 2 3\n",
    "bad_frame": "-1 resign\n",
    "unsorted": "9 active\n1 resign\n5 touch began 1 2 3\n1 background\n",
}

os.makedirs(OUT, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name), "w", newline="") as f:
        f.write(text)
