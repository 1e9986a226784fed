/*
 * Turns a SoundPackSpec into a complete archive in memory. It declares the item types, adds the
 * items under fixed offsets from the pack's UID, lists some of them in name tables, and puts the
 * resulting data file into an archive beside the caller's wave files. Items refer to each other by
 * UID, so the maps from label, file and sound name to UID must be filled before the sounds that
 * look them up are written.
 */
#include "testkit/SoundPackWriter.h"

#include <map>

#include "testkit/DescriptorPackWriter.h"
#include "testkit/PellArchiveWriters.h"

namespace testkit {

std::string WriteSoundPack(const SoundPackSpec& spec) {
  DescriptorPackWriter w;
  const std::string noYes = DescriptorPackWriter::EnumValues({"no", "yes"});
  // The number that starts each field passed to AddItem is the field's position in these lists, so
  // in a sound 0 is "children" and 8 is "cooldowntype". Inserting or moving a field means
  // renumbering the AddItem calls below.
  const int sound =
      w.AddType("sound", {{"children", 9, "array link", ""},
                          {"waves", 9, "array link", ""},
                          {"ishidden", 2, "enum", noYes},
                          {"group", 8, "link", ""},
                          {"loop", 2, "enum", noYes},
                          {"3dmode", 2, "enum", DescriptorPackWriter::EnumValues({"no", "yes", "relative"})},
                          {"cooldown", 14, "num", ""},
                          {"maxcooldown", 14, "num", ""},
                          {"cooldowntype", 2, "enum", DescriptorPackWriter::EnumValues({"time", "plays"})}});
  const int wave = w.AddType("wave", {{"label", 12, "string", ""}});
  const int group = w.AddType("group", {{"label", 12, "string", ""}, {"children", 9, "array link", ""}});
  const int bank = w.AddType("bank", {{"label", 12, "string", ""}});
  const int config = w.AddType("config", {{"apiversion", 12, "string", ""}, {"exportedpackuid", 8, "link", ""}});
  const int pack = w.AddType("pack", {{"label", 12, "string", ""}, {"issetuppack", 2, "enum", noYes}});

  // UIDs are laid out in ranges: the pack at base, fixed items up to base + 4, groups from base +
  // 10, waves from base + 100 and sounds from base + 500. With base 1000 the second group is 1011,
  // the first wave 1100 and the third sound 1502. The ranges stay apart up to 90 groups and 400
  // different waves.
  const std::int32_t base = spec.uid;
  w.AddItem(base, -1, pack,
            {{0, DescriptorPackWriter::Text(spec.name)}, {1, DescriptorPackWriter::Varint(spec.setup ? 1 : 0)}});
  w.AddItem(
      base + 1, -1, config,
      {{0, DescriptorPackWriter::Text("1.2.0")}, {1, DescriptorPackWriter::U32(static_cast<std::uint32_t>(base))}});
  w.AddItem(base + 2, -1, config, {});
  w.AddItem(base + 3, -1, bank, {{0, DescriptorPackWriter::Text("default")}});
  std::map<std::string, std::int32_t> groups;
  std::vector<std::int32_t> groupUids;
  for (std::size_t i = 0; i < spec.groups.size(); ++i) {
    const std::int32_t uid = base + 10 + static_cast<std::int32_t>(i);
    w.AddItem(uid, -1, group, {{0, DescriptorPackWriter::Text(spec.groups[i])}});
    groups[spec.groups[i]] = uid;
    groupUids.push_back(uid);
  }
  // Written after the named groups because it links to their UIDs. It is not entered in the groups
  // map, so a sound can name "master" as its group only if the spec lists that label too.
  w.AddItem(base + 4, -1, group,
            {{0, DescriptorPackWriter::Text("master")}, {1, DescriptorPackWriter::Links(groupUids)}});

  std::map<std::string, std::int32_t> waves;
  std::int32_t nextWave = base + 100;
  for (const SoundPackSound& s : spec.sounds) {
    for (const std::string& file : s.waves) {
      // Sounds that share a file share one wave item. Names are compared exactly, so two spellings
      // that differ in case give two items.
      if (waves.count(file)) continue;
      w.AddItem(nextWave, -1, wave, {{0, DescriptorPackWriter::Text(file)}});
      waves[file] = nextWave++;
    }
  }
  std::map<std::string, std::int32_t> sounds;
  // UIDs are given to all sounds before any is written, so a sound may list a child that comes
  // later in the spec. Sound names must be unique, as the map keeps one UID per name.
  for (std::size_t i = 0; i < spec.sounds.size(); ++i)
    sounds[spec.sounds[i].name] = base + 500 + static_cast<std::int32_t>(i);
  std::vector<std::pair<std::string, std::int32_t>> names;
  for (const SoundPackSound& s : spec.sounds) {
    std::vector<std::pair<int, std::string>> fields;
    std::vector<std::int32_t> children, waveUids;
    // An unknown child name makes at() throw std::out_of_range, and so does an unknown group label
    // below.
    for (const std::string& child : s.children) children.push_back(sounds.at(child));
    for (const std::string& file : s.waves) waveUids.push_back(waves.at(file));
    if (!children.empty()) fields.push_back({0, DescriptorPackWriter::Links(children)});
    if (!waveUids.empty()) fields.push_back({1, DescriptorPackWriter::Links(waveUids)});
    if (s.hidden) fields.push_back({2, DescriptorPackWriter::Varint(1)});
    if (!s.group.empty())
      fields.push_back({3, DescriptorPackWriter::U32(static_cast<std::uint32_t>(groups.at(s.group)))});
    if (s.loop) fields.push_back({4, DescriptorPackWriter::Varint(1)});
    fields.push_back({5, DescriptorPackWriter::Varint(s.positional ? 1 : 0)});
    // A cooldown of 3 writes 3 as both the minimum and the maximum, and type 1, which is "plays"
    // in the enum above. At 0 all three fields are left out.
    if (s.cooldownPlays > 0) {
      fields.push_back({6, DescriptorPackWriter::CompactFloat(s.cooldownPlays)});
      fields.push_back({7, DescriptorPackWriter::CompactFloat(s.cooldownPlays)});
      fields.push_back({8, DescriptorPackWriter::Varint(1)});
    }
    w.AddItem(sounds.at(s.name), -1, sound, fields);
    names.emplace_back(s.name, sounds.at(s.name));
  }
  w.AddNameTable("config", {{"config", base + 1}, {"enhanced3d", base + 2}});
  w.AddNameTable("default", {{"default", base + 3}});
  w.AddNameTable("master", {{"master", base + 4}});
  w.AddNameTable("sounds", names);

  IndexedArchiveWriter archive;
  archive.Info(spec.name, base, 1, false, false);
  archive.File(spec.name + ".pelldata", w.Bytes());
  // Files are stored under the names given; nothing checks that each wave a sound names has an
  // entry here.
  for (const auto& [name, bytes] : spec.files) archive.File(name, bytes);
  if (!spec.pathTable) archive.WithoutPathTable();
  return archive.Build();
}

}  // namespace testkit
