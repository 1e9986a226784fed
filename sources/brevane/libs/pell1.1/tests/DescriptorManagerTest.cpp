// The descriptor manager over packs in indexed archives, folders with "tags.packinfo", patch
// archives and container segments: initialising from the setup pack, lookups across packs in load
// order, unloading with the archives the packs registered, and wave names that would lead out of a
// pack's folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PellTestDecoders.h"
#include "PellTestEngine.h"
#include "PellTestFiles.h"
#include "pell_descriptor_manager.h"
#include "testkit/DescriptorPackWriter.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellEngine.h"
#include "testkit/PellHooks.h"
#include "testkit/SoundPackWriter.h"
#include "testkit/TempDir.h"

namespace {

using pell::DescriptorLoadParams;
using pell::DescriptorManager;

// A pack's data file: its own item (label, setup flag), one group "music" under the master, one
// bank, and sounds playing waves named as given.
std::string PackData(const std::string& label, bool setup, std::int32_t ownUid,
                     const std::vector<std::pair<std::string, std::string>>& sounds) {
  testkit::DescriptorPackWriter w;
  const std::string noYes = testkit::DescriptorPackWriter::EnumValues({"no", "yes"});
  const int sound = w.AddType("sound", {{"waves", 9, "array link", ""}});
  const int wave = w.AddType("wave", {{"label", 12, "string", ""}});
  const int group = w.AddType("group", {{"label", 12, "string", ""}, {"children", 9, "array link", ""}});
  const int bank = w.AddType("bank", {{"label", 12, "string", ""}});
  const int config = w.AddType(
      "config",
      {{"apiversion", 12, "string", ""},
       {"exportedpackuid", 8, "link", ""},
       {"3dmodel", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"inverse", "linear", "exponential"})}});
  const int pack = w.AddType("pack", {{"label", 12, "string", ""}, {"issetuppack", 2, "enum", noYes}});
  w.AddItem(
      ownUid, -1, pack,
      {{0, testkit::DescriptorPackWriter::Text(label)}, {1, testkit::DescriptorPackWriter::Varint(setup ? 1 : 0)}});
  w.AddItem(ownUid + 1, -1, config,
            {{0, testkit::DescriptorPackWriter::Text("1.2.0")},
             {1, testkit::DescriptorPackWriter::U32(static_cast<std::uint32_t>(ownUid))},
             {2, testkit::DescriptorPackWriter::Varint(2)}});
  w.AddItem(ownUid + 2, -1, group,
            {{0, testkit::DescriptorPackWriter::Text(label + "_master")},
             {1, testkit::DescriptorPackWriter::Links({ownUid + 3})}});
  w.AddItem(ownUid + 3, -1, group, {{0, testkit::DescriptorPackWriter::Text(label + "_music")}});
  w.AddItem(ownUid + 4, -1, bank, {{0, testkit::DescriptorPackWriter::Text(label + "_bank")}});
  w.AddItem(ownUid + 5, -1, config, {});
  std::vector<std::pair<std::string, std::int32_t>> names;
  std::int32_t uid = ownUid + 10;
  for (const auto& [name, file] : sounds) {
    w.AddItem(uid + 1, -1, wave, {{0, testkit::DescriptorPackWriter::Text(file)}});
    w.AddItem(uid, -1, sound, {{0, testkit::DescriptorPackWriter::Links({uid + 1})}});
    names.emplace_back(name, uid);
    uid += 2;
  }
  w.AddNameTable("config", {{"config", ownUid + 1}, {"enhanced3d", ownUid + 5}});
  w.AddNameTable("default", {{"default", ownUid + 4}});
  w.AddNameTable("master", {{"master", ownUid + 2}});
  w.AddNameTable("sounds", names);
  return w.Bytes();
}

std::string Archive(const std::string& name, std::int32_t id, std::int32_t level, const std::string& data,
                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
  testkit::IndexedArchiveWriter a;
  a.Info(name, id, level, false, false);
  if (!data.empty()) a.File(name + ".pelldata", data);
  for (const auto& [path, bytes] : files) a.File(path, bytes);
  return a.Build();
}

