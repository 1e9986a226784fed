/*
 * Drives a level's HUD: the constructor finds the widgets of the loaded scene by name, puts them
 * in their starting state and connects their signals, and the destructor undoes the connections.
 * Update then polls the statistics, the game's time scale and the screen stack, and pushes what
 * changed into the widgets, so most of the game never calls a widget itself. Widgets are looked up
 * once and may be absent, which is why nearly every use checks for null. The fade at a run's end
 * is shared work: BeginEndFade slows the game, Update turns the slowdown into opacity, and
 * RestoreNormalTime ends it. The HUD's root shares its GUI layer with the screens, so ShowOnLayer
 * takes down only its own content.
 */
#include "GUI/HUD/GameModeGUIBase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Boosters/BoosterMgr.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/GlobalParams.h"
#include "GUI/HUD/HudText.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunScreens.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "KivSystem/Application.h"
#include "Profile/MgrStatistics.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/PointerEvent.h"
#include "WickLoader/Widgets/BasicOverlayHandler.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "scene/Camera.h"
#include "text/SafeFormat.h"

const kiv::String GameModeGUIBase::kScenePath = "ingame_controls/controls";
const kiv::String GameModeGUIBase::kActionSensorName = "action_sensor";
const kiv::String BoosterSlotButton::kEmptyIcon = "Sprites/ui_main_color_02/mov_hud_icon_empty_booster";

namespace {

// Handed in through SetLayers and not owned here. It may be null, so the layer helpers and
// ShowOnLayer check it before use.
LayerManager* g_layers = nullptr;
// The HUD built last. The constructor sets it and the destructor clears it only when it still
// points to the HUD being destroyed.
GameModeGUIBase* g_instance = nullptr;

bool InGameplay() { return LevelFrameState::Instance().applicationMode == kiv::Application::kAppModeGameplay; }

// The running character's ability controller (its bonus effect shows with the end fade); null
// without one.
AbilitiesMgr* RunnerAbilities() {
  const MgrCharacterMain* characters = MgrCharacterMain::Instance();
  return characters && characters->character ? characters->character->abilities.get() : nullptr;
}

// Reads a float statistic as a count: the fraction is cut off, so 2.9 gives 2, and a negative
// value, NaN or a missing manager gives 0. The test against zero comes first because converting a
// negative float to an unsigned integer is undefined.
std::uint32_t Stat(std::int32_t kind) {
  const MgrStatistics* stats = MgrStatistics::Instance();
  const float v = stats ? stats->GetStat(kind) : 0.0f;
  return v > 0.0f ? static_cast<std::uint32_t>(v) : 0u;
}

// Null without a mission manager or a current level, so callers need a fallback: the constructor
// then takes the finite type, and BindGoalLayouts makes no bars.
const LevelDefinition* Mission() {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->GetCurrentLevelDefinition() : nullptr;
}

// Whether the level's active mini-game is of that class.
template <class MiniGame>
bool MiniGameActive() {
  const MiniGamesManager* games = MiniGamesManager::Instance();
  return games && kiv::IsKindOf<MiniGame>(games->GetActive());
}

bool LayerShown(std::uint32_t index) { return g_layers && g_layers->IsLayerShown(index); }

// Whether the layer's first child is on screen and visible.
bool LayerShowsFirstChild(std::uint32_t index) {
  // A missing layer and one without children both count as showing nothing. The count is tested
  // first, so GetChildAt(0) is asked for a child that exists.
  const BasicOverlayHandler* layer = g_layers ? g_layers->GetLayer(index) : nullptr;
  if (!layer || layer->GetChildCount() == 0) return false;
  const std::shared_ptr<Widget> first = layer->GetChildAt(0);
  return first->IsOnScreen() && first->IsVisible();
}

bool NearlyEqual(float a, float b) {
  // The tolerance is one float epsilon scaled by the larger magnitude, but never less than for 1.
  // Time scales between 0 and 1 are therefore compared with a fixed tolerance of about 1.2e-7.
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0f}) * 1.1920929e-7f;
}

// The top byte of an ARGB colour: 0x80FFFFFF gives 128.
std::uint32_t AlphaOf(std::uint32_t argb) { return argb >> 24; }

}  // namespace

// ---- BoosterSlotButton

void BoosterSlotButton::Bind(const std::shared_ptr<WidgetContainer>& buttonRoot) {
  root = buttonRoot;
  countLabel = hud::Find<LabelWidget>(root.get(), "txt_count");
  button = hud::Find<ButtonWidget>(root.get(), "btn_booster");
  // Comes after the lookups because it writes to the label and the button just found.
  Reset();
}

// Empties the slot. RefreshBoosterButtons and UpdateBoosterButtons skip an empty slot, so its
// button stays disabled until something gives the slot a type and enables it again.
void BoosterSlotButton::Reset() {
  SetBoosterType(kEmpty);
  SetCount(0);
  if (button) button->SetEnabled(false);
}

void BoosterSlotButton::SetCount(std::int32_t n) { hud::SetText(countLabel.get(), kiv::SafeFormat("%d", n)); }

kiv::String BoosterSlotButton::TypeName(std::int32_t type) {
  // Indexed by booster type, so the order is the numbering. The names also serve as button names
  // that ParseType turns back into types, so they must stay distinct.
  static const char* const kNames[] = {"Magnet",
                                       "Spring",
                                       "Invincible",
                                       "TimeFreeze",
                                       "ConvertCollectiblesRings",
                                       "ConvertEnemies",
                                       "InvincibilityMagnet"};
  return type >= 0 && type <= 6 ? kiv::String(kNames[type]) : kiv::String();
}

