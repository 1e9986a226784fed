// The level-sequence label grammar: validity table, parse trees (through the tree printer), the
// split of braced items, and termination on malformed text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "utils/LevelSequenceLabel.h"

namespace {

TEST(LevelSequenceLabel, RepeatValidityTable) {
  const std::pair<const char*, bool> cases[] = {
      {"[a,b]/2", true},
      {"[ a , 3-5 ]/*", true},  // blanks are removed first
      {"[x]/R", true},
      {"[x]/r", true},
      {"[x]/12", true},
      {"[x]/0", false},
      {"[]/2", false},
      {"[x]/", false},
      {"[x]", false},
      {"[x]2", false},
      {"a,b", false},
      {"x]/2", false},
      {"[a,]/2", true},  // an empty plain item
      {"[[a]/2,b]/3", true},
      {"[a,[b,c]/R]/*", true},
      {"[Enemy{1,2}]/2", true},
      {"[Boss{3,[a]/2},b]/1", true},
      {"[1Enemy{1,2}]/2", false},
      {"[Enemy{1,2}x]/2", false},
      {"[a]b]/2", false},  // the inner list has an unbalanced ']'
      {"[a*]/2", false},
      {"[[a]/0]/2", false},  // a nested group must be valid too
      {"", false},
  };
  for (const auto& [label, valid] : cases) EXPECT_EQ(utils::IsRepeatNoSpaces(kiv::String(label)), valid) << label;
}

TEST(LevelSequenceLabel, ValidatorPieces) {
  EXPECT_EQ(utils::FindTopLevelComma("a{b,c},d"), 6);
  EXPECT_EQ(utils::FindTopLevelComma("a]"), -1);
  EXPECT_EQ(utils::FindTopLevelComma("[a,b"), 4);
  EXPECT_EQ(utils::FindTopLevelComma(""), 0);
  EXPECT_EQ(utils::FindTopLevelComma("[a}],b"), -1);  // '}' closes '[', then ']' has no opener

  EXPECT_TRUE(utils::HasBracedParams("Enemy{1,2}"));
  EXPECT_TRUE(utils::HasBracedParams("Name{}"));
  EXPECT_FALSE(utils::HasBracedParams("1Enemy{1,2}"));
  EXPECT_FALSE(utils::HasBracedParams("Enemy{1,2}x"));
  EXPECT_FALSE(utils::HasBracedParams("Enemy{1,2]}"));
  EXPECT_FALSE(utils::HasBracedParams("Enemy"));
  EXPECT_FALSE(utils::HasBracedParams("}Enemy{"));

  EXPECT_TRUE(utils::IsName("Loop"));
  EXPECT_FALSE(utils::IsName(""));
  EXPECT_FALSE(utils::IsName("_a"));
  EXPECT_FALSE(utils::IsName("a*"));
  EXPECT_TRUE(utils::HasSpecial("a*"));
  EXPECT_FALSE(utils::HasSpecial("3-5"));

  EXPECT_TRUE(utils::IsList("a,b,[c]/2,F{1}"));
  EXPECT_FALSE(utils::IsList("a,b]"));
  EXPECT_TRUE(utils::IsParamList("1,[2,3"));
  EXPECT_FALSE(utils::IsParamList("1,2]"));

  std::string s = " [ a ,  b ] / 2 ";
  utils::RemoveSpaces(s);
  EXPECT_EQ(s, "[a,b]/2");
}

TEST(LevelSequenceLabel, ParseTreeTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"[a,b]/2", "['a','b']x2"},
      {"[ a , 3-5 ]/*", "['a','3-5']*"},
      {"[x]/R", "['x']R"},
      {"[x]/r", "['x']R"},
      {"[x]/15", "['x']x15"},
      {"[[a]/2,b]/3", "[['a']x2,'b']x3"},
      {"[a,[b,c]/R]/*", "['a',['b','c']R]*"},
      {"[Loop{0}]/1", "[Loop{'0'}]x1"},
      {"[Boss{3,[a]/2},b]/2", "[Boss{'3','[a]/2'},'b']x2"},
      {"[a,]/2", "['a','']x2"},
      {"[x]/99999999999", "['x']x2147483647"},  // the count saturates
  };
  for (const auto& [label, tree] : cases) {
    ASSERT_TRUE(utils::IsRepeatNoSpaces(kiv::String(label))) << label;
    auto root = utils::ParseListNoSpaces(kiv::String(label));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(utils::DescribeSequence(root.get()), tree) << label;
  }
}