struct Disk {
  testkit::TempDir dir;
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir.Path() / name;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path.string();
  }
};

DescriptorLoadParams Params(const std::string& name, std::int32_t level = 4) {
  DescriptorLoadParams p;
  p.name = name.c_str();
  p.deviceLevel = level;
  return p;
}

TEST(DescriptorManager, InitialisesFromTheSetupPackAndAnswersAcrossPacks) {
  testkit::FreshPellEngine harness;
  Disk disk;
  const std::string setup = disk.Write("setup.pellpack", Archive("setup", 1, 1, PackData("setup", true, 100, {})));
  const std::string base =
      disk.Write("base.pellpack",
                 Archive("base", 7, 1, PackData("base", false, 200, {{"boom", "boom.wav"}, {"hiss", "hiss.wav"}})));
  const std::string other =
      disk.Write("other.pellpack", Archive("other", 8, 1, PackData("other", false, 200, {{"boom", "late.wav"}})));
  DescriptorManager manager;
  std::int32_t id = -1;
  EXPECT_EQ(manager.OpenPack(Params(base), &id), pell::kDescriptorNotInitialised);
  EXPECT_EQ(manager.Initialize(Params(base)), pell::kDescriptorNoSetupPack);  // base is no setup pack
  EXPECT_FALSE(manager.IsInitialized());
  ASSERT_EQ(manager.Initialize(Params(setup)), 0);
  EXPECT_GE(harness.Engine().GetGroupId("setup_music"), 0);
  EXPECT_GE(harness.Engine().GetPriorityBankIndex("setup_bank"), 0);
  ASSERT_EQ(manager.OpenPack(Params(base), &id), 0);
  EXPECT_EQ(id, 7);
  ASSERT_EQ(manager.OpenPack(Params(other), &id), 0);
  EXPECT_EQ(manager.GetPackCount(), 3);
  // The first pack in load order answers.
  const std::int32_t boom = manager.GetUid("BOOM");
  EXPECT_EQ(boom, 210);
  std::int32_t wave = 0, holder = 0;
  ASSERT_EQ(manager.ResolveSound("boom", &wave, &holder), 0);
  EXPECT_EQ(wave, 211);
  EXPECT_EQ(holder, 210);
  pell::DataSourceParams source;
  ASSERT_EQ(manager.GetDataSourceInfo(wave, source), 0);
  EXPECT_STREQ(static_cast<const char*>(source.streamParameters), "boom.wav");
  EXPECT_EQ(manager.GetUid("nothing"), -1);
  EXPECT_EQ(manager.ResolveSound(999999, &wave, &holder), pell::kDescriptorNoItem);
  EXPECT_STREQ(manager.GetPackName(200), "base");
  // The setup pack stays; another pack goes with its archive.
  EXPECT_EQ(manager.UnloadPack("setup"), pell::kDescriptorSetupPackStays);
  ASSERT_EQ(manager.UnloadPack("base"), 0);
  EXPECT_EQ(manager.GetPackCount(), 2);
  const char* container = nullptr;
  pell::FileSegment segment;
  EXPECT_FALSE(harness.FileSystem()->FindInArchives("base.pelldata", &container, &segment));
  EXPECT_EQ(manager.UnloadPack("base"), pell::kDescriptorNoItem);  // no pack and no archives of that name
  // Loading a name again leaves one pack of that name.
  ASSERT_EQ(manager.OpenPack(Params(other), &id), 0);
  EXPECT_EQ(manager.GetPackCount(), 2);
  manager.Shutdown();
  EXPECT_FALSE(harness.FileSystem()->FindInArchives("other.pelldata", &container, &segment));
}

