/*
 * Reads one background layer's record and collects the entities that make up the layer. The record
 * step must run before the gathering, because it supplies the group name, and the gathering
 * happens once per definition whoever asks first. A map of the live definitions, kept by the
 * constructor and destructor, lets From recognise a definition from a plain entity pointer.
 */
#include "Entities/BackgroundDef.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "Entities/Deco.h"
#include "GameLevel/LevelFrameState.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"

namespace {

// The live definitions by their GameEntity part.
std::unordered_map<const GameEntity*, BackgroundDef*>& Live() {
  // Built at the first call, so it exists before the first definition enters itself.
  static std::unordered_map<const GameEntity*, BackgroundDef*> live;
  return live;
}

bool Has(const DataEntity& record, const char* key) {
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    // The first parameter of that name decides; one without values counts as absent.
    if (param && param->GetName() == name) return param->GetCount() > 0;
  }
  return false;
}

}  // namespace

const kiv::String BackgroundDef::kRecordType("BackgroundDef");

BackgroundDef::BackgroundDef(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  Live()[this] = this;
}

BackgroundDef::~BackgroundDef() { Live().erase(this); }

BackgroundDef* BackgroundDef::From(DataEntity* entity) {
  const GameEntity* game = kiv::Cast<GameEntity>(entity);
  if (!game) return nullptr;
  const auto found = Live().find(game);
  return found == Live().end() ? nullptr : found->second;
}

std::int32_t BackgroundDef::ParseTextureSize(const kiv::String& text) {
  if (text.IsNull()) return 0;
  // Copied into a std::string because atoi needs a terminating zero. "512x512" gives 512 and
  // "large" gives 0.
  return static_cast<std::int32_t>(std::atoi(std::string(text.View()).c_str()));
}

void BackgroundDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // The group name starts afresh at every read, while speed and textureSize keep their former
  // values when the record lacks them.
  groupName = kiv::String();
  mirel::Path path;
  if (Has(*this, "BackgroundDecos") && GetPath(kiv::String("BackgroundDecos"), &path) && !path.components.Empty())
    groupName = path.components[path.components.Count() - 1];
  if (Has(*this, "Speed")) GetFloat(kiv::String("Speed"), &speed);
  kiv::String size;
  if (Has(*this, "TextureSize") && GetString(kiv::String("TextureSize"), &size)) textureSize = ParseTextureSize(size);
}

void BackgroundDef::OnCreated() {
  GatherMembers();
  GameEntity::OnCreated();
}

void BackgroundDef::GatherMembers() {
  if (gathered_) return;
  // Set before the lookups, so a call that finds no project or group is not repeated later.
  gathered_ = true;
  members.clear();
  mirel::Project* project = mirel::Project::Instance();
  if (!project || groupName.IsNull()) return;
  if (const Folder* group = project->FindFolderByName(groupName)) Gather(*group);
}

void BackgroundDef::Gather(const Folder& folder) {
  for (const Folder& sub : folder.subFolders) Gather(sub);
  static const kiv::String kDeco("deco"), kParticles("ParticleSystem"), kWorkshop("Workshop");
  const std::int32_t deviceLevel = LevelFrameState::Instance().toggles.renderLimitLevel;
  // The folder owns these records; the members keep plain pointers to them and must not outlive
  // it.
  for (const std::unique_ptr<DataEntity>& record : folder.entities) {
    const kiv::String& type = record->GetTemplateName();
    GameEntity* entity = nullptr;
    if (type == kDeco) {
      Deco* deco = kiv::Cast<Deco>(record.get());
      if (!deco || deco->renderLevel > deviceLevel) continue;
      // A decoration whose folder deferred its model gets it now.
      if ((deco->GetFlags() & kFlagLibrary) && !deco->GetModel()) deco->LoadModel(true);
      entity = deco;
    } else if (type == kParticles || type == kWorkshop) {
      entity = kiv::Cast<GameEntity>(record.get());
    }
    if (!entity) continue;
    Member member;
    member.entity = entity;
    const float* at = entity->GetPosition();
    const float* own = GetPosition();
    // A member at x 14 under a definition at x 10 gets the offset 4, taken from where both stand
    // now.
    for (int i = 0; i < 3; ++i) member.offset[i] = at[i] - own[i];
    members.push_back(member);
  }
}
