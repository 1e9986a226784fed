// The transition container's cycle over registered sequences: entry to the stop time, the held
// pose, the exit and the wrap; the standard slide TransitionAnimator writes; turning the sequences
// round with SetReversed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"

namespace {

constexpr std::int32_t kD = 150;

// A transition container holding one slide sequence of d = 150 ms (length 300).
struct Slide {
  Slide() {
    root->AddChild(sequence);
    TransitionAnimator::Start(*sequence, stop, kD, 3, 0, 4, 5, 0.5f);
    root->AddSequence(sequence, stop);
  }
  std::shared_ptr<TransitionContainer> root = std::make_shared<TransitionContainer>();
  std::shared_ptr<SequenceContainer> sequence = std::make_shared<SequenceContainer>();
  std::int32_t stop = 0;
};

TEST(TransitionContainer, EntersToTheStopTimeHoldsThereAndLeavesThroughTheWrap) {
  Slide s;
  EXPECT_EQ(s.stop, kD);
  EXPECT_TRUE(s.sequence->IsCycled());
  EXPECT_TRUE(s.sequence->IsPaused());
  s.root->Advance();  // appearing: plays, touches still off
  EXPECT_FALSE(s.sequence->IsPaused());
  EXPECT_FALSE(s.root->IsEnabled());
  s.root->Update(100);
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Appearing);
  EXPECT_EQ(s.sequence->GetElapsed(), 100u);
  s.root->Update(60);  // passes the stop time: held there, shown
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Shown);
  EXPECT_EQ(s.sequence->GetElapsed(), 150u);
  EXPECT_TRUE(s.sequence->IsPaused());
  EXPECT_TRUE(s.root->IsEnabled());
  s.root->Update(500);  // shown holds
  EXPECT_EQ(s.sequence->GetElapsed(), 150u);

  s.root->Advance();  // disappearing: touches off at once, plays on from the stop time
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Disappearing);
  EXPECT_FALSE(s.root->IsEnabled());
  EXPECT_FALSE(s.sequence->IsPaused());
  s.root->Update(149);
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Disappearing);
  EXPECT_EQ(s.sequence->GetElapsed(), 299u);
  s.root->Update(1);  // wraps at 2·d: parked at its start, and the container is hidden
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Hidden);
  EXPECT_EQ(s.sequence->GetElapsed(), 0u);
  EXPECT_TRUE(s.sequence->IsPaused());
  EXPECT_FALSE(s.root->IsEnabled());
}

TEST(TransitionContainer, AFrameBeyondTheWholeSlideWhileAppearingEndsShownAtTheStopTime) {
  Slide s;
  s.root->Advance();
  s.root->Update(2 * kD + 40);  // the sequence wraps inside this one update
  EXPECT_EQ(s.root->GetState(), TransitionContainer::Shown);
  EXPECT_EQ(s.sequence->GetElapsed(), static_cast<std::uint32_t>(kD));
  EXPECT_TRUE(s.sequence->IsPaused());
}

TEST(TransitionContainer, AddSequencePlacesByStateAndResetAndClearRewind) {
  const struct {
    int advances;
    std::uint32_t elapsed;
    bool paused;
  } cases[] = {{0, 0, true}, {1, 0, false}, {2, 100, true}, {3, 100, false}};
  for (const auto& c : cases) {
    auto root = std::make_shared<TransitionContainer>();
    for (int i = 0; i < c.advances; ++i) root->Advance();
    auto seq = std::make_shared<SequenceContainer>();
    seq->SetDuration(300);
    seq->SetElapsed(250);
    root->AddSequence(seq, 100);
    EXPECT_EQ(seq->GetElapsed(), c.elapsed) << c.advances;
    EXPECT_EQ(seq->IsPaused(), c.paused) << c.advances;
    EXPECT_TRUE(seq->IsCycled());
  }
  // A stop time beyond the length holds at the length.
  auto root = std::make_shared<TransitionContainer>();
  auto seq = std::make_shared<SequenceContainer>();
  seq->SetDuration(80);
  root->AddChild(seq);
  root->AddSequence(seq, 100);
  root->Advance();
  root->Advance();
  EXPECT_EQ(seq->GetElapsed(), 80u);
  root->Reset();
  EXPECT_EQ(root->GetState(), TransitionContainer::Hidden);
  EXPECT_EQ(seq->GetElapsed(), 0u);
  EXPECT_TRUE(seq->IsPaused());
  // Clear disconnects: a wrap no longer reaches the container.
  root->Clear();
  EXPECT_TRUE(root->Sequences().empty());
  EXPECT_EQ(seq->OnCycle->ConnectionCount(), 0u);
  // Without sequences each moving state lasts one update.
  root->Advance();
  root->Update(0);
  EXPECT_EQ(root->GetState(), TransitionContainer::Shown);
}

