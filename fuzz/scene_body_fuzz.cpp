// The scene database's body and parameter-block reader on arbitrary bytes: reads stay inside the
// data and the announced body, embedded entities nest at most 32 deep, the same bytes read the same
// way twice, and what was read survives initialisation, lookups, a saved-state round trip and
// release.
//
// Input: byte 0 picks what is read (an entity body, a plain record body, a parameter block, a saved
// state); bytes 1-2 are the announced body size, or byte 1 picks the block's value type; the rest
// is the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

class EntityMaker : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& t) override { return new Entity(t); }
};

struct Scene {
  Scene() {
    const std::uint32_t kinds[][2] = {{2, 0},    {2, 1},    {2, 2},    {2, 3},  {2, 4},   {2, 7},   {4, 0},
                                      {8, 0},    {16, 0},   {32, 0},   {64, 0}, {128, 0}, {256, 0}, {512, 0},
                                      {1024, 0}, {2048, 0}, {4096, 0}, {32, 0}, {99, 0}};
    auto all = std::make_unique<EntityTemplate>();
    all->name = "all";
    for (const auto& k : kinds) {
      auto type = std::make_shared<ValueType>();
      type->kind = k[0];
      type->storage = k[1];
      type->name = kiv::String::Format("t%zu", types.size());
      project.AddValueType(type);
      types.push_back(type);
      auto def = std::make_shared<ParamDef>();
      def->name = kiv::String::Format("p%zu", all->params.size());
      def->type = type;
      all->params.push_back(def);
    }
    project.AddEntityTemplate(std::move(all));
    auto leaf = std::make_unique<EntityTemplate>();
    leaf->name = "leaf";
    project.AddEntityTemplate(std::move(leaf));
  }
  mirel::Project project;
  std::vector<std::shared_ptr<ValueType>> types;
  EntityMaker maker;
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

// The deepest nesting of embedded entities below entity.
int Depth(const DataEntity& entity) {
  int deepest = 0;
  for (std::uint32_t i = 0; i < entity.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = entity.ParamAt(i);
    for (std::uint32_t v = 0; v < param->GetCount(); ++v) {
      if (const DataEntity* inner = param->GetEntityAt(v)) deepest = std::max(deepest, 1 + Depth(*inner));
    }
  }
  return deepest;
}

std::unique_ptr<DataEntity> ReadBody(Scene& scene, bool entities, const std::uint8_t* data, std::size_t size,
                                     std::uint32_t bodySize, std::uint32_t& consumed) {
  scene.project.SetEntityFactory(entities ? &scene.maker : nullptr);
  const EntityTemplate& all = *scene.project.FindEntityTemplate("all");
  std::unique_ptr<DataEntity> entity = entities ? std::make_unique<Entity>(all) : std::make_unique<DataEntity>(all);
  kiv::MemoryViewStream stream(static_cast<const void*>(data), static_cast<std::uint32_t>(size));
  kiv::scene::CheckedReader reader(stream);
  entity->Load(reader, scene.project, bodySize);
  consumed = stream.Tell();
  return entity;
}

void Release(std::unique_ptr<DataEntity>& entity) {
  entity->ClearParams();
  entity.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Scene& scene = TheScene();
  const std::uint8_t mode = data[0] & 3;
  const std::uint8_t* rest = data + 3;
  const std::size_t restSize = size - 3;
  if (mode <= 1) {
    const bool entities = mode == 0;
    const std::uint32_t bodySize = static_cast<std::uint32_t>(data[1] | (data[2] << 8));
    std::uint32_t consumed = 0, again = 0;
    auto first = ReadBody(scene, entities, rest, restSize, bodySize, consumed);
    auto second = ReadBody(scene, entities, rest, restSize, bodySize, again);
    fuzz::Check(consumed <= restSize);
    // A plain record reads its body only; an entity also steps over the children block after it.
    fuzz::Check(entities || consumed <= bodySize);
    fuzz::Check(again == consumed);
    fuzz::Check(first->ParamCount() == second->ParamCount());
    fuzz::Check(first->GetName() == second->GetName());
    fuzz::Check(Depth(*first) <= EntityParam::kMaxEmbeddedDepth);
    first->Init();
    first->PostInit();
    mirel::Path path;
    path.Parse("p9/[0]/p9/[1]", 13);
    first->FindEmbeddedEntity(path);
    if (Entity* entity = kiv::Cast<Entity>(first.get())) {
      kiv::MemoryStream state;
      fuzz::Check(entity->SaveState(state));
      state.Seek(0);
      Entity restored(entity->GetTemplate());
      restored.LoadState(state);
      fuzz::Check(state.Tell() == state.GetSize());
    }
    Release(first);
    Release(second);
  } else if (mode == 2) {
    auto param = std::make_shared<EntityParam>();
    auto def = std::make_shared<ParamDef>();
    def->type = scene.types[data[1] % scene.types.size()];
    param->SetDef(def);
    scene.project.SetEntityFactory(data[2] & 1 ? &scene.maker : nullptr);
    kiv::MemoryViewStream stream(static_cast<const void*>(rest), static_cast<std::uint32_t>(restSize));
    kiv::scene::CheckedReader reader(stream);
    param->Load(reader, scene.project);
    fuzz::Check(stream.Tell() <= restSize);
    // Values are made only as far as the data can hold them.
    fuzz::Check(!param->StorageAddress() || param->GetCount() <= std::max<std::size_t>(1, restSize));
    for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
      param->GetFloatAt(i);
      param->GetIntAt(i);
      param->GetU32At(i);
      param->GetBoolAt(i);
    }
    param->InitEmbedded();
  } else {
    const EntityTemplate& all = *scene.project.FindEntityTemplate("all");
    Entity entity(all);
    kiv::MemoryViewStream stream(static_cast<const void*>(rest), static_cast<std::uint32_t>(restSize));
    entity.LoadState(stream);
    fuzz::Check(stream.Tell() <= restSize);
    fuzz::Check((entity.GetFlags() & 3) == 3);
  }
  return 0;
}
