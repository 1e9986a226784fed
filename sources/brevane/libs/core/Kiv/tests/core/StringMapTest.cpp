// The ordered name map: case-folded order, case-insensitive keys and a balanced tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "core/StringMap.h"

namespace {

// Black height of a subtree; -1 when a red-black rule is broken.
int BlackHeight(const kiv::StringMapNode* n) {
  if (!n) return 1;
  if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
  if ((n->left && n->left->parent != n) || (n->right && n->right->parent != n)) return -1;
  const int l = BlackHeight(n->left);
  const int r = BlackHeight(n->right);
  if (l < 0 || r < 0 || l != r) return -1;
  return l + (n->red ? 0 : 1);
}

TEST(StringMapTest, OrdersFoldedAndStaysBalanced) {
  kiv::StringMap map;
  std::vector<std::string> keys;
  for (int i = 0; i < 2000; ++i) keys.push_back("dir" + std::to_string(i * 7919 % 2003));
  std::mt19937 rng(42);
  std::shuffle(keys.begin(), keys.end(), rng);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    kiv::StringMapNode* parent;
    kiv::StringMapNode** slot = kiv::StringMap::FindSlot(map, parent, keys[i].c_str());
    ASSERT_EQ(*slot, nullptr);
    map.Link(slot, parent, keys[i].c_str(), static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(map.Size(), 2000u);
  EXPECT_GT(BlackHeight(map.Root()), 0);
  EXPECT_FALSE(map.Root()->red);
  std::vector<std::string> walked;
  for (auto* n = map.First(); n; n = kiv::StringMap::Next(n)) walked.push_back(n->key.CStr());
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(walked, sorted);
}

TEST(StringMapTest, KeysIgnoreAsciiCaseAndLaterSetsReplace) {
  kiv::StringMap map;
  map.Set("Textures", 1);
  map.Set("textures", 2);
  map.Set("a_b", 3);
  map.Set("A[B", 4);  // '[' sorts after 'Z' but before '_' when letters are folded to lower case
  EXPECT_EQ(map.Size(), 3u);
  ASSERT_NE(map.Find("TEXTURES"), nullptr);
  EXPECT_EQ(map.Find("TEXTURES")->value, 2);
  EXPECT_EQ(map.Find("none"), nullptr);
  std::vector<std::string> walked;
  for (auto* n = map.First(); n; n = kiv::StringMap::Next(n)) walked.push_back(n->key.CStr());
  EXPECT_EQ(walked, (std::vector<std::string>{"A[B", "a_b", "Textures"}));
  // Freeing a subtree detaches it; freeing the root empties the map.
  kiv::StringMap::FreeTree(map, map.Root()->left);
  EXPECT_EQ(map.Size(), 2u);
  kiv::StringMap::FreeTree(map, map.Root());
  EXPECT_EQ(map.Size(), 0u);
  EXPECT_EQ(map.Root(), nullptr);
}

}  // namespace
