// The descriptor packs' targets: what each stores into its program structure when an item is read
// through it (decibels and cents as factors, enumerations through their tables, device-level
// limits and switches, version texts, play-rule defaults, custom fields by name).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pell_descriptor_targets.h"
#include "testkit/DescriptorPackWriter.h"

namespace {

using pell::DescriptorSheet;

// Writes decibels, cents and fractions in the float form of a compact number; priorities and
// limits below use Compact(n, 0) instead.
std::string Num(float v) { return testkit::DescriptorPackWriter::CompactFloat(v); }

// Loads the pack with the library's own target list, which the kTarget constants index. The
// constructor uses EXPECT because a fatal assertion returns from its function and cannot be used
// in a constructor. After a failed load the sheet has no items, so the ASSERT on the first
// ReadItem ends the test.
struct Fixture {
  DescriptorSheet sheet{pell::DescriptorTargets()};
  explicit Fixture(const testkit::DescriptorPackWriter& w) {
    const std::string bytes = w.Bytes();
    EXPECT_EQ(sheet.LoadBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
  // Positions depend on the order of the types and on the UIDs sorted within them, so the tests
  // ask by UID. The null type means that no type is suggested for the search.
  std::int32_t At(std::int32_t uid) { return sheet.GetPosition(uid, nullptr); }
};

TEST(DescriptorTargets, EmitterVolumeAndPitchAsFactors) {
  testkit::DescriptorPackWriter w;
  // The order of this list gives the field numbers used in AddItem below: 2 is volume, 6 is 3dmode
  // and 9 is bus.
  const int sound =
      w.AddType("sound", {{"priority", 14, "num", ""},
                          {"group", 8, "link", ""},
                          {"volume", 14, "num", ""},
                          {"pitch", 14, "num", ""},
                          {"minpitchmod", 14, "num", ""},
                          {"mingainmod", 14, "num", ""},
                          {"3dmode", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"No", "yes", "relative"})},
                          {"killonresume", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"no", "yes"})},
                          {"defaultmusicstate", 12, "string", ""},
                          {"bus", 8, "link", ""}});
  const int group = w.AddType("group", {});
  w.AddItem(100, -1, group, {});
  struct Case {
    float volume;
    float gain;
  };
  // The expected gains follow 2^(dB / 6): -6 gives 2^-1 = 0.5 and -54 gives 2^-9 = 0.001953125. At
  // -60 the formula would give about 0.00098, but the target stores plain silence.
  const Case cases[] = {{-6.0f, 0.5f}, {-54.0f, 0.001953125f}, {-60.0f, 0.0f}, {0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    w.AddItem(i, -1, sound, {{2, Num(cases[i].volume)}});
  }
  // 1200 cents are one octave, so the pitch becomes 2^(1200 / 1200) = 2. UID 555 is no item and
  // the state name is empty, to show what such a link and such a text leave in the structure.
  w.AddItem(10, -1, sound,
            {{0, testkit::DescriptorPackWriter::Compact(7, 0)},
             {1, testkit::DescriptorPackWriter::U32(100)},
             {3, Num(1200.0f)},
             {4, Num(-50.0f)},
             {5, Num(0.0f)},
             {6, testkit::DescriptorPackWriter::Varint(0)},
             {7, testkit::DescriptorPackWriter::Varint(0)},
             {8, testkit::DescriptorPackWriter::Text("")},
             {9, testkit::DescriptorPackWriter::U32(555)}});
  // Index 2 of 3dmode is "relative", one name that has to set two members: positional becomes true
  // and relative becomes 1.
  w.AddItem(11, -1, sound,
            {{6, testkit::DescriptorPackWriter::Varint(2)}, {8, testkit::DescriptorPackWriter::Text("battle")}});
  Fixture f(w);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].volume);
    pell::EmitterParams params;
    ASSERT_EQ(f.sheet.ReadItem(f.At(i), &params, pell::kTargetEmitter), 0);
    // The tolerance is far below 0.00098, so a volume of -60 that was merely converted, not
    // silenced, would fail.
    EXPECT_NEAR(params.gain, cases[i].gain, 1e-6f);
  }
  pell::EmitterParams a;
  ASSERT_EQ(f.sheet.ReadItem(f.At(10), &a, pell::kTargetEmitter), 0);
  EXPECT_EQ(a.priority, 7);
  EXPECT_EQ(a.group, f.At(100));  // a position until the pack resolves it
  EXPECT_FLOAT_EQ(a.pitch, 2.0f);
  // The random pitch minimum stays in cents, unlike the pitch itself, which is stored as a factor.
  EXPECT_FLOAT_EQ(a.randomPitchMinimum, -50.0f);
  EXPECT_TRUE(a.randomPitch);
  EXPECT_FLOAT_EQ(a.randomGainMinimum, 1.0f);  // 0 dB: a factor of 1 sets no random gain
  EXPECT_FALSE(a.randomGain);
  EXPECT_FALSE(a.positional);  // "No" (any case) is 2
  EXPECT_EQ(a.relative, 2);
  EXPECT_FALSE(a.stopOnResume);
  EXPECT_EQ(a.startStateName, nullptr);  // an empty state name is not kept
  EXPECT_EQ(a.reserved1, -1);            // a bus link to no item
  pell::EmitterParams b;
  ASSERT_EQ(f.sheet.ReadItem(f.At(11), &b, pell::kTargetEmitter), 0);
  EXPECT_TRUE(b.positional);
  EXPECT_EQ(b.relative, 1);
  EXPECT_STREQ(b.startStateName, "battle");
}

