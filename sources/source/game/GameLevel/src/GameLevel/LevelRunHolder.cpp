/*
 * Drives a run's game mode from BeginRun through the frame updates to StopRun, which the
 * destructor also calls.
 */
#include "GameLevel/LevelRunHolder.h"

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/RunMode.h"

LevelRunHolder::~LevelRunHolder() { StopRun(); }

void LevelRunHolder::StopRun() {
  if (gameMode_) {
    gameMode_->Stop();
    // The level is handed a raw pointer, so the listener is removed before reset deletes it.
    level_.RemoveListener(gameMode_.get());
    gameMode_.reset();
  }
  runEnabled_ = 0;
}

void LevelRunHolder::BeginRun() {
  if (!runEnabled_) return;
  gameMode_ = level_.Mode().MakeGameMode(level_);
  if (gameMode_) gameMode_->Begin();
  level_.Content().RunLevelScriptInitialize();
}

void LevelRunHolder::Update(std::uint32_t ms) {
  if (!gameMode_) return;
  gameMode_->Update(ms);
  if (!firstUpdateDone_) {
    // IsRunning turns true only after this call, so it is still false inside Start.
    gameMode_->Start();
    firstUpdateDone_ = 1;
  }
}
