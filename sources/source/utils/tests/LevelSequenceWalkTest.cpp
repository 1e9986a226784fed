// Walking level-sequence trees: what GetCurrent yields as Advance moves on, random groups, function
// items queued on the way, and trees that never yield a name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/GameRandom.h"
#include "testkit/LogCapture.h"
#include "utils/LevelSequenceFunctions.h"
#include "utils/LevelSequenceLabel.h"

namespace {

// Records the items handed to it, as "Name:arg,arg".
class RecordingFunctions : public LevelSequenceFunctions {
 public:
  RecordingFunctions() { SetCurrent(this); }
  ~RecordingFunctions() override { SetCurrent(nullptr); }
  bool Execute(const std::vector<std::string>& texts) override {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) line += (i == 0 ? "" : i == 1 ? ":" : ",") + texts[i];
    executed.push_back(line);
    return true;
  }
  std::vector<std::string> executed;
};

std::unique_ptr<LevelSequence> Walkable(const char* label) {
  auto tree = utils::ParseListNoSpaces(kiv::String(label));
  tree->ResetRandom();
  return tree;
}

// The next n names, advancing after each (an empty name is recorded as "-" and not advanced past).
std::vector<std::string> Take(LevelSequence& tree, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) {
    const std::string name = tree.GetCurrent();
    names.push_back(name.empty() ? "-" : name);
    if (!name.empty()) tree.Advance();
  }
  return names;
}

class LevelSequenceWalk : public ::testing::Test {
 protected:
  LevelSequenceWalk() { kiv::GameRandom::SeedInstance(20261215); }
};

TEST_F(LevelSequenceWalk, CountedAndNestedGroups) {
  struct Case {
    const char* label;
    std::vector<std::string> names;
  } cases[] = {
      {"[a,b]/2", {"a", "b", "a", "b", "-", "-"}},
      {"[a]/1", {"a", "-"}},
      {"[[a,b]/2,c]/1", {"a", "b", "a", "b", "c", "-"}},
      {"[a,[b]/3]/2", {"a", "b", "b", "b", "a", "b", "b", "b", "-"}},
      {"[x,,y]/1", {"x", "y", "-"}},  // an empty chunk name yields nothing and is passed over
  };
  for (const Case& c : cases) {
    auto tree = Walkable(c.label);
    EXPECT_EQ(Take(*tree, static_cast<int>(c.names.size())), c.names) << c.label;
  }
}

TEST_F(LevelSequenceWalk, ForeverGroupReplaysItsRandomChildWithTheOtherChoice) {
  auto tree = Walkable("[a,[b,c]/R]/*");
  const std::vector<std::string> names = Take(*tree, 40);
  std::set<std::string> picked;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(names[i], "a") << i;
      continue;
    }
    ASSERT_TRUE(names[i] == "b" || names[i] == "c") << i;
    // Two children: a replay always picks the one not played last.
    if (i >= 3) {
      EXPECT_NE(names[i], names[i - 2]) << i;
    }
    picked.insert(names[i]);
  }
  EXPECT_EQ(picked.size(), 2u);
}

TEST_F(LevelSequenceWalk, RandomGroupPlaysOneChildUntilReset) {
  auto tree = Walkable("[[p,q]/2,[r]/1]/R");
  const std::string first = tree->GetCurrent();
  ASSERT_TRUE(first == "p" || first == "r");
  const std::vector<std::string> expected =
      first == "p" ? std::vector<std::string>{"p", "q", "p", "q", "-", "-"} : std::vector<std::string>{"r", "-", "-"};
  EXPECT_EQ(Take(*tree, static_cast<int>(expected.size())), expected);
  // Reset draws again: over a few resets both children come up.
  std::set<std::string> firsts;
  for (int i = 0; i < 20; ++i) {
    tree->ResetRandom();
    firsts.insert(tree->GetCurrent());
  }
  EXPECT_EQ(firsts, (std::set<std::string>{"p", "r"}));
}

TEST_F(LevelSequenceWalk, FunctionItemIsQueuedWhenTheGroupReachesIt) {
  RecordingFunctions functions;
  auto tree = Walkable("[a,Tick{1},b]/1");
  EXPECT_EQ(tree->GetCurrent(), "a");
  EXPECT_EQ(functions.QueuedCount(), 0u);
  tree->Advance();
  EXPECT_EQ(functions.QueuedCount(), 1u);
  EXPECT_EQ(tree->GetCurrent(), "b");
  EXPECT_EQ(functions.QueuedCount(), 1u);  // asking again queues nothing more
  tree->Advance();
  EXPECT_EQ(tree->GetCurrent(), "");
  functions.RunQueued();
  EXPECT_EQ(functions.executed, std::vector<std::string>{"Tick:1"});
  EXPECT_EQ(functions.QueuedCount(), 0u);

  // A leading function item is queued by the first question.
  auto leading = Walkable("[Loop{0},a]/2");
  EXPECT_EQ(leading->GetCurrent(), "a");
  EXPECT_EQ(functions.QueuedCount(), 1u);
  leading->Advance();
  EXPECT_EQ(leading->GetCurrent(), "a");  // the second pass queues it again
  EXPECT_EQ(functions.QueuedCount(), 2u);
}

TEST_F(LevelSequenceWalk, GroupsWithoutNamesGiveUpInsteadOfSpinning) {
  for (const char* label : {"[Tick{1}]/*", "[Tick{1}]/2147483647", "[,]/*", "[[Tick{1}]/R]/*"}) {
    RecordingFunctions functions;
    testkit::LogCapture log;
    auto tree = Walkable(label);
    EXPECT_EQ(tree->GetCurrent(), "") << label;
    EXPECT_TRUE(log.Contains("No chunk name within")) << label;
    EXPECT_LE(functions.QueuedCount(), static_cast<std::size_t>(LevelSequence::kWalkStepBudget)) << label;
    tree->Advance();  // ends as well
  }
}

TEST_F(LevelSequenceWalk, PickIndexStaysInRangeAndAvoidsTheExcludedIndex) {
  EXPECT_EQ(LevelSequence::PickIndex(3, 4, 3), 3);  // fewer than two choices: low, even when excluded
  EXPECT_EQ(LevelSequence::PickIndex(5, 5, -1), 5);
  std::set<std::int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const std::int32_t v = LevelSequence::PickIndex(2, 6, 4);
    EXPECT_GE(v, 2);
    EXPECT_LT(v, 6);
    EXPECT_NE(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{2, 3, 5}));
}

}  // namespace