std::int32_t BoosterSlotButton::ParseType(const kiv::String& name) {
  // The reverse of TypeName, by trying each type in turn: "Spring" fails for 0 and returns 1. An
  // empty or unknown name returns kEmpty, which the click handler ignores.
  for (std::int32_t t = 0; t <= 6; ++t)
    if (!name.IsEmpty() && name == TypeName(t)) return t;
  return kEmpty;
}

void BoosterSlotButton::SetBoosterType(std::int32_t type) {
  boosterType = type;
  // Types up to 3 have a numbered sprite, so type 2 gives mov_hud_icon_booster_2; anything above 3
  // shows the empty icon.
  icon = type > 3 ? kEmptyIcon : kiv::SafeFormat("Sprites/ui_main_color_02/mov_hud_icon_booster_%d", type);
  if (button) {
    SetIcon(icon);
    // The click handler knows the booster only by this name, so it has to change together with the
    // type.
    button->SetName(TypeName(type));
  }
}

void BoosterSlotButton::SetIcon(const kiv::String& spritePath) {
  if (!button) return;
  // Stays a default sprite when the path is empty or there is no GUI manager, and is then still
  // applied, replacing whatever icon was there.
  SpriteDesc sprite;
  if (!spritePath.IsEmpty()) {
    if (GUIManager* gui = GUIManager::Instance()) {
      mirel::Path path;
      path.Parse(spritePath.CStr(), static_cast<std::uint32_t>(spritePath.Length()));
      sprite = gui->loader.GetSprite(path);
    }
  }
  // The button's own icon in every state, and the "type_icon" image of each look beside it (each
  // container of the slot is one state's visual; every one shows the same type).
  for (std::uint32_t state = 0; state < ButtonWidget::kStateCount; ++state) button->SetStateIcon(state, sprite);
  if (!root) return;
  static const kiv::String kTypeIcon("type_icon");
  for (std::uint32_t i = 0; i < root->GetChildCount(); ++i) {
    const auto* look = kiv::Cast<WidgetContainer>(root->GetChildAt(i).get());
    // A child that is not a container, or has no "type_icon", gives null here. The two casts below
    // then pick the right setter for the kind of widget found, as the icon may be a movie or a
    // label.
    const std::shared_ptr<Widget> typeIcon = look ? look->FindDescendant(kTypeIcon) : nullptr;
    if (auto* movie = kiv::Cast<MovieWidget>(typeIcon.get())) movie->SetMovie(sprite);
    if (auto* image = kiv::Cast<LabelWidget>(typeIcon.get())) image->SetIcon(sprite);
  }
}

// ---- ZeroRingsFrame

void ZeroRingsFrame::Bind(const std::shared_ptr<WidgetContainer>& hudRoot) {
  root = hud::Find<WidgetContainer>(hudRoot.get(), "sc_zero_rings_frame");
  static const char* const kParts[5] = {"mc_rings", "mc_top", "mc_bottom", "mc_left", "mc_right"};
  for (int i = 0; i < 5; ++i) parts[i] = hud::Find<WidgetContainer>(root.get(), kParts[i]);
}

// Switches the parts and their pulse animations together, so a hidden frame has no pulse left
// running. Parts the scene lacks are skipped.
void ZeroRingsFrame::SetShown(bool show) {
  shown = show;
  for (const std::shared_ptr<WidgetContainer>& part : parts) {
    if (!part) continue;
    part->SetVisible(show);
    const std::shared_ptr<SequenceContainer> pulse = hud::Find<SequenceContainer>(part.get(), "sc_in");
    if (pulse) {
      if (show)
        pulse->Play();
      else
        pulse->Stop();
    }
  }
}

// ---- GameModeGUIBase

void GameModeGUIBase::SetLayers(LayerManager* layers) { g_layers = layers; }

GameModeGUIBase* GameModeGUIBase::Instance() { return g_instance; }