TEST(LevelSequenceLabel, ElementFields) {
  auto root = ParseSequenceLabel(kiv::String("[a,Boss{3,x},[b]/R]/2"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->IsKindOf(LevelSequence::StaticTypeId()));
  EXPECT_STREQ(root->GetTypeName(), "LevelSequence");
  EXPECT_EQ(root->kind, LevelSequence::kGroup);
  EXPECT_EQ(root->repeatMode, LevelSequence::kCounted);
  EXPECT_EQ(root->repeatCount, 2);
  EXPECT_EQ(root->index, -1);
  EXPECT_EQ(root->count, -1);
  ASSERT_EQ(root->ChildCount(), 3u);

  const LevelSequence* plain = root->Child(0);
  EXPECT_EQ(plain->kind, LevelSequence::kPlain);
  EXPECT_EQ(plain->repeatMode, LevelSequence::kOnce);
  EXPECT_EQ(plain->repeatCount, 1);
  EXPECT_EQ(plain->text, "a");
  EXPECT_EQ(plain->ChildCount(), 0u);

  const LevelSequence* braced = root->Child(1);
  EXPECT_EQ(braced->kind, LevelSequence::kBraced);
  EXPECT_EQ(braced->repeatMode, LevelSequence::kOnce);
  EXPECT_EQ(braced->repeatCount, 0);
  EXPECT_EQ(braced->parts, (std::vector<std::string>{"Boss", "3", "x"}));

  const LevelSequence* group = root->Child(2);
  EXPECT_EQ(group->kind, LevelSequence::kGroup);
  EXPECT_EQ(group->repeatMode, LevelSequence::kRandom);
  EXPECT_EQ(group->repeatCount, 0);
}

TEST(LevelSequenceLabel, BracedParams) {
  using V = std::vector<std::string>;
  EXPECT_EQ(utils::ParseBracedParams("Boss{3,[a]/2}"), (V{"Boss", "3", "[a]/2"}));
  EXPECT_EQ(utils::ParseBracedParams("Name{}"), (V{"Name", ""}));
  EXPECT_EQ(utils::ParseBracedParams("BonusItemSpawnTime{10,20}"), (V{"BonusItemSpawnTime", "10", "20"}));
  EXPECT_EQ(utils::ParseBracedParams("F{1,}"), (V{"F", "1"}));  // nothing after a last comma
  EXPECT_EQ(utils::ParseBracedParams("F{a{b,c},d}"), (V{"F", "a{b,c}", "d"}));
  // Malformed text still splits into something, without reading outside it.
  EXPECT_EQ(utils::ParseBracedParams("Plain"), (V{"Plain"}));
  EXPECT_EQ(utils::ParseBracedParams("F{1,2"), (V{"F", "1", "2"}));
  EXPECT_EQ(utils::ParseBracedParams("F}{1]"), (V{"F}", "1]"}));
}

TEST(LevelSequenceLabel, ChildrenArrayGrowth) {
  // Room for one pointer first (16 bytes, rounded), then twice the used size rounded down to 16.
  LevelSequence parent;
  std::vector<std::uint64_t> capacities;
  for (int i = 0; i < 9; ++i) {
    auto* child = new LevelSequence();
    child->repeatCount = i;
    LevelSequence::GrowBitSet(&parent, child);
    capacities.push_back(parent.children.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<std::uint64_t>{16, 16, 32, 32, 64, 64, 64, 64, 128}));
  ASSERT_EQ(parent.ChildCount(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(parent.Child(i)->repeatCount, i);
}

TEST(LevelSequenceLabel, ParserEndsOnMalformedText) {
  // Text that never passed the validator: every call returns, reads inside the text (ASan) and
  // leaves a tree that can be deleted.
  const char* malformed[] = {
      "",       "[",      "]",       "[]/",   "[a",      "a]",      "[a]]]/2",   "[a]/",
      "][",     "[,]/2",  "{}}",     "[a}/2", "[a]b]/2", "[[[[[[a", "}}}]]],,,", "[a,b]/9999999999999999999",
      "x,y]/2", "[F{]/2", "[a]/2/3",
  };
  for (const char* text : malformed) {
    std::unique_ptr<LevelSequence> root(utils::ParseRepeat(nullptr, text));
    ASSERT_NE(root, nullptr) << text;
    EXPECT_EQ(root->kind, LevelSequence::kGroup);
    EXPECT_FALSE(utils::DescribeSequence(root.get()).empty());
    LevelSequence parent;
    utils::ParseList(&parent, text);  // with an unbalanced ']' this used to split the same text forever
  }
}

TEST(LevelSequenceLabel, NestingIsBounded) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += '[';
    s += 'a';
    for (int i = 0; i < depth; ++i) s += "]/2";
    return s;
  };
  EXPECT_TRUE(utils::IsRepeat(nested(utils::kMaxLabelNesting)));
  EXPECT_FALSE(utils::IsRepeat(nested(utils::kMaxLabelNesting + 1)));
  // Far deeper than any real label: refused and parsed without exhausting the stack.
  const std::string deep = nested(100000);
  EXPECT_FALSE(utils::IsRepeat(deep));
  std::unique_ptr<LevelSequence> root(utils::ParseRepeat(nullptr, deep));
  EXPECT_NE(root, nullptr);

  auto root64 = utils::ParseListNoSpaces(nested(utils::kMaxLabelNesting));
  const LevelSequence* e = root64.get();
  int depth = 1;
  while (e->ChildCount() == 1 && e->Child(0)->kind == LevelSequence::kGroup) {
    e = e->Child(0);
    ++depth;
  }
  EXPECT_EQ(depth, utils::kMaxLabelNesting);
  EXPECT_EQ(e->Child(0)->text, "a");
}

TEST(LevelSequenceLabel, RandomTextsTerminateAndValidOnesGiveGroups) {
  // Random texts over the grammar's alphabet; every valid one parses to a tree whose children are
  // consistent with its kind, and nothing crashes.
  std::mt19937 rng(1214);
  const char alphabet[] = "[]{},*/R2ab ";
  int valid = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    const int len = static_cast<int>(rng() % 16);
    for (int i = 0; i < len; ++i) s += alphabet[rng() % (sizeof alphabet - 1)];
    std::unique_ptr<LevelSequence> any(utils::ParseRepeat(nullptr, s));
    if (!utils::IsRepeatNoSpaces(s)) continue;
    ++valid;
    auto root = utils::ParseListNoSpaces(s);
    EXPECT_EQ(root->kind, LevelSequence::kGroup) << s;
    EXPECT_NE(root->repeatMode, LevelSequence::kOnce) << s;
    EXPECT_GE(root->ChildCount(), 1u) << s;
  }
  EXPECT_GT(valid, 0);
}

}  // namespace
