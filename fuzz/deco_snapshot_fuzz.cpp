// A decoration's snapshot (Deco::LoadState) on arbitrary bytes, over a model the writers library
// makes (three nodes: root, body and one more) and two material entries: nothing is read past the
// bytes; a snapshot the decoration refuses (its error line says so) leaves everything its own
// snapshot holds as it was; and whatever a snapshot applied, the decoration's own snapshot of the
// result reads back to the same snapshot.
//
// Seeds: make_deco_snapshot_seeds.py.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Entities/Deco.h"
#include "Entities/MaterialEntity.h"
#include "core/Log.h"
#include "mirel/EntityTemplate.h"
#include "scene/AnimationCache.h"
#include "scene/ModelData.h"
#include "stream/MemoryStream.h"
#include "testkit/ModelWriter.h"
#include "fuzz_check.h"

namespace {

// Counts the decoration's refusals.
class Refusals final : public kiv::LogSink {
 public:
  Refusals() {
    kiv::Logging::Init();
    Connect();
  }
  int Write(const char* line, std::size_t length) override {
    if (std::string(line, length).find("not applied") != std::string::npos) ++count;
    return 0;
  }
  int count = 0;
};

std::shared_ptr<kiv::scene::ModelData> MakeModel() {
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
  testkit::ModelFileNode part;
  part.name = "part";
  part.parent = 1;
  part.position[0] = 2;
  file.nodes.push_back(part);
  static const std::string bytes = testkit::WriteModel(file);
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("fuzz.kob"));
  data->params.defaultTechnique = 0;
  data->params.loadTextures = 0;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  fuzz::Check(data->Load());
  return data;
}

std::string Snapshot(Deco& deco) {
  kiv::MemoryStream stream;
  deco.SaveState(stream);
  std::string bytes(stream.GetSize(), '\0');
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Refusals* refusals = new Refusals();
  static const std::shared_ptr<kiv::scene::ModelData> model = MakeModel();
  static const EntityTemplate entityTemplate;
  static MaterialEntity* material = new MaterialEntity(entityTemplate);

  Deco deco(entityTemplate, model);
  deco.SetName(kiv::String("fuzzed"));
  deco.SetMaterials({{kiv::String("a"), material}, {kiv::String("b"), nullptr}});
  const std::string before = Snapshot(deco);

  const int refusedBefore = refusals->count;
  kiv::MemoryStream stream(data, static_cast<std::uint32_t>(size));
  deco.LoadState(stream);
  fuzz::Check(stream.Tell() <= size);
  const bool refused = refusals->count != refusedBefore;

  const std::string after = Snapshot(deco);
  if (refused) {
    fuzz::Check(after == before);
  } else {
    // What was applied is what the decoration now saves, and saves again after reading it back.
    kiv::MemoryStream again(after.data(), static_cast<std::uint32_t>(after.size()));
    deco.LoadState(again);
    fuzz::Check(refusals->count == refusedBefore);
    fuzz::Check(again.Tell() == after.size());
    fuzz::Check(Snapshot(deco) == after);
  }
  kiv::anim::AnimationCache::Instance().UnloadAll();
  return 0;
}
