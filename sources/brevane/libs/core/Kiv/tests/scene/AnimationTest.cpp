// Animation files: every value encoding sampled at keys and between them, hold flags, clamping,
// cursors moving backwards, the rotation blend and its switch for opposite keys, duration, unloading
// and reloading, damaged files, and the cache's memory of missing names.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "scene/Animation.h"
#include "scene/AnimationCache.h"
#include "stream/MemoryStream.h"
#include "testkit/AnimationWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

using kiv::String;
using kiv::anim::Animation;
using testkit::AnimChannel;
using testkit::AnimFile;
using testkit::AnimTrack;

namespace {

// Builds animation files in memory, loads them and checks what the samplers return. Data runs from
// an AnimFile through WriteAnimation to bytes, then through Read, which hands them over as a
// stream with ReadHeader before Load decodes them; the order matters because the header call
// supplies the stream. Key times are written in ticks but sampled in units of an eighth of a tick,
// so time 40 is tick 5. The cache test at the end goes through files in a mounted directory and
// the shared cache instance instead.
std::shared_ptr<Animation> Read(const std::string& bytes, bool* loaded = nullptr) {
  auto animation = std::make_shared<Animation>(String("test.anim"));
  animation->ReadHeader(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const bool ok = animation->Load();
  if (loaded) *loaded = ok;
  // The animation is returned even when loading failed, because the damaged-file test goes on to
  // sample it.
  return animation;
}

// Values are flat, so the number per key follows from the channel: three for positions and scales,
// four for rotations, two for texture offsets, one for texture rotations. Times are ticks; bit
// 0x8000 of a time is the hold flag.
AnimChannel Keys(std::vector<std::uint16_t> times, std::vector<float> values, std::uint8_t kind = 0) {
  AnimChannel channel;
  channel.times = std::move(times);
  channel.values = std::move(values);
  channel.kind = kind;
  return channel;
}

// A track moving from (0, 0, 0) to (8, -4, 2) over 10 ticks and back to the start at tick 20;
// rotations from identity to a quarter turn about y; scales from 1 to 3.
AnimTrack Moving(const std::string& name, std::uint8_t kind, bool compressed) {
  AnimTrack track;
  track.name = name;
  track.compressedRotations = compressed;
  track.position = Keys({0, 10, 20}, {0, 0, 0, 8, -4, 2, 0, 0, 0}, kind);
  // A quaternion stores the half angle, so a quarter turn has sin 45 = cos 45 = 0.7071 in y and w.
  const float s = std::sqrt(0.5f);
  // Rotations take no kind here; their encoding is switched by compressedRotations. The last
  // rotation key is at tick 10, ten ticks before the last position key, so the two channels clamp
  // at different times.
  track.rotation = Keys({0, 10}, {0, 0, 0, 1, 0, s, 0, s});
  track.scale = Keys({0, 10}, {1, 1, 1, 3, 3, 3}, kind);
  return track;
}

}  // namespace

class AnimationFile : public ::testing::Test {
 protected:
  testkit::LogCapture log_;
};

TEST_F(AnimationFile, EveryEncodingSamplesAtAndBetweenKeys) {
  struct Case {
    const char* what;
    bool quantised;
    std::uint8_t kind;
    bool compressed;
    bool packed;
    // Eight-bit codes have at most 256 values, so positions from 0 to 8 are about 0.03 apart at
    // best; that is why int8 gets 0.05.
    float tolerance;
  };
  const Case cases[] = {
      {"floats", false, 0, false, false, 1e-6f},
      {"int16", true, 1, false, false, 1e-3f},
      {"int8", true, 2, false, false, 0.05f},
      {"quantised floats", true, 0, false, false, 1e-6f},
      {"compressed rotations", false, 0, true, false, 1e-6f},
      {"lz4", true, 1, true, true, 1e-3f},
  };
  for (const Case& c : cases) {
    AnimFile file;
    file.quantised = c.quantised;
    file.packed = c.packed;
    file.tracks = {Moving("hips", c.kind, c.compressed)};
    bool loaded = false;
    auto animation = Read(testkit::WriteAnimation(file), &loaded);
    ASSERT_TRUE(loaded) << c.what;
    // The track was written as "hips", so this also checks that the lookup ignores case.
    const std::int32_t track = animation->FindTrack("HIPS");
    ASSERT_EQ(track, 0) << c.what;
    float p[3], q[4], s[3];
    // Time 40 is tick 5, halfway to the key (8, -4, 2), which gives (4, -2, 1).
    EXPECT_EQ(animation->Sample(p, q, track, 40), 3u);
    EXPECT_NEAR(p[0], 4, c.tolerance) << c.what;
    EXPECT_NEAR(p[1], -2, c.tolerance) << c.what;
    EXPECT_NEAR(p[2], 1, c.tolerance) << c.what;
    // Halfway between identity and a quarter turn, renormalised.
    const float expectedY = std::sin(static_cast<float>(M_PI) / 8);
    EXPECT_NEAR(q[1], expectedY, 2e-4) << c.what;
    EXPECT_NEAR(q[3], std::cos(static_cast<float>(M_PI) / 8), 2e-4) << c.what;
    EXPECT_EQ(animation->SampleScale(s, track, 40), 1u);
    EXPECT_NEAR(s[0], 2, c.tolerance * 3) << c.what;
    animation->SamplePosition(p, track, 80);
    EXPECT_NEAR(p[0], 8, c.tolerance) << c.what;
    // Tick 15 lies halfway back from x = 8 to x = 0.
    animation->SamplePosition(p, track, 120);
    EXPECT_NEAR(p[0], 4, c.tolerance) << c.what;
    // Past the last key the last value stands.
    animation->Sample(p, q, track, 100000);
    EXPECT_NEAR(p[0], 0, c.tolerance) << c.what;
    EXPECT_NEAR(q[1], std::sqrt(0.5f), 2e-4) << c.what;
    // The longest channel decides: the position's last key at tick 20 gives 20 x 8 = 160, although
    // rotation and scale end at 80.
    EXPECT_EQ(animation->GetDuration(), 160u) << c.what;
  }
}

TEST_F(AnimationFile, ConstantsSingleKeysAndHoldFlags) {
  AnimFile file;
  AnimTrack still;
  still.name = "still";
  still.position.constant[0] = 7;
  // A single key at tick 3 holds for all times, including time 0 before it. The position has no
  // keys and uses its constant, and the scale, left unset, reads as 1.
  still.rotation = Keys({3}, {0, 1, 0, 0});
  AnimTrack step;
  step.name = "step";
  // Four keys with x = 1, 2, 3, 4, of which the first and third are held. Time 120 is tick 15,
  // between an unheld key and a held one: it must blend to 2.5, which needs the flag masked off
  // the end time 20.
  step.position = Keys({0x8000 | 0, 10, 0x8000 | 20, 30}, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
  file.tracks = {still, step};
  auto animation = Read(testkit::WriteAnimation(file));
  float p[3], q[4];
  for (std::uint32_t t : {0u, 500u, 99999u}) {
    animation->Sample(p, q, 0, t);
    EXPECT_FLOAT_EQ(p[0], 7);
    EXPECT_FLOAT_EQ(q[1], 1);
    float s[3];
    animation->SampleScale(s, 0, t);
    EXPECT_FLOAT_EQ(s[0], 1);
  }
  // Held keys keep their value until the next key; the next key's time is read without the flag.
  animation->SamplePosition(p, 1, 72);
  EXPECT_FLOAT_EQ(p[0], 1);
  animation->SamplePosition(p, 1, 80);
  EXPECT_FLOAT_EQ(p[0], 2);
  animation->SamplePosition(p, 1, 120);
  EXPECT_FLOAT_EQ(p[0], 2.5f);
  animation->SamplePosition(p, 1, 200);
  EXPECT_FLOAT_EQ(p[0], 3);
  // The last key's time without its hold flag sets the duration: 30 ticks.
  EXPECT_EQ(animation->GetDuration(), 240u);
  // The file has tracks 0 and 1, so index 2 is out of range and reports that nothing was sampled.
  EXPECT_EQ(animation->SamplePosition(p, 2, 0), 0u);
}

TEST_F(AnimationFile, DurationIgnoresTheHoldFlag) {
  AnimFile file;
  AnimTrack track;
  track.name = "a";
  // 0x8010 is tick 16 with the hold flag, so the duration is 16 x 8 = 128; with the flag left in
  // it would be 262272. The track has scale keys alone, so that channel must count towards the
  // duration too.
  track.scale = Keys({0, 0x8010}, {1, 1, 1, 2, 2, 2});
  file.tracks = {track};
  EXPECT_EQ(Read(testkit::WriteAnimation(file))->GetDuration(), 128u);
}

TEST_F(AnimationFile, CursorsPlayForwardsAndJumpBackwards) {
  std::vector<std::uint16_t> times;
  std::vector<float> values;
  for (std::uint16_t k = 0; k < 50; ++k) {
    // Keys are 4 ticks, or 32 time units, apart and key k has the value k, so the expected value
    // at time t is simply t / 32.
    times.push_back(static_cast<std::uint16_t>(k * 4));
    values.insert(values.end(), {static_cast<float>(k), 0, 0});
  }
  AnimFile file;
  AnimTrack track;
  track.name = "t";
  track.position = Keys(times, values);
  file.tracks = {track};
  auto animation = Read(testkit::WriteAnimation(file));
  std::uint32_t cursors[3] = {0, 0, 0};
  // The animation writes its search positions into this local array; slot 0 serves the position
  // channel of track 0.
  animation->cursors = cursors;
  float p[3];
  // The last time tried is 1568, exactly the last key (49 x 32), so the linear expectation holds
  // for the whole loop without clamping.
  for (std::uint32_t t = 0; t < 1580; t += 16) {
    animation->SamplePosition(p, 0, t);
    EXPECT_FLOAT_EQ(p[0], static_cast<float>(t) / 32) << t;
  }
  EXPECT_EQ(cursors[0], 49u);
  for (std::uint32_t t : {1000u, 300u, 32u, 0u, 1400u, 64u}) {
    animation->SamplePosition(p, 0, t);
    EXPECT_FLOAT_EQ(p[0], static_cast<float>(t) / 32) << t;
    // Integer division gives the index of the key at or before t: time 1000 samples 31.25 but
    // leaves the cursor at 31.
    EXPECT_EQ(cursors[0], t / 32) << t;
  }
  animation->cursors = nullptr;
  // The search alone, from any cursor, lands on the key at or before the time.
  for (std::uint32_t start : {0u, 10u, 49u, 50u, 999999999u}) {
    for (std::uint32_t t = 0; t < 1700; t += 24) {
      std::uint32_t cursor = start;
      EXPECT_EQ(Animation::FindKey(t, times.data(), 50, &cursor), std::min<std::uint32_t>(t / 32, 49))
          << start << " " << t;
    }
  }
}

TEST_F(AnimationFile, NearlyOppositeRotationsSwitchAtHalfway) {
  AnimFile file;
  AnimTrack track;
  track.name = "r";
  // The dot product of the keys is -0.99995: almost the same orientation with the sign reversed.
  // Here the sampler returns one key or the other unblended. The keys span 100 ticks, or 800 time
  // units, so 392 is 0.49 of the way and 400 is 0.5.
  track.rotation = Keys({0, 100}, {0, 0, 0, 1, 0, 0, 0.0099f, -0.99995f});
  file.tracks = {track};
  auto animation = Read(testkit::WriteAnimation(file));
  float p[3], q[4];
  animation->Sample(p, q, 0, 392);  // f = 0.49
  EXPECT_FLOAT_EQ(q[3], 1);
  EXPECT_FLOAT_EQ(q[2], 0);
  // Exactly half already belongs to the second key.
  animation->Sample(p, q, 0, 400);  // f = 0.5
  EXPECT_NEAR(q[3], -0.99995f, 1e-4);
  EXPECT_NEAR(q[2], 0.0099f, 1e-4);

  // A negative dot product above the switch blends the shorter way round.
  float a[4] = {0, 0, 0, 1}, b[4] = {0, 0, -std::sqrt(0.5f), -std::sqrt(0.5f)}, out[4];
  Animation::BlendRotation(a, b, 0.5f, out);
  EXPECT_NEAR(out[2], std::sin(static_cast<float>(M_PI) / 8), 1e-6);
  EXPECT_NEAR(out[3], std::cos(static_cast<float>(M_PI) / 8), 1e-6);
  // One NaN component makes the dot product NaN, which fails every ordered comparison; w must
  // still come out as 1.
  float nanQ[4] = {NAN, 0, 0, 1};
  Animation::BlendRotation(a, nanQ, 0.3f, out);
  EXPECT_EQ(out[3], 1);
}

TEST_F(AnimationFile, CompressedRotationBeyondTheUnitSphereGetsZeroW) {
  AnimFile file;
  AnimTrack track;
  track.name = "c";
  track.compressedRotations = true;
  // Three squares of 0.5774 add up to 1.00017, so the root for the missing w would be taken of a
  // negative number. The result needs w = 0 and x, y, z scaled back to unit length.
  track.rotation = Keys({0}, {0.5774f, 0.5774f, 0.5774f, 0});
  file.tracks = {track};
  auto animation = Read(testkit::WriteAnimation(file));
  float p[3], q[4];
  animation->Sample(p, q, 0, 0);
  EXPECT_EQ(q[3], 0);
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2], 1, 1e-6);
}