GameModeGUIBase::GameModeGUIBase(LevelGameMode& mode, RunScreens& screens, GameTime& time)
    : mode_(mode), screens_(screens), time_(time) {
  g_instance = this;
  // runMode_ is set only when the mode passed in is the running GameModeNormalSP itself. Without
  // it IsRunOn answers true at all times and CreateRenderer makes no renderer. Both pointers are
  // compared as LevelGameMode, the base they share.
  if (GameModeNormalSP* run = GameModeNormalSP::Instance(); run && static_cast<LevelGameMode*>(run) == &mode)
    runMode_ = run;
  const LevelDefinition* mission = Mission();
  missionType = mission ? mission->levelType : LevelDefinition::kFinite;

  // The scene and its top parts.
  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path path;
    path.Parse(kScenePath.CStr(), static_cast<std::uint32_t>(kScenePath.Length()));
    // The kind check on the next line is what makes the static cast valid. A scene of another kind
    // leaves root_ empty, and ShowOnLayer then does nothing.
    const std::shared_ptr<Widget> scene = gui->loader.FindWidget(path);
    if (kiv::IsKindOf<WidgetContainer>(scene.get())) root_ = std::static_pointer_cast<WidgetContainer>(scene);
  }
  const WidgetContainer* r = root_.get();
  hud = hud::Find<WidgetContainer>(r, "sc_hud");
  pause = hud::Find<WidgetContainer>(r, "mc_pause");
  actionSensor_ = hud::Find<SensorWidget>(r, kActionSensorName.CStr());
  fadeScreen = hud::Find<Widget>(r, "fade_screen");
  SetHudVisible(true, true);
  if (fadeScreen) {
    fadeScreen->SetVisible(false);
    fadeScreen->SetEnabled(false);
  }

  // The booster timer and notification.
  const WidgetContainer* h = hud.get();
  boosterTimer.Bind(h, "booster_timer");
  boosterTimerBar.bar = hud::Find<SliderWidget>(h, "booster_timer_progress_bar");
  if (WidgetContainer* frame = boosterTimer.root.get(); frame && frame->IsOnScreen() && frame->IsVisible())
    frame->SetVisible(false);
  boosterTimerBar.SetProgress(false, 0.0f);
  boosterNotification.Bind(h, "booster_notification");
  boosterNotificationText = hud::Find<LabelWidget>(h, "booster_notification_text");
  hud::Show(boosterNotification.root.get(), false);
  hud::SetText(boosterNotificationText.get(), kiv::String());

  // Objective rows, each with the line of its star goal: hidden until a completed goal announces
  // itself.
  const std::shared_ptr<WidgetContainer> objectives = hud::Find<WidgetContainer>(h, "mc_objectives");
  // Rows count from 0 but their goals from 1, so mc_objective_0 is bound as goal 1 and shows
  // starGoals[0].
  for (std::int32_t i = 0; i < 3; ++i) {
    ObjectiveRow& row = rows[i];
    row.root = hud::Find<WidgetContainer>(objectives.get(), kiv::SafeFormat("mc_objective_%d", i).CStr());
    row.objective = hud::Find<WidgetContainer>(row.root.get(), "mc_objective");
    row.goal1 = hud::Find<SequenceContainer>(row.root.get(), "sc_goal_1");
    row.goal2 = hud::Find<SequenceContainer>(row.root.get(), "sc_goal_2");
    row.star1 = hud::Find<SequenceContainer>(row.root.get(), "sc_star_1");
    row.star2 = hud::Find<SequenceContainer>(row.root.get(), "sc_star_2");
    row.goalRow.Bind(row.root, i + 1);
    if (mission) row.goalRow.SetGoal(mission->starGoals[i]);
    row.goalRow.SetMarksVisible(false);
    hud::ShowEnable(row.root.get(), false);
  }

  // Counters.
  ringsCounter.Bind(FindChildForDevice("mc_rings_collected", h));
  ringsCounter.SetNumber(0);
  skillBar.Bind(FindChildForDevice("mc_skill_progress_bar", h));
  // The full length of the bar until ShowSkillActivation puts the real activation count in its
  // place.
  skillBar.total = 100;
  skillBar.Update();
  skillBar.elapsed = 0;
  skillBar.Update();
  ringsBank.Bind(hud);
  ringsBank.durationMs = 1000;
  ringsBank.Refresh();
  bonusItem.Bind(hud);
  lapCounter.Bind(hud::Find<WidgetContainer>(h, "mc_lap_counter"));
  zeroRings.Bind(hud);
  zeroRings.SetShown(false);
  missionProgress.Bind(hud::Find<WidgetContainer>(h, "mc_distance"));
  missionProgress.SetMissionType(missionType);
  GameHud::SetLapText(lapCounter, 0, 0);
  hud::Show(lapCounter.root.get(), false);
  lapBanner.Bind(hud::Find<WidgetContainer>(h, "mc_lap_label"));
  hud::SetText(lapBanner.label.get(), kiv::String());
  hud::Show(lapBanner.root.get(), false);

  BindGoalLayouts();

  // The timer.
  if (const GlobalParams* params = GlobalParams::Instance()) timer.redSeconds = params->actionPhaseTimerRedSeconds;
  timer.displayMs = 0;
  timer.Bind(hud::Find<WidgetContainer>(h, "mc_timer"));
  hud::Show(timer.root.get(), false);
  pauseButton = hud::Find<ButtonWidget>(pause.get(), "btn_pause");

  // Booster buttons, in order while they exist; the equipped boosters take their slots.
  boosters = hud::Find<WidgetContainer>(h, "mc_boosters");
  // The slots must be numbered without gaps, as the first missing number ends the search: with
  // mc_booster_0, mc_booster_1 and mc_booster_3 in the scene, only the first two are bound.
  for (std::int32_t i = 0;; ++i) {
    const std::shared_ptr<WidgetContainer> slot =
        hud::Find<WidgetContainer>(boosters.get(), kiv::SafeFormat("mc_booster_%d", i).CStr());
    if (!slot) break;
    boosterButtons.emplace_back();
    boosterButtons.back().Bind(slot);
  }
  if (const BoosterMgr* boosterMgr = BoosterMgr::Instance()) {
    std::size_t slot = 0;
    // Fills at most two slots, lowest type first. With types 1, 4 and 6 equipped, slot 0 gets 1,
    // slot 1 gets 4, and 6 has no button.
    for (std::int32_t type = 0; type <= 6 && slot < boosterButtons.size() && slot < 2; ++type) {
      if (boosterMgr->EquippedCount(type) <= 0) continue;
      BoosterSlotButton& b = boosterButtons[slot++];
      if (b.button) b.button->SetEnabled(true);
      b.SetBoosterType(type);
    }
  }
  // Must follow the assignment of types, since it skips empty slots; it writes the counts, or
  // hides all the buttons in a tutorial.
  RefreshBoosterButtons();

  // Connections.
  for (ObjectiveRow& row : rows) {
    if (!row.goal1) continue;
    // The handler keeps this pointer and the HUD's own, so the rows must stay where they are while
    // connected, and the destructor has to disconnect.
    ObjectiveRow* target = &row;
    row.endConnection = row.goal1->OnFinished->Connect([this, target](std::shared_ptr<SequenceContainer>) {
      hud::ShowEnable(target->root.get(), false);
      // Lets Update take the next queued row. Until the first goal sequence finishes, later rows
      // wait.
      rowBusy = false;
    });
  }
  if (pauseButton) {
    pauseConnection_ = pauseButton->OnClicked->Connect([this](std::shared_ptr<ButtonWidget>) {
      time_.PlaySound(kiv::String("ui_select"));
      RequestPause();
    });
  }
  if (actionSensor_) {
    pressedConnection_ = actionSensor_->OnPressed->Connect([this](std::shared_ptr<SensorWidget>) { PressAction(); });
    releasedConnection_ =
        actionSensor_->OnReleased->Connect([this](std::shared_ptr<SensorWidget>) { ReleaseAction(); });
    // A cancelled touch is handled as a release, so the runner does not stay in the pressed state
    // when the touch ends some other way.
    cancelledConnection_ =
        actionSensor_->OnCancelled->Connect([this](std::shared_ptr<SensorWidget>) { ReleaseAction(); });
  }
  for (BoosterSlotButton& b : boosterButtons) {
    if (!b.button) continue;
    // Captures nothing and reads the type from the clicked button's name at the time of the click.
    // The handler therefore follows later type changes and does not depend on where the slot lies
    // in the vector.
    b.clickConnection = b.button->OnClicked->Connect([](std::shared_ptr<ButtonWidget> clicked) {
      const std::int32_t type = BoosterSlotButton::ParseType(clicked->GetName());
      if (type == BoosterSlotButton::kEmpty) return;
      if (BoosterMgr* boosterMgr = BoosterMgr::Instance()) boosterMgr->ActivateBooster(type, 1, 0.0f);
    });
  }

  // The boss bar, shown in boss missions only.
  if (const std::shared_ptr<WidgetContainer> bar = FindChildForDevice("hc_boss_bar", r)) {
    bossBar = std::make_shared<BossLifeBar>();
    bossBar->Bind(bar);
    // A starting picture of five lives out of five, until RebuildBossLifeBar brings the level's
    // real numbers.
    bossBar->Rebuild(5, 5);
    bossBar->visible = missionType == LevelDefinition::kBoss;
    bar->SetVisible(bossBar->visible);
  }
  if (g_layers) g_layers->ShowLayer(kHudExtraLayer, true, false);
}

