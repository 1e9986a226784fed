/*
 * Checks the option table by writing entries through its setters and reading them back with a
 * default that differs from the stored value, so a missed lookup shows up. Setters report whether
 * the key was new.
 */
#include "GO/GameOptions/OptionTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(OptionTable, SetReportsWhetherTheKeyWasNewAndReplaces) {
  OptionTable t;
  EXPECT_TRUE(t.SetInt("fpsLimitMenu", 30));
  EXPECT_FALSE(t.SetInt("fpsLimitMenu", 20));
  EXPECT_EQ(t.GetInt("fpsLimitMenu", -1), 20);
  EXPECT_TRUE(t.SetFloat("scaleAABuffer", 0.5f));
  EXPECT_FALSE(t.SetFloat("scaleAABuffer", 0.75f));
  EXPECT_EQ(t.GetFloat("scaleAABuffer", -1.f), 0.75f);
  EXPECT_TRUE(t.SetBool("flag", true));
  EXPECT_FALSE(t.SetBool("flag", false));
  EXPECT_FALSE(t.GetBool("flag", true));
  EXPECT_TRUE(t.SetText("name", "a"));
  EXPECT_FALSE(t.SetText("name", "b"));
  EXPECT_EQ(t.GetText("name", "x"), "b");
}

TEST(OptionTable, EachKindIsItsOwnMap) {
  OptionTable t;
  t.SetInt("key", 7);
  // The same key in another kind is a separate entry; readers of a kind see only their map.
  EXPECT_TRUE(t.SetFloat("key", 2.5f));
  EXPECT_EQ(t.GetInt("key", 0), 7);
  EXPECT_EQ(t.GetFloat("key", 0.f), 2.5f);
  // Both defaults are tried, since a single one could match a stored value by chance.
  EXPECT_TRUE(t.GetBool("key", true));  // absent from the bool map: the default
  EXPECT_FALSE(t.GetBool("key", false));
  EXPECT_EQ(t.GetText("key", "fallback"), "fallback");
}

TEST(OptionTable, KeysAreExactAndOrderedByteWise) {
  OptionTable t;
  t.SetInt("useFog", 0);
  EXPECT_EQ(t.GetInt("usefog", 5), 5);  // case matters
  EXPECT_EQ(t.GetInt("useFog ", 5), 5);
  t.SetInt("b", 1);
  t.SetInt("B", 2);
  t.SetInt("a", 3);
  std::string order;
  // Upper-case letters have smaller byte values than lower-case ones, so "B" comes before "a"
  // although it was added later.
  for (const auto& [key, value] : t.Ints()) order += key + ",";
  EXPECT_EQ(order, "B,a,b,useFog,");
}

}  // namespace
