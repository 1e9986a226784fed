#pragma once
// GameModeRenderer: the drawing side of a single-player game mode. It follows the level as one of
// its listeners while attached and serves the game mode it was made for (not owned); its render and
// update hooks draw nothing of their own in this game. The HUD controller makes it with the
// game mode (Create) and owns it: Attach when made, Detach before it deletes it.
#include <cstdint>
#include <memory>

#include "GameLevel/LevelListener.h"
#include "core/TypeIdentity.h"

class GameLevel;
class GameMode;

class GameModeRenderer : public LevelListener {
  DECLARE_ROOT_TYPE_IDENTITY(GameModeRenderer, "GameModeRenderer")
 public:
  // A renderer for a single-player game mode (GameModeSP and the modes built on it); none for any
  // other game mode.
  static std::unique_ptr<GameModeRenderer> Create(GameMode& mode);

  explicit GameModeRenderer(GameMode& mode);
  // Leaves the level's listeners when it is still among them.
  ~GameModeRenderer() override;
  GameModeRenderer(const GameModeRenderer&) = delete;
  GameModeRenderer& operator=(const GameModeRenderer&) = delete;

  virtual void Render() {}
  virtual void Update(std::uint32_t /*ms*/) {}
  // Joins and leaves the listener list of the game mode's level.
  virtual void Attach();
  virtual void Detach();

  GameMode& GetGameMode() const { return mode_; }

 private:
  GameMode& mode_;
  GameLevel* level_ = nullptr;  // the level it is attached to
};
