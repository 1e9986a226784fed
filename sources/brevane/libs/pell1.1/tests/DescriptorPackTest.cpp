// Descriptor packs loaded from writer-made data files: the required tables and types, runtime
// records, inheritance, data-source and emitter information, versions, sets, and the setup pack
// configuring the engine's groups, banks and 3-D parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pell_descriptor_pack.h"
#include "pell_internal.h"
#include "testkit/DescriptorPackWriter.h"
#include "testkit/PellEngine.h"
#include "testkit/TempDir.h"

namespace {

using pell::DescriptorPack;

// Numbers that may carry a fraction go through this, such as -6.0f and 2.5f; whole counts below
// use the writer's integer forms instead.
std::string Num(float v) { return testkit::DescriptorPackWriter::CompactFloat(v); }
const std::string kNoYes = testkit::DescriptorPackWriter::EnumValues({"no", "yes"});

// The defaults give a pack that loads, counts as unversioned and is a setup pack; each test
// changes only the option it is about.
struct PackOptions {
  std::string apiVersion = "1.2.0";
  bool withBankType = true;
};

// Field numbers in the items are positions in the type's AddType list, so in sound 40 the 4 is
// "volume", 5 "group" and 6 "bank". Inserting a field in the middle of a type shifts the fields
// after it, and each item of that type must be renumbered. The second argument of AddItem is the
// parent's uid, with -1 for none.
testkit::DescriptorPackWriter BasePack(const PackOptions& o = {}) {
  testkit::DescriptorPackWriter w;
  const int sound = w.AddType("sound", {{"children", 9, "array link", ""},
                                        {"waves", 9, "array link", ""},
                                        {"cooldown", 14, "num", ""},
                                        {"ishidden", 2, "enum", kNoYes},
                                        {"volume", 14, "num", ""},
                                        {"group", 8, "link", ""},
                                        {"bank", 8, "link", ""}});
  const int wave = w.AddType("wave", {{"label", 12, "string", ""}, {"folder", 2, "enum", kNoYes}});
  const int group =
      w.AddType("group", {{"label", 12, "string", ""}, {"gain", 14, "num", ""}, {"children", 9, "array link", ""}});
  // Without the type, bank is -1 and both bank items are left out further down, since they would
  // have no type to refer to. The "default" name table still names uid 20.
  const int bank = o.withBankType ? w.AddType("bank", {{"label", 12, "string", ""},
                                                       {"maxplaybacks", 14, "num", ""},
                                                       {"maxplaybacks4", 14, "num", ""},
                                                       {"children", 9, "array link", ""}})
                                  : -1;
  const int config =
      w.AddType("config", {{"apiversion", 12, "string", ""},
                           {"exportedpackuid", 8, "link", ""},
                           {"3dmodel", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"inverse", "linear"})},
                           {"enableenhanced3d", 2, "enum", kNoYes},
                           {"enableenhanced3d4", 2, "enum", kNoYes}});
  const int pack = w.AddType("pack", {{"label", 12, "string", ""}, {"issetuppack", 2, "enum", kNoYes}});
  const int set = w.AddType("set", {{"label", 12, "string", ""}, {"set_members", 9, "array link", ""}});
  // Field 1 links to pack item 2, the uid later expected from GetExportedPackUid and on the set.
  // Field 2 holds index 1 of its enum, "linear".
  w.AddItem(1, -1, config,
            {{0, testkit::DescriptorPackWriter::Text(o.apiVersion)},
             {1, testkit::DescriptorPackWriter::U32(2)},
             {2, testkit::DescriptorPackWriter::Varint(1)}});
  // Only "enableenhanced3d4" is set here, not the plain "enableenhanced3d", so a reader that takes
  // the wrong one of the two fields finds no "yes".
  w.AddItem(3, -1, config, {{4, testkit::DescriptorPackWriter::Varint(1)}});
  w.AddItem(2, -1, pack,
            {{0, testkit::DescriptorPackWriter::Text("base")}, {1, testkit::DescriptorPackWriter::Varint(1)}});
  // The parent relation between the groups is stored here, as a child link to 11; item 11 has no
  // field pointing back.
  w.AddItem(10, -1, group,
            {{0, testkit::DescriptorPackWriter::Text("packmaster")}, {2, testkit::DescriptorPackWriter::Links({11})}});
  w.AddItem(11, -1, group, {{0, testkit::DescriptorPackWriter::Text("music")}, {1, Num(-6.0f)}});
  if (bank >= 0) {
    w.AddItem(20, -1, bank,
              {{0, testkit::DescriptorPackWriter::Text("packdefault")},
               {1, testkit::DescriptorPackWriter::Compact(8, 0)},
               {3, testkit::DescriptorPackWriter::Links({21})}});
    w.AddItem(21, -1, bank,
              {{0, testkit::DescriptorPackWriter::Text("voices")},
               {1, testkit::DescriptorPackWriter::Compact(4, 0)},
               {2, testkit::DescriptorPackWriter::Compact(2, 0)}});
  }
  // The capital extension is deliberate input: the codec must be found without regard to case,
  // while the path itself must come back unchanged.
  w.AddItem(30, -1, wave, {{0, testkit::DescriptorPackWriter::Text("sfx/boom.WAV")}});
  w.AddItem(31, -1, wave, {{0, testkit::DescriptorPackWriter::Text("noext")}});
  w.AddItem(32, -1, wave, {{1, testkit::DescriptorPackWriter::Varint(1)}});  // a folder
  w.AddItem(40, -1, sound,
            {{1, testkit::DescriptorPackWriter::Links({30})},
             {4, Num(-6.0f)},
             {5, testkit::DescriptorPackWriter::U32(11)},
             {6, testkit::DescriptorPackWriter::U32(21)}});
  w.AddItem(41, -1, sound, {{0, testkit::DescriptorPackWriter::Links({40})}});
  // This hidden sound exists to be the parent of 42. Its cooldown, children and hidden flag are
  // all set, so the test can tell which of them reach 42, whose only field of its own is a wave
  // link.
  w.AddItem(
      43, -1, sound,
      {{2, Num(2.5f)}, {0, testkit::DescriptorPackWriter::Links({40})}, {3, testkit::DescriptorPackWriter::Varint(1)}});
  w.AddItem(42, 43, sound, {{1, testkit::DescriptorPackWriter::Links({30})}});
  w.AddItem(44, -1, sound, {{1, testkit::DescriptorPackWriter::Links({31})}});
  w.AddItem(50, -1, set,
            {{0, testkit::DescriptorPackWriter::Text("drums")}, {1, testkit::DescriptorPackWriter::Links({30, 31})}});
  // The table names and keys are separate from the items' labels: "master" leads to group 10,
  // whose label is "packmaster", and the engine is later asked for the label. Sounds 43 and 44
  // have no name, so the tests reach them by uid.
  w.AddNameTable("config", {{"config", 1}, {"enhanced3d", 3}});
  w.AddNameTable("default", {{"default", 20}});
  w.AddNameTable("master", {{"master", 10}});
  w.AddNameTable("sounds", {{"boom", 40}, {"combo", 41}, {"kid", 42}});
  return w;
}

