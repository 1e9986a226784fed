#!/usr/bin/env python3
"""Writes the seed corpus of the design_tables fuzz target: game design documents as the game reads
them, written with ElementTree: the roster's "MainCharacters", the consumables table's "Boosters" and
the buddies' "BuddyAbility", the achievements' "Achievements" and the rewards database
"vexilrewards" (packs and pools) (both under the database's root, and one document with the tables
at its top), with unknown names, teams, types, activations, level parameter types, achievement
kinds, reward types, logics, amounts and ratios among them; and level data documents ("LevelData")
with locations, bosses, sequences and story missions, sections out of order, refused codes and
kinds, a predecessor cycle and a fourth star goal; the design database's "Tutorial" chapters (every
type in mixed case, an unknown one, missing attributes, odd mission ids and flags) and the options'
"help" sections (under the root and at the top, with missing titles and references)."""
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

BUDDY_ABILITIES = [
    ({"BuddyName": "Kib_pibble", "AbilityType": "IncreaseMagnetRadius"}, ["25", "40", "60"]),
    ({"BuddyName": "kib_POCKO", "AbilityType": "lastdash"}, ["3", None, "4.5"]),
    ({"BuddyName": "Kib_pocko", "AbilityType": "IncreaseMagnetRadius"}, ["99"]),
    ({"BuddyName": "Kib_nobody", "AbilityType": "Flying"}, ["1e3", "x"]),
    ({"AbilityType": "ContinueWhenDefeated"}, []),
]


def buddy_abilities(parent):
    table = ET.SubElement(parent, "BuddyAbility")
    for attributes, values in BUDDY_ABILITIES:
        row = ET.SubElement(table, "Ability", attributes)
        for value in values:
            level = ET.SubElement(row, "Level")
            if value is not None:
                level.set("value", value)

ACHIEVEMENTS = [
    {"Name": "MARATHONER_0", "Counter": "1000", "Reward": "100", "Icon": "ach_run", "TrackingID": "1"},
    {"Name": "high_roller_2", "Counter": "12000", "Reward": "x"},
    {"Name": "FOO_1", "Counter": "-5"},
    {"Name": "_3", "Counter": "99999999999"},
    {"Name": "SUPERSTAR"},
    {},
]

PACK_ITEMS = [
    {"logic": "Value", "type": "SoftCurrency", "amount": "250"},
    {"logic": "value", "type": "booster", "param": "Magnet", "amount": "2"},
    {"logic": "Value", "type": "CharacterCard", "param": "Nobody", "amount": "1"},
    {"logic": "Value", "type": "HardCurrency", "amount": "-3"},
    {"logic": "Value", "type": "Energy", "amount": "4294967296"},
    {"logic": "Pool", "param": "demo_pool"},
    {"logic": "Spoils", "type": "HardCurrency"},
    {"logic": "Lottery"},
]

POOL_ITEMS = [
    {"type": "SoftCurrency", "amount": "10", "ratio": "1"},
    {"type": "BuddyCard", "param": "Kib_pim", "amount": "1", "ratio": "3"},
    {"type": "Energy", "amount": "2", "ratio": "0"},
    {"type": "HardCurrency", "amount": "1", "ratio": "nan"},
    {"type": "HardCurrency", "amount": "1", "ratio": "inf"},
]


def achievements(parent):
    table = ET.SubElement(parent, "Achievements")
    for attributes in ACHIEVEMENTS:
        ET.SubElement(table, "Achievement", attributes)


def rewards():
    root = ET.Element("rewards")
    packs = ET.SubElement(root, "packs")
    for name in ("ACHIEVEMENT_PACK_MARATHONER_0", "demo_pack"):
        items = ET.SubElement(ET.SubElement(packs, "pack", {"name": name}), "items")
        for attributes in PACK_ITEMS if name == "demo_pack" else PACK_ITEMS[:1]:
            ET.SubElement(items, "item", attributes)
    pools = ET.SubElement(root, "pools")
    items = ET.SubElement(ET.SubElement(pools, "pool", {"name": "demo_pool"}), "items")
    for attributes in POOL_ITEMS:
        ET.SubElement(items, "item", attributes)
    return root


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


LOCATIONS = [{"id": "mvl"}, {"id": "DNW", "starsToUnlock": "3"}, {"id": "pyxx"}, {"id": "mvl", "starsToUnlock": "1"}]
MISSIONS = [
    ({"index": "0", "name": "tut", "location": "mvl", "type": "Tutorial"}, []),
    ({"index": "1", "name": "L1", "location": "mvl", "type": "looped", "loops_count": "2",
      "bonus_level_sequence": "bonus", "mission_hint": "fly"},
     [{"type": "Collect", "n": "30", "hero_team": "fly"}, {"type": "FinishLine", "time": "45"},
      {"type": "PerfectRun", "hero_team": "Brusk"}, {"type": "Distance", "n": "500"}]),
    ({"index": "2", "name": "L2", "location": "mvl", "type": "Finite", "unlock_after_level": "3"}, []),
    ({"index": "3", "name": "L3", "location": "dnw", "type": "Boss", "unlock_after_level": "2",
      "stars_to_unlock": "4294967295"}, [{"type": "BossDefeated", "hero_team": "Dark"}]),
    ({"index": "4", "name": "L4", "location": "zzz", "type": "Finite"}, []),
    ({"index": "5", "name": "L5", "location": "vqt", "type": "Race"}, []),
    ({"index": "6", "name": "L6", "location": "pyx", "type": "Infinite", "unlock_after_level": "40"}, []),
]


