#pragma once
// MgrCharacterMain: the level's manager of the main character. It makes the character from the
// level's record "MainCharacterDef" and the current character's definition, places it at the start
// of the level, forwards the player's touches to its abilities, watches every frame whether the
// runner is stuck or fell out of the level (and then asks the abilities for that death), records
// the run distance figures, remembers whether the runner is in a "Wow" chunk, announces death and
// revival, and builds the revive offer shown after a death or when the time runs out. One per
// level, reachable process-wide while it exists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameLevel/LevelManagerBase.h"
#include "GameLevel/RunScreens.h"
#include "core/KivString.h"
#include "core/Signal.h"

class Character;
class RingsHitDef;

class MgrCharacterMain : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrCharacterMain, "MgrCharacterMain", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x74;
  static const kiv::String kRecordName;  // "MainCharacterDef"
  // The revive offer kinds.
  enum ReviveKind : std::int32_t {
    kReviveDied = 0,
    kReviveNoTime = 1,
    kReviveNoTimeDying = 2,
    kReviveDiedNotEnough = 3,
    kReviveNoTimeNotEnough = 4,
  };
  // Placement of an offer the player can pay, and of one they cannot.
  static constexpr std::int32_t kRevivePriority = 27;
  static constexpr std::int32_t kNotEnoughPriority = 0;
  static constexpr std::int32_t kPopUpLayer = 2;
  // The stuck rule: at least this many frames and seconds standing still on flat ground.
  static constexpr std::uint8_t kStuckFrames = 4;
  static constexpr float kStuckSeconds = 0.3f;
  static constexpr float kStillDistance = 0.0003f;

  // Sets the flags and becomes the process-wide manager.
  MgrCharacterMain();
  // The managers are told the character is gone, the character and the signals are released, and
  // the process-wide pointer is cleared.
  ~MgrCharacterMain() override;
  MgrCharacterMain(const MgrCharacterMain&) = delete;
  MgrCharacterMain& operator=(const MgrCharacterMain&) = delete;

  // The manager of the current level, or null.
  static MgrCharacterMain* Instance();

  // The level's post-initialisation: makes the character (Init).
  void OnPostInit() override { Init(); }
  // Creates the character from the record named "MainCharacterDef" and the current character's
  // definition, initialises, creates and activates it, adds it to the collectors and tells the
  // level's managers. A level without that record, or without the definition, gets an error line
  // and no character (and so no run).
  void Init();
  // Once per frame: the run's start figures, the stuck and fall checks, the distance figure.
  void Update(std::uint32_t elapsedMs) override;

  // The player's touch, while inputEnabled.
  void ForwardPress();
  void ForwardRelease();
  // The current chunk's position + its entry point + (4.1, 0, 0.1); (0, 0, 0) without a chunk.
  void GetLevelStartPoint(float out[3]) const;
  // Puts the character at the start point facing the run and lets its abilities continue.
  void PlaceAtLevelStart();
  // Builds and opens the revive offer of a kind (0 died, 1 time ran out, 2 both).
  void ShowRevivePopup(std::int32_t kind);
  // At the start of the revive flight: the side camera stops following, input off, reviveStarted.
  void SuspendControl();
  // The burst of the rings a hit cost: the rings-hit effect starts at the character (0.5 above its
  // position) with the count, from its first frame. A level without a "HitRings" effect gets an
  // error line and no burst.
  void ScatterRings(std::uint32_t count);
  void SetInWowChunk(bool wow) { inWowChunk = wow; }
  bool IsInWowChunk() const { return inWowChunk; }

  const std::shared_ptr<Character>& GetCharacter() const { return character; }

  std::shared_ptr<kiv::Signal<>> died = std::make_shared<kiv::Signal<>>();
  std::shared_ptr<kiv::Signal<>> reviveStarted = std::make_shared<kiv::Signal<>>();
  std::shared_ptr<kiv::Signal<>> revived = std::make_shared<kiv::Signal<>>();
  std::shared_ptr<Character> character;
  float stuckTime = 0.0f;
  std::uint8_t stuckFrames = 0;
  std::uint8_t inputEnabled = 1;
  std::uint8_t statsStarted = 0;
  float deathPosition[3] = {0, 0, 0};
  std::uint32_t reviveCount = 0;
  bool inWowChunk = false;
  // The level's rings-hit effect (not owned); set by that entity when it is created.
  RingsHitDef* ringsHitDef = nullptr;

 private:
  // The price list: the online configuration's, else the settings' default; may be empty.
  static std::vector<std::int32_t> RevivePrices();
  static std::string Localized(const char* key);

  ReviveOffer lastOffer_;
};