GameModeGUIBase::~GameModeGUIBase() {
  // If the next HUD was built before this one is destroyed, the pointer already belongs to the new
  // one and must be left alone.
  if (g_instance == this) g_instance = nullptr;
  // The widgets are held by shared pointers and can outlive the HUD, while these handlers hold a
  // plain pointer to it. Left connected, a later touch would call into a destroyed object.
  if (actionSensor_) {
    actionSensor_->OnPressed->Disconnect(pressedConnection_);
    actionSensor_->OnReleased->Disconnect(releasedConnection_);
    actionSensor_->OnCancelled->Disconnect(cancelledConnection_);
  }
  if (pauseButton) pauseButton->OnClicked->Disconnect(pauseConnection_);
  for (BoosterSlotButton& b : boosterButtons)
    if (b.button) b.button->OnClicked->Disconnect(b.clickConnection);
  for (ObjectiveRow& row : rows)
    if (row.goal1) row.goal1->OnFinished->Disconnect(row.endConnection);
  ShowOnLayer(false);
}

// Chooses how the three star goals are laid out: equal goals share one bar. It builds goalBars in
// the order of the chosen layout, then marks the stars earned before. Without a mission, or in a
// tutorial, all three layouts stay hidden and there are no bars.
void GameModeGUIBase::BindGoalLayouts() {
  progress = hud::Find<WidgetContainer>(hud.get(), "mc_progress");
  const std::shared_ptr<WidgetContainer> separated = hud::Find<WidgetContainer>(progress.get(), "mc_3_separated");
  const std::shared_ptr<WidgetContainer> twoPlusOne = hud::Find<WidgetContainer>(progress.get(), "mc_2_plus_1");
  const std::shared_ptr<WidgetContainer> threeInOne = hud::Find<WidgetContainer>(progress.get(), "mc_3_in_1");
  for (WidgetContainer* layout : {separated.get(), twoPlusOne.get(), threeInOne.get()}) hud::ShowEnable(layout, false);
  const LevelDefinition* mission = Mission();
  if (!mission || mission->levelType == LevelDefinition::kTutorial) return;
  const StarGoal* g = mission->starGoals;
  // Each bar: its widget's name and the goals it tracks.
  std::vector<std::pair<const char*, std::vector<StarGoal>>> bars;
  // Three comparisons settle the layout: all equal gives one bar, none equal gives three, and
  // otherwise exactly one pair matches. For goals A, B, A only a02 holds, so the first bar tracks
  // goals 0 and 2 and the second tracks goal 1.
  const bool a01 = g[0].SameAs(g[1]), a02 = g[0].SameAs(g[2]), a12 = g[1].SameAs(g[2]);
  if (a01 && a12) {
    currentLayout = threeInOne;
    bars = {{"progress_bar_3", {g[0], g[1], g[2]}}};
  } else if (!a01 && !a02 && !a12) {
    currentLayout = separated;
    bars = {{"progress_bar_1", {g[0]}}, {"progress_bar_2", {g[1]}}, {"progress_bar_3", {g[2]}}};
  } else {
    currentLayout = twoPlusOne;
    if (a12)
      bars = {{"progress_bar_1", {g[1], g[2]}}, {"progress_bar_2", {g[0]}}};
    else if (a02)
      bars = {{"progress_bar_1", {g[0], g[2]}}, {"progress_bar_2", {g[1]}}};
    else
      bars = {{"progress_bar_1", {g[0], g[1]}}, {"progress_bar_2", {g[2]}}};
  }
  hud::ShowEnable(currentLayout.get(), true);
  for (const auto& [name, goals] : bars) {
    goalBars.emplace_back(hud::Find<WidgetContainer>(currentLayout.get(), name), time_);
    goalBars.back().SetGoals(goals);
  }
  RefreshWidgets();
  // Goals completed in earlier runs show as completed in their bar (bit i for goal i).
  std::vector<std::vector<std::uint32_t>> indexes;
  // Repeats the grouping above as goal numbers. Each list must keep the order of the goals given
  // to its bar, because a position in the list is also the star's position in that bar.
  if (currentLayout == threeInOne) {
    indexes = {{0, 1, 2}};
  } else if (currentLayout == separated) {
    indexes = {{0}, {1}, {2}};
  } else if (a12) {
    indexes = {{1, 2}, {0}};
  } else if (a02) {
    indexes = {{0, 2}, {1}};
  } else {
    indexes = {{0, 1}, {2}};
  }
  // For goals A, B, A the lists are {0, 2} and {1}. With completedGoals equal to 4 only bit 2 is
  // set, which is position 1 of the first list, so the first bar completes its star 1.
  for (std::size_t b = 0; b < goalBars.size() && b < indexes.size(); ++b)
    for (std::size_t s = 0; s < indexes[b].size(); ++s)
      if ((mission->completedGoals >> indexes[b][s] & 1u) != 0) goalBars[b].CompleteStar(s);
}