def level_data(sections_order):
    root = ET.Element("LevelData")
    for section in sections_order:
        if section == "Locations":
            table = ET.SubElement(root, "Locations")
            for attributes in LOCATIONS:
                ET.SubElement(table, "Location", attributes)
        elif section == "BossesAttacks":
            table = ET.SubElement(root, "BossesAttacks")
            pattern = ET.SubElement(table, "AttackPattern", {"name": "volley"})
            ET.SubElement(pattern, "Attack", {"name": "bomb", "height": "2.5", "timeWait": "1"})
            ET.SubElement(table, "AttackPattern", {"name": "VOLLEY"})
        elif section == "Bosses":
            table = ET.SubElement(root, "Bosses")
            boss = ET.SubElement(table, "Boss", {"levelId": "3", "health": "5", "hcchance": "0.5"})
            ET.SubElement(boss, "AttackPattern", {"name": "Volley", "weight": "2"})
            ET.SubElement(boss, "AttackPattern", {"name": "missing"})
            ET.SubElement(table, "Boss", {"levelId": "3", "health": "9"})
        elif section == "LevelSequence":
            table = ET.SubElement(root, "LevelSequence")
            for name, chunks in (("L1", ["a", "b"]), ("L3", ["c"]), ("L3_BR", ["d"]), ("bonus", ["e"])):
                sequence = ET.SubElement(table, "Sequence", {"level_name": name})
                for chunk in chunks:
                    ET.SubElement(sequence, "v", {"v": chunk})
        elif section == "StoryMode":
            table = ET.SubElement(root, "StoryMode")
            for attributes, goals in MISSIONS:
                level = ET.SubElement(table, "Level", attributes)
                if goals:
                    holder = ET.SubElement(level, "StarGoals")
                    for goal in goals:
                        ET.SubElement(holder, "StarGoal", goal)
    return root

TUTORIAL_CHAPTERS = [
    {"type": "GimmickHint", "id": "spring", "mission_id": "7abc", "body": "hints/spring", "title": "STR_SPRING",
     "is_big": "yes"},
    {"type": "bOnUsLeVeL", "id": "bonus", "mission_id": "99999999999"},
    {"type": "GamePlayHint", "id": "jump", "mission_id": "1", "body": "tutorial_popup/hint_jump", "title": "STR_JUMP",
     "is_big": "0"},
    {"type": "Whatever", "id": "dash", "mission_id": "-4", "is_big": "True"},
    {"type": "gimmickhint", "id": "spring", "title": ""},
    {},
]


def tutorial(parent):
    table = ET.SubElement(parent, "Tutorial")
    for attributes in TUTORIAL_CHAPTERS:
        ET.SubElement(table, "chapter", attributes)
    ET.SubElement(table, "lesson", {"type": "GimmickHint", "id": "not_a_chapter"})


HELP_SECTIONS = [
    ("STR_HELP_A", ["tutorial_popup/hint_boss_1", "tutorial_popup/hint_plain", None]),
    ("STR_HELP_B", []),
    (None, ["tutorial_popup/hint_plain"]),
]


def help_sections(parent):
    table = ET.SubElement(parent, "help")
    for title, hints in HELP_SECTIONS:
        section = ET.SubElement(table, "section", {"title": title} if title is not None else {})
        listed = ET.SubElement(section, "hints")
        for ref in hints:
            ET.SubElement(listed, "hint", {"ref": ref} if ref is not None else {})


def write(name, root):
    ET.ElementTree(root).write(os.path.join(OUT, name), encoding="utf-8", xml_declaration=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    database = ET.Element("vexildb")
    roster(database)
    boosters(database)
    buddy_abilities(database)
    achievements(database)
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
    only_buddies = ET.Element("vexildb")
    buddy_abilities(only_buddies)
    buddy_abilities(only_buddies)
    write("buddy_abilities.xml", only_buddies)
    write("vexilrewards.xml", rewards())
    write("leveldata.xml", level_data(["Locations", "BossesAttacks", "Bosses", "LevelSequence", "StoryMode"]))
    write("leveldata_reversed.xml", level_data(["StoryMode", "LevelSequence", "Bosses", "BossesAttacks", "Locations"]))
    with_tutorial = ET.Element("vexildb")
    roster(with_tutorial)
    tutorial(with_tutorial)
    help_sections(with_tutorial)
    write("tutorial_and_help.xml", with_tutorial)
    top_help = ET.Element("holder")
    help_sections(top_help)
    write("help_top.xml", top_help[0])


if __name__ == "__main__":
    main()
