/*
 * Plays the win sequence: it clears the level around the character, fades a full-screen cover out
 * and finally queues the result screen. Start sets up the scene in a fixed order, and Update then
 * advances the fade and watches for the end. There are two ways to finish, after a tap and a pause
 * or when the effect has run out, and both wait for the visual to show the win loop label. An end
 * event skips these waits. All of them go through EndWin, which takes the cover down and stops the
 * ability.
 */
#include "Characters/AbilityWin.h"

#include <algorithm>
#include <functional>

#include "Characters/AbilityCommon.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/RunScreens.h"
#include "Lights/RenderList.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "mirel/SceneTree.h"
#include "mirel/Project.h"

const kiv::String AbilityWin::kScenePath = "ingame/fade_screen";
const kiv::String AbilityWin::kFadeName = "fade_screen";
const kiv::String AbilityWin::kSensorName = "action_sensor";
const kiv::String AbilityWin::kColorCorrection = "mat_ColorCorrectionPostFX";

namespace {

// Shared by all instances and not owned. While it is null the fade widgets are still looked up and
// wired, but no layer is shown or hidden.
LayerManager* g_layers = nullptr;
const kiv::String kOnStart("OnStart");
const kiv::String kLight("Light");

}  // namespace

void AbilityWin::SetLayers(LayerManager* layers) { g_layers = layers; }

