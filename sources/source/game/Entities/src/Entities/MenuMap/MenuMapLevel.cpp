/*
 * Shows a mission's place on the world map and animates its changes of state and its stars.
 * SyncTransformFromNode makes private copies of the decorations, stars and particle effects the
 * definition names, then stores the start and end values for blending between states. ShowState
 * puts one state on display at once; PlayStateChange shows the state before the target and starts
 * a timer, and Update blends the materials until it can show the target. New stars go first: while
 * their timer is set, the state change waits. Each star runs its own obtaining animation from
 * PlayObtain through its own Update.
 */
#include "Entities/MenuMap/MenuMapLevel.h"

#include <algorithm>
#include <cmath>

#include "Entities/Deco.h"
#include "Entities/MenuMap/MenuMapLevelDef.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Entities/Waypoint.h"
#include "GameLevel/LevelFrameState.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"
#include "scene/Model.h"
#include "video/Driver/ShaderParameter.h"

namespace {
// Inherit position (x, y and z) and rotation from the owner.
constexpr std::uint32_t kAttachFlags = 46;
// A material takes part in dissolving and blending only if its first pass has this parameter.
const char* const kDissolve = "dissolveValue";
const char* const kOverbright = "overbright";
const char* const kShininess = "shininess";
const char* const kSpecular = "specularIntensity";

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// The pointer reaches into the model's material list, so it is fetched anew for each access; users
// keep the owner and index instead. Null when the owner is no Deco, has no model, or has fewer
// materials.
kiv::video::Material* MaterialOf(GameEntity* owner, std::size_t index) {
  Deco* deco = kiv::Cast<Deco>(owner);
  kiv::scene::Model* model = deco ? deco->GetModel() : nullptr;
  return model && index < model->materials.size() ? &model->materials[index] : nullptr;
}

std::size_t MaterialCount(GameEntity* owner) {
  Deco* deco = kiv::Cast<Deco>(owner);
  kiv::scene::Model* model = deco ? deco->GetModel() : nullptr;
  return model ? model->materials.size() : 0;
}

bool HasParameter(GameEntity* owner, std::size_t index, const char* name) {
  kiv::video::Material* material = MaterialOf(owner, index);
  return material && material->PassCount() > 0 && material->FindParameter(0, kiv::String(name)) >= 0;
}

// Shows a decoration that was made from a template: a child from its first showing on, switched on
// with the owner's bits while the owner is active.
void ShowDeco(CompoundEntity& owner, Deco& deco) {
  if (!owner.children.Contains(&deco)) owner.AddChild(&deco);
  // An inactive owner still gets the child, but the decoration is not switched on here.
  if (owner.active) {
    deco.SetUpdateEnabled((owner.GetFlags() & DataEntity::kFlagUpdate) != 0);
    deco.SetRenderEnabled((owner.GetFlags() & DataEntity::kFlagRender) != 0);
    deco.Activate();
  }
}

// The decoration remains a child of its owner, so ShowDeco can switch it on again later.
void HideDeco(Deco& deco) {
  deco.SetRenderEnabled(false);
  deco.SetUpdateEnabled(false);
  deco.Deactivate();
}

// Gives back a decoration the owner made that is not (or no longer) one of its children.
void ReleaseLoose(CompoundEntity& owner, std::map<std::uint8_t, Deco*>& decos) {
  for (auto& [state, deco] : decos) {
    if (deco && !owner.children.Contains(deco)) deco->Destroy();
  }
  decos.clear();
}

float FrameSeconds() { return LevelFrameState::Instance().frameTimeS; }

// Answers when a level has no mission progress set, so that callers of Missions() need no null
// check: no last run, and selecting does nothing.
class MissionsAbsent : public MenuMapMissions {
 public:
  bool LastRunStars(std::int32_t, std::uint8_t&) const override { return false; }
  void SelectMission(std::int32_t) override {}
  float StarsGap() const override { return 0.35f; }
};
}  // namespace