// Keeps the directory and the file's path together for as long as a test uses the pack. The file
// is closed in the constructor, which flushes it before LoadPack opens the path, and "wb" prevents
// newline translation of the binary data.
struct Loaded {
  testkit::TempDir dir;
  std::string path;
  explicit Loaded(const testkit::DescriptorPackWriter& w) {
    path = dir.Str() + "/base.pelldata";
    const std::string bytes = w.Bytes();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

// The registry is declared before the pack that receives its address, so it is destroyed after it.
// Nothing but LoadPack fills it here.
TEST(DescriptorPack, LoadsRecordsInheritanceAndWaves) {
  testkit::FreshPellEngine harness;
  Loaded file(BasePack());
  pell::SetsRegistry sets;
  DescriptorPack pack(&sets);
  ASSERT_EQ(pack.LoadPack(file.path.c_str(), 4), 0);
  EXPECT_STREQ(pack.GetName(), file.path.c_str());
  EXPECT_EQ(pack.SoundCount(), 5);
  EXPECT_EQ(pack.VisibleSoundCount(), 4);  // 43 is hidden
  // WaveCount includes the folder item 32, giving 3, while GetWaveCount leaves it out, giving 2
  // for waves 30 and 31.
  EXPECT_EQ(pack.WaveCount(), 3);
  EXPECT_EQ(pack.GetWaveCount(), 2);
  EXPECT_EQ(pack.GroupCount(), 2);
  EXPECT_EQ(pack.BankCount(), 2);
  EXPECT_EQ(pack.GetPatchLevel(), 1);
  EXPECT_FALSE(pack.IsVersioned());
  EXPECT_TRUE(pack.IsSetupPack());
  EXPECT_STREQ(pack.GetPackName(), "base");
  EXPECT_EQ(pack.GetExportedPackUid(), 2);
  // One wave and no children: the slot holds the throttle value; one child: a record.
  pell::DescriptorSheet& sheet = *pack.Sheet();
  // A slot is either a plain number or the address of a record, depending on the sound's shape.
  // Sound 40 has the number, so casting its slot to a record pointer as done for 41 would be
  // invalid.
  EXPECT_EQ(static_cast<std::intptr_t>(sheet.GetSlot(pack.GetSoundPosition(40))), pell::kThrottleAtLoad);
  const auto* record = reinterpret_cast<const pell::SoundRuntimeRecord*>(sheet.GetSlot(pack.GetSoundPosition(41)));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->count, 1);
  // Members are stored as sound positions, not uids, hence the conversion of 40 before comparing.
  EXPECT_EQ(record->members[0], pack.GetSoundPosition(40));
  EXPECT_EQ(record->lastValue, pell::kThrottleAtLoad);
  EXPECT_EQ(record->cursor, -1);
  // 42 inherits its parent's cooldown, but not its children or its hidden flag.
  pell::PlayRules rules;
  ASSERT_EQ(pack.GetPlayRules(pack.GetSoundPosition(42), rules), 0);
  EXPECT_FLOAT_EQ(rules.cooldown, 2.5f);
  EXPECT_EQ(rules.childrenCount, 0u);
  EXPECT_EQ(rules.wavesCount, 1u);
  pell::PlayRules hidden;
  EXPECT_EQ(pack.GetPlayRules(pack.GetSoundPosition(43), hidden), pell::kDescriptorNoItem);
  // Waves: the codec from the extension, any case.
  pell::DataSourceParams boom;
  ASSERT_EQ(pack.GetDataSourceInfoByUid(30, boom), 0);
  EXPECT_STREQ(static_cast<const char*>(boom.streamParameters), "sfx/boom.WAV");
  EXPECT_EQ(boom.streamType, 1);
  EXPECT_EQ(boom.decoderType, 1);
  EXPECT_EQ(boom.userId, 30);
  pell::DataSourceParams bare;
  EXPECT_EQ(pack.GetDataSourceInfoByUid(31, bare), pell::kDescriptorUnknownCodec);
  EXPECT_EQ(bare.decoderType, -1);
  std::int32_t uids[2] = {};
  // The capacity is 1 but two waves exist, so the call reports an error rather than a shortened
  // list; the exact size 2 then succeeds.
  EXPECT_EQ(pack.GetWaves(uids, 1), pell::kDescriptorArrayTooSmall);
  ASSERT_EQ(pack.GetWaves(uids, 2), 0);
  EXPECT_EQ(std::vector<std::int32_t>(uids, uids + 2), (std::vector<std::int32_t>{30, 31}));
  EXPECT_EQ(pack.GetChildren(rules.waves, uids, 2), 0);
  EXPECT_EQ(uids[0], 30);
  // The pack's set, tagged with the pack's own item.
  ASSERT_NE(sets.Find("drums"), nullptr);
  EXPECT_EQ(sets.Find("drums")->PackUid(), 2);
  EXPECT_EQ(sets.Find("drums")->Count(), 2);
}

TEST(DescriptorPack, RequiredTablesTypesAndVersions) {
  testkit::FreshPellEngine harness;
  {
    PackOptions o;
    o.withBankType = false;
    Loaded file(BasePack(o));
    DescriptorPack pack;
    // A missing type fails the whole load, and the code stays in the pack: GetLastError and the
    // later GetPlayRules call both give it again.
    EXPECT_EQ(pack.LoadPack(file.path.c_str(), 4), pell::kDescriptorNoTarget);
    EXPECT_EQ(pack.GetLastError(), pell::kDescriptorNoTarget);
    pell::PlayRules rules;
    EXPECT_EQ(pack.GetPlayRules(0, rules), pell::kDescriptorNoTarget);
  }
  DescriptorPack none;
  EXPECT_EQ(none.LoadPack(nullptr, 4), pell::kDescriptorNoPath);
  struct Case {
    const char* version;
    bool versioned;
  };
  for (const Case& c :
       {Case{"1.2.0", false}, Case{"1.2.1", true}, Case{"1.3.0", true}, Case{"2.0.0", true}, Case{"1.3", true}}) {
    SCOPED_TRACE(c.version);
    PackOptions o;
    o.apiVersion = c.version;
    Loaded file(BasePack(o));
    DescriptorPack pack;
    ASSERT_EQ(pack.LoadPack(file.path.c_str(), 4), 0);
    EXPECT_EQ(pack.IsVersioned(), c.versioned);
  }
}

TEST(DescriptorPack, SetupPackConfiguresTheEngine) {
  testkit::FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  Loaded file(BasePack());
  DescriptorPack pack;
  ASSERT_EQ(pack.LoadPack(file.path.c_str(), 1), 0);
  ASSERT_EQ(pack.ApplyConfig(), 0);
  const pell::EngineParameters parameters = harness.Internal().GetParameters();
  // The enum index in the file is 1 for "linear" but the engine's value is 2, so the index is
  // translated, not copied.
  EXPECT_EQ(parameters.distanceModel, 2);
  EXPECT_EQ(parameters.enhanced3d, 1);  // device level 1 takes "enableenhanced3d4"
  ASSERT_EQ(pack.CreateGroups(), 0);
  const std::int32_t master = engine.GetGroupId("packmaster");
  const std::int32_t music = engine.GetGroupId("music");
  // Checked before the casts below, because a negative id would turn into a huge unsigned index.
  ASSERT_GE(master, 0);
  ASSERT_GE(music, 0);
  const pell::GroupManager& groups = harness.Internal().GetGroupManager();
  EXPECT_EQ(groups.GetParent(static_cast<std::uint32_t>(music)), static_cast<std::uint32_t>(master));
  // The gain of -6 must give exactly half. The usual 10^(-6/20) is about 0.5012 and would fail
  // this comparison.
  EXPECT_FLOAT_EQ(groups.GetVolume(static_cast<std::uint32_t>(music)), 0.5f);
  ASSERT_EQ(pack.CreatePriorityBanks(), 0);
  const std::int32_t voices = engine.GetPriorityBankIndex("voices");
  ASSERT_GE(voices, 0);
  // A second run updates what exists instead of adding.
  ASSERT_EQ(pack.CreateGroups(), 0);
  EXPECT_EQ(engine.GetGroupId("music"), music);
  // The emitter information resolves the links to the engine's ids.
  pell::EmitterParams params;
  // Groups and banks have been created by now, so the links to items 11 and 21 have engine
  // counterparts to resolve to.
  ASSERT_EQ(pack.GetEmitterInfo(pack.GetSoundPosition(40), params), 0);
  EXPECT_EQ(params.group, music);
  EXPECT_EQ(params.priorityBank, voices);
  // This is the sound's own volume of -6 alone; multiplied by its group's 0.5 it would be 0.25.
  EXPECT_FLOAT_EQ(params.gain, 0.5f);
  EXPECT_EQ(params.reserved1, 40);
  pell::EmitterParams plain;
  ASSERT_EQ(pack.GetEmitterInfo(pack.GetSoundPosition(44), plain), 0);
  EXPECT_EQ(plain.group, 0);  // no group link: group 0 and bank 0
  EXPECT_EQ(plain.priorityBank, 0);
}

}  // namespace