// A pack for the lookup test: sounds (name, UID, wave UID, hidden) each playing its own wave, and
// further names and waves as given, its sounds table under the given seeds.
struct LookupSound {
  std::string name;
  std::int32_t uid;
  std::int32_t wave;
  bool hidden = false;
};
std::string LookupPack(const std::string& label, bool setup, std::int32_t ownUid,
                       const std::vector<LookupSound>& sounds,
                       const std::vector<std::pair<std::string, std::int32_t>>& moreNames,
                       const std::vector<std::int32_t>& moreWaves, std::uint32_t seed1 = 0x1234567u,
                       std::uint32_t seed2 = 0x89ABCDEu) {
  testkit::DescriptorPackWriter w;
  const std::string noYes = testkit::DescriptorPackWriter::EnumValues({"no", "yes"});
  const int sound = w.AddType("sound", {{"waves", 9, "array link", ""}, {"ishidden", 2, "enum", noYes}});
  const int wave = w.AddType("wave", {{"label", 12, "string", ""}});
  const int group = w.AddType("group", {{"label", 12, "string", ""}});
  const int bank = w.AddType("bank", {{"label", 12, "string", ""}});
  const int config = w.AddType("config", {{"apiversion", 12, "string", ""}, {"exportedpackuid", 8, "link", ""}});
  const int pack = w.AddType("pack", {{"label", 12, "string", ""}, {"issetuppack", 2, "enum", noYes}});
  w.AddItem(
      ownUid, -1, pack,
      {{0, testkit::DescriptorPackWriter::Text(label)}, {1, testkit::DescriptorPackWriter::Varint(setup ? 1 : 0)}});
  w.AddItem(ownUid + 1, -1, config,
            {{0, testkit::DescriptorPackWriter::Text("1.2.0")},
             {1, testkit::DescriptorPackWriter::U32(static_cast<std::uint32_t>(ownUid))}});
  w.AddItem(ownUid + 2, -1, group, {{0, testkit::DescriptorPackWriter::Text(label + "_master")}});
  w.AddItem(ownUid + 3, -1, bank, {{0, testkit::DescriptorPackWriter::Text(label + "_bank")}});
  w.AddItem(ownUid + 4, -1, config, {});
  std::vector<std::pair<std::string, std::int32_t>> names = moreNames;
  for (const LookupSound& s : sounds) {
    w.AddItem(s.wave, -1, wave, {{0, testkit::DescriptorPackWriter::Text(s.name + ".wav")}});
    w.AddItem(s.uid, -1, sound,
              {{0, testkit::DescriptorPackWriter::Links({s.wave})},
               {1, testkit::DescriptorPackWriter::Varint(s.hidden ? 1 : 0)}});
    names.emplace_back(s.name, s.uid);
  }
  for (const std::int32_t uid : moreWaves)
    w.AddItem(uid, -1, wave, {{0, testkit::DescriptorPackWriter::Text("x.wav")}});
  w.AddNameTable("config", {{"config", ownUid + 1}, {"enhanced3d", ownUid + 4}});
  w.AddNameTable("default", {{"default", ownUid + 3}});
  w.AddNameTable("master", {{"master", ownUid + 2}});
  w.AddNameTable("sounds", names, seed1, seed2);
  return w.Bytes();
}

