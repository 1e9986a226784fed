// Typed parameter reads by interned name: DataEntity::GetFloat on an entity of 32 float parameters
// (loaded from a body the scene writer made), against the same lookups in a
// std::unordered_map<std::string, float>. Each iteration makes 1 000 000 lookups, cycling through
// the 32 names.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirel/DataEntity.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/SceneWriter.h"

namespace {

// 1 000 000 is a multiple of 32, so every name is read exactly 31 250 times per iteration.
constexpr int kParams = 32;
constexpr int kLookups = 1000000;

std::string ParamName(int i) { return "param" + std::to_string(i); }

// Index i means the same parameter throughout: its definition in the template, its value in the
// body, names[i] and keys[i]. The value is i * 0.5, so param3 holds 1.5, and halves are exact in a
// float.
struct Fixture {
  Fixture() {
    auto type = std::make_shared<ValueType>();
    type->kind = kKindNumber;
    type->storage = kStorageFloat;
    type->name = "float";
    project.AddValueType(type);
    auto tmpl = std::make_unique<EntityTemplate>();
    tmpl->name = "bench";
    testkit::SceneBody body;
    body.name = "entity";
    for (int i = 0; i < kParams; ++i) {
      auto def = std::make_shared<ParamDef>();
      def->name = kiv::String(ParamName(i).c_str());
      def->type = type;
      tmpl->params.push_back(def);
      body.params.push_back(testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, i * 0.5).bytes);
      names.push_back(def->name);
      keys.push_back(ParamName(i));
      map[ParamName(i)] = i * 0.5f;
    }
    // The move leaves tmpl empty, so the entity is built from the reference the project returns.
    const EntityTemplate& t = project.AddEntityTemplate(std::move(tmpl));
    entity = std::make_unique<DataEntity>(t);
    const std::string bytes = testkit::WriteEntityBody(body);
    kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    kiv::scene::CheckedReader reader(stream);
    entity->Load(reader, project, static_cast<std::uint32_t>(bytes.size()));
  }
  // Declared before entity and therefore destroyed after it, so the template the entity was built
  // from is not released first.
  mirel::Project project;
  std::unique_ptr<DataEntity> entity;
  // Both kinds of key are made in advance, so the timed loops build no strings.
  std::vector<kiv::String> names;
  std::vector<std::string> keys;
  std::unordered_map<std::string, float> map;
};

void BM_DataEntityGetFloat(benchmark::State& state) {
  // A fresh fixture for each call of the function, built before the loop and so left out of the
  // timing.
  Fixture f;
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      // Reset for every lookup, so no value carries over from the previous name.
      float value = 0;
      f.entity->GetFloat(f.names[static_cast<std::size_t>(i % kParams)], &value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_DataEntityGetFloat)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFind(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    float sum = 0;
    for (int i = 0; i < kLookups; ++i) {
      auto it = f.map.find(f.keys[static_cast<std::size_t>(i % kParams)]);
      // A full pass over the 32 names adds 248, so an iteration ends at 7 750 000, still exact in
      // a float; using the sum keeps the lookups from being optimised away.
      if (it != f.map.end()) sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);

}  // namespace
