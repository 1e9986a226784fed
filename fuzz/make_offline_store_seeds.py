#!/usr/bin/env python3
"""Writes the seed corpus of the store catalogue's fuzz target: "offline_store" sections with plain
items, a bundle, a promotion, former prices and quantities, and sections that fail in each of the
ways a load can fail, all made here."""
import json

from seed_writing import write


def method(prices, replaced=None, name="game", kind="soft"):
    m = {"name": name, "type": kind, "price": [{"price": p, "currency": c} for p, c in prices]}
    if replaced is not None:
        m["replaced_price"] = [{"price": p, "currency": c} for p, c in replaced]
    return m


def text(value):
    return json.dumps(value).encode()


plain = {"item": "Booster_Magnet", "quantity": 3, "replaced_quantity": 2, "category": ["boosters", 7],
         "billing_methods": [method([(250, "soft")], [(300, "soft")])]}
bundle = {"group": "packs", "bundle": [{"item": "coins", "quantity": 100}, 5,
                                       {"item": "gems", "quantity": 2, "replaced_quantity": 1}],
          "billing_methods": [method([(99, "cash"), (-5, "hard")], name="store", kind="cash")]}

write("offline_store", {
    "catalogue": text({"promotion": {"end_date": "2030-06-30 23:59:59", "description": "summer"},
                       "prices": [plain, bundle]}),
    "no_promotion": text({"prices": [plain]}),
    "empty_prices": text({"prices": []}),
    "no_quantity": text({"prices": [plain, {"item": "x", "billing_methods": []}, plain]}),
    "bad_numbers": b'{"prices": [{"item": "a", "quantity": 1, "billing_methods": [{"name": "n", "type": "t", '
                   b'"price": [{"price": 1.5, "currency": "s"}, {"price": 3e9, "currency": "s"}]}]}]}',
    "not_object": b"[1, 2, 3]",
    "cut": b'{"prices": [{"item": "a", "quant',
})
