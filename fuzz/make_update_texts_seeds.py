#!/usr/bin/env python3
"""Writes the seed corpus of the update_texts fuzz target: a language selector byte (0 "en",
1 "es", 2 "zt", 3 "zh", 4 "ar", 5 "fr", 6 none), then the online configuration's JSON object of
per-language texts: seven pieces, an empty piece, eight pieces, a number, nested and broken JSON,
escapes and non-ASCII texts."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "update_texts")

SEVEN = "Update@Wi-Fi please@Connect please@A new version@Not now@Update@Options"
SEEDS = {
    "seven_en": (0, json.dumps({"en": SEVEN})),
    "seven_es_la": (1, json.dumps({"es": SEVEN, "en": SEVEN})),
    "traditional_chinese": (2, json.dumps({"zt": "\u66f4\u65b0@a@b@c@d@e@f"}, ensure_ascii=False)),
    "empty_piece": (0, json.dumps({"en": "a@b@@d@e@f@g"})),
    "eight_pieces": (0, json.dumps({"en": SEVEN + "@more"})),
    "only_separators": (0, json.dumps({"en": "@@@@@@@"})),
    "number_member": (3, json.dumps({"zh": 7})),
    "nested": (4, json.dumps({"ar": {"ar": SEVEN}})),
    "array_top": (0, json.dumps([SEVEN])),
    "broken": (0, '{"en":"a@b@c@d@e@f@g"'),
    "escapes": (5, '{"fr":"\\u0041@\\n@\\t@\\"@\\\\@\\/@\\u00e9"}'),
    "no_language": (6, json.dumps({"": SEVEN})),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (selector, text) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([selector]) + text.encode("utf-8"))


if __name__ == "__main__":
    main()
