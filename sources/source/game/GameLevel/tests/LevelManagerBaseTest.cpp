// Which managers the level calls in each pass, by their flag byte, the pause state, the
// application mode and the level's optional-managers rule; and the managers' empty hooks.
#include <gtest/gtest.h>

#include "GameLevel/LevelManagerBase.h"

namespace {

// A state that is not paused and has no optional managers, by the defaults of ManagerPassState.
// Each test changes only the fields it is about.
ManagerPassState Running(std::int32_t mode) {
  ManagerPassState state;
  state.applicationMode = mode;
  return state;
}

ManagerPassState Paused(std::int32_t mode) {
  ManagerPassState state = Running(mode);
  state.paused = true;
  return state;
}

// The smallest concrete manager: it adds a type identity of its own and passes its flags through,
// which is all the identity test needs.
class Manager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(Manager, "Manager", LevelManagerBase)
 public:
  explicit Manager(std::uint8_t managerFlags) : LevelManagerBase(managerFlags) {}
};

}  // namespace

TEST(LevelManagerBase, UpdateFollowsThePauseBitsTheModeAndTheGameMode) {
  const std::uint8_t both = LevelManagerBase::kUpdateRunning | LevelManagerBase::kUpdatePaused;
  // Flags, state and the expected answer. kNoUpdateInMode3 takes away mode 3 alone: with both
  // pause bits a manager is called in mode 3, with that bit added it is not, yet in mode 4 it
  // still is.
  const struct {
    std::uint8_t flags;
    ManagerPassState state;
    bool called;
  } cases[] = {
      {both, Running(1), true},
      {both, Paused(1), true},
      {0, Running(1), false},
      {0, Paused(4), false},
      {LevelManagerBase::kUpdateRunning, Paused(1), false},
      {LevelManagerBase::kUpdatePaused, Running(4), false},
      {LevelManagerBase::kUpdatePaused, Paused(4), true},
      {both | LevelManagerBase::kNoUpdateInMode3, Running(3), false},
      {both | LevelManagerBase::kNoUpdateInMode3, Running(4), true},
      {both, Running(3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << " paused " << c.state.paused << " mode "
                                    << c.state.applicationMode);
    EXPECT_EQ(LevelManagerBase::IsCalled(c.flags, ManagerPass::kUpdate, c.state), c.called);
  }
  // No manager is updated in the other modes.
  for (const std::int32_t mode : {0, 2, 5, 6, 7, 8, 9, -1}) {
    // 0xFF sets every flag bit, so a false answer here comes from the mode and not from a missing
    // bit.
    EXPECT_FALSE(LevelManagerBase::IsCalled(0xFF, ManagerPass::kUpdate, Running(mode))) << mode;
    EXPECT_FALSE(LevelManagerBase::IsCalled(0xFF, ManagerPass::kUpdate, Paused(mode))) << mode;
  }
  // A level with optional managers updates them only in frames its game mode permits.
  ManagerPassState optional = Running(1);
  optional.optionalManagers = true;
  // The same flags and mode are called in the first row above, so the refusal comes from
  // optionalManagers while gameModePermits is unset.
  EXPECT_FALSE(LevelManagerBase::IsCalled(both, ManagerPass::kUpdate, optional));
  optional.gameModePermits = true;
  EXPECT_TRUE(LevelManagerBase::IsCalled(both, ManagerPass::kUpdate, optional));
}

TEST(LevelManagerBase, TheOtherPassesReadTheirOwnBits) {
  // Expected answers while running and while paused. Early update has one bit and is called only
  // while running; the row with all the other bits set shows that none of them stands in for it.
  // In the same way the update bits do not open kRender.
  const struct {
    ManagerPass pass;
    std::uint8_t flags;
    bool running, paused;
  } cases[] = {
      {ManagerPass::kEarlyUpdate, LevelManagerBase::kEarlyUpdate, true, false},
      {ManagerPass::kEarlyUpdate, 0xFF & ~LevelManagerBase::kEarlyUpdate, false, false},
      {ManagerPass::kRender, LevelManagerBase::kRenderRunning, true, false},
      {ManagerPass::kRender, LevelManagerBase::kRenderPaused, false, true},
      {ManagerPass::kRender, LevelManagerBase::kUpdateRunning | LevelManagerBase::kUpdatePaused, false, false},
      // A manager whose flags select nothing still takes part in these.
      {ManagerPass::kPreRender, 0, true, true},
      {ManagerPass::kOnPostInit, 0, true, true},
      {ManagerPass::kOnLevelStart, 0, true, true},
      {ManagerPass::kRefreshTexts, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pass " << static_cast<int>(c.pass) << " flags " << int{c.flags});
    // The application mode plays no part outside Update.
    for (const std::int32_t mode : {0, 1, 3}) {
      EXPECT_EQ(LevelManagerBase::IsCalled(c.flags, c.pass, Running(mode)), c.running);
      EXPECT_EQ(LevelManagerBase::IsCalled(c.flags, c.pass, Paused(mode)), c.paused);
    }
  }
}

TEST(LevelManagerBase, ManagersAnswerTheBaseIdWhichNoObjectHasAsItsOwn) {
  Manager manager(LevelManagerBase::kOptional);
  // Asked through the base reference, so the answers must come from the object's own type:
  // IsKindOf accepts the base's id, while GetTypeId gives a different one.
  LevelManagerBase& base = manager;
  EXPECT_TRUE(base.IsKindOf(LevelManagerBase::StaticTypeId()));
  EXPECT_NE(base.GetTypeId(), LevelManagerBase::StaticTypeId());
  EXPECT_STREQ(base.GetTypeName(), "Manager");
  EXPECT_EQ(base.flags, LevelManagerBase::kOptional);
}
