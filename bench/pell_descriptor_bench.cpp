// Resolving 100 000 sound names over three loaded descriptor packs through the descriptor manager
// (the UID by name, then the wave the sound plays), against the same two steps through
// std::unordered_map (the name to the UID, the UID to the wave).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "pell_descriptor_manager.h"
#include "testkit/DescriptorPackWriter.h"
#include "testkit/PellArchiveWriters.h"
#include "testkit/PellEngine.h"
#include "testkit/TempDir.h"

namespace {

// A pack of `sounds` sounds named "<label>_<i>", each playing its own wave; the setup pack also
// carries the configuration, master group and default bank.
std::string Pack(const std::string& label, bool setup, std::int32_t base, int sounds) {
  // Field numbers in AddItem follow the order given to AddType, so 0 and 1 below pick the first
  // and second field of the item's type.
  testkit::DescriptorPackWriter w;
  const int sound = w.AddType("sound", {{"waves", 9, "array link", ""}});
  const int wave = w.AddType("wave", {{"label", 12, "string", ""}});
  const int group = w.AddType("group", {{"label", 12, "string", ""}});
  const int bank = w.AddType("bank", {{"label", 12, "string", ""}});
  const int config = w.AddType("config", {{"apiversion", 12, "string", ""}, {"exportedpackuid", 8, "link", ""}});
  const int pack =
      w.AddType("pack", {{"label", 12, "string", ""},
                         {"issetuppack", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"no", "yes"})}});
  // The setup flag changes only this enum value; the remaining items and the four name tables are
  // written for either kind of pack.
  w.AddItem(
      base, -1, pack,
      {{0, testkit::DescriptorPackWriter::Text(label)}, {1, testkit::DescriptorPackWriter::Varint(setup ? 1 : 0)}});
  w.AddItem(base + 1, -1, config,
            {{0, testkit::DescriptorPackWriter::Text("1.2.0")},
             {1, testkit::DescriptorPackWriter::U32(static_cast<std::uint32_t>(base))}});
  w.AddItem(base + 2, -1, config, {});
  w.AddItem(base + 3, -1, group, {{0, testkit::DescriptorPackWriter::Text(label + "_master")}});
  w.AddItem(base + 4, -1, bank, {{0, testkit::DescriptorPackWriter::Text(label + "_bank")}});
  std::vector<std::pair<std::string, std::int32_t>> names;
  for (int i = 0; i < sounds; ++i) {
    // Sounds take even offsets from base + 100 and each wave the odd one after it. With base 1000,
    // sound 7 is 1114 and its wave 1115, and 100 sounds end at 1299, far below the next pack's
    // base of 2000000.
    const std::int32_t uid = base + 100 + 2 * i;
    w.AddItem(uid + 1, -1, wave, {{0, testkit::DescriptorPackWriter::Text(label + std::to_string(i) + ".wav")}});
    w.AddItem(uid, -1, sound, {{0, testkit::DescriptorPackWriter::Links({uid + 1})}});
    // The lookup name has an underscore that the wave's label lacks: "setup_7" plays "setup7.wav".
    names.emplace_back(label + "_" + std::to_string(i), uid);
  }
  w.AddNameTable("config", {{"config", base + 1}, {"enhanced3d", base + 2}});
  w.AddNameTable("default", {{"default", base + 4}});
  w.AddNameTable("master", {{"master", base + 3}});
  w.AddNameTable("sounds", names);
  return w.Bytes();
}

// Wraps the descriptor bytes as the single file "<label>.pelldata" of an archive, stores it in the
// temporary directory and returns the path, which the caller passes on as the pack's name.
std::string Write(const testkit::TempDir& dir, const std::string& label, const std::string& data) {
  testkit::IndexedArchiveWriter archive;
  archive.Info(label, 1, 1, false, false).File(label + ".pelldata", data);
  const std::string bytes = archive.Build();
  const std::string path = (dir.Path() / (label + ".pellpack")).string();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

constexpr int kNames = 100000;
constexpr int kSoundsPerPack = 100;

std::vector<std::string> Names() {
  std::vector<std::string> names;
  const char* labels[] = {"setup", "base", "extra"};
  // The label repeats every 3 steps and the number every 100, so 300 steps visit each sound of the
  // three packs once: setup_0, base_7, extra_14, setup_21 and so on. Every name exists, so only
  // hits are timed.
  for (int i = 0; i < kNames; ++i)
    names.push_back(std::string(labels[i % 3]) + "_" + std::to_string((i * 7) % kSoundsPerPack));
  return names;
}

void DescriptorManagerResolve(benchmark::State& state) {
  testkit::FreshPellEngine harness;
  testkit::TempDir dir;
  const std::string setup = Write(dir, "setup", Pack("setup", true, 1000, kSoundsPerPack));
  const std::string base = Write(dir, "base", Pack("base", false, 2000000, kSoundsPerPack));
  const std::string extra = Write(dir, "extra", Pack("extra", false, 3000000, kSoundsPerPack));
  pell::DescriptorManager manager;
  pell::DescriptorLoadParams params;
  // params borrows the characters, so the path strings are locals that outlive the manager.
  params.name = setup.c_str();
  std::int32_t id = 0;
  if (manager.Initialize(params) != 0) {
    state.SkipWithError("the setup pack does not load");
    return;
  }
  params.name = base.c_str();
  manager.OpenPack(params, &id);
  params.name = extra.c_str();
  manager.OpenPack(params, &id);
  // Built ahead of the timed loop, so making the strings is not measured.
  const std::vector<std::string> names = Names();
  for (auto _ : state) {
    // 64 bits are needed: wave UIDs pass 3000000, and one round over the names adds up to about
    // 1.67e11.
    std::int64_t sum = 0;
    for (const std::string& name : names) {
      // Reset for each name, so a wave found for one name cannot be counted again for the next.
      std::int32_t wave = 0, holder = 0;
      manager.ResolveSound(manager.GetUid(name.c_str()), &wave, &holder);
      sum += wave;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(DescriptorManagerResolve)->Unit(benchmark::kMillisecond);

void UnorderedMapLookup(benchmark::State& state) {
  // The same two steps as the manager: the name to its sound's UID, then the UID to its wave.
  std::unordered_map<std::string, std::int32_t> uids;
  std::unordered_map<std::int32_t, std::int32_t> waves;
  const char* labels[] = {"setup", "base", "extra"};
  // Labels and bases must match the Pack calls above, and the UID formula below must match the one
  // in Pack. Then base_7 gives 2000114 and wave 2000115 in both benchmarks.
  const std::int32_t bases[] = {1000, 2000000, 3000000};
  for (int p = 0; p < 3; ++p) {
    for (int i = 0; i < kSoundsPerPack; ++i) {
      const std::int32_t uid = bases[p] + 100 + 2 * i;
      uids[std::string(labels[p]) + "_" + std::to_string(i)] = uid;
      waves[uid] = uid + 1;
    }
  }
  const std::vector<std::string> names = Names();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::string& name : names) {
      const auto it = uids.find(name);
      // A missing name has no UID to read, so it goes straight to the end iterator and counts as
      // -1.
      const auto wave = it == uids.end() ? waves.end() : waves.find(it->second);
      sum += wave == waves.end() ? -1 : wave->second;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(UnorderedMapLookup)->Unit(benchmark::kMillisecond);

}  // namespace
