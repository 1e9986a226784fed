/*
 * Drives the mini-games of a level from one update. Init collects the configurations and puts the
 * GUI scene on its layer; Update then advances the fade, the title and the active game in that
 * order, or turns the pending configuration into a game. The fade paces a game's life: StartFade
 * calls OnStart or OnOutroStart at once, and the end of the fade's time in Update calls
 * OnIntroDone or Finish. Update frees a game after its state has become kDone, not at the moment
 * it ends.
 */
#include "GameModes/MiniGamesManager.h"

#include <algorithm>

#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "KivSystem/System.h"
#include "Profile/MissionManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "ios/Display.h"
#include "mirel/Path.h"

const kiv::String MiniGamesManager::kScenePath = "ingame/mini_games";

namespace {

MiniGamesManager* g_instance = nullptr;
// Not owned, and set apart from any manager, so it carries over from one level's manager to the
// next.
LayerManager* g_layers = nullptr;

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Looks a widget up by name below the root. A null root, an unknown name and a widget of another
// type all give null, so callers need a single check; the type test is what makes the static cast
// valid.
template <class T>
std::shared_ptr<T> Part(const std::shared_ptr<WidgetContainer>& root, const char* name) {
  if (!root) return nullptr;
  const std::shared_ptr<Widget> found = root->FindDescendant(kiv::String(name));
  return kiv::IsKindOf<T>(found.get()) ? std::static_pointer_cast<T>(found) : nullptr;
}

}  // namespace

MiniGamesManager::MiniGamesManager() : LevelManagerBase(kFlags) { g_instance = this; }

MiniGamesManager::~MiniGamesManager() {
  if (active_) {
    active_->Destroy();
    active_.reset();
  }
  // The layer is emptied only while it still shows this manager's scene; content that something
  // else has put there since stays.
  if (g_layers && root_ && g_layers->GetLayerContent(kGuiLayer) == root_) {
    g_layers->ShowLayer(kGuiLayer, false, false);
    g_layers->SetLayerContent(kGuiLayer, nullptr);
  }
  fadeWidget_.reset();
  titleLabel_.reset();
  root_.reset();
  // A newer manager may already have registered itself, and its pointer must survive the
  // destruction of this one.
  if (g_instance == this) g_instance = nullptr;
}

MiniGamesManager* MiniGamesManager::Instance() { return g_instance; }

void MiniGamesManager::SetLayers(LayerManager* layers) { g_layers = layers; }

void MiniGamesManager::Init() {
  configs.clear();
  if (const LevelDef* definition = LevelDef::Instance()) configs = definition->miniGames;

  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path path;
    path.Parse(kScenePath.CStr(), static_cast<std::uint32_t>(kScenePath.Length()));
    const std::shared_ptr<Widget> scene = gui->loader.FindWidget(path);
    if (kiv::IsKindOf<WidgetContainer>(scene.get())) root_ = std::static_pointer_cast<WidgetContainer>(scene);
    if (root_) {
      if (const kiv::Display* display = kiv::System::GetDisplay()) {
        const kiv::SizeU32 screen = display->GetScreenSize();
        // The root is sized in GUI units: a 2048 x 1536 screen at a scale of 2 gives 1024 x 768. A
        // scale of zero or less counts as 1, which also avoids the division by zero.
        const float scale = gui->uiScale > 0.0f ? gui->uiScale : 1.0f;
        root_->SetSize(Vec2{static_cast<float>(screen.width) / scale, static_cast<float>(screen.height) / scale});
      }
      if (g_layers) g_layers->SetLayerContent(kGuiLayer, root_);
    }
  }
  fadeWidget_ = Part<GradientWidget>(root_, "fade_screen");
  titleLabel_ = Part<LabelWidget>(root_, "game_title");
  if (fadeWidget_) fadeWidget_->SetVisible(false);
  if (titleLabel_) titleLabel_->SetVisible(false);
  if (g_layers && root_) g_layers->ShowLayer(kGuiLayer, true, false);

  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  if (mission && mission->levelType == LevelDefinition::kBoss) pending = FindConfig(kiv::String("BossLevelConfig"));
}

// Without a widget the fade counts as shown, so its callbacks still come. A widget that is hidden
// part-way stops the fade's clock until it is visible again.
bool MiniGamesManager::FadeShown() const { return !fadeWidget_ || fadeWidget_->IsVisible(); }

