// Sprite descriptions: advancing with wrap, pause and the queue of plays, the layer tracks'
// interpolation, equality, and the bounds of frames and movies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "WickLoader/SpriteDesc.h"
#include "SpriteKit.h"

namespace {

using wick_test::AddModule;
using wick_test::AddMovieShowing;
using wick_test::BankOfSize;
using wick_test::Describe;

// A bank with movies of the given lengths, each one layer over a 20 x 10 module.
std::shared_ptr<SpriteBank> BankWithLengths(std::initializer_list<std::uint16_t> lengths) {
  auto bank = BankOfSize(64, 64);
  const std::int32_t module = AddModule(*bank, "m", {0, 0}, {20, 10});
  std::int32_t movie = 0;
  for (std::uint16_t length : lengths) {
    AddMovieShowing(*bank, "movie", module);
    bank->SetPositionKeys(movie++, 0, {{0, 0, {0, 0}}, {static_cast<std::uint16_t>(length - 1), 0, {0, 0}}});
  }
  return bank;
}

TEST(SpriteDesc, AdvanceWrapsOrStopsAtTheEnd) {
  struct Case {
    std::uint16_t length;
    bool loop;
    std::uint32_t start, ms;
    std::uint32_t time;
    bool wrapped;
  };
  const Case cases[] = {
      {1000, true, 0, 2500, 500, true},   {1000, false, 0, 2500, 999, false},       {1000, true, 950, 60, 10, true},
      {1000, true, 500, 499, 999, false}, {1000, true, 500, 500, 0, true},          {1000, false, 999, 1, 999, false},
      {1, true, 0, 30, 0, false},         {1000, true, 4294967295u, 10, 305, true},  // no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.loop ? " looping" : "") << " from " << c.start << " + " << c.ms);
    SpriteDesc d = Describe(BankWithLengths({c.length}), 0);
    ASSERT_EQ(d.Movie()->length, c.length);
    d.loop = c.loop ? 1 : 0;
    d.time = c.start;
    d.Advance(c.ms);
    EXPECT_EQ(d.time, c.time);
    EXPECT_EQ(d.wrapped != 0, c.wrapped);
  }
}

TEST(SpriteDesc, PausedOrWithoutBankNothingMoves) {
  SpriteDesc d = Describe(BankWithLengths({1000}), 0);
  d.time = 950;
  d.Advance(100);  // wraps
  ASSERT_EQ(d.wrapped, 1);
  d.paused = 1;
  d.Advance(300);
  EXPECT_EQ(d.time, 50u);
  EXPECT_EQ(d.wrapped, 1);  // kept while paused
  d.paused = 0;
  d.Advance(10);
  EXPECT_EQ(d.time, 60u);
  EXPECT_EQ(d.wrapped, 0);

  SpriteDesc empty;
  empty.time = 5;
  empty.Advance(100);
  EXPECT_EQ(empty.time, 5u);
}

TEST(SpriteDesc, QueuedPlaysThenAHeldFrame) {
  auto bank = BankWithLengths({1000, 400});
  SpriteDesc d;
  d.queue.push_back({SpritePlayCommand::kPlay, bank, 0, 2, 0, 0});
  d.queue.push_back({SpritePlayCommand::kHoldFrame, bank, 1, 0, 3, 0});
  struct Step {
    std::uint32_t ms;
    std::uint32_t movie, time;
    std::size_t queued;
  };
  // The first play runs 0-1000 twice (its position is the elapsed time of the round), then the
  // rest of the elapsed time moves on to the hold, which stays.
  const Step steps[] = {{600, 0, 600, 2}, {600, 0, 1200, 2}, {500, 0, 700, 2}, {400, 1, 99, 1}, {5000, 1, 99, 1}};
  for (const Step& s : steps) {
    d.Advance(s.ms);
    EXPECT_EQ(d.bank, bank);
    EXPECT_EQ(d.movie, s.movie);
    EXPECT_EQ(d.time, s.time);
    EXPECT_EQ(d.queue.size(), s.queued);
  }
}

TEST(SpriteDesc, AHoldWithADurationHandsOverItsRest) {
  auto bank = BankWithLengths({1000, 400});
  SpriteDesc d;
  d.queue.push_back({SpritePlayCommand::kHoldFrame, bank, 0, 0, 30, 100});
  d.queue.push_back({SpritePlayCommand::kPlay, bank, 1, 0, 0, 0});  // endless
  d.Advance(60);
  EXPECT_EQ(d.time, 999u);  // frame 30
  d.Advance(90);            // 150 ms: the hold ends, the play has run 50 ms
  EXPECT_EQ(d.movie, 1u);
  EXPECT_EQ(d.time, 50u);
  d.Advance(1000);  // endless play wraps within its length
  EXPECT_EQ(d.time, 250u);
  EXPECT_EQ(d.queue.size(), 1u);

  // A command without bank leaves the description without one, and it stops there.
  d.queue.push_front({SpritePlayCommand::kPlay, nullptr, 0, 0, 0, 0});
  d.Advance(10);
  EXPECT_FALSE(d.bank);
}

TEST(SpriteDesc, HeldFramesCountThirtyPerSecond) {
  const std::pair<std::uint32_t, std::uint32_t> frames[] = {{0, 0}, {1, 33}, {3, 99}, {30, 999}, {31, 1033}};
  auto bank = BankWithLengths({100});
  for (const auto& [frame, ms] : frames) {
    SpriteDesc d;
    d.queue.push_back({SpritePlayCommand::kHoldFrame, bank, 0, 0, frame, 0});
    d.Advance(0);
    EXPECT_EQ(d.time, ms) << "frame " << frame;
  }
}

TEST(SpriteDesc, TracksHoldOrInterpolateBetweenKeys) {
  auto bank = BankOfSize(64, 64);
  SpriteLayer& layer = AddMovieShowing(*bank, "m", AddModule(*bank, "a", {0, 0}, {4, 4}));
  bank->SetColorKeys(0, 0, {{0, 1, 0xFF0000FFu}, {100, 1, 0xFFFF0000u}});
  bank->SetPositionKeys(0, 0, {{50, 1, {0, 0}}, {150, 0, {10, 20}}, {250, 1, {30, 40}}});
  bank->SetAngleKeys(0, 0, {{0, 1, 1.0f}, {100, 1, 3.0f}});
  bank->SetScaleKeys(0, 0, {{20, 0, {2, 3}}});
  EXPECT_EQ(bank->movies[0].length, 251u);
  EXPECT_EQ(layer.length, 251u);

  const SpriteLayerState mid = layer.Evaluate(50);
  // n = 127: (127 x later + 129 x earlier) >> 8 per channel.
  EXPECT_EQ(mid.colour, 0xFF7E0080u);
  EXPECT_FLOAT_EQ(mid.angle, 2.0f);
  EXPECT_EQ(mid.scale, (Vec2{2, 3}));  // one key: its value at any time
  struct Case {
    std::uint32_t t;
    Vec2 position;
  };
  const Case cases[] = {
      {0, {0, 0}},      // before the first key: the first
      {75, {2.5f, 5}},  // linear between the first two
      {150, {10, 20}},  // on a key
      {200, {10, 20}},  // the key does not interpolate: held
      {251, {30, 40}},  // after the last: the last
  };
  for (const Case& c : cases) EXPECT_EQ(layer.Evaluate(c.t).position, c.position) << c.t;

  // A layer without keys has the neutral values.
  SpriteLayer bare;
  const SpriteLayerState neutral = bare.Evaluate(10);
  EXPECT_EQ(neutral.position, (Vec2{0, 0}));
  EXPECT_EQ(neutral.scale, (Vec2{1, 1}));
  EXPECT_EQ(neutral.angle, 0.0f);
  EXPECT_EQ(neutral.colour, 0xFFFFFFFFu);
}

TEST(SpriteDesc, TrackLookupsAgreeWithASearchFromScratch) {
  // The remembered index must not change answers, whichever order the times come in.
  SpriteTrack<float> track;
  for (std::uint16_t t = 0; t < 1000; t += 7) track.keys.push_back({t, 0, static_cast<float>(t)});
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t t = i < 1000 ? static_cast<std::uint32_t>(i) : random() % 1100;
    std::uint32_t expected = 0;
    for (std::uint32_t k = 0; k < track.keys.size(); ++k) {
      if (track.keys[k].time <= t) expected = k;
    }
    ASSERT_EQ(track.Find(t), expected) << t;
  }
}

