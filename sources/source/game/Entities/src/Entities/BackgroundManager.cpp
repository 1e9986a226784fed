/*
 * Holds the one current background and forwards the level's update, draw and bake calls to it,
 * each doing nothing while none is set. The background is only pointed to here, never deleted.
 */
#include "Entities/BackgroundManager.h"

#include "Entities/BackgroundEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "video/Painter.h"
#include "video/View.h"

namespace {
BackgroundManager* g_instance = nullptr;
}  // namespace

BackgroundManager::BackgroundManager() : LevelManagerBase(kFlags) { g_instance = this; }

BackgroundManager::~BackgroundManager() {
  // A newer manager may already have registered itself, and destroying an older one must not clear
  // its pointer.
  if (g_instance == this) g_instance = nullptr;
}

BackgroundManager* BackgroundManager::Instance() { return g_instance; }

void BackgroundManager::SetActiveBackground(BackgroundEntity* background) {
  if (active_) {
    active_->SetActive(false);
    active_ = nullptr;
  }
  if (!background) return;
  active_ = background;
  active_->SetActive(true);
}

void BackgroundManager::Update(std::uint32_t) {
  if (active_) active_->Update();
}

void BackgroundManager::Render() {
  kiv::video::Painter* painter = LevelFrameState::Instance().painter3D;
  GameLevel* level = GameLevel::Current();
  if (!active_ || !painter || !level) return;
  const kiv::video::View view = level->GetMainCamera().MakeView();
  painter->SetCamera(&view);
  active_->RenderLayers(*painter);
  // The view is a local of this method, so the painter's camera is reset before it goes out of
  // scope.
  painter->SetCamera(nullptr);
}

bool BackgroundManager::BakePending() {
  if (!active_ || !active_->renderToTextureEnabled || active_->layersBaked) return false;
  active_->BakeLayers();
  return true;
}