TEST_F(AnimationFile, TextureOffsetsAndUnloadingReloads) {
  AnimFile file;
  file.tracks = {Moving("hips", 0, false)};
  testkit::AnimUVEntry entry;
  entry.name = "water";
  entry.layers.resize(2);
  entry.layers[1].offset = Keys({0, 10}, {0, 0, 1, -1});
  entry.layers[1].rotation = Keys({0, 10}, {0, 3});
  file.uvEntries = {entry};
  file.packed = true;
  auto animation = Read(testkit::WriteAnimation(file));
  ASSERT_EQ(animation->FindUVEntry("WATER"), 0);
  ASSERT_EQ(animation->uvEntries[0].layers.size(), 2u);
  EXPECT_EQ(animation->uvEntries[0].layers[1].rotation.count, 2);
  float uv[2];
  EXPECT_EQ(animation->SampleUVOffset(uv, 0, 1, 40), 1u);
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[1], -0.5f);
  // The entry has layers 0 and 1; layer 2 does not exist and gives 0.
  EXPECT_EQ(animation->SampleUVOffset(uv, 0, 2, 40), 0u);

  // Both versions are noted before unloading. By the end each has risen by exactly one, so the
  // lookup and the sampling below cause a single reload between them.
  const std::int32_t nodes = animation->nodeTableVersion, uvs = animation->uvTableVersion;
  animation->Unload();
  EXPECT_FALSE(animation->IsLoaded());
  EXPECT_EQ(animation->FindTrack("hips"), 0);
  // Sampling an unloaded animation loads it again on demand; time 80 is the second key, so u is 1.
  animation->SampleUVOffset(uv, 0, 1, 80);
  EXPECT_TRUE(animation->IsLoaded());
  EXPECT_FLOAT_EQ(uv[0], 1);
  EXPECT_EQ(animation->nodeTableVersion, nodes + 1);
  EXPECT_EQ(animation->uvTableVersion, uvs + 1);
}

