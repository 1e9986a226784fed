/*
 * Fills the shared HudHooks with callbacks that look up the Game or the sound manager at each call
 * instead of capturing a pointer. They can therefore be installed before either object exists, and
 * they give neutral answers or do nothing while it is absent.
 */
#include "Game/GameHudHooks.h"

#include <memory>

#include "GUI/HUD/HudHooks.h"
#include "Game/Game.h"
#include "GameStates/GS_PauseMenu.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"

void InstallGameHudHooks() {
  HudHooks& hooks = HudHooks::Instance();
  hooks.makePauseMenu = [](std::shared_ptr<std::int32_t> result) {
    return std::static_pointer_cast<ScreenBase>(std::make_shared<GS_PauseMenu>(std::move(result)));
  };
  hooks.timeScale = [] {
    const Game* game = Game::Instance();
    return game ? game->CurrentTimeScale() : 1.0f;
  };
  hooks.setTimeScale = [](std::int32_t durationMs, bool force, float target, float start) {
    if (Game* game = Game::Instance()) game->SetTimeScale(durationMs, force, target, start);
  };
  hooks.acceptsTimeScale = [] {
    const Game* game = Game::Instance();
    // Without a game this answers true, in line with the neutral 1.0 of timeScale.
    return !game || game->timeScaleAllowed;
  };
  hooks.setAcceptsTimeScale = [](bool accepts) {
    if (Game* game = Game::Instance()) game->timeScaleAllowed = accepts;
  };
  hooks.playSound = [](const kiv::String& name) {
    if (name.IsEmpty()) return;
    if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, name, nullptr, 0.0f);
  };
}
