/*
 * Ties a renderer's place in the level's listener list to Attach and Detach, with level_ as the
 * record of whether it is joined, so repeated calls of either do nothing.
 */
#include "GameModes/GameModeRenderer.h"

#include "GameLevel/GameLevel.h"
#include "GameModes/GameModeNormalSP.h"

std::unique_ptr<GameModeRenderer> GameModeRenderer::Create(GameMode& mode) {
  if (!kiv::IsKindOf<GameModeSP>(&mode)) return nullptr;
  return std::make_unique<GameModeRenderer>(mode);
}

GameModeRenderer::GameModeRenderer(GameMode& mode) : mode_(mode) {}

// The qualified call is bound to this class's Detach, and it does nothing after an earlier Detach.
GameModeRenderer::~GameModeRenderer() { GameModeRenderer::Detach(); }

void GameModeRenderer::Attach() {
  if (level_) return;
  level_ = &mode_.Level();
  level_->AddListener(this);
}

void GameModeRenderer::Detach() {
  if (!level_) return;
  level_->RemoveListener(this);
  level_ = nullptr;
}