TEST_F(AnimationFile, DamagedFilesLeaveNoKeyData) {
  AnimFile file;
  file.quantised = true;
  file.tracks = {Moving("a", 1, true), Moving("b", 2, false)};
  testkit::AnimUVEntry entry;
  entry.name = "m";
  entry.layers.resize(1);
  entry.layers[0].offset = Keys({0, 4}, {0, 0, 1, 1});
  file.uvEntries = {entry};
  for (bool packed : {false, true}) {
    file.packed = packed;
    const std::string full = testkit::WriteAnimation(file);
    // Every prefix from the empty file up to two bytes short of the full one must be refused.
    for (std::size_t cut = 0; cut + 1 < full.size(); ++cut) {
      log_.Clear();
      bool loaded = true;
      auto animation = Read(full.substr(0, cut), &loaded);
      EXPECT_FALSE(loaded) << cut;
      EXPECT_TRUE(log_.Contains("is truncated or damaged")) << cut;
      // The sentinel 9 shows whether the sampler wrote at all. Undamaged data would give x = 4 at
      // time 40, so 0 or 9 proves that no key data got through.
      float p[3] = {9, 9, 9}, q[4];
      animation->Sample(p, q, 0, 40);  // defaults or nothing, never old data
      EXPECT_TRUE(p[0] == 0 || p[0] == 9) << cut;
      EXPECT_EQ(log_.Count("is truncated or damaged"), 1u) << cut;  // not read again
    }
    bool loaded = false;
    Read(full, &loaded);
    EXPECT_TRUE(loaded);
  }
  // Counts the file cannot hold are refused before anything is sized for them.
  // Header word, no node tracks, one UV entry "m" with 32767 layers, data flags, a few bytes.
  const std::string huge = std::string("WORD\x00\x00\x01\x00\x01\x00m\xff\x7f\x00", 14) + std::string(8, '\0');
  bool loaded = true;
  Read(huge, &loaded);
  EXPECT_FALSE(loaded);
}