// An ended run still counts as on, so Update can carry the end fade through. In any other state
// that is not running, Update returns at once and the widgets keep what they last showed.
bool GameModeGUIBase::IsRunOn() const {
  if (!runMode_) return true;
  return runMode_->IsRunning() || runMode_->IsEnded();
}

void GameModeGUIBase::CreateRenderer() {
  if (runMode_) renderer_ = GameModeRenderer::Create(*runMode_);
  if (renderer_) renderer_->Attach();
  // A step of zero time fills the widgets and puts the HUD on its layer without waiting for the
  // next frame, provided the run is on.
  Update(0);
}

// Detaches the renderer before destroying it. Render and Update check for null and may still be
// called, but an Update during gameplay would put the HUD back on its layer.
void GameModeGUIBase::DestroyRenderer() {
  if (renderer_) {
    renderer_->Detach();
    renderer_.reset();
  }
  ShowOnLayer(false);
}

void GameModeGUIBase::Render() {
  if (renderer_) renderer_->Render();
}

void GameModeGUIBase::Update(std::uint32_t ms) {
  if (!IsRunOn()) return;

  // The end fade follows the game's time scale toward the level's slow target.
  if (fadeScreen && fadeScreen->IsOnScreen() && fadeScreen->IsVisible() && !IsFadeOpaque()) {
    // Opacity is the share of the slowdown already done. With a target of 0.2 and a current scale
    // of 0.6, 0.4 / 0.8 * 255 gives an alpha of 127.
    const float j = time_.TimeScale();
    const GlobalParams* params = GlobalParams::Instance();
    const float k = params ? params->winFadeTargetSlow : 0.0f;
    std::uint32_t alpha = 255;
    if (NearlyEqual(j, k)) {
      // Reached once per fade: alpha is set to 255 below, and the opaque fade then fails the
      // condition of this block in later frames.
      RestoreNormalTime();
    } else {
      // Clamped before the conversion: a target of 1 divides by 0 and must not reach the integer.
      const double a = (1.0 - static_cast<double>(j)) / (1.0 - static_cast<double>(k)) * 255.0;
      alpha = std::isnan(a) || a <= 0.0 ? 0u : a >= 255.0 ? 255u : static_cast<std::uint32_t>(a);
    }
    SetFadeAlpha(alpha);
  }

  if (renderer_) renderer_->Update(ms);
  lapBanner.Update(ms);
  ringsBank.Update(ms);
  for (HUDGoalProgressBar& bar : goalBars) bar.Update();

  // The ring count: the counter's number and the zero-rings warning.
  const std::uint32_t rings = Stat(0);
  if (rings != lastRings) {
    lastRings = rings;
    ringsCounter.SetNumber(rings);
    const bool bonus = MiniGameActive<MiniGameFlyBonusLevel>();
    // Warns when the count drops to zero, except in a fly bonus level or when ringsBanked is set.
    // That flag excuses a single drop: it is cleared right after, so the next drop to zero warns
    // again.
    zeroRings.SetShown(rings == 0 && !bonus && !ringsBanked);
    if (rings == 0) ringsBanked = false;
    ringsCounter.SetActive(rings != 0 || bonus);
  }
  const std::uint32_t skill = Stat(5);
  if (skill != lastSkill) {
    lastSkill = skill;
    skillBar.elapsed = skill;
    skillBar.Update();
  }

  // A bonus level triggered: its indicator shows and plays again.
  const std::uint32_t bonusLevels = Stat(15);
  // Only a rise plays the indicator. The last value is stored every frame, so after a reset from 3
  // to 0 the next rise to 1 plays it again.
  if (bonusLevels > lastBonusLevels && bonusItem.root) {
    bonusItem.root->SetVisible(true);
    hud::Restart(bonusItem.root.get());
  }
  lastBonusLevels = bonusLevels;

  const MgrStatistics* stats = MgrStatistics::Instance();
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  missionProgress.Update(stats ? stats->GetStat(11) : 0.0f, stats ? stats->GetStat(12) : 0.0f,
                         chunks ? chunks->CurrentTrack().levelLength : 0.0f, chunks ? chunks->GetLevelLoopsCount() : 0,
                         chunks ? chunks->CurrentTrack().loopPassNumber : 0);

  // GUI layer 0 follows the application mode and the screen on top of the first screen layer.
  const std::int32_t mode = LevelFrameState::Instance().applicationMode;
  // Stays 0 when there is no screen manager or the layer's stack is empty.
  std::int32_t topId = 0;
  if (const ScreenManager* screens = ScreenManager::Instance()) {
    const auto& stack = const_cast<ScreenManager*>(screens)->Layer(0).Stack();
    if (!stack.empty()) topId = stack.back()->id;
  }
  // In these modes the HUD is taken down unless the result screen is on top, in which case the
  // layer is left as it is.
  if (mode >= 5 && mode <= 8) {
    if (topId != kResultScreen) ShowOnLayer(false);
  } else if (mode == kiv::Application::kAppModeGameplay || mode == kiv::Application::kAppModeScripted) {
    // A cinematic on top hides the HUD; once it leaves, the next frame brings the HUD back.
    ShowOnLayer(topId != kCinematicScreen);
  } else {
    ShowOnLayer(false);
  }

  // Objective rows, one at a time.
  if (!rowBusy && !rowQueue.empty()) {
    const std::int32_t index = rowQueue.front();
    // Taken off the queue before the range check, so an index outside 0 to 2 is dropped instead of
    // blocking the rows behind it.
    rowQueue.pop_front();
    if (index >= 0 && index < 3) {
      ObjectiveRow& row = rows[index];
      rowBusy = true;
      hud::ShowEnable(row.root.get(), true);
      if (auto* first = kiv::Cast<SequenceContainer>(row.objective.get())) first->Stop();
      for (SequenceContainer* s : {row.goal1.get(), row.goal2.get(), row.star1.get(), row.star2.get()}) hud::Restart(s);
      // Without this sequence no finished signal would ever clear rowBusy, and the queue would
      // stop for good.
      if (!row.goal1) rowBusy = false;
    }
  }
}

