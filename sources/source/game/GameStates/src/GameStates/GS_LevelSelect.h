#pragma once
// GS_LevelSelect: the hub of the meta game (state id 30), a top-bar screen over the world map of the
// menu level. It shows the player's name, avatar and star total, the shown location's title and
// lock, arrows (and swipes) between the four locations and buttons to the other menus; it creates
// the menu world, whose map controller walks the figure and reports a reached mission, which opens
// the mission's information pop-up. Until the player has completed the buddy-use tutorial chapter
// no button, swipe or back reacts. On a fresh profile it offers the basic-controls tutorial.
//
// The camera leans with the device: changes of the motion input's tilt add up to a clamped offset
// that moves the map camera, smoothed from frame to frame; the star locks of the map carry counters
// (clones of "star_lock_template") placed over their map points and shifted by the same tilt in a
// parallax of their own. Counters pair with their records by id.
//
// While one exists the player has reached the main menu (the version check waits for it before its
// pop-up). The world map writes into it: its GUI-visible flag (cleared while a location unlock
// plays), the star-lock records and the queue of star locks to play.
//
// LevelSelectMapScreen: the level select as the world map reaches it (MenuMapScreen): the level
// select while it is the top screen of the base layer, and the menu world's next location.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_TopBar.h"
#include "MenuLevel/MenuMapScreen.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Vec2.h"

class LabelWidget;
class MenuWorld;
class MovieWidget;
class SensorWidget;
class SensorWidgetSwipe;

class GS_LevelSelect : public GS_TopBar, public AchievementListener, public AchievementCountListener {
 public:
  static constexpr std::int32_t kStateId = 30;
  static constexpr std::int32_t kTrackingScreen = 2;  // the tracking hub's screen id
  static constexpr const char* kScene = "level_select/default";
  static constexpr const char* kBuddyUseChapter = "SaveTeamProfileBuddyUse";
  static constexpr const char* kBasicControlsChapter = "Basic_Controls_Save";
  static constexpr std::int32_t kExitPriority = 30;
  static constexpr std::int32_t kMissionInfoKind = 23, kMissionInfoPriority = 1;
  static constexpr std::int32_t kTutorialStartKind = 11, kTutorialStartPriority = 3;
  static constexpr std::int32_t kRateGameKind = 36;
  static constexpr std::int32_t kSwipeEvent = 6, kSwipePrevious = 3, kSwipeNext = 1;
  static constexpr std::int32_t kSmoothMs = 1000;
  static constexpr std::int32_t kLobbyStateId = 3;
  static constexpr std::int32_t kRevealPriority = 15, kRewardPriority = 14;

  // The tuning of the tilt and the counters (the level's global parameters).
  struct TiltTuning {
    float clampH[2] = {0, 0};
    float clampV[2] = {0, 0};
    float cameraH[2] = {0, 0};
    float cameraV[2] = {0, 0};
    float cameraSmooth = 0;
    float starLockOffset[2] = {0, 0};
    float starLockH = 0;
    float starLockV = 0;
    float starLockSmooth = 0;
  };

  // Becomes the process-wide level select and creates the menu world on the current level, at the
  // current mission's location, its map inactive.
  explicit GS_LevelSelect(std::int32_t gainedCredits = 0);
  // Clears the process-wide pointer when it is this one.
  ~GS_LevelSelect() override;
  GS_LevelSelect(const GS_LevelSelect&) = delete;
  GS_LevelSelect& operator=(const GS_LevelSelect&) = delete;
  // The level select while one exists; null otherwise.
  static GS_LevelSelect* Instance();
  // A new run of the program (tests): the launch pointcut may go once more.
  static void ResetLaunchPointcut();

  bool HandleEvent(EventRecord& event) override;
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  // ... and, on every show, the "main_menu" section's pointcut (the launch's once per process).
  void Show() override;
  void Hide() override;
  void OnBack() override;
  void Close(const kiv::String& argument) override;
  void OnOnlineButton() override;
  // The profile's achievement notifications (one completed, the count of uncollected rewards
  // changed): the achievements counter follows them while the screen lives.
  void OnAchievementCompleted(const Achievement&) override { RefreshAchievementCounter(); }
  void OnAchievementCountChanged() override { RefreshAchievementCounter(); }
  // The current mission's level, as a tap on it.
  bool PressMainButton() override;

  // No screen of any layer is above the level select.
  bool IsTopScreen() const;
  // Whether this is the top screen of the base layer.
  bool IsTopOfBaseLayer() const;

