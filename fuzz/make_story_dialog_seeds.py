#!/usr/bin/env python3
"""Writes the seed corpus of the story_dialog fuzz target: story dialog files as the game reads
them: two dialogs, a duplicate phrase id, every flag spelling, missing attributes, a line element of
another name, numbers out of range, an empty "dialogs" and a document without it."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "story_dialog")


def line(**attributes):
    return "<line " + " ".join('%s="%s"' % (k, v) for k, v in attributes.items()) + "/>"


def document(*lines):
    return '<?xml version="1.0"?>\n<dialogs>\n  ' + "\n  ".join(lines) + "\n</dialogs>\n"


FULL = dict(mission_id="1", mission_status="mission_start", phrase_id="0", character_prerender_1="Vexil",
            character_prerender_2="Brusk", title_id="STR_CHAR_NAME_VEXIL", body_id="STR_DIALOG_1_0",
            character_flipped_1="0", character_flipped_2="1", dialog_left="yes")
SEEDS = {
    "two_dialogs": document(line(**FULL), line(**dict(FULL, phrase_id="1", dialog_left="0")),
                            line(**dict(FULL, mission_status="mission_success", mission_id="2"))),
    "duplicate_phrase": document(line(**FULL), line(**dict(FULL, body_id="STR_SECOND"))),
    "flag_spellings": document(*[line(**dict(FULL, phrase_id=str(i), dialog_left=v, character_flipped_1=v))
                                 for i, v in enumerate(["yes", "True", "1", "Y", "t", "no", "2", "", "01"])]),
    "missing_attributes": document("<line/>", line(mission_id="3"), line(phrase_id="4")),
    "other_element": document(line(**FULL), '<phrase mission_id="1" phrase_id="5"/>', "<!-- note -->"),
    "out_of_range": document(line(**dict(FULL, mission_id="4294967296", phrase_id="-1")),
                             line(**dict(FULL, mission_id="-7", phrase_id="99999999999"))),
    "empty_dialogs": "<dialogs/>",
    "no_dialogs": "<lines><line mission_id=\"1\"/></lines>",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(OUT, name + ".xml"), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