void GameModeGUIBase::ShowOnLayer(bool shown) {
  if (!g_layers || !root_) return;
  BasicOverlayHandler* layer = g_layers->GetLayer(kHudLayer);
  if (!layer) return;
  // Content still waiting to be swapped in counts as ours too. Update calls this each frame, and
  // without that test it would set the same content again while the swap is pending.
  const bool ours = layer->GetCurrent() == root_ || layer->GetPending() == root_;
  if (shown) {
    if (!ours) g_layers->SetLayerContent(kHudLayer, root_);
    g_layers->ShowLayer(kHudLayer, true, false);
  } else if (ours) {
    // Only this HUD's root is taken down: the screens show their layouts on the same layer.
    g_layers->ShowLayer(kHudLayer, false, false);
    g_layers->SetLayerContent(kHudLayer, nullptr);
  }
}

void GameModeGUIBase::RefreshWidgets() {
  for (HUDGoalProgressBar& bar : goalBars) bar.RefreshTargets();
}

void GameModeGUIBase::SetHudVisible(bool showHud, bool showPause) {
  hud::ShowEnable(hud.get(), showHud);
  hud::ShowEnable(pause.get(), showPause);
}

void GameModeGUIBase::ShowTimer(bool shown) { hud::Show(timer.root.get(), shown); }

void GameModeGUIBase::SetTimer(std::int32_t displayMs, bool frozen) {
  // Stored before Refresh, which is given only the frozen flag and not the time.
  timer.displayMs = displayMs;
  timer.Refresh(frozen);
}

void GameModeGUIBase::PauseTimerBlink(bool paused) {
  if (timer.redBlink) timer.redBlink->SetPaused(paused);
}

void GameModeGUIBase::SetStateLabel(const kiv::String& text) { hud::SetText(lapBanner.label.get(), text); }

// Also reveals the counter, which the constructor leaves hidden, so a level that never reports
// laps does not show it.
void GameModeGUIBase::SetLapText(std::int32_t lap, std::int32_t laps) {
  GameHud::SetLapText(lapCounter, lap, laps);
  hud::Show(lapCounter.root.get(), true);
}

void GameModeGUIBase::RestartStateLabelAnimation() { lapBanner.Start(); }

void GameModeGUIBase::ShowSkillActivation(std::uint32_t count) {
  skillBar.total = count;
  skillBar.Update();
}

void GameModeGUIBase::SetRingsBank(std::int32_t rings) {
  // A negative amount becomes 0; a bare cast would turn -1 into 4294967295.
  ringsBank.SetValue(rings > 0 ? static_cast<std::uint32_t>(rings) : 0u);
}

void GameModeGUIBase::RebuildBossLifeBar(std::uint8_t remaining, std::uint8_t lives) {
  if (bossBar) bossBar->Rebuild(remaining, lives);
}

// The index is not checked here but when Update takes it. Equal indexes are kept, and each plays
// in its turn.
void GameModeGUIBase::QueueObjectiveRow(std::int32_t index) { rowQueue.push_back(index); }

// Opens the pause menu if nothing forbids it: not over the tutorial layers, not without a gameplay
// or countdown screen, not while the mode blocks it, and not when a pause screen already exists. A
// running countdown is asked to close on the way.
void GameModeGUIBase::RequestPause() {
  if (LayerShown(kTutorialTopLayer) || LayerShown(kTutorialLayer)) return;
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  const ScreenPtr gameplay = screens->FindScreen(kGameplayScreen, 0);
  const ScreenPtr countdown = screens->FindScreen(kCountdownScreen, 0);
  if (!gameplay && !countdown) return;
  if (countdown) {
    countdown->lifeFlags |= ScreenBase::kCloseRequested;
    // The cinematic bars the start countdown put over itself close with it and leave first, so the
    // countdown's exit (its finished signal, the speed put back) follows theirs.
    if (const ScreenPtr cinematic = screens->FindScreen(kCinematicScreen, 0))
      cinematic->lifeFlags |= ScreenBase::kCloseRequested;
  }
  const GameLevel* level = GameLevel::Current();
  // With no current level there is no mode to forbid the pause, so it counts as allowed.
  const bool slotEnabled = !level || level->Mode().GameModeSlotEnabled();
  if (!slotEnabled || LayerShowsFirstChild(kTutorialLayer) || screens->FindScreen(kPauseScreen, 0)) return;
  if (ScreenPtr menu = screens_.MakePauseMenu(pauseResult_)) screens->QueueScreen(menu, 0);
}