// The top byte of fadeColour is the strongest alpha, scaled by the share of time passed. With
// 0xFF000000 and 250 of 1000 ms, an outro has 0.25 * 255 = 63, a reversed intro 0.75 * 255 = 191.
void MiniGamesManager::ApplyFadeAlpha() {
  if (!fadeWidget_) return;
  const float t = fadeDurationMs > 0 ? static_cast<float>(fadeElapsedMs) / static_cast<float>(fadeDurationMs) : 1.0f;
  const float share = std::clamp(fadeReverse ? 1.0f - t : t, 0.0f, 1.0f);
  const auto alpha =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(share * static_cast<float>(fadeColour >> 24)), 255u);
  fadeWidget_->topColour = (fadeColour & 0x00FFFFFFu) | (alpha << 24);
  fadeWidget_->bottomColour = kOpaqueWhite;
  fadeWidget_->leftColour = kOpaqueWhite;
  fadeWidget_->rightColour = kOpaqueWhite;
}

void MiniGamesManager::Update(std::uint32_t ms) {
  if (fadeDurationMs > 0 && FadeShown()) {
    // The fade ends one update after its time is reached. With 100 ms and steps of 50, the first
    // step redraws, the second only counts up to 100, and the third calls the game.
    if (fadeElapsedMs < fadeDurationMs) {
      fadeElapsedMs += ms;
      if (fadeElapsedMs < fadeDurationMs) ApplyFadeAlpha();
    } else {
      const bool intro = fadeDirection == kIntro;
      if (active_) {
        if (intro) {
          active_->OnIntroDone();
        } else {
          active_->Finish();
        }
      }
      fadeReverse = false;
      fadeElapsedMs = 0;
      fadeDurationMs = 0;
      // An outro leaves its widget visible, so the screen stays covered after Finish.
      if (intro && fadeWidget_) fadeWidget_->SetVisible(false);
      if (active_ && active_->state == MiniGameBase::kDone) active_.reset();
    }
  }
  // Ended without an outro: nothing else would delete it.
  if (active_ && active_->state == MiniGameBase::kDone && fadeDurationMs == 0) active_.reset();

  if (titleDurationMs > 0) {
    titleElapsedMs += ms;
    if (titleElapsedMs >= titleDurationMs) {
      titleElapsedMs = 0;
      titleDurationMs = 0;
      if (titleLabel_) titleLabel_->SetVisible(false);
    }
  }

  // A pending configuration waits while a game is active. If the old game was freed above, the
  // pending one can start in this same update.
  if (active_) {
    active_->Update(ms);
    return;
  }
  if (!triggeringAllowed || !pending) return;
  MiniGameConfigEntity* config = pending;
  if (config->isBoss) {
    active_ = std::make_unique<MiniGameBossLevel>(*config);
  } else {
    active_ = std::make_unique<MiniGameFlyBonusLevel>(*config);
  }
  // Cleared before Begin, so a configuration chosen while Begin runs is not wiped out.
  pending = nullptr;
  active_->Begin();
}

void MiniGamesManager::StartFade(std::int32_t direction, std::uint32_t colour, std::uint32_t ms) {
  fadeColour = colour;
  fadeDurationMs = ms;
  fadeElapsedMs = 0;
  fadeDirection = direction;
  if (fadeWidget_) {
    fadeWidget_->SetVisible(true);
    fadeWidget_->SetEnabled(true);
  }
  fadeReverse = false;
  ApplyFadeAlpha();
  if (direction == kOutro) {
    if (active_) active_->OnOutroStart();
  } else {
    // The game's set-up runs before the fade is reversed. From then on the intro starts at full
    // alpha and clears towards the end of its time.
    if (active_) active_->OnStart();
    fadeReverse = true;
    ApplyFadeAlpha();
  }
}

void MiniGamesManager::ShowTitle(const kiv::String& text, std::uint32_t ms) {
  titleElapsedMs = 0;
  titleDurationMs = ms;
  if (!titleLabel_) return;
  titleLabel_->SetVisible(true);
  titleLabel_->SetEnabled(true);
  titleLabel_->SetText(text);
}

MiniGameConfigEntity* MiniGamesManager::FindConfig(const kiv::String& name) {
  const LevelDef* definition = LevelDef::Instance();
  if (!definition) return nullptr;
  for (MiniGameConfigEntity* config : definition->miniGames) {
    if (config && config->GetName() == name) return config;
  }
  return nullptr;
}

// Replaces whatever was pending, with null when the level has no such configuration.
MiniGameConfigEntity* MiniGamesManager::SelectFlyBonusLevel() {
  pending = FindConfig(kiv::String("FlyBonusLevelConfig"));
  return pending;
}

// A game in its outro or already done is left alone, so a repeated call does not end it twice.
void MiniGamesManager::EndActive() {
  if (active_ && (active_->state == MiniGameBase::kIntro || active_->state == MiniGameBase::kRunning)) active_->End();
}

void MiniGamesManager::SetActive(std::unique_ptr<MiniGameBase> miniGame) { active_ = std::move(miniGame); }

bool MiniGamesManager::HoldsRun() const {
  return active_ && (active_->state == MiniGameBase::kRunning || active_->state == MiniGameBase::kOutro);
}
