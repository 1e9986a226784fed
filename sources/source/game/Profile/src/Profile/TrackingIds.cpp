/*
 * Maps the game's screen, buddy, character and item numbers to tracking ids through fixed tables,
 * each built on the first call of its function and only read afterwards.
 */
#include "Profile/TrackingIds.h"

#include <map>

namespace {
// A key without an entry gives 0; find is used because operator[] cannot work on a const map.
std::int32_t Lookup(const std::map<std::int32_t, std::int32_t>& table, std::int32_t key) {
  const auto found = table.find(key);
  return found == table.end() ? 0 : found->second;
}
}  // namespace

// Screens 1 and 4 have no entry and give 0, just as screen 0 does. Screens 5 and 8 share 111830,
// so an id does not identify one screen.
std::int32_t TrackingIdOfScreen(std::int32_t screen) {
  static const std::map<std::int32_t, std::int32_t> kTable = {{0, 0},      {2, 278167}, {3, 280126}, {5, 111830},
                                                              {6, 278164}, {7, 278166}, {8, 111830}, {9, 282501}};
  return Lookup(kTable, screen);
}

std::int32_t TrackingIdOfBuddy(std::int32_t buddyType) {
  static const std::map<std::int32_t, std::int32_t> kTable = {{0, 276809}, {1, 276810}, {2, 276808}, {3, 276814},
                                                              {4, 276813}, {5, 276805}, {6, 276811}, {7, 276807},
                                                              {8, 276806}, {9, 276812}, {10, 276804}};
  return Lookup(kTable, buddyType);
}

std::int32_t TrackingIdOfCharacter(std::int32_t characterType) {
  static const std::map<std::int32_t, std::int32_t> kTable = {{0, 276801}, {1, 276802}, {2, 276803},
                                                              {3, 276796}, {4, 276795}, {5, 276800},
                                                              {6, 276799}, {7, 276798}, {8, 276797}};
  return Lookup(kTable, characterType);
}

// The ids do not follow the item order, so they cannot be computed from an offset.
std::int32_t TrackingIdOfItem(std::int32_t item) {
  static const std::map<std::int32_t, std::int32_t> kTable = {{0, 276815}, {1, 276818}, {2, 276816}, {3, 276817}};
  return Lookup(kTable, item);
}
