#pragma once
// RewardPack: a named, ordered list of reward logics. RewardPool: a named list of rewards with the
// probability of each (its ratio over the sum of the pool's ratios).
#include <cstdint>
#include <vector>

#include <json/value.h>
#include <pugixml.hpp>

#include "Profile/LevelRunInfo.h"
#include "Rewards/RewardLogic.h"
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
  // finite decimal number above 0; the others are skipped.
  void LoadXml(const pugi::xml_node& element);
  // Empties the pool; then, for an object, the name from "name" and the entries of its "items"
  // array whose "ratio" is a number above 0 or true (other elements are skipped).
  void LoadJson(const Json::Value& value);

  kiv::String name;
  std::vector<RewardPoolEntry> entries;
};