// Names and UIDs are answered by the first pack in load order that holds them, also when the packs
// hash their names under other seeds, when that pack hides the sound, when its table names an
// item it does not have (the next pack answers) or a wave, and when a UID is a wave in an earlier
// pack and a sound in a later one; unloading and loading packs moves the answers.
TEST(DescriptorManager, LookupsAnswerLikeThePacksInLoadOrder) {
  testkit::FreshPellEngine harness;
  Disk disk;
  const std::string setup = disk.Write(
      "setup.pellpack", Archive("setup", 1, 1, LookupPack("setup", true, 100, {{"intro", 150, 151}}, {}, {})));
  // "first": shared with "third", which answers only once "first" is gone; "ghost" names a UID
  // the pack does not have; "shy" is hidden; "wavy" names a wave; 3050 is a wave here.
  const std::string first =
      disk.Write("first.pellpack",
                 Archive("first", 2, 1,
                         LookupPack("first", false, 1000,
                                    {{"shared", 1010, 1011}, {"shy", 1020, 1021, true}, {"Mixed_Case", 1030, 1031}},
                                    {{"ghost", 999999}, {"wavy", 1011}}, {3050})));
  // "second": other seeds.
  const std::string second = disk.Write(
      "second.pellpack",
      Archive("second", 3, 1,
              LookupPack("second", false, 2000, {{"seeded", 2010, 2011}, {"shy", 2020, 2021}}, {}, {}, 77u, 99u)));
  const std::string third = disk.Write(
      "third.pellpack",
      Archive("third", 4, 1,
              LookupPack(
                  "third", false, 3000,
                  {{"shared", 3010, 3011}, {"ghost", 3020, 3021}, {"late", 3030, 3031}, {"wave_elsewhere", 3050, 3051}},
                  {}, {})));
  DescriptorManager manager;
  ASSERT_EQ(manager.Initialize(Params(setup)), 0);
  std::int32_t id = -1;
  for (const std::string* pack : {&first, &second, &third}) ASSERT_EQ(manager.OpenPack(Params(*pack), &id), 0);

  struct NameCase {
    const char* name;
    std::int32_t uid;   // GetUid
    std::int32_t wave;  // ResolveSound by name (-1: not found)
  };
  const auto checkNames = [&](const std::vector<NameCase>& cases) {
    for (const NameCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(manager.GetUid(c.name), c.uid);
      std::int32_t wave = -1, holder = -1;
      const std::int32_t result = manager.ResolveSound(c.name, &wave, &holder);
      if (c.wave < 0) {
        EXPECT_NE(result, 0);
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(wave, c.wave);
      }
    }
  };
  checkNames({{"intro", 150, 151},
              {"shared", 1010, 1011},
              {"SHARED", 1010, 1011},
              {"mixed_case", 1030, 1031},
              {"shy", -1, -1},  // the first pack that has the name hides it
              {"ghost", 3020, 3021},
              {"wavy", 1011, -1},  // a wave: its UID, and nothing to resolve
              {"seeded", 2010, 2011},
              {"late", 3030, 3031},
              {"nothing", -1, -1},
              {"", -1, -1}});

  struct UidCase {
    std::int32_t uid;
    std::int32_t result;
    std::int32_t wave;
    bool held;  // some pack has an item with the UID: emitter settings come from it
  };
  const auto checkUids = [&](const std::vector<UidCase>& cases) {
    for (const UidCase& c : cases) {
      SCOPED_TRACE(c.uid);
      std::int32_t wave = -1, holder = -1;
      EXPECT_EQ(manager.ResolveSound(c.uid, &wave, &holder), c.result);
      if (c.result == 0) {
        EXPECT_EQ(wave, c.wave);
        EXPECT_EQ(holder, c.uid);
      }
      pell::EmitterParams emitter;
      EXPECT_EQ(manager.GetEmitterInfo(c.uid, emitter), c.held ? 0 : pell::kDescriptorNoItem);
      if (c.held) {
        EXPECT_EQ(emitter.reserved1, c.uid);
      }
    }
  };
  checkUids({{1010, 0, 1011, true},
             {3010, 0, 3011, true},
             {2020, 0, 2021, true},
             {1020, pell::kDescriptorNoItem, -1, true},  // hidden
             {3050, pell::kDescriptorNoItem, -1, true},  // a wave in "first" answers first
             {1011, pell::kDescriptorNoItem, -1, true},  // a wave
             {424242, pell::kDescriptorNoItem, -1, false}});

  // Without "first", "third" answers its names; 3050 is its sound.
  ASSERT_EQ(manager.UnloadPack("first"), 0);
  checkNames({{"shared", 3010, 3011}, {"shy", 2020, 2021}, {"wavy", -1, -1}, {"mixed_case", -1, -1}});
  checkUids({{3050, 0, 3051, true}, {1010, pell::kDescriptorNoItem, -1, false}});
  // Loaded again it comes after "third".
  ASSERT_EQ(manager.OpenPack(Params(first), &id), 0);
  checkNames({{"shared", 3010, 3011}, {"mixed_case", 1030, 1031}, {"shy", 2020, 2021}});
  checkUids({{3050, 0, 3051, true}, {1010, 0, 1011, true}});
  // Without memory for the index the packs are asked one by one, with the same answers.
  ASSERT_EQ(manager.UnloadPack("second"), 0);
  testkit::CountingPellMemory memory;
  memory.FailAll(true);
  checkNames({{"shared", 3010, 3011}, {"mixed_case", 1030, 1031}, {"shy", -1, -1}, {"seeded", -1, -1}});
  checkUids({{3050, 0, 3051, true}, {1010, 0, 1011, true}, {2010, pell::kDescriptorNoItem, -1, false}});
}