TEST(SpriteDesc, EqualityCoversBankMaterialMovieTimeColourAndPivot) {
  auto bank = BankWithLengths({100, 100});
  const SpriteDesc base = Describe(bank, 0);
  EXPECT_TRUE(base.Equals(Describe(bank, 0)));
  std::vector<SpriteDesc> changed(6, base);
  changed[0].bank = BankWithLengths({100});
  changed[1].movie = 1;
  changed[2].time = 1;
  changed[3].colour = 0x80FFFFFFu;
  changed[4].pivotFactor = 0.5f;
  changed[5].material.color = 0xFF000000u;
  for (const SpriteDesc& c : changed) EXPECT_FALSE(base.Equals(c));
  SpriteDesc looping = base;
  looping.loop = 0;  // play settings outside the comparison
  EXPECT_TRUE(base.Equals(looping));
}

TEST(SpriteDesc, FrameBoundsFollowPositionRotationScaleAndPivot) {
  auto bank = BankOfSize(64, 64);
  const std::int32_t module = AddModule(*bank, "m", {0, 0}, {20, 10});
  SpriteLayer& layer = AddMovieShowing(*bank, "m", module);
  const SpriteDesc d = Describe(bank, 0);
  const SpriteTransform identity;
  struct Case {
    const char* what;
    std::int32_t area;
    Vec2 pivot;
    Vec2 position;
    float angle;
    Vec2 scale;
    SpriteRect box;
  };
  const float quarter = 3.14159265f / 2;
  const Case cases[] = {
      {"centre area: centred on the position", 4, {0, 0}, {0, 0}, 0, {1, 1}, {-10, -5, 10, 5}},
      {"moved", 4, {0, 0}, {100, 50}, 0, {1, 1}, {90, 45, 110, 55}},
      {"turned a quarter about the centre", 4, {0, 0}, {0, 0}, quarter, {1, 1}, {-5, -10, 5, 10}},
      {"scaled about the centre", 4, {0, 0}, {0, 0}, 0, {2, 3}, {-20, -15, 20, 15}},
      {"top-left corner", 9, {0, 0}, {0, 0}, 0, {1, 1}, {0, 0, 20, 10}},
      {"bottom-right corner", 24, {0, 0}, {0, 0}, 0, {1, 1}, {-20, -10, 0, 0}},
      {"top-left corner and a pivot", 9, {3, 4}, {0, 0}, 0, {1, 1}, {-3, -4, 17, 6}},
      {"middle of the right edge", 28, {0, 0}, {0, 0}, 0, {1, 1}, {-20, -5, 0, 5}},
      {"bottom-right cell of a plain module: its corner", 8, {0, 0}, {0, 0}, 0, {1, 1}, {-20, -10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer.pivotArea = c.area;
    layer.pivot = c.pivot;
    bank->SetPositionKeys(0, 0, {{0, 0, c.position}});
    bank->SetAngleKeys(0, 0, {{0, 0, c.angle}});
    bank->SetScaleKeys(0, 0, {{0, 0, c.scale}});
    const SpriteRect box = d.GetFrameBounds(0, identity);
    EXPECT_NEAR(box.minX, c.box.minX, 1e-4);
    EXPECT_NEAR(box.minY, c.box.minY, 1e-4);
    EXPECT_NEAR(box.maxX, c.box.maxX, 1e-4);
    EXPECT_NEAR(box.maxY, c.box.maxY, 1e-4);
  }
}

TEST(SpriteDesc, MovieBoundsCoverEveryMillisecond) {
  auto bank = BankOfSize(64, 64);
  const std::int32_t module = AddModule(*bank, "m", {0, 0}, {20, 10});
  AddMovieShowing(*bank, "moving", module);
  bank->SetPositionKeys(0, 0, {{0, 1, {0, 0}}, {100, 1, {100, -30}}, {200, 0, {0, 0}}});
  const SpriteDesc d = Describe(bank, 0);
  EXPECT_EQ(d.GetMovieBounds(SpriteTransform{}), (SpriteRect{-10, -35, 110, 5}));
  // Under a transform the layers are placed and sized by it; the pivot offset stays in pixels.
  EXPECT_EQ(d.GetMovieBounds(SpriteTransform::Scale(2, 1)), (SpriteRect{-20, -35, 220, 5}));

  // Without layers, or with layers that show no module: the unit box around the origin.
  bank->AddMovie(kiv::String("empty"));
  EXPECT_EQ(Describe(bank, 1).GetMovieBounds(SpriteTransform{}), SpriteDesc::kEmptyBounds);
  AddMovieShowing(*bank, "nothing", -1);
  EXPECT_EQ(Describe(bank, 2).GetFrameBounds(0, SpriteTransform{}), SpriteDesc::kEmptyBounds);
  EXPECT_EQ(Describe(bank, 9).GetMovieBounds(SpriteTransform{}), SpriteDesc::kEmptyBounds);
}

}  // namespace
