#pragma once
// TutorialChapter: one lesson of the tutorial: an ordered list of steps played one after the other,
// a trigger that tells the tutorial manager when the chapter wants to start by itself, hooks run at
// its start, completion, skip and abort, and the save key under which its completion is kept.
// While a chapter runs (Start to Finish) the pop-up gate holds pop-ups back; Finish releases them
// in request order and empties the gate's admitted and dropped kinds.
//
// The kinds: the booster, character and time-mode explanations; the four team-profile lessons whose
// forwarded taps walk the player through play, level-up, boosters and buddies; the basic-controls
// flow; the hints read from the design database ("Tutorial" element of "vexildb"); and the win-game
// pop-up after the last mission's story.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "tutorial/TutorialStep.h"

namespace pugi {
class xml_node;
}

class TutorialChapter {
  DECLARE_ROOT_TYPE_IDENTITY(TutorialChapter, "TutorialChapter")
 public:
  // The currency reason of the tutorial's top-ups.
  static constexpr std::int32_t kTopUpReason = 5;

  TutorialChapter(kiv::String chapterId, kiv::String chapterSaveKey);
  virtual ~TutorialChapter() = default;
  TutorialChapter(const TutorialChapter&) = delete;
  TutorialChapter& operator=(const TutorialChapter&) = delete;

  // Back at the first step, both flags down, every step reset.
  virtual void Init();
  // Raises the gate's hold, runs the on-start hook, starts the current step, tells the tracking.
  virtual void Start();
  // Exits the current step, lowers the hold, releases the held pop-ups and empties both kind sets.
  virtual void Finish();
  // id = "id"; save key = "Save_" + id.
  virtual void Load(const pugi::xml_node& record);

  // Past the last step: completed. A step asking to abort: exited, aborted. Otherwise the step's
  // update; a finished step is exited and the next one started at once.
  void Update(std::uint32_t ms);
  void OnComplete();
  void OnSkip(std::int32_t reason);
  // Completed from outside its steps (shown: whether the player saw it through): the tracking hub
  // hears of the completion.
  virtual void MarkCompleted(bool shown);
  void AddStep(std::shared_ptr<TutorialStep> step) { steps.push_back(std::move(step)); }
  void ClearSteps();
  // The step at the current position; null past the last.
  std::shared_ptr<TutorialStep> CurrentStep() const { return current < steps.size() ? steps[current] : nullptr; }

  kiv::String id;
  kiv::String saveKey;
  bool completed = false;
  bool aborted = false;
  std::function<void()> onStart;
  std::function<bool()> trigger;
  std::function<void()> onCompleteHook;
  std::function<void()> onLevelInit;
  std::function<void(std::int32_t)> onSkipHook;
  std::function<void()> onAbort;
  std::vector<std::shared_ptr<TutorialStep>> steps;
  std::size_t current = 0;
};

// Booster kinds 0 to 6 by name (empty beyond); characters 0 to 8.
kiv::String BoosterName(std::int32_t kind);
kiv::String CharacterName(std::int32_t type);

class ChapterBooster : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterBooster, "ChapterBooster", TutorialChapter)
 public:
  explicit ChapterBooster(std::int32_t kind);
  std::int32_t boosterKind;
};

class ChapterCharacter : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterCharacter, "ChapterCharacter", TutorialChapter)
 public:
  explicit ChapterCharacter(std::int32_t type);
  std::int32_t characterType;
};

class ChapterTimeMode : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterTimeMode, "ChapterTimeMode", TutorialChapter)
 public:
  ChapterTimeMode();
};

class ChapterTeamProfilePlay : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterTeamProfilePlay, "ChapterTeamProfilePlay", TutorialChapter)
 public:
  ChapterTeamProfilePlay();
  std::int32_t missionId = 1;
};

class ChapterTeamProfileCharacterLevelUp : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterTeamProfileCharacterLevelUp, "ChapterTeamProfileCharacterLevelUp", TutorialChapter)
 public:
  static constexpr std::int32_t kLevelUpMessageKind = 31;
  ChapterTeamProfileCharacterLevelUp();
  // Soft currency up to the hero's next level-up price; nothing when the price list has no entry
  // for the hero's level.
  static void TopUp();
  std::int32_t missionId = 2;
};

class ChapterTeamProfileBoosterUse : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterTeamProfileBoosterUse, "ChapterTeamProfileBoosterUse", TutorialChapter)
 public:
  ChapterTeamProfileBoosterUse();
  // Soft currency up to the Magnet booster's soft price; nothing without a usable price.
  static void TopUp();
  std::int32_t missionId = 3;
};

class ChapterTeamProfileBuddyUse : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterTeamProfileBuddyUse, "ChapterTeamProfileBuddyUse", TutorialChapter)
 public:
  ChapterTeamProfileBuddyUse();
  std::int32_t missionId = 4;
};

class ChapterBasicFlow : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterBasicFlow, "ChapterBasicFlow", TutorialChapter)
 public:
  static constexpr const char* kSaveKey = "Basic_Controls_Save";
  ChapterBasicFlow();
  // Also gives back the mission that was current before the tutorial mission.
  void MarkCompleted(bool shown) override;
  // The mission that was current when the chapter started (1 when there was none).
  std::int32_t savedMissionId = 1;

 private:
  void RestoreMission() const;
};

class ChapterGamePlayHint : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterGamePlayHint, "ChapterGamePlayHint", TutorialChapter)
 public:
  // Reads the element; the hint pop-up shows after 500 ms.
  explicit ChapterGamePlayHint(const pugi::xml_node& record);
  void Start() override;
  void Finish() override;
  void Load(const pugi::xml_node& record) override;

  std::int32_t missionId = 0;
  kiv::String body;
  kiv::String title;
  bool big = false;

 protected:
  ChapterGamePlayHint(const char* placeholder, const pugi::xml_node& record, std::uint32_t delay);
  std::uint32_t showDelay_;
};

class ChapterBonusLevelHint : public ChapterGamePlayHint {
  DECLARE_TYPE_IDENTITY(ChapterBonusLevelHint, "ChapterBonusLevelHint", ChapterGamePlayHint)
 public:
  explicit ChapterBonusLevelHint(const pugi::xml_node& record);
};

class ChapterGimmickHint : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterGimmickHint, "ChapterGimmickHint", TutorialChapter)
 public:
  explicit ChapterGimmickHint(const pugi::xml_node& record);
  void Start() override;
  // Queues the countdown that resumes play; the pause stays until it ends.
  void Finish() override;
  void Load(const pugi::xml_node& record) override;

  std::int32_t missionId = 0;
  kiv::String body;
  kiv::String title;
  bool big = false;
};

class ChapterWinGame : public TutorialChapter {
  DECLARE_TYPE_IDENTITY(ChapterWinGame, "ChapterWinGame", TutorialChapter)
 public:
  ChapterWinGame(std::int32_t mission, kiv::String popUpScene);
  std::int32_t missionId;
  kiv::String scene;
};

// The chapter kind of a design-database element by its "type" (ASCII case ignored): "GimmickHint",
// "BonusLevel", anything else a game-play hint.
std::shared_ptr<TutorialChapter> MakeDesignChapter(const pugi::xml_node& record);