// Packs are searched by file name in any letter case: a setup pack whose archive has no table of
// full paths initialises, and a wave named with a folder or in capitals plays from its entry.
TEST(DescriptorManager, WavesAreFoundByFileNameInAnyCase) {
  const std::string wav = pell_test::ToolSoundBytes("pcm16_mono.wav");
  for (bool pathTable : {true, false}) {
    for (const char* wave : {"sfx/Tone.WAV", "tone.wav"}) {
      SCOPED_TRACE(testing::Message() << (pathTable ? "with" : "without") << " the path table, wave " << wave);
      testkit::FreshPellEngine harness;
      Disk disk;
      testkit::SoundPackSpec spec;
      spec.name = "setup";
      spec.setup = true;
      testkit::SoundPackSound tone;
      tone.name = "tone";
      tone.waves = {wave};
      spec.sounds.push_back(tone);
      spec.files = {{"tone.wav", wav}};
      spec.pathTable = pathTable;
      const std::string pack = disk.Write("setup.pellpack", testkit::WriteSoundPack(spec));
      DescriptorManager manager;
      ASSERT_EQ(manager.Initialize(Params(pack)), 0);
      std::int32_t waveUid = 0, holder = 0;
      ASSERT_EQ(manager.ResolveSound("tone", &waveUid, &holder), 0);
      pell::DataSourceParams source;
      ASSERT_EQ(manager.GetDataSourceInfo(waveUid, source), 0);
      const char* name = static_cast<const char*>(source.streamParameters);
      ASSERT_STREQ(name, wave);
      EXPECT_TRUE(pell_test::OpenAndRead(harness.FileSystem().Get(), name) == wav);
      const pell::DataSourceHandle handle = harness.Engine().LoadDataSource(source);
      EXPECT_TRUE(harness.Engine().IsDataSourceLoaded(handle));
    }
  }
}