TEST(TransitionContainer, SequencesOutlivingTheContainerAreLetGo) {
  auto seq = std::make_shared<SequenceContainer>();
  {
    auto root = std::make_shared<TransitionContainer>();
    root->AddSequence(seq, 10);
    EXPECT_EQ(seq->OnCycle->ConnectionCount(), 1u);
  }
  EXPECT_EQ(seq->OnCycle->ConnectionCount(), 0u);
}

TEST(TransitionContainer, SetReversedKeepsThePoseAndLeavesOneGoingThatWay) {
  auto root = std::make_shared<TransitionContainer>();
  auto turned = std::make_shared<SequenceContainer>(), already = std::make_shared<SequenceContainer>();
  for (const auto& s : {turned, already}) {
    s->SetDuration(100);
    root->AddSequence(s, 50);
  }
  already->SetReverse(true);
  turned->SetElapsed(30);
  already->SetElapsed(20);
  root->SetReversed(true);
  EXPECT_TRUE(turned->IsReversed());
  EXPECT_EQ(turned->GetElapsed(), 70u);
  EXPECT_EQ(turned->SequenceTime(), 30u);
  EXPECT_EQ(already->GetElapsed(), 20u);
  root->SetReversed(false);
  EXPECT_EQ(turned->GetElapsed(), 30u);
  EXPECT_EQ(already->GetElapsed(), 80u);
}

TEST(TransitionAnimator, WritesTheSlideKeys) {
  struct Case {
    std::int32_t entry, exit;
    float opacity;
    std::size_t factorKeys, colourKeys;
  } cases[] = {
      {1, 2, 0.0f, 3, 2},  // leaves to the other side, fades in
      {3, 3, 1.0f, 2, 0},  // equal directions: no third key; opacity 1: no colour keys
      {7, 0, 1.0f, 3, 0},  // an unknown direction stays in place
  };
  for (const Case& c : cases) {
    SequenceContainer seq;
    seq.AddScaleKey(5, {2.0f, 2.0f}, 1);  // replaced
    std::int32_t stop = -1;
    TransitionAnimator::Start(seq, stop, 200, c.entry, c.exit, 4, 5, c.opacity);
    EXPECT_EQ(stop, 200);
    EXPECT_EQ(seq.GetDuration(), 400u);
    EXPECT_TRUE(seq.IsCycled());
    ASSERT_EQ(seq.FactorKeys().size(), c.factorKeys) << c.entry << " " << c.exit;
    ASSERT_EQ(seq.ColourKeys().size(), c.colourKeys);
    EXPECT_EQ(seq.FactorKeys()[0].value, TransitionAnimator::DirectionFactor(c.entry));
    EXPECT_EQ(seq.FactorKeys()[0].easing, 4u);
    EXPECT_EQ(seq.FactorKeys()[1].time, 200u);
    EXPECT_EQ(seq.FactorKeys()[1].value, Vec2(0.0f, 0.0f));
    EXPECT_EQ(seq.FactorKeys()[1].easing, 5u);
    if (c.factorKeys == 3) {
      EXPECT_EQ(seq.FactorKeys()[2].time, 400u);
      EXPECT_EQ(seq.FactorKeys()[2].value, TransitionAnimator::DirectionFactor(c.exit));
    }
    if (c.colourKeys == 2) {
      EXPECT_FLOAT_EQ(seq.ColourKeys()[0].value[3], c.opacity);
      EXPECT_FLOAT_EQ(seq.ColourKeys()[1].value[3], 1.0f);
    }
    // No scale keys are left: the content keeps scale 1.
    seq.Sample();
    EXPECT_EQ(seq.contentScale, Vec2(1.0f, 1.0f));
  }
  const struct {
    std::int32_t d;
    Vec2 f;
  } dirs[] = {{0, {0, -1}}, {1, {-1, 0}}, {2, {1, 0}}, {3, {0, 1}}, {4, {0, 0}}, {-1, {0, 0}}};
  for (const auto& d : dirs) EXPECT_EQ(TransitionAnimator::DirectionFactor(d.d), d.f) << d.d;
}

}  // namespace
