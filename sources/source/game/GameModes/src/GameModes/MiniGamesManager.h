#pragma once
// MiniGamesManager: the per-level manager of the mini-games (the boss fight, the fly bonus level),
// reachable process-wide while its level exists. It owns the mini-games' GUI (the container of
// "ingame/mini_games" on GUI layer 3 with the full-screen fade "fade_screen" and the title
// "game_title"), starts the pending configuration when triggering is allowed (a boss mission's
// "BossLevelConfig" from the start, the fly bonus level when the run selects it, any configuration
// a level script names), runs the active mini-game, and runs its fades and title.
//
// A mini-game ended without an outro is deleted at the manager's next update when no fade runs, so
// that a pending one can start. A missing fade widget does not stop a fade from running its time.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameLevel/LevelManagerBase.h"
#include "core/KivString.h"

class GradientWidget;
class LabelWidget;
class LayerManager;
class MiniGameBase;
class MiniGameConfigEntity;
class WidgetContainer;

class MiniGamesManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MiniGamesManager, "MiniGamesManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x44;
  static constexpr std::uint32_t kGuiLayer = 3;
  static const kiv::String kScenePath;  // "ingame/mini_games"
  enum FadeDirection : std::int32_t { kOutro = 0, kIntro = 1 };

  // Sets the flags and becomes the process-wide manager.
  MiniGamesManager();
  // The active mini-game is destroyed; layer 3 is hidden and emptied; the process-wide pointer is
  // cleared when it is this one.
  ~MiniGamesManager() override;
  MiniGamesManager(const MiniGamesManager&) = delete;
  MiniGamesManager& operator=(const MiniGamesManager&) = delete;

  // The manager of the current level, or null.
  static MiniGamesManager* Instance();
  // The GUI layers the mini-games' GUI goes on (the game's; null: none).
  static void SetLayers(LayerManager* layers);

  void OnLevelStart() override { Init(); }
  // The level's configurations, the GUI on layer 3, and a boss mission's "BossLevelConfig" pending.
  void Init();
  // Fade, title, then the active mini-game or the start of the pending one.
  void Update(std::uint32_t ms) override;
  void StartFade(std::int32_t direction, std::uint32_t colour, std::uint32_t ms);
  void ShowTitle(const kiv::String& text, std::uint32_t ms);
  // The level's configuration (the level definition's "MiniGames") of that entity name, or null.
  static MiniGameConfigEntity* FindConfig(const kiv::String& name);
  // "FlyBonusLevelConfig" becomes the pending configuration (returned).
  MiniGameConfigEntity* SelectFlyBonusLevel();
  // The level script's "BonusLevel_Complete": the active mini-game ends.
  void EndActive();

  MiniGameBase* GetActive() const { return active_.get(); }
  // Makes a mini-game active as the manager's update does (without beginning it).
  void SetActive(std::unique_ptr<MiniGameBase> miniGame);
  // Whether a mini-game holds the run: one is active in state 2 or 3.
  bool HoldsRun() const;

  const std::shared_ptr<GradientWidget>& GetFadeWidget() const { return fadeWidget_; }
  const std::shared_ptr<LabelWidget>& GetTitleLabel() const { return titleLabel_; }

  std::vector<MiniGameConfigEntity*> configs;
  // Set by the level scripts: whether mini-games may start, and the configuration waiting (null).
  bool triggeringAllowed = true;
  MiniGameConfigEntity* pending = nullptr;
  // The fade and the title.
  std::uint32_t fadeElapsedMs = 0;
  std::uint32_t fadeDurationMs = 0;
  bool fadeReverse = false;
  std::uint32_t fadeColour = 0;
  std::int32_t fadeDirection = kIntro;
  std::uint32_t titleElapsedMs = 0;
  std::uint32_t titleDurationMs = 0;

 private:
  void ApplyFadeAlpha();
  bool FadeShown() const;

  std::shared_ptr<WidgetContainer> root_;
  std::shared_ptr<GradientWidget> fadeWidget_;
  std::shared_ptr<LabelWidget> titleLabel_;
  std::unique_ptr<MiniGameBase> active_;
};