TEST(DescriptorManager, FoldersPatchesAndContainerSegments) {
  testkit::FreshPellEngine harness;
  Disk disk;
  const std::string setup = disk.Write("setup.pellpack", Archive("setup", 1, 1, PackData("setup", true, 100, {})));
  // A folder pack named without the extension the caller gives; one wave name leads outside.
  disk.Write("music/tags.packinfo", Archive("tunes", 3, 1, ""));
  disk.Write("music/tunes.pelldata",
             PackData("tunes", false, 300, {{"song", "song.wav"}, {"escape", "../secret.wav"}}));
  disk.Write("music/song.wav", "RIFF");
  disk.Write("secret.wav", "RIFF");
  disk.Write("empty/tags.packinfo", Archive("quiet", 4, 1, ""));
  disk.Write("empty/quiet.pelldata", PackData("quiet", false, 400, {}));
  DescriptorManager manager;
  ASSERT_EQ(manager.Initialize(Params(setup)), 0);
  std::int32_t id = -1;
  const std::string folder = (disk.dir.Path() / "music.pack").string();
  ASSERT_EQ(manager.OpenPack(Params(folder), &id), 0);
  EXPECT_EQ(id, 3);
  const char* container = nullptr;
  pell::FileSegment segment;
  EXPECT_TRUE(harness.FileSystem()->FindInArchives("song.wav", &container, &segment));
  EXPECT_FALSE(harness.FileSystem()->FindInArchives("../secret.wav", &container, &segment));
  EXPECT_FALSE(harness.FileSystem()->FindInArchives("secret.wav", &container, &segment));
  // A path ending in a separator loads the folder behind it; without playable waves the pack has
  // no archive to remove.
  const std::string empty = (disk.dir.Path() / "empty").string() + "/";
  ASSERT_EQ(manager.OpenPack(Params(empty), &id), 0);
  EXPECT_EQ(manager.UnloadPack("quiet"), pell::kDescriptorNoItem);
  EXPECT_EQ(manager.GetUid("song"), 310);
  // Nor does the plain-file fallback get the name.
  pell::DataSourceParams escape;
  EXPECT_EQ(manager.GetDataSourceInfo(313, escape), pell::kDescriptorNotFound);
  EXPECT_EQ(escape.streamParameters, nullptr);
  for (const char* name : {"/etc/x.wav", "a/../../x.wav", "c:x.wav", "a\\x.wav", ""})
    EXPECT_FALSE(pell::IsSafeWaveName(name)) << name;
  for (const char* name : {"x.wav", "sfx/x.wav", "a..b.wav"}) EXPECT_TRUE(pell::IsSafeWaveName(name)) << name;

  // Patches: level 3 for a pack at level 1 is refused; level 2 raises it.
  const std::string base =
      disk.Write("base.pellpack", Archive("base", 7, 1, PackData("base", false, 200, {{"boom", "boom.wav"}})));
  ASSERT_EQ(manager.OpenPack(Params(base), &id), 0);
  const std::string level3 = disk.Write("base3.pellpack", Archive("base", 7, 3, "", {{"boom.wav", "RIFF"}}));
  EXPECT_EQ(manager.OpenPack(Params(level3), &id), pell::kDescriptorNotFound);
  const std::string level2 = disk.Write("base2.pellpack", Archive("base", 7, 2, "", {{"boom.wav", "RIFF"}}));
  ASSERT_EQ(manager.OpenPack(Params(level2), &id), 0);
  pell::EmitterParams params;
  EXPECT_EQ(manager.GetEmitterInfo(210, params), 0);
  EXPECT_EQ(params.reserved1, 210);

  // A pack archive inside a container file.
  const std::string archive = Archive("boxed", 9, 1, PackData("boxed", false, 500, {{"box", "box.wav"}}));
  const std::string path = disk.Write("container.bin", std::string(100, 'x') + archive + std::string(10, 'y'));
  const std::string boxedName = "boxed.pellpack";
  DescriptorLoadParams boxed = Params(boxedName);
  boxed.inContainer = true;
  boxed.containerPath = path.c_str();
  boxed.offset = 100;
  boxed.size = static_cast<std::int32_t>(archive.size());
  ASSERT_EQ(manager.OpenPack(boxed, &id), 0);
  EXPECT_EQ(id, 9);
  EXPECT_EQ(manager.GetUid("box"), 510);
  boxed.containerPath = nullptr;
  EXPECT_EQ(manager.OpenPack(boxed, &id), pell::kDescriptorNoPath);
}

TEST(DescriptorManager, TheSetupPacksConfigurationReachesTheDriver) {
  pell_test::RecordedEngine recorded;
  Disk disk;
  const std::string setup = disk.Write("setup.pellpack", Archive("setup", 1, 1, PackData("setup", true, 100, {})));
  DescriptorManager manager;
  ASSERT_EQ(manager.Initialize(Params(setup)), 0);
  recorded.engine.StepEmitters(0.01f);
  bool model = false;
  for (const auto& p : recorded.driver->parameters) model = model || (p.kind == 2 && p.integer == 3);
  EXPECT_TRUE(model);  // "exponential"
}

}  // namespace
