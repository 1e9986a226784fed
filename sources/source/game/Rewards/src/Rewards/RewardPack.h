#pragma once
// RewardPack: a named, ordered list of reward logics. RewardPool: a named list of rewards with the
// probability of each (its ratio over the sum of the pool's ratios).
#include <cstdint>
#include <vector>

#include <json/value.h>
#include <pugixml.hpp>

#include "Profile/LevelRunInfo.h"
#include "Rewards/Logic/RewardLogic.h"
#include "core/KivString.h"

class RewardPack {
 public:
  // Appends one handle per child element of "items", from the first one named "item" on, in
  // document order (an item of an unknown kind appends an empty handle).
  void LoadXml(const pugi::xml_node& element);
  // Only when "items" is an array or missing: clears the pack, takes the name from "name" and
  // appends one handle per element of "items" that is an object; an element of another type is
  // skipped with an error line.
  void LoadJson(const Json::Value& value);
  // Empties the name and drops the handles.
  void Clear();

  kiv::String name;
  std::vector<RewardLogic> logics;
};

struct RewardPoolEntry {
  RewardData reward;
  double probability = 0.0;
};

class RewardPool {
 public:
  // Reads the child elements of "items", from the first one named "item" on, whose "ratio" is a
  // decimal number above 0; the others are skipped (a ratio that is no finite number with an error
  // line).
  void LoadXml(const pugi::xml_node& element);
  // Empties the pool; then, for an object, the name from "name" and the entries of its "items"
  // array whose "ratio" is a number above 0 or true (other elements are skipped, a ratio that is no
  // finite number with an error line).
  void LoadJson(const Json::Value& value);
  // A weighted draw: the C library's generator (game_random::Next) picks through PickFor.
  RewardData PickRandom() const;
  // The entry whose probability span holds draw / 2147483647 (spans laid end to end in entry order,
  // each from its start up to, not including, its end); the empty reward when none holds it (an
  // empty pool, a draw of 2147483647 or a rounding gap at the top).
  RewardData PickFor(std::uint32_t draw) const;

  kiv::String name;
  std::vector<RewardPoolEntry> entries;
};