void GameModeGUIBase::RefreshBoosted() {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  const bool boosted = buddies && buddies->HasActiveBuddyAbility(1);
  ringsCounter.SetBoosted(boosted);
  missionProgress.SetBoosted(boosted);
  hud::ShowEnable(missionProgress.root.get(),
                  missionType != LevelDefinition::kBoss && !MiniGameActive<MiniGameBossLevel>());
  if (MiniGameActive<MiniGameFlyBonusLevel>()) missionProgress.EnterBonusMode();
}

// Brings each slot in line with the stock. A booster that has run out empties its slot, and later
// calls skip it. Slots with stock left end up enabled, even if UpdateBoosterButtons had locked
// them.
void GameModeGUIBase::RefreshBoosterButtons() {
  if (missionType == LevelDefinition::kTutorial) {
    ShowBoosterButtons(false);
    return;
  }
  const BoosterMgr* boosterMgr = BoosterMgr::Instance();
  for (BoosterSlotButton& b : boosterButtons) {
    if (b.boosterType == BoosterSlotButton::kEmpty) continue;
    // Without a booster manager the count is 0, which empties the slot.
    const std::int32_t count = boosterMgr ? boosterMgr->EquippedCount(b.boosterType) : 0;
    if (count <= 0) {
      b.Reset();
      continue;
    }
    b.SetCount(count);
    if (b.button) b.button->SetEnabled(true);
  }
}

void GameModeGUIBase::UpdateBoosterButtons(bool enabled) {
  for (BoosterSlotButton& b : boosterButtons)
    if (b.boosterType != BoosterSlotButton::kEmpty && b.button) b.button->SetEnabled(enabled);
}

void GameModeGUIBase::ShowBoosterButtons(bool show) {
  for (BoosterSlotButton& b : boosterButtons) hud::Show(b.root.get(), show);
}

void GameModeGUIBase::SetGoalBarsVisible(bool show) {
  for (HUDGoalProgressBar& bar : goalBars) hud::Show(bar.root.get(), show);
}

// Applies the fly bonus rule for the ring widgets at once. Update applies the same rule, but only
// when the ring count next changes.
void GameModeGUIBase::EnterFlyBonusLevel() {
  zeroRings.SetShown(false);
  ringsCounter.SetActive(true);
}

void GameModeGUIBase::SetSkillWidgetsVisible(bool show) {
  hud::Show(skillBar.root.get(), show);
  hud::Show(bonusItem.root.get(), show);
}

void GameModeGUIBase::EnterBonusDistanceMode() { missionProgress.EnterBonusMode(); }

void GameModeGUIBase::SetBoosterTimerVisible(bool show) {
  WidgetContainer* frame = boosterTimer.root.get();
  if (!frame) return;
  if (!frame->IsOnScreen()) {
    if (show) frame->SetVisible(true);
  } else if (frame->IsVisible() != show) {
    frame->SetVisible(show);
  }
}

void GameModeGUIBase::PlaceOverWorldPoint(SpringFrame& frame, const float point[3]) {
  if (GameLevel* level = GameLevel::Current()) PlaceOverWorldPoint(frame, point, level->GetMainCamera());
}

void GameModeGUIBase::PlaceOverWorldPoint(SpringFrame& frame, const float point[3], kiv::scene::Camera& camera) {
  float screen[3];
  // A point that cannot be projected leaves the frame where it was last placed.
  if (!camera.Project(screen, point)) return;
  std::uint32_t bounds[4];
  camera.GetViewport(bounds);
  // The viewport's edges are inclusive, hence the added 1: a left edge of 0 and a right edge of
  // 1279 make a width of 1280.
  frame.PlaceAt(screen[0], screen[1], static_cast<float>(bounds[2] - bounds[0] + 1),
                static_cast<float>(bounds[3] - bounds[1] + 1));
}

// ---- SpringFrame, BoosterTimerBar

void SpringFrame::Bind(const WidgetContainer* hudRoot, const char* name) {
  root = hud::Find<WidgetContainer>(hudRoot, name);
  // In the order of the spring indexes that PlaceAt uses. The springs are found by the frame's
  // name plus a suffix, such as booster_timer_vs_up.
  static const char* const kSuffixes[kSpringCount] = {"_vs_up",   "_vs_child", "_vs_down",
                                                      "_hs_left", "_hs_child", "_hs_right"};
  for (std::uint32_t i = 0; i < kSpringCount; ++i)
    springs[i] = hud::Find<Widget>(hudRoot, (std::string(name) + kSuffixes[i]).c_str());
}

