#pragma once
// MgrTutorial: the owner of the tutorial. It holds every chapter in a fixed registration order (the
// order decides which of several true triggers starts), remembers the running chapter, starts
// chapters by trigger or by name, feeds the running one with frame time and ends it when it
// completes (its save key is recorded in the profile) or aborts (nothing is recorded). It owns the
// tutorial's GUI: a root container on GUI layer 12 for the steps' pop-ups, and the two in-level
// hint pop-ups that level scripts show on GUI layer 8. While a game-update pop-up (kind 20) is
// shown the running chapter is frozen and layer 12 hidden.
//
// One manager at a time: the game makes it once the profile is loaded and hands it the design
// database; it installs itself as the screens' tutorial hooks, the goal rows' hooks and the
// profile's tutorial role, and listens to the game's events.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Events/EventDispatcher.h"
#include "GUI/Missions/MissionGoalHooks.h"
#include "GameLevel/LevelManagerBase.h"
#include "GameStates/TutorialHooks.h"
#include "Profile/ProfileRoles.h"
#include "core/KivString.h"
#include "tutorial/TutorialChapter.h"

namespace pugi {
class xml_document;
}
class PlayerProfile;
class StackContainer;
class TapHintPopUp;

// What the tutorial asks of the game above it. Unset entries do nothing.
struct TutorialEnvironment {
  // After a chapter ends: the connection check that warns when offline.
  std::function<void()> checkConnectivity;
  // After the buddy lesson: the progress saved with an upload.
  std::function<void()> saveAfterLessons;
  // A tap hint holds the run until the player taps it.
  std::function<void()> holdForHint;

  void CheckConnectivity() const {
    if (checkConnectivity) checkConnectivity();
  }
  void SaveAfterLessons() const {
    if (saveAfterLessons) saveAfterLessons();
  }
  void HoldForHint() const {
    if (holdForHint) holdForHint();
  }
};

class MgrTutorial final : public EventListener,
                          public LevelManagerBase,
                          public TutorialHooks,
                          public MissionGoalHooks,
                          public ProfileTutorial {
  DECLARE_TYPE_IDENTITY(MgrTutorial, "MgrTutorial", LevelManagerBase)
 public:
  static constexpr std::uint32_t kStepLayer = 12;
  static constexpr std::uint32_t kHintLayer = 8;
  static constexpr std::int32_t kGameUpdateKind = 20;
  static constexpr std::int32_t kTutorialStartKind = 11;
  static constexpr std::int32_t kTutorialStartPriority = 3;
  static constexpr std::int32_t kConfigUpdatedEvent = 15;
  static constexpr std::int32_t kBackEvent = 11;
  static constexpr const char* kBoosterHintKey = "ingameBoosterChapter";

  // design: the design database whose "Tutorial" element adds the hint chapters (null: none).
  explicit MgrTutorial(const pugi::xml_document* design = nullptr, TutorialEnvironment environment = {});
  ~MgrTutorial() override;
  MgrTutorial(const MgrTutorial&) = delete;
  MgrTutorial& operator=(const MgrTutorial&) = delete;
  static MgrTutorial* Instance();

  // The frame: a chapter starts by trigger, or the running one advances and may end.
  void Update(std::uint32_t ms) override;
  // The configuration-updated and back events while a chapter runs.
  bool HandleEvent(EventRecord& event) override;
  // Every chapter not completed runs its level-initialisation hook.
  void OnLevelInit();

  // TutorialHooks: starts the chapter now, unless one runs, it is completed or unknown.
  void StartChapter(const kiv::String& saveKey) override;
  // Records the key, runs the chapter's skip hook and finishes it when it is the running one; the
  // level select learns that the basic-controls chapter ended.
  void SkipChapter(const kiv::String& saveKey, std::int32_t reason) override;
  void StartCharacterChapter(std::int32_t character) override;
  void StartBoosterChapter(std::int32_t kind) override;
  // Shows a character's chapter again (0 to 8), and leaves it recorded.
  void ShowCharacterInfoChapter(std::int32_t character) override;
  // The tutorial-start pop-up for the basic controls, unless one is up, a chapter runs or the
  // chapter is completed.
  void OfferBasicControls() override;
  kiv::String CurrentChapter() const override { return current_ ? current_->saveKey : kiv::String(); }
  // Finishes the chapter when it runs (its pop-up gate released), after recording it as completed.
  void CompleteChapter(const kiv::String& saveKey, bool shown) override;
  // The current step's button, or the step layer (12) while it is shown: a key never passes a step.
  bool PressMainButton() override;
  void OnTimedGoalShown() override { timedGoal = true; }

  // ProfileTutorial
  bool IsCurrentChapter(const kiv::String& saveKey) const override { return current_ && current_->saveKey == saveKey; }
  void InitChapters() override;

  void StartGimmickChapter(const kiv::String& chapterId);
  std::shared_ptr<TutorialChapter> FindChapter(const kiv::String& saveKey) const;
  bool IsChapterCompleted(const kiv::String& saveKey) const;

  // The level scripts' hint pop-ups on layer 8.
  void ShowTutorialPopUp(const kiv::String& text);
  void ShowBoosterTutorialPopUp(const kiv::String& text, std::int32_t durationMs, float timeScale);
  void ShowTapHint();
  void HideTutorialPopUp();
  // Builds the hint pop-ups' widgets (once each); drops them.
  void PrepareHintPopUps();
  void ReleaseHintPopUps();

  const std::vector<std::shared_ptr<TutorialChapter>>& Chapters() const { return chapters_; }
  const std::shared_ptr<TutorialChapter>& Current() const { return current_; }
  const std::shared_ptr<StackContainer>& Root() const { return root_; }
  const std::shared_ptr<TapHintPopUp>& ShownHint() const { return shownHint_; }
  const TutorialEnvironment& Environment() const { return environment_; }
  bool Suspended() const { return suspended_; }

  // Screen queries: the top screen of layer 0 has the id.
  static bool IsTopScreen(std::int32_t stateId);

  // A goal row showed a goal with a time limit since the manager was made.
  bool timedGoal = false;

 private:
  void Begin(const std::shared_ptr<TutorialChapter>& chapter);
  void ShowHint(const std::shared_ptr<TapHintPopUp>& hint, const kiv::String& text);

  TutorialEnvironment environment_;
  std::vector<std::shared_ptr<TutorialChapter>> chapters_;
  std::shared_ptr<TutorialChapter> current_;
  std::shared_ptr<StackContainer> root_;
  std::shared_ptr<TapHintPopUp> gamePlayHint_;
  std::shared_ptr<TapHintPopUp> boosterHint_;
  std::shared_ptr<TapHintPopUp> shownHint_;
  // The dispatcher holds its listeners by a weak owner: this block lives as long as the manager.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool configUpdated_ = false;
  bool suspended_ = false;
  // The chapters whose save keys are not among the completed chapters, in registration order, as
  // of the profile and its list stamp below: the per-frame walk asks only these, packed, and the
  // list changes rarely. Each entry holds the chapter and its index in chapters_, which never
  // changes after construction.
  struct Pending {
    TutorialChapter* chapter;
    std::size_t index;
  };
  void RefreshCompleted(const PlayerProfile* profile);
  std::vector<Pending> pending_;
  const PlayerProfile* flagsProfile_ = nullptr;
  std::uint64_t flagsStamp_ = 0;
  bool flagsValid_ = false;
};

// GUI layer 12 or 8 is visible: no pause while the tutorial shows something.
bool IsTutorialLayerVisible();