AbilityWin::AbilityWin(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : Ability(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

// The sensor's handler captures this, so the connection must not outlive the object.
AbilityWin::~AbilityWin() { DisconnectSensor(); }

// Clearing the flag makes repeated calls harmless, and ShowFadeScreen, EndWin and the destructor
// can each call it without checking.
void AbilityWin::DisconnectSensor() {
  if (sensor && sensorConnected_) sensor->OnPressed->Disconnect(sensorConnection_);
  sensorConnected_ = false;
}

void AbilityWin::ShowFadeScreen() {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  mirel::Path path;
  path.Parse(kScenePath.CStr(), static_cast<std::uint32_t>(kScenePath.Length()));
  const std::shared_ptr<Widget> found = gui->loader.FindWidget(path);
  scene = kiv::IsKindOf<WidgetContainer>(found.get()) ? std::static_pointer_cast<WidgetContainer>(found) : nullptr;
  if (!scene) return;
  const std::shared_ptr<Widget> fade = scene->FindDescendant(kFadeName);
  fadeWidget = kiv::IsKindOf<GradientWidget>(fade.get()) ? std::static_pointer_cast<GradientWidget>(fade) : nullptr;
  if (fadeWidget) {
    fadeWidget->SetVisible(true);
    fadeWidget->SetEnabled(true);
  }
  const std::shared_ptr<Widget> touch = scene->FindDescendant(kSensorName);
  // Must come before sensor is replaced, because the stored connection belongs to the old sensor.
  DisconnectSensor();
  sensor = kiv::IsKindOf<SensorWidget>(touch.get()) ? std::static_pointer_cast<SensorWidget>(touch) : nullptr;
  if (sensor) {
    sensor->SetVisible(true);
    sensor->SetEnabled(true);
    sensorConnection_ = sensor->OnPressed->Connect([this](std::shared_ptr<SensorWidget>) { OnPress(); });
    sensorConnected_ = true;
  }
  if (g_layers) {
    g_layers->SetLayerContent(kFadeLayer, scene);
    g_layers->ShowLayer(kFadeLayer, true, false);
  }
}

// Takes alpha from 0 to 255 and writes it to the top byte of both colours, leaving the lower three
// bytes alone: 127.5 is cut to 127, so 0xFF112233 becomes 0x7F112233.
void AbilityWin::SetFadeAlpha(float alpha) {
  if (!fadeWidget) return;
  const auto byte = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
  for (std::uint32_t* colour : {&fadeWidget->leftColour, &fadeWidget->rightColour})
    *colour = (*colour & 0x00FFFFFFu) | (byte << 24);
}

namespace {

// Every game entity of the folder and its sub-folders.
void ForEachGameEntity(Folder& folder, const std::function<void(GameEntity&)>& visit) {
  for (const std::unique_ptr<DataEntity>& entity : folder.entities)
    if (auto* game = kiv::Cast<GameEntity>(entity.get())) visit(*game);
  for (Folder& child : folder.subFolders) ForEachGameEntity(child, visit);
}

}  // namespace

// The character goes down first and comes back last, after the entity lists are cleared; the walk
// over the scene roots skips it.
void AbilityWin::EmptyLevel() {
  character_->Deactivate();
  // The streamed chunks stop drawing, with what they carry.
  if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
    for (ChunkGridNode* chunk : chunks->CurrentTrack().loaded) {
      if (!chunk) continue;
      chunk->Deactivate();
      chunk->SetRenderEnabled(false);
    }
  }
  if (mirel::Project* project = mirel::Project::Instance()) {
    for (const std::unique_ptr<mirel::SceneRoot>& root : project->SceneRoots()) {
      if (!root) continue;
      ForEachGameEntity(root->folder, [this](GameEntity& entity) {
        if (&entity != character_ && entity.active) entity.Deactivate();
      });
    }
  }
  if (GameLevel* level = GameLevel::Current()) level->ClearEntityLists();
  character_->Activate();
}

void AbilityWin::SetWinPostEffect() {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  // With the toggle off the current effect is removed, but when the toggle is on and the material
  // can't be found, whatever was set before stays.
  if (!LevelFrameState::Instance().toggles.useColorCorrectionPostFX) {
    level->SetPostFX(nullptr);
    return;
  }
  mirel::Project* project = mirel::Project::Instance();
  auto* material = project ? kiv::Cast<MaterialEntity>(project->FindRootEntity(kColorCorrection)) : nullptr;
  if (!material) return;
  material->Apply();
  level->SetPostFX(&material->material);
}

void AbilityWin::LightWinScene() {
  // The empty check also protects the index below, which takes the last component: for a path
  // a/b/c the folder looked up is c. The render list is cleared before that lookup, so an unknown
  // folder leaves it cleared with no win lights activated.
  if (!definition_ || definition_->winScenePath.components.Empty()) return;
  mirel::Project* project = mirel::Project::Instance();
  if (!project) return;
  if (RenderList* lights = RenderList::Instance()) lights->Clear();
  const kiv::String& name = definition_->winScenePath.components[definition_->winScenePath.components.Count() - 1];
  Folder* prefab = project->FindFolderByName(name);
  if (!prefab) return;
  ForEachGameEntity(*prefab, [](GameEntity& entity) {
    if (entity.GetTemplateName() == kLight) entity.Activate();
  });
}

void AbilityWin::Start() {
  BeginState();
  if (character_->effects) {
    character_->effects->keepList.clear();
    character_->effects->ClearTrails();
  }
  ShowFadeScreen();
  fadeTime = 0.0f;
  SetFadeAlpha(255.0f);
  character_->velocity[0] = 0.0f;
  character_->velocity[2] = 0.0f;
  character_->gravityEnabled = 0;
  character_->onGround = 0;
  character_->collisionEnabled = 0;
  character_->motionMode = 0;
  EmptyLevel();
  if (definition_ && !definition_->materials.empty() && character_->visual)
    character_->visual->materialOverride = definition_->materials.front();
  if (definition_ && definition_->scripts) {
    // The script's subject is the character.
    definition_->scripts->owner = character_;
    definition_->scripts->CallFunction(kOnStart);
  }
  if (BackgroundManager* backgrounds = BackgroundManager::Instance()) {
    if (BackgroundEntity* background = backgrounds->GetActiveBackground()) {
      background->SetActive(false, false);
      backgrounds->SetActiveBackground(nullptr);
    }
  }
  SetWinPostEffect();
  frames = 0;
  secondsSinceTap = 0.0f;
  tapped = false;
  SetVisualStateLabel(*character_, kLabelWin);
  ShowSlotEffect(*character_, effect, CharacterEffects::kAttachFlags);
  PlayAbilitySound("resultScreen");
  // Has to follow EmptyLevel, which deactivates the game entities under the scene roots and would
  // put out lights activated there earlier.
  LightWinScene();
}

void AbilityWin::Update() {
  Ability::Update();
  if (!running_) return;
  ++frames;
  const float seconds = LevelFrameState::Instance().frameTimeS;
  const float period = definition_ ? definition_->winFadeScreenDisappearPeriod : 0.0f;
  // With a period of 2 s and 0.5 s gone, the alpha is (1 - 0.25) * 255, about 191. A tap jumps to
  // the full period, which gives 0 at once. The division is reached only with a period above 0;
  // for a period of 0 the time stays 0 and the other branch clears the cover.
  if (fadeTime < period) {
    fadeTime = tapped ? period : fadeTime + seconds;
    SetFadeAlpha((1.0f - std::min(fadeTime / period, 1.0f)) * 255.0f);
  } else if (fadeTime == 0.0f) {
    SetFadeAlpha(0.0f);
  }
  // Without a tap this runs once, in the second update; after a tap it runs in every update, which
  // is also how the time since the tap grows.
  if (tapped || frames == 2) {
    if (GameLevel* level = GameLevel::Current(); level && level->GetGameModeGui())
      level->GetGameModeGui()->CancelEndFade();
    if (GameLevel* level = GameLevel::Current()) level->Mode().HideMiniGameFade();
    if (tapped) secondsSinceTap += seconds;
  }
  // Without a visual the sequence can't end from here, only through the end event.
  if (!character_->visual || character_->visual->GetStateLabel() != kLabelWinLoop) return;
  if (tapped) {
    if (secondsSinceTap >= (definition_ ? definition_->winTimeToPauseSeconds : 0.0f)) EndWin(true);
  } else if (frames >= 2 && IsSlotEffectDone(effect)) {
    EndWin(false);
  }
}

// Reached from the sensor as well as from the ability's own press, so only the first one counts.
// The label set here lets Update get past its label check; the win itself ends later, once the
// pause is over.
void AbilityWin::OnPress() {
  if (tapped || !running_) return;
  tapped = true;
  SetVisualStateLabel(*character_, kLabelWinLoop);
}

// Every event is reported as handled, so none passes on during the win.
bool AbilityWin::HandleEvent(AbilityEventRequest& request) {
  if (static_cast<std::int32_t>(request.event) == kEndWinEvent && running_) EndWin(tapped);
  return true;
}

// The result screen is told whether the player tapped. Without a level or a screen manager no
// screen is queued, but the ability still stops.
void AbilityWin::EndWin(bool tappedFlag) {
  if (g_layers) {
    BasicOverlayHandler* layer = g_layers->GetLayer(kFadeLayer);
    if (layer) {
      g_layers->ShowLayer(kFadeLayer, false, false);
      g_layers->SetLayerContent(kFadeLayer, nullptr);
    }
  }
  HideSlotEffect(effect);
  DisconnectSensor();
  if (const GameLevel* level = GameLevel::Current()) {
    const std::shared_ptr<ScreenBase> result = level->Screens().MakeResultScreen(tappedFlag);
    ScreenManager* screens = ScreenManager::Instance();
    if (result && screens) screens->QueueScreen(result, 0);
  }
  Ability::Stop({nullptr, AbilityKind::None});
}