void SpringFrame::PlaceAt(float x, float y, float width, float height) {
  // One axis: the before and after springs share what the child leaves, so that the child's middle
  // sits at the point, kept a child's share away from the screen's edges.
  auto place = [](Widget* before, Widget* child, Widget* after, float at, float extent) {
    if (!before || !child || !after || extent <= 0.0f) return;
    const float sum = before->GetStretchFactor() + child->GetStretchFactor() + after->GetStretchFactor();
    // Written as a negation so that NaN is refused along with zero and negative sums, all of which
    // would spoil the division below.
    if (!(sum > 0.0f)) return;
    const float share = child->GetStretchFactor() / sum;
    // With factors 1, 1, 2 the child's share is 0.25. On an extent of 1000 a point at 100 is moved
    // to 250, so n is 0.25, before becomes 0.5 and after 2.5. The sum is still 4, so calling this
    // every frame does not make the child grow or shrink.
    const float limited = std::max(share * extent, std::min(at, extent - share * extent));
    const float n = limited / extent;
    before->SetStretchFactor(sum * (n - share / 2.0f));
    after->SetStretchFactor(sum * (1.0f - (share / 2.0f + n)));
  };
  // The axes are independent: a missing spring or a zero extent leaves just that axis unplaced.
  place(springs[kUp].get(), springs[kVerticalChild].get(), springs[kDown].get(), y, height);
  place(springs[kLeft].get(), springs[kHorizontalChild].get(), springs[kRight].get(), x, width);
}

void BoosterTimerBar::SetProgress(bool animated, float value) {
  if (bar) bar->SetValue(animated ? kEaseMs : 0u, value);
}

// Sets the fade's opacity and keeps its visible colour. The alpha must lie within 0 to 255, as
// higher bits are lost in the shift. Without a gradient widget nothing happens.
void GameModeGUIBase::SetFadeAlpha(std::uint32_t alpha) {
  auto* gradient = kiv::Cast<GradientWidget>(fadeScreen.get());
  if (!gradient) return;
  std::uint32_t colour = 0;
  // Folds both colour pairs into one, channel by channel: the average of left and right times the
  // average of top and bottom. With 200 and 128, 200 * 128 / 255 gives 100. Alpha is left out
  // because it is replaced below.
  for (int shift = 0; shift < 24; shift += 8) {
    const double first = ((gradient->leftColour >> shift & 0xFFu) + (gradient->rightColour >> shift & 0xFFu)) / 2.0;
    const double second = ((gradient->topColour >> shift & 0xFFu) + (gradient->bottomColour >> shift & 0xFFu)) / 2.0;
    colour |= static_cast<std::uint32_t>(first * second / 255.0) << shift;
  }
  gradient->leftColour = gradient->rightColour = colour | (alpha << 24);
  // White is neutral in that product, so the next call computes 100 * 255 / 255 = 100 again and
  // the colour does not darken from frame to frame.
  gradient->topColour = gradient->bottomColour = 0xFFFFFFFFu;
}

// The same product as in SetFadeAlpha, for the alpha byte. It gives 255 only when all four colours
// are fully opaque, and 0 without a gradient, so a missing fade never counts as opaque.
std::uint32_t GameModeGUIBase::FadeAlpha() const {
  const auto* gradient = kiv::Cast<GradientWidget>(fadeScreen.get());
  if (!gradient) return 0;
  const double first = (AlphaOf(gradient->leftColour) + AlphaOf(gradient->rightColour)) / 2.0 / 255.0;
  const double second = (AlphaOf(gradient->topColour) + AlphaOf(gradient->bottomColour)) / 2.0 / 255.0;
  return static_cast<std::uint32_t>(first * second * 255.0);
}

bool GameModeGUIBase::IsFadeOpaque() const { return FadeAlpha() == 255; }

// Starts the end fade: hides the HUD, slows the game toward the target and shows the fade fully
// transparent. From there Update raises the opacity as the time scale falls.
void GameModeGUIBase::BeginEndFade() {
  if (Stat(15) != 0) {
    if (AbilitiesMgr* abilities = RunnerAbilities()) abilities->StartBonusEffect();
  }
  SetHudVisible(false, false);
  // The flag is turned off once the slowdown is set, so a second call during the fade does not
  // start it again. RestoreNormalTime turns it back on.
  if (time_.AcceptsTimeScale()) {
    const GlobalParams* params = GlobalParams::Instance();
    const float target = params ? params->winFadeTargetSlow : 0.0f;
    const auto period = static_cast<std::int32_t>(params ? params->winFadePeriod : 0u);
    time_.SetTimeScale(period, false, target, 0.0f);
    time_.SetAcceptsTimeScale(false);
  }
  // Comes before the fade is shown. Alpha left at 255 by an earlier fade would cover the screen at
  // once, and Update would skip the fade as already opaque.
  SetFadeAlpha(0);
  if (fadeScreen) {
    fadeScreen->SetVisible(true);
    fadeScreen->SetEnabled(true);
  }
}

// Ends the slowdown for both a finished and a cancelled fade. The bonus effect is stopped even if
// BeginEndFade did not start it.
void GameModeGUIBase::RestoreNormalTime() {
  if (AbilitiesMgr* abilities = RunnerAbilities()) abilities->StopBonusEffect();
  time_.SetTimeScale(0, true, 1.0f, 1.0f);
  time_.SetAcceptsTimeScale(true);
}

// Drops the fade at any point and puts time back. The HUD and pause button hidden by BeginEndFade
// are not touched here; SetHudVisible brings them back.
void GameModeGUIBase::CancelEndFade() {
  RestoreNormalTime();
  SetFadeAlpha(0);
  if (fadeScreen) {
    fadeScreen->SetVisible(false);
    fadeScreen->SetEnabled(false);
  }
}

void GameModeGUIBase::PressAction() {
  if (InGameplay()) {
    if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->ForwardPress();
  }
  // Sent in every application mode, while the runner gets the press only during gameplay.
  actionSignal.Emit();
}

void GameModeGUIBase::ReleaseAction() {
  if (!InGameplay()) return;
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->ForwardRelease();
}