  // Navigation (buttons and swipes; nothing while the buttons are disabled).
  void PreviousLocation();
  void NextLocation();
  void RefreshLocation();
  void RefreshLocationLock();
  void RefreshAchievementCounter();
  void EnterMainMenuSection();
  void WritePlayerStarsCount();
  void RefreshCharacterIcon();
  void RefreshMenuMap();
  // The intro of the current mission: its unseen (or the selected) story dialog with the mission's
  // reward pack, else the mission's information pop-up.
  void OpenMissionIntro();
  // Queues the story dialog the manager has selected, with the reward pack, unless a dialog screen
  // is queued or up already.
  void OpenSelectedDialog(const kiv::String& rewardPack);
  // The gacha rewards not yet shown: a reveal for each character card (the cards then leave the
  // pending list) and one summary of the others; nothing while a summary or a reveal is listed.
  void ShowPendingRewards();

  // The tilt step of the frame (dt in milliseconds).
  void TiltStep(std::uint32_t dt);
  // Counters rebuilt from the records; placed at once on the last camera target.
  void RefreshStarLocks();
  void PlaceStarLocks(std::uint32_t dt, const float point[2], bool immediate);
  // Restarts the counter sequence of each pending id that has a record and drops those records.
  void PlayStarLockSequences();

  // The map sensor's handlers: whether a touch concerns the map; a tap walks the figure there.
  bool OnMapTouchDown(const SensorWidget& sensor);
  void OnMapTap(const SensorWidget& sensor);
  bool OnMapTouchCancel(const SensorWidget& sensor);

  // The avatar sprite of a character index ("Sprites/ui_main_color_02/mov_icon_mm_" and its name;
  // no name above 8).
  static std::string AvatarSprite(std::int32_t character);
  // Whether the profile's completed chapters hold the chapter (ASCII case ignored).
  static bool IsChapterCompleted(const char* chapter);

  std::int32_t gainedCredits = 0;
  std::unique_ptr<MenuWorld> world;
  std::shared_ptr<WidgetContainer> main;
  std::shared_ptr<SensorWidgetSwipe> swipeSensor;
  std::shared_ptr<ButtonContainer> settingsButtonLs, profileButtonLs, creditsButtonLs, vantorelButton, leftButton,
      rightButton, eventsButton, mpButton, lotteryButton, achievementsButton;
  std::shared_ptr<WidgetContainer> locationLock;
  std::shared_ptr<LabelWidget> lockText1, lockText2;
  std::shared_ptr<LabelWidget> counterDefault, counterPressed;
  std::shared_ptr<WidgetContainer> counterDefaultBox, counterPressedBox;
  std::shared_ptr<LabelWidget> playerName, locationTitle;
  std::shared_ptr<MovieWidget> avatar, avatarPressed;
  std::shared_ptr<WidgetContainer> menuMap;
  std::shared_ptr<Widget> starLockTemplate;

  bool buttonsEnabled = false;
  bool refreshRequest = false;
  bool guiVisible = true;
  bool missionIntroRequest = false;
  // Set by the tutorial when the basic-controls chapter was skipped while this screen was on top.
  bool tutorialEnded = false;
  bool authorisationAsked = false;

  // Tilt.
  TiltTuning tuning;
  float tiltNow[2] = {0, 0};
  float tiltReference[2] = {0, 0};
  float tiltOffset[2] = {0, 0};
  float lastCameraTarget[2] = {0, 0};
  bool tiltReset = true;

  // Star locks: the world map's records, the counters in the records' order (each paired by id),
  // their sizes and parallax shifts, and the ids whose unlock animation is due.
  std::vector<StarLockMarker> starLockMarkers;
  struct Counter {
    std::int32_t id = 0;
    std::shared_ptr<Widget> widget;
    Vec2 size;
    float shift[2] = {0, 0};
  };
  std::vector<Counter> counters;
  std::vector<std::int32_t> starLockQueue;

 private:
  // The counter's base position (its map point, anchored by its size).
  Vec2 CounterBase(const StarLockMarker& record, Vec2 size) const;
  void ReadTuning();
  // The cloud auto-save's conflict check when it asks for one, and the customer-care resolver's
  // pending pop-up while this is the top screen.
  void UpdateCloudSave();

  // Leaves the profile's achievement listeners when it joined them.
  void LeaveProfileLists();

  // The world map's mission-reached signal, while the buttons are bound.
  kiv::ScopedConnectionList mapLink_;
  bool joinedProfile_ = false;
};

class LevelSelectMapScreen : public MenuMapScreen {
 public:
  explicit LevelSelectMapScreen(MenuWorld& world) : world_(world) {}
  bool IsOnTop() const override;
  bool IsGuiVisible() const override;
  void SetGuiVisible(bool visible) override;
  void SetStarLockMarkers(std::vector<StarLockMarker> markers) override;
  // Queued once.
  void QueueStarLockSequence(std::int32_t mission) override;
  void PlayStarLockSequences() override;
  void NextLocation(std::uint32_t flags) override;

 private:
  // The level select when it is on top; null otherwise.
  GS_LevelSelect* Top() const;
  MenuWorld& world_;
};

// The level select when it is the top screen of the base layer and the identifier is 0 or its own;
// null otherwise (an empty base layer, another screen, another identifier).
GS_LevelSelect* GetTopLevelSelectState(std::int32_t screenId);
