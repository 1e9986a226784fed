// The pop-up gate: what passes, what is held for the end of a tutorial chapter and what is dropped,
// and pop-ups opened before the screen group exists.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "Screens/ScreenManager.h"

namespace {

constexpr std::int32_t kLayer = 2;

ScreenPtr PopUp(std::int32_t kind) {
  auto screen = std::make_shared<EmptyScreen>();
  screen->groupKind = kind;
  return screen;
}

class PopUpGateTest : public ::testing::Test {
 protected:
  PopUpGateTest() { ScreenGroup::SetOwner(std::make_shared<ScreenGroup>()); }
  ~PopUpGateTest() override { ScreenGroup::SetOwner(nullptr); }
  // (kind, priority) of what reached the group's pop-up layer, in arrival order.
  std::vector<std::pair<std::int32_t, std::int32_t>> Shown() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    if (const ScreenList* list = ScreenGroup::Instance()->List(kLayer))
      for (const auto& [screen, priority] : list->Entries()) out.emplace_back(screen->groupKind, priority);
    return out;
  }
  using Shows = std::vector<std::pair<std::int32_t, std::int32_t>>;

  ScreenManager screens_;
  PopUpGate gate_;
};

TEST_F(PopUpGateTest, OneGateAtATime) {
  EXPECT_EQ(PopUpGate::Instance(), &gate_);
  {
    PopUpGate other;
    EXPECT_EQ(PopUpGate::Instance(), &other);
  }
  EXPECT_EQ(PopUpGate::Instance(), nullptr);
}

TEST_F(PopUpGateTest, WhileNotHoldingEveryPopUpPassesEvenADroppedOne) {
  gate_.dropIds = {7};
  gate_.AddPopUp(PopUp(7), 3, kLayer);
  gate_.AddPopUp(PopUp(8), 1, kLayer);
  gate_.AddPopUp(nullptr, 1, kLayer);
  EXPECT_EQ(Shown(), (Shows{{7, 3}, {8, 1}}));
  EXPECT_EQ(ScreenGroup::Instance()->FindScreen(7, kLayer)->groupKind, 7);
  EXPECT_TRUE(gate_.Held().empty());
}

TEST_F(PopUpGateTest, DuringAChapterPassDropAndHoldDecideAndTheReleaseKeepsArrivalOrderAndPriorities) {
  gate_.holding = true;
  gate_.passIds = {1, 3};
  gate_.dropIds = {2, 3};
  gate_.AddPopUp(PopUp(10), 5, kLayer);
  gate_.AddPopUp(PopUp(1), 9, kLayer);  // passes
  gate_.AddPopUp(PopUp(2), 9, kLayer);  // dropped
  gate_.AddPopUp(PopUp(3), 8, kLayer);  // in both sets: passes
  gate_.AddPopUp(PopUp(11), 20, kLayer);
  gate_.AddPopUp(PopUp(12), 0, kLayer);
  EXPECT_EQ(Shown(), (Shows{{1, 9}, {3, 8}}));
  ASSERT_EQ(gate_.Held().size(), 3u);

  gate_.holding = false;  // the chapter's finish, then its release
  gate_.ReleaseHeld();
  EXPECT_EQ(Shown(), (Shows{{1, 9}, {3, 8}, {10, 5}, {11, 20}, {12, 0}}));
  EXPECT_TRUE(gate_.Held().empty());
  EXPECT_EQ(ScreenGroup::Instance()->FindScreen(2, kLayer), nullptr);

  gate_.ReleaseHeld();  // nothing held: nothing happens
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(PopUpGateTest, APopUpOpenedBeforeTheGroupExistsWaitsForTheRelease) {
  ScreenGroup::SetOwner(nullptr);
  gate_.AddPopUp(PopUp(4), 6, kLayer);
  gate_.ReleaseHeld();  // still no group: kept
  ASSERT_EQ(gate_.Held().size(), 1u);
  ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
  gate_.ReleaseHeld();
  EXPECT_EQ(Shown(), (Shows{{4, 6}}));
  EXPECT_TRUE(gate_.Held().empty());
}

}  // namespace