namespace menu_map {

// Reads from the first pass. A missing material, pass or parameter, or one that is not a float,
// reads as 0, so a blend towards such a material runs down to 0.
float MaterialFloat(GameEntity* owner, std::size_t index, const char* name) {
  kiv::video::Material* material = MaterialOf(owner, index);
  if (!material || material->PassCount() == 0) return 0.0f;
  const std::int32_t at = material->FindParameter(0, kiv::String(name));
  if (at < 0) return 0.0f;
  const kiv::video::ShaderParameter value = material->GetParameter(0, at);
  return value.type == kiv::video::kParamFloat && value.value ? *value.As<float>() : 0.0f;
}

// Does nothing when the parameter is missing, which lets ApplyBlend write all its values to any
// listed material.
void SetMaterialFloat(GameEntity* owner, std::size_t index, const char* name, float value) {
  kiv::video::Material* material = MaterialOf(owner, index);
  if (!material || material->PassCount() == 0) return;
  const std::int32_t at = material->FindParameter(0, kiv::String(name));
  if (at < 0) return;
  kiv::video::ShaderParameter parameter(kiv::video::kParamFloat, 1);
  *parameter.As<float>() = value;
  material->SetParameter(0, at, parameter);
}

// Makes a copy with the owner's position, rotation and scale, attached to the owner. The copy is
// neither activated nor added as a child; ShowDeco does both, and until then the caller has to
// destroy it, which ReleaseLoose does.
Deco* DecoFromTemplate(Deco& templateDeco, GameEntity& owner, bool render, bool update) {
  auto* deco = new Deco(templateDeco.GetTemplate());
  deco->Create(&templateDeco);
  deco->SetPosition(owner.GetPosition(), 1);
  deco->SetRotation(owner.GetRotation(), 1);
  deco->SetScale(owner.GetScale(), 1);
  deco->AttachToNode(&owner, kiv::String(), kAttachFlags);
  deco->SetRenderEnabled(render);
  deco->SetUpdateEnabled(update);
  return deco;
}

}  // namespace menu_map

// ---- MenuMapLevelStar