class AnimationCacheTest : public testkit::MountedDirTest {
 protected:
  // This body runs before log_ and the base class are destroyed, so the shared cache is gone
  // before the directory its files came from, and no remembered name reaches another test.
  ~AnimationCacheTest() override { kiv::anim::AnimationCache::Destroy(); }
  testkit::LogCapture log_;
};

TEST_F(AnimationCacheTest, MissingNamesAreRememberedUntilCleared) {
  auto& cache = kiv::anim::AnimationCache::Instance();
  EXPECT_EQ(cache.Get(""), nullptr);
  // The miss is recorded before the file exists; that record is what makes the second request fail
  // as well.
  EXPECT_EQ(cache.Get("run.anim"), nullptr);
  AnimFile file;
  file.tracks = {Moving("hips", 0, false)};
  File("run.anim", testkit::WriteAnimation(file));
  EXPECT_EQ(cache.Get("run.anim"), nullptr);  // not searched again
  // Neither an empty nor a missing name is logged, unlike the damaged file at the end.
  EXPECT_TRUE(log_.Lines().empty());
  cache.Clear();
  auto animation = cache.Get("run.anim");
  ASSERT_TRUE(animation);
  EXPECT_TRUE(animation->IsLoaded());
  EXPECT_EQ(cache.Get("RUN.ANIM"), animation);
  EXPECT_EQ(cache.Size(), 1u);
  // The source is closed once the keys are loaded, and again after the reload further down, so a
  // cached animation holds no open file.
  EXPECT_FALSE(animation->source->IsOpen());

  // Unloading drops the key data but keeps the object, so pointers already handed out go on
  // working and reload at the next sample.
  cache.UnloadAll();
  EXPECT_FALSE(animation->IsLoaded());
  float p[3];
  animation->SamplePosition(p, 0, 40);
  EXPECT_FLOAT_EQ(p[0], 4);
  EXPECT_FALSE(animation->source->IsOpen());

  File("broken.anim", std::string("\x01\x02", 2));
  EXPECT_EQ(cache.Get("broken.anim"), nullptr);
  EXPECT_TRUE(log_.Contains("is truncated or damaged"));
}
