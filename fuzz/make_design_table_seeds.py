#!/usr/bin/env python3
"""Writes the seed corpus of the design_tables fuzz target: game design documents as the game reads
them, written with ElementTree: the roster's "MainCharacters" and the consumables table's "Boosters"
(both under the database's root, and one document with the tables at its top), with unknown names,
teams, types, activations and level parameter types among them."""
import os
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "design_tables")

CHARACTERS = [
    {"Name": "Vexil", "Team": "Hero", "Type": "Speed", "NameLocalization": "STR_VEXIL", "AbilityDesc": "STR_VEXIL_DESC"},
    {"Name": "brusk", "Team": "BRENNACKS", "Type": "Power"},
    {"Name": "Gorran", "Team": "Dark", "Type": "Fly"},
    {"Name": "Lissik", "Team": "Hero", "Type": "Speed"},
    {"Name": "Nobody", "Team": "Nowhere", "Type": "Swim"},
    {"Name": "Vexil", "Team": "Dark", "Type": "Power"},
]

BOOSTERS = [
    ({"Name": "Magnet", "Activation": "Manual", "RemoveAfterDie": "Yes", "Spawn": "Yes", "Skill": "false",
      "RingsToActivate": "0", "IconButton": "Sprites/icons/magnet", "IconChunk": "Sprites/chunks/magnet",
      "NameLocalization": "STR_MAGNET", "DescriptionLocalization": "STR_MAGNET_DESC",
      "LevelParameterType": "Duration"}, ["5", "6", "7"]),
    ({"Name": "spring", "Activation": "Auto", "Spawn": "yes", "LevelParameterType": "Power"}, ["1", "2"]),
    ({"Name": "Spring", "Spawn": "Yes", "LevelParameterType": "POWER"}, ["9"]),
    ({"Name": "TimeFreeze", "Activation": "MANUAL", "Skill": "true", "RingsToActivate": "50",
      "LevelParameterType": "None"}, []),
    ({"Name": "Magnets", "LevelParameterType": "Speed"}, ["1.5", ""]),
    ({"Name": "InvincibilityMagnet", "RingsToActivate": "-3"}, ["2"]),
]


def roster(parent):
    table = ET.SubElement(parent, "MainCharacters")
    for attributes in CHARACTERS:
        ET.SubElement(table, "Character", attributes)


def boosters(parent):
    table = ET.SubElement(parent, "Boosters")
    for attributes, multipliers in BOOSTERS:
        row = ET.SubElement(table, "Booster", attributes)
        for multiplier in multipliers:
            level = ET.SubElement(row, "Level")
            if multiplier:
                level.set("Multiplier", multiplier)


def write(name, root):
    ET.ElementTree(root).write(os.path.join(OUT, name), encoding="utf-8", xml_declaration=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    database = ET.Element("vexildb")
    roster(database)
    boosters(database)
    write("database.xml", database)
    holder = ET.Element("holder")
    roster(holder)
    write("roster_top.xml", holder[0])
    only_boosters = ET.Element("vexildb")
    boosters(only_boosters)
    write("boosters.xml", only_boosters)
    empty = ET.Element("vexildb")
    ET.SubElement(empty, "MainCharacters")
    ET.SubElement(empty, "Boosters")
    write("empty_tables.xml", empty)


if __name__ == "__main__":
    main()