MenuMapLevelStar::MenuMapLevelStar(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

// Decorations that were never shown are not children, so they have to be destroyed here.
MenuMapLevelStar::~MenuMapLevelStar() { ReleaseLoose(*this, stateDecos); }

// Starts over from the definition: old loose decorations go, state and timer are cleared, and one
// copy is made for each state that has a template. None is shown until SetState is called.
void MenuMapLevelStar::SyncTransformFromNode() {
  CompoundEntity::SyncTransformFromNode();
  ReleaseLoose(*this, stateDecos);
  state = kNone;
  timer.reset();
  definition = nullptr;
  mirel::Path path;
  if (!GetPath(kiv::String("Definition"), &path) || path.components.Empty()) {
    KIV_LOG(kiv::kLogError, "[%s] Empty path to definition. Entity - '%s'", "MenuMapLevelStar", NameOf(*this));
    return;
  }
  EntityParamReader::ReadRef(*this, definition, kiv::String("Definition"));
  if (!definition) return;
  maxScale = definition->maxScale;
  for (const auto& [s, templateDeco] : definition->stateDecos) {
    if (templateDeco) stateDecos[s] = menu_map::DecoFromTemplate(*templateDeco, *this, true, true);
  }
}

// The map's pointer is dropped before the base class lets go of the child, so that no state refers
// to a removed decoration.
void MenuMapLevelStar::RemoveChild(GameEntity* child, bool removeHere) {
  for (auto it = stateDecos.begin(); it != stateDecos.end(); ++it) {
    if (it->second == child) {
      stateDecos.erase(it);
      break;
    }
  }
  CompoundEntity::RemoveChild(child, removeHere);
}

void MenuMapLevelStar::Show(Deco& deco) { ShowDeco(*this, deco); }

// Hides the old state's decoration and shows the new one's. A state without a decoration is still
// taken on, and then nothing is visible.
void MenuMapLevelStar::SetState(std::uint8_t s) {
  if (s == state) return;
  if (const auto it = stateDecos.find(state); it != stateDecos.end() && it->second) it->second->Deactivate();
  if (const auto it = stateDecos.find(s); it != stateDecos.end() && it->second) Show(*it->second);
  state = s;
}

// The unobtained decoration stays visible while the obtained one grows over it from scale 0 to
// maxScale and shrinks back to 1. Update runs the animation, so updating must be enabled.
void MenuMapLevelStar::PlayObtain(float d) {
  SetState(kUnobtained);
  duration = d;
  shrinking = false;
  // Written as a negation so that a NaN duration also ends here and never reaches the division.
  if (!(d > 0.0f)) {
    // Nothing to animate: the star is obtained at once.
    timer.reset();
    rate = 0.0f;
    SetState(kObtained);
    return;
  }
  timer = d;
  // The scale travels maxScale up and maxScale - 1 back down, and the rate covers both within d.
  // With maxScale 1.5 and d 1 the rate is 2: 0.75 up to the peak, then 0.25 down to 1.
  rate = ((maxScale - 1.0f) * 2.0f + 1.0f) / d;
  if (const auto it = stateDecos.find(kObtained); it != stateDecos.end() && it->second) {
    static const float kZero[3] = {0, 0, 0};
    it->second->SetScale(kZero, 1);
    Show(*it->second);
  }
}

void MenuMapLevelStar::Update() {
  if (!timer) return;
  const float dt = FrameSeconds();
  timer = std::max(*timer - dt, 0.0f);
  Deco* obtained = stateDecos.count(kObtained) ? stateDecos[kObtained] : nullptr;
  if (obtained) {
    // The running scale is kept in the decoration itself, so setting its scale from elsewhere
    // during the animation shifts the course.
    float scale = obtained->GetScale()[0];
    if (!shrinking) {
      scale = std::min(scale + dt * rate, maxScale);
      if (scale >= maxScale) shrinking = true;
    } else {
      scale = std::max(scale - dt * rate, 1.0f);
    }
    const float s3[3] = {scale, scale, scale};
    obtained->SetScale(s3, 1);
  }
  if (*timer > 0.0f) return;
  if (obtained) {
    // Frame steps seldom land exactly on the end, because overshoot at the peak is cut off, so the
    // final scale is set outright.
    static const float kOne[3] = {1, 1, 1};
    obtained->SetScale(kOne, 1);
  }
  timer.reset();
  // Also hides the unobtained decoration, which had stayed visible underneath.
  SetState(kObtained);
}

// ---- MenuMapLevel

MenuMapLevel::MenuMapLevel(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

MenuMapLevel::~MenuMapLevel() {
  ReleaseLoose(*this, stateDecos);
  // The particle systems are attached to the level but not added as children, so the level
  // destroys them itself.
  for (ParticleSystemEntity* particles : {unlockingParticles, finishingParticles}) {
    if (particles) particles->Destroy();
  }
}

// Builds everything the level shows from its record and definition. The decorations must exist
// before BuildBlends, which reads their materials. Without a definition the level has no
// decorations, stars or particles, but the waypoint and linked decorations are still read.
void MenuMapLevel::SyncTransformFromNode() {
  CompoundEntity::SyncTransformFromNode();
  const char* name = NameOf(*this);
  GetInt(kiv::String("Index"), &missionIndex);
  definition = nullptr;
  mirel::Path path;
  if (!GetPath(kiv::String("Definition"), &path) || path.components.Empty())
    KIV_LOG(kiv::kLogError, "Empty path to definition. Entity - '%s'", name);
  else
    EntityParamReader::ReadRef(*this, definition, kiv::String("Definition"));

  const bool render = (GetFlags() & kFlagRender) != 0;
  const bool update = (GetFlags() & kFlagUpdate) != 0;
  // Must come before the new copies are made, because it empties the map as well as destroying the
  // loose ones.
  ReleaseLoose(*this, stateDecos);
  if (definition) {
    for (const auto& [s, templateDeco] : definition->stateDecos) {
      if (templateDeco) stateDecos[s] = menu_map::DecoFromTemplate(*templateDeco, *this, render, update);
    }
  }
  BuildBlends();

  for (int i = 0; i < 3; ++i) {
    stars[i] = nullptr;
    // A missing template leaves the star null, so each use of the array checks for it.
    MenuMapLevelStar* starTemplate = definition ? definition->stars[i] : nullptr;
    if (!starTemplate) continue;
    auto* star = new MenuMapLevelStar(starTemplate->GetTemplate());
    star->Create(starTemplate);
    star->SetPosition(GetPosition(), 1);
    star->AttachToNode(this, kiv::String(), kAttachFlags);
    star->SetRenderEnabled(render);
    star->SetUpdateEnabled(update);
    AddChild(star);
    stars[i] = star;
  }

  ParticleSystemSlot* slots[2] = {definition ? definition->unlockingSlot : nullptr,
                                  definition ? definition->finishingSlot : nullptr};
  // The same steps serve both effects: index 0 is the unlocking one, 1 the finishing one. An
  // earlier particle system is destroyed before its pointer is replaced.
  ParticleSystemEntity** made[2] = {&unlockingParticles, &finishingParticles};
  for (int i = 0; i < 2; ++i) {
    if (*made[i]) (*made[i])->Destroy();
    *made[i] = nullptr;
    ParticleSystemEntity* effect =
        slots[i] && slots[i]->slotType != ParticleSystemSlot::kEmpty ? slots[i]->particleSystem : nullptr;
    if (!effect) continue;
    auto* particles = new ParticleSystemEntity(effect->GetTemplate());
    particles->Create(effect);
    particles->AttachToNode(this, kiv::String(), kAttachFlags);
    // Active and rendered but not updated: the effect waits until PlayStateChange enables its
    // updates.
    particles->SetUpdateEnabled(false);
    particles->SetRenderEnabled(true);
    particles->Activate();
    *made[i] = particles;
  }

  waypoint = nullptr;
  if (!GetPath(kiv::String("Waypoint"), &path) || path.components.Empty())
    KIV_LOG(kiv::kLogError, "Empty path to waypoint. Entity - '%s'", name);
  else
    EntityParamReader::ReadRef(*this, waypoint, kiv::String("Waypoint"));

  linkedDecos.clear();
  dissolveMaterials.clear();
  if (const std::shared_ptr<EntityParam> list = FindParam(kiv::String("LinkedDecos"))) {
    mirel::Project* project = mirel::Project::Instance();
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      const mirel::Path* linkedPath = list->GetPathAt(i);
      if (!linkedPath || linkedPath->components.Empty() || !project) continue;
      GameEntity* linked = kiv::Cast<GameEntity>(project->FindEntity(*linkedPath));
      if (!linked) continue;  // a path that names nothing is skipped
      linked->SetRenderEnabled(true);
      linked->SetUpdateEnabled(true);
      linked->Activate();
      linkedDecos.push_back(linked);
      // Stores entity and index for each dissolving material, so SetDissolve need not search the
      // linked decorations every frame.
      for (std::size_t m = 0; m < MaterialCount(linked); ++m) {
        if (HasParameter(linked, m, kDissolve)) dissolveMaterials.push_back(MaterialRef{linked, m});
      }
    }
  }
}

// Pairs each material with the one at the same index in the following state's decoration: locked
// leads to unlocked, any other state to finished, so finished blends into itself. Both ends are
// read once here, because ApplyBlend overwrites the materials and could not recover the start
// values from them.
void MenuMapLevel::BuildBlends() {
  blends.clear();
  for (const auto& [s, deco] : stateDecos) {
    const std::uint8_t target = s == kLocked ? kUnlocked : kFinished;
    Deco* to = stateDecos.count(target) ? stateDecos[target] : nullptr;
    std::vector<MaterialBlend>& list = blends[s];
    for (std::size_t i = 0; i < MaterialCount(deco); ++i) {
      if (!HasParameter(deco, i, kDissolve)) continue;
      MaterialBlend blend;
      blend.deco = deco;
      blend.index = i;
      blend.overbright[0] = menu_map::MaterialFloat(deco, i, kOverbright);
      blend.overbright[1] = menu_map::MaterialFloat(to, i, kOverbright);
      blend.shininess[0] = menu_map::MaterialFloat(deco, i, kShininess);
      blend.shininess[1] = menu_map::MaterialFloat(to, i, kShininess);
      blend.specularIntensity[0] = menu_map::MaterialFloat(deco, i, kSpecular);
      blend.specularIntensity[1] = menu_map::MaterialFloat(to, i, kSpecular);
      list.push_back(blend);
    }
  }
}

// The decorations are reached through the map because those not yet shown are not children.
void MenuMapLevel::SetUpdateEnabled(bool on) {
  CompoundEntity::SetUpdateEnabled(on);
  for (MenuMapLevelStar* star : stars) {
    if (star) star->SetUpdateEnabled(on);
  }
  for (auto& [s, deco] : stateDecos) {
    if (deco) deco->SetUpdateEnabled(on);
  }
}

// Clears the level's own star and state pointers to the child before the base class lets go of it,
// since Update and SetStars use them unasked.
void MenuMapLevel::RemoveChild(GameEntity* child, bool removeHere) {
  for (MenuMapLevelStar*& star : stars) {
    if (star == child) star = nullptr;
  }
  for (auto it = stateDecos.begin(); it != stateDecos.end(); ++it) {
    if (it->second == child) {
      stateDecos.erase(it);
      break;
    }
  }
  CompoundEntity::RemoveChild(child, removeHere);
}

// Never returns null. The missing progress is logged once per level, as Update and SetStars may
// ask again and again.
MenuMapMissions* MenuMapLevel::Missions() {
  static MissionsAbsent absent;
  if (missions) return missions;
  if (!missionsMissingLogged_) {
    missionsMissingLogged_ = true;
    KIV_LOG(kiv::kLogWarning, "[MenuMapLevel] no mission progress for '%s': no last run, no selection", NameOf(*this));
  }
  return &absent;
}

Deco* MenuMapLevel::ShownDeco() const {
  const auto it = stateDecos.find(shownState);
  return it == stateDecos.end() ? nullptr : it->second;
}

// Puts a state on display and returns how long the display takes, rounded towards zero. With
// displayDuration 2, three new stars and a gap of 0.35, that is 2 + 0.7 = 2.7, returned as 2.
float MenuMapLevel::ShowState(std::uint8_t a) {
  if (Deco* shown = shownState != kNone ? ShownDeco() : nullptr) HideDeco(*shown);
  if (const auto it = stateDecos.find(a); it != stateDecos.end() && it->second) ShowDeco(*this, *it->second);
  // Has to be set before SetDissolve, which chooses its value by the shown state.
  shownState = a;
  SetStars(a, false);
  SetDissolve(0.0f);
  float extra = 0.0f;
  MenuMapMissions* progress = Missions();
  std::uint8_t runStars = 0;
  if (progress->LastRunStars(missionIndex, runStars)) {
    newStars = runStars & 7;
    // A timer of 0 is still a set timer: the next Update finds it run out and plays the first star
    // at once.
    starTimer = 0.0f;
    const int count = (newStars & 1) + ((newStars >> 1) & 1) + ((newStars >> 2) & 1);
    extra = count > 0 ? progress->StarsGap() * static_cast<float>(count - 1) : 0.0f;
  }
  return std::trunc(displayDuration + extra);
}

// Shows the state before k, so that Update can blend from it, and starts the change timer. The
// result adds that display's time to the change itself: with displayDuration 2 and no new stars it
// is 2 + 2 = 4.
float MenuMapLevel::PlayStateChange(std::uint8_t k) {
  targetState = k;
  changeTimer = displayDuration;
  SetDissolve(0.0f);
  if (k != kUnlocked && k != kFinished) {
    KIV_LOG(kiv::kLogWarning, "[%s] You should change state only to Unlocked and Finished missions", "MenuMapLevel");
    return displayDuration;
  }
  float c = 0.0f;
  ParticleSystemEntity* particles = nullptr;
  if (k == kFinished) {
    c = ShowState(kUnlocked);
    // Runs after ShowState because that call sets the stars for the earlier state.
    SetStars(kFinished, true);
    particles = finishingParticles;
  } else {
    c = ShowState(kLocked);
    // With animate set, the stars stay locked during the unlocking; Update frees them when the
    // change ends.
    SetStars(kUnlocked, true);
    particles = unlockingParticles;
  }
  if (particles) particles->SetUpdateEnabled(true);
  return displayDuration + c;
}

// Bit i of both star masks belongs to star i. A star won in the last run is shown unobtained even
// when it is saved, because Update will play its obtaining. With savedStars 7 and runStars 4,
// stars 0 and 1 are obtained and star 2 waits.
void MenuMapLevel::SetStars(std::uint8_t levelState, bool animate) {
  auto show = [this](int i, std::uint8_t s) {
    if (stars[i]) stars[i]->SetState(s);
  };
  if (levelState == kLocked || (levelState == kUnlocked && animate)) {
    for (int i = 0; i < 3; ++i) show(i, MenuMapLevelStar::kLocked);
    return;
  }
  // Any other state, such as kNone, leaves the stars as they are.
  if (levelState != kUnlocked && levelState != kFinished) return;
  std::uint8_t runStars = 0;
  const bool fromRun = Missions()->LastRunStars(missionIndex, runStars);
  for (int i = 0; i < 3; ++i) {
    const bool inRun = fromRun && ((runStars >> i) & 1);
    const bool saved = (savedStars >> i) & 1;
    show(i, !inRun && saved ? MenuMapLevelStar::kObtained : MenuMapLevelStar::kUnobtained);
  }
}

// Affects the linked decorations only. The given value counts while the locked state is shown; in
// every other state they are set to 1.
void MenuMapLevel::SetDissolve(float x) {
  const float value = shownState == kLocked ? x : 1.0f;
  for (const MaterialRef& ref : dissolveMaterials) menu_map::SetMaterialFloat(ref.owner, ref.index, kDissolve, value);
}

// Moves the shown decoration's materials to fraction p of the way to the next state: overbright
// from 1 to 3 at p 0.25 gives 1.5. The dissolve value is p itself.
void MenuMapLevel::ApplyBlend(float p) {
  const auto it = blends.find(shownState);
  if (it == blends.end()) return;
  for (const MaterialBlend& b : it->second) {
    menu_map::SetMaterialFloat(b.deco, b.index, kDissolve, p);
    menu_map::SetMaterialFloat(b.deco, b.index, kOverbright, b.overbright[0] + (b.overbright[1] - b.overbright[0]) * p);
    menu_map::SetMaterialFloat(b.deco, b.index, kShininess, b.shininess[0] + (b.shininess[1] - b.shininess[0]) * p);
    menu_map::SetMaterialFloat(b.deco, b.index, kSpecular,
                               b.specularIntensity[0] + (b.specularIntensity[1] - b.specularIntensity[0]) * p);
  }
}

// Runs the star timer first and returns while it is set, so a pending state change stands still
// until the last star has been started and one more gap has passed.
void MenuMapLevel::Update() {
  const float dt = FrameSeconds();
  if (starTimer) {
    *starTimer -= dt;
    if (*starTimer > 0.0f) return;
    if (newStars == 0) {
      starTimer.reset();
      return;
    }
    // The loop ends because newStars is not 0 here, and the mask of 7 in ShowState keeps i at 2 or
    // less. Stars go in bit order: a mask of 5 plays star 0, then star 2 one gap later.
    int i = 0;
    while (!((newStars >> i) & 1)) ++i;
    newStars = static_cast<std::uint8_t>(newStars & ~(1u << i));
    if (stars[i]) stars[i]->PlayObtain(displayDuration);
    starTimer = Missions()->StarsGap();
    return;
  }
  if (!changeTimer) return;
  // Held at 0 so that p ends at exactly 1. With displayDuration 2 and 0.5 left, p is 0.75.
  changeTimer = std::max(*changeTimer - dt, 0.0f);
  // A display duration of 0 or less ends the change at once.
  const float p = displayDuration > 0.0f ? 1.0f - *changeTimer / displayDuration : 1.0f;
  ApplyBlend(p);
  SetDissolve(p);
  // Checked after the blend, so the end values are written once before the target is shown.
  if (displayDuration > 0.0f && *changeTimer > 0.0f) return;
  if (targetState == kUnlocked) {
    for (MenuMapLevelStar* star : stars) {
      if (star) star->SetState(MenuMapLevelStar::kUnobtained);
    }
  }
  // Cleared before ShowState, which may set the star timer for the next frames.
  changeTimer.reset();
  ShowState(targetState);
}

// Only an unlocked or finished level can be chosen. True means the shown state allowed it, even
// when no mission progress is set and the selection has no effect.
bool MenuMapLevel::Select() {
  if (shownState != kUnlocked && shownState != kFinished) return false;
  Missions()->SelectMission(missionIndex);
  return true;
}
