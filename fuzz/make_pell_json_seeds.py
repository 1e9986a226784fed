#!/usr/bin/env python3
"""Writes the seed corpus of the audio engine's JSON reader fuzz target: bundle indexes, every kind
of value, escapes and a few broken texts. Run from the fuzz folder; the files it writes are kept in
the repository."""
import os

SEEDS = {
    "bundle_index": '{"boom.pln":{"filesize":4096,"components":[{"name":"head.bin","operation":"copy",'
                    '"offset":0,"size":64},{"name":"body.ogg","operation":"decode","codec":2049,'
                    '"offset":64,"size":4032}]},"quiet.pln":{"filesize":16}}',
    "scalars": '[1, -2, 2.5, -3e2, 1.5E-2, true, false, null, -, 4294967297]',
    "escapes": '["\\u00e9\\uD83D\\"\\\\\\/\\b\\f\\n\\r\\t", "plain"]',
    "nested": '{"a":{"b":[[],[{}],{"c":[1,2,{"d":null}]}]}}',
    "no_colon": '{"name" "value" "n" 3}',
    "lines": '[\n  1,\n  "a\\nb",\n  x\n]',
    "bad_escape": '["abc\\q"]',
    "bad_unicode": '["\\u12',
    "unclosed": '[1, [2, {"a": ',
    "two_roots": '{}{}',
    "bad_number": '[1.2.3, 12a]',
    "leading_space": ' {}',
}


def main():
    folder = os.path.join("corpus", "pell_json")
    os.makedirs(folder, exist_ok=True)
    for label, text in SEEDS.items():
        with open(os.path.join(folder, label), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