TEST(DescriptorTargets, GroupsBanksConfigAndVersions) {
  testkit::DescriptorPackWriter w;
  // Here "yes" comes first, so index 1 means "no", while the other yes/no lists start with "no".
  // Only a lookup by name reads both kinds correctly.
  const int group =
      w.AddType("group", {{"label", 12, "string", ""},
                          {"gain", 14, "num", ""},
                          {"pitch", 14, "num", ""},
                          {"enable", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"yes", "no"})}});
  // Kept in a variable because the loop adds five limit fields behind these four, at field numbers
  // 4 to 8.
  std::vector<testkit::DescriptorFieldSpec> bankFields = {
      {"label", 12, "string", ""},
      {"threshold", 14, "num", ""},
      {"behaviour", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"donothing", "StealQuietest"})},
      {"setpriority", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"no", "yes"})}};
  for (const char* name : {"maxplaybacks", "maxplaybacks2", "maxplaybacks3", "maxplaybacks4", "maxplaybacks5"}) {
    bankFields.push_back({name, 14, "num", ""});
  }
  const int bank = w.AddType("bank", bankFields);
  const int config =
      w.AddType("config", {{"apiversion", 12, "string", ""},
                           {"nameofgame", 12, "string", ""},
                           {"3dmodel", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"inverse", "linear"})},
                           {"enableenhanced3d4", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"no", "yes"})},
                           {"enhanced3dnotchwidth", 14, "num", ""},
                           {"enhanced3ddistancefrequency", 14, "num", ""}});
  // Both factors come out as 0.5 by different rules: 2^(-6 / 6) for the decibels and 2^(-1200 /
  // 1200) for the cents.
  w.AddItem(1, -1, group,
            {{0, testkit::DescriptorPackWriter::Text("music")},
             {1, Num(-6.0f)},
             {2, Num(-1200.0f)},
             {3, testkit::DescriptorPackWriter::Varint(1)}});
  w.AddItem(2, -1, bank,
            {{0, testkit::DescriptorPackWriter::Text("voices")},
             {1, testkit::DescriptorPackWriter::Compact(5, 0)},
             {2, testkit::DescriptorPackWriter::Varint(1)},
             {3, testkit::DescriptorPackWriter::Varint(1)},
             {4, testkit::DescriptorPackWriter::Compact(40, 0)},
             {5, testkit::DescriptorPackWriter::Compact(30, 0)},
             {6, testkit::DescriptorPackWriter::Compact(20, 0)},
             {7, testkit::DescriptorPackWriter::Compact(10, 0)},
             {8, testkit::DescriptorPackWriter::Compact(1, 0)}});
  w.AddItem(3, -1, config,
            {{0, testkit::DescriptorPackWriter::Text("1.2.3")},
             {1, testkit::DescriptorPackWriter::Text("runner")},
             {2, testkit::DescriptorPackWriter::Varint(1)},
             {3, testkit::DescriptorPackWriter::Varint(1)},
             {4, Num(0.5f)},
             {5, Num(900.0f)}});
  w.AddItem(4, -1, config, {{0, testkit::DescriptorPackWriter::Text("1.3")}});
  Fixture f(w);
  pell::GroupDesc g;
  ASSERT_EQ(f.sheet.ReadItem(f.At(1), &g, pell::kTargetGroup), 0);
  EXPECT_STREQ(g.name, "music");
  EXPECT_FLOAT_EQ(g.volume, 0.5f);
  EXPECT_FLOAT_EQ(g.pitch, 0.5f);
  EXPECT_FALSE(g.audible);
  pell::PriorityBankDesc b;
  ASSERT_EQ(f.sheet.ReadItem(f.At(2), &b, pell::kTargetBank), 0);
  EXPECT_STREQ(b.name, "voices");
  EXPECT_EQ(b.minimumPriority, 5);
  // The file holds index 1; the 3 comes from looking up the name "StealQuietest". The distance
  // model below works the same way, with index 1, "linear", giving 2.
  EXPECT_EQ(b.stealMode, 3);
  EXPECT_TRUE(b.useFixedParentPriority);
  // The limits are stored in reverse: maxplaybacks, 40, fills the last place and maxplaybacks5, 1,
  // the first. Five different values make a swapped pair show.
  EXPECT_EQ(std::vector<std::int32_t>(b.limits, b.limits + 5), (std::vector<std::int32_t>{1, 10, 20, 30, 40}));
  pell::EngineParameters p;
  ASSERT_EQ(f.sheet.ReadItem(f.At(3), &p, pell::kTargetConfig), 0);
  EXPECT_EQ(p.distanceModel, 2);
  EXPECT_EQ(p.enhanced3dByDeviceLevel[1], 1);  // "enableenhanced3d4" is device level 1
  EXPECT_EQ(p.enhanced3dByDeviceLevel[4], 0);
  EXPECT_FLOAT_EQ(p.notchWidth, 0.5f);
  EXPECT_FLOAT_EQ(p.distanceFrequency, 900.0f);
  EXPECT_FLOAT_EQ(p.notchDepth, pell::EngineParameters{}.notchDepth);  // absent: untouched
  struct Version {
    std::int32_t uid;
    std::int32_t major, minor, patch;
  };
  // Version numbers fill the parts from the right: "1.2.3" gives 1, 2 and 3, while "1.3" gives
  // major 0, minor 1 and patch 3. UID 3 was already read through the config target, so one item
  // can fill two structures.
  for (const Version& v : {Version{3, 1, 2, 3}, Version{4, 0, 1, 3}}) {
    pell::PackVersionInfo info;
    ASSERT_EQ(f.sheet.ReadItem(f.At(v.uid), &info, pell::kTargetVersion), 0);
    EXPECT_EQ(info.major, v.major);
    EXPECT_EQ(info.minor, v.minor);
    EXPECT_EQ(info.patch, v.patch);
  }
}

TEST(DescriptorTargets, PlayRulesListsAndCustomFields) {
  testkit::DescriptorPackWriter w;
  const int sound = w.AddType(
      "sound",
      {{"children", 9, "array link", ""},
       {"waves", 9, "array link", ""},
       {"cooldowntype", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"time", "plays"})},
       {"mindevicelevel", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"verylow", "low", "medium", "high"})},
       {"probability", 14, "num", ""},
       {"#mood", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"calm", "angry"})},
       {"#weight", 14, "num", ""}});
  const int wave = w.AddType("wave", {});
  w.AddItem(7, -1, wave, {});
  w.AddItem(8, -1, wave, {});
  // The waves are linked as 8, then 7, against their sorted order, so the checks can tell file
  // order from position order. Children and probability are left out to show what an absent field
  // gives.
  w.AddItem(1, -1, sound,
            {{1, testkit::DescriptorPackWriter::Links({8, 7})},
             {2, testkit::DescriptorPackWriter::Varint(1)},
             {3, testkit::DescriptorPackWriter::Varint(3)},
             {5, testkit::DescriptorPackWriter::Varint(1)},
             {6, Num(2.5f)}});
  w.AddItem(2, -1, sound, {{4, testkit::DescriptorPackWriter::Compact(30, 0)}});
  Fixture f(w);
  pell::PlayRules rules;
  ASSERT_EQ(f.sheet.ReadItem(f.At(1), &rules, pell::kTargetPlayRules), 0);
  EXPECT_EQ(rules.childrenCount, 0u);
  ASSERT_EQ(rules.wavesCount, 2u);
  // There is room for four positions, yet the call reports two, the number of waves linked.
  std::int32_t positions[4] = {};
  EXPECT_EQ(rules.waves.Positions(positions, 4), 2u);
  EXPECT_EQ(positions[0], f.At(8));
  EXPECT_EQ(positions[1], f.At(7));
  EXPECT_EQ(rules.cooldownType, 1);
  EXPECT_EQ(rules.minDeviceLevel, 3);  // an enumeration index read as the number
  // The pack has no penalty field and this item has no probability, so 1 and 100 are the values a
  // rule has without them.
  EXPECT_EQ(rules.penalty, 1);
  EXPECT_EQ(rules.probability, 100);
  pell::PlayRules other;
  ASSERT_EQ(f.sheet.ReadItem(f.At(2), &other, pell::kTargetPlayRules), 0);
  EXPECT_EQ(other.probability, 30);
  // The caller names the field it wants before the read, and the name matches in any case. An
  // enumeration comes back as its text: index 1 of #mood is "angry".
  pell::CustomField mood;
  mood.wanted = "#MOOD";
  ASSERT_EQ(f.sheet.ReadItem(f.At(1), &mood, pell::kTargetCustomText), 0);
  EXPECT_TRUE(mood.found);
  EXPECT_STREQ(mood.text, "angry");
  pell::CustomField weight;
  weight.wanted = "#weight";
  ASSERT_EQ(f.sheet.ReadItem(f.At(1), &weight, pell::kTargetCustomFloat), 0);
  EXPECT_FLOAT_EQ(weight.number, 2.5f);
  // A missing custom field is no error: ReadItem still returns 0, so a caller has to look at found
  // before using the value.
  pell::CustomField none;
  none.wanted = "#absent";
  ASSERT_EQ(f.sheet.ReadItem(f.At(1), &none, pell::kTargetCustomInteger), 0);
  EXPECT_FALSE(none.found);
}

}  // namespace
