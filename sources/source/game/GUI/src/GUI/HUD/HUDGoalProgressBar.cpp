/*
 * Draws the star-goal bars of the run's HUD, each a row of stars with one progress segment before
 * each star. A bar's Update first tests the goals' conditions, then reads the statistics or the
 * boss's health and hands the value to SetProgress, which completes stars, plays the sound and
 * spreads the value over the segments. Segments turn their counts into stretch factors and start a
 * completion movie when full. The widgets belong to the scene and are found by name, so copies of
 * a bar share them and bind to them anew. Progress moves only in the active state; failed or
 * disabled bars stand still.
 */
#include "GUI/HUD/HUDGoalProgressBar.h"

#include <cmath>

#include "Characters/CharactersManager.h"
#include "GUI/HUD/HudText.h"
#include "GUI/HUD/HudWidgets.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "GameModes/GameModeNormalSP.h"
#include "core/Log.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Profile/MgrStatistics.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "text/SafeFormat.h"

namespace {

struct KindRow {
  const char* icon;   // null: none
  const char* sound;  // the star sound's key
  bool showText;
};
// Indexed by goal type, so the order of the rows has to follow the type values. Each row needs a
// sound key, because SetProgress builds a string from it without a null check, while a null icon
// is tested for.
constexpr KindRow kKinds[9] = {
    {"m_collect_x_rings", "ui_goalCollectStar", true},
    {"m_perfect_run", "ui_goalPerfectRunStar", false},
    {"m_defeat_boss_taking_no_damage", "ui_goalPerfectBossDefeatedStar", false},
    {"m_reach_distance", "ui_goalDistanceStar", true},
    {nullptr, "ui_goalFinishLineStar", false},
    {"m_kill_x_enemies", "ui_goalDefeatStar", true},
    {nullptr, "ui_goalBonusLevelStar", false},
    {"m_collect_all_rings", "ui_goalCollectAllStar", false},
    {"m_defeat_boss", "ui_goalBossDefeatedStar", false},
};

// Gives null for a type outside 0 to 8, which callers take as no icon and no sound.
const KindRow* RowOf(std::int32_t kind) { return kind >= 0 && kind < 9 ? &kKinds[kind] : nullptr; }

// A statistic cut down to whole units, so 12.9 reads as 12. A missing manager, a negative value or
// a NaN gives 0, which also keeps the cast to unsigned defined.
std::uint32_t Stat(std::int32_t kind) {
  const MgrStatistics* stats = MgrStatistics::Instance();
  const float v = stats ? stats->GetStat(kind) : 0.0f;
  return v > 0.0f ? static_cast<std::uint32_t>(v) : 0u;
}

// False without a current level, and the outputs are then left untouched, so callers start them at
// 0.
bool BossHealth(std::uint32_t& full, std::uint32_t& left) {
  const GameLevel* level = GameLevel::Current();
  return level && level->Mode().BossHealth(full, left);
}

}  // namespace

// ---- TimedProgressBar

TimedProgressBar::TimedProgressBar(const TimedProgressBar& other) { Refresh(other); }

// Moves like a copy: the movie's listener captures this, so the new object has to connect its own.
// A vector of segments that grows depends on it.
TimedProgressBar::TimedProgressBar(TimedProgressBar&& other) noexcept { Refresh(other); }

TimedProgressBar::~TimedProgressBar() { DisconnectMovie(); }

TimedProgressBar& TimedProgressBar::operator=(const TimedProgressBar& other) {
  if (this != &other) Refresh(other);
  return *this;
}

TimedProgressBar& TimedProgressBar::operator=(TimedProgressBar&& other) noexcept {
  if (this != &other) Refresh(other);
  return *this;
}

// Finds the parts in the panel and puts the animations back to their start: the hide sequence
// stopped, the completion movie paused at 0 and hidden. Binding a second bar to the same panel
// takes the movie's end away from the first.
void TimedProgressBar::Bind(const std::shared_ptr<WidgetContainer>& panel) {
  root = panel;
  current = hud::Find<Widget>(root.get(), "g_current");
  spring = hud::Find<Widget>(root.get(), "hs_spring");
  hideSequence = hud::Find<SequenceContainer>(root.get(), "sc_hide");
  DisconnectMovie();
  completionMovie = nullptr;
  if (hideSequence) {
    hideSequence->SetVisible(true);
    // Stop rewinds to the start of the direction of travel: the end of a reversed sequence.
    hideSequence->Stop();
    completionMovie = hud::Find<MovieWidget>(hideSequence.get(), "m1");
  }
  if (completionMovie) {
    SpriteDesc& movie = completionMovie->GetMovie();
    // Paused doubles as the mark that the movie has not been started; Update starts it only while
    // this is set.
    movie.time = 0;
    movie.paused = 1;
    movie.loop = 0;
    completionMovie->SetVisible(false);
    // The last bar bound to the panel is the one that hides it.
    completionMovie->OnFinished->DisconnectAll();
    // Kept beside the handle so that DisconnectMovie can take the listener away later without
    // holding the widget.
    movieEnd_ = completionMovie->OnFinished;
    movieEndHandle_ =
        completionMovie->OnFinished->Connect([this](const std::shared_ptr<Widget>&) { OnCompletionMovieEnded(); });
  }
  backgroundMovie = hud::Find<MovieWidget>(root.get(), "m_bg");
  if (backgroundMovie) backgroundMovie->SetVisible(false);
  Update();
}

// Splits the width between the fill and the spring, whose factors add up to 100: 30 of 120 gives
// 25 and 75. An elapsed of 0 counts as empty even when total is 0, so a segment without length
// neither fills nor plays its movie.
void TimedProgressBar::Update() {
  if (current && spring) {
    float p = 0.0f;
    if (elapsed == 0) {
      p = 0.0f;
    } else if (total != 0 && elapsed < total) {
      p = static_cast<float>(elapsed) / static_cast<float>(total) * 100.0f;
    } else {
      p = 100.0f;
      // Testing paused lets a full bar be updated every frame without rewinding the movie while it
      // plays.
      if (completionMovie && completionMovie->GetMovie().paused) {
        completionMovie->GetMovie().time = 0;
        completionMovie->GetMovie().paused = 0;
        completionMovie->SetVisible(true);
        if (backgroundMovie) backgroundMovie->SetVisible(true);
      }
    }
    current->SetStretchFactor(p);
    spring->SetStretchFactor(100.0f - p);
  }
  if (root) root->Update(0);
}

void TimedProgressBar::Refresh(const TimedProgressBar& other) {
  // other may be this bar's own source of counts only until Bind: read them first.
  const std::shared_ptr<WidgetContainer> panel = other.root;
  const std::uint32_t otherElapsed = other.elapsed;
  const std::uint32_t otherTotal = other.total;
  Bind(panel);
  elapsed = otherElapsed;
  total = otherTotal;
  Update();
}

// Locking covers a movie already destroyed together with its event. It may be called again, as the
// second call finds nothing to lock.
void TimedProgressBar::DisconnectMovie() {
  if (const std::shared_ptr<WidgetEventBase> event = movieEnd_.lock()) event->Disconnect(movieEndHandle_);
  movieEnd_.reset();
  movieEndHandle_ = 0;
}

void TimedProgressBar::OnCompletionMovieEnded() {
  // Runs once: the movie's end listeners go with it.
  DisconnectMovie();
  if (completionMovie) completionMovie->OnFinished->DisconnectAll();
  // Bind left the sequence stopped at its start; letting it go here hides the panel only after the
  // movie has played.
  if (hideSequence) hideSequence->SetPaused(false);
}

// ---- MissionHudItem

MissionHudItem::MissionHudItem(const std::shared_ptr<WidgetContainer>& star) : root(star) {
  const std::shared_ptr<WidgetContainer> body = hud::FindDirect<WidgetContainer>(root.get(), "mc_star");
  if (body) {
    completed = hud::Find<SequenceContainer>(body.get(), "sc_completed");
    pending = hud::Find<WidgetContainer>(body.get(), "mc_disabled");
    failed = hud::Find<SequenceContainer>(body.get(), "sc_failed");
  }
  glow = hud::Find<SequenceContainer>(root.get(), "sc_star_glow");
  const std::shared_ptr<WidgetContainer> text = hud::FindDirect<WidgetContainer>(root.get(), "mc_text");
  labelActive = hud::FindDirect<LabelWidget>(text.get(), "txt_enabled");
  labelDone = hud::FindDirect<LabelWidget>(text.get(), "txt_disabled");
  SetTarget(0);
  SetState(kPending);
}

void MissionHudItem::SetTarget(std::int32_t value) {
  target = value;
  const kiv::String number = hud_text::Number(value);
  hud::SetText(labelActive.get(), number);
  hud::SetText(labelDone.get(), number);
}

// Switches both labels whatever the state is; the next SetState picks the one that suits the
// state.
void MissionHudItem::SetShowText(bool show) {
  showText = show;
  hud::Show(labelActive.get(), show);
  hud::Show(labelDone.get(), show);
}

// Shows the one look that fits the state and restarts its animations, so setting the same state
// again plays them again. The active label goes with pending, the done label with completed and
// failed, and neither shows while showText is off.
void MissionHudItem::SetState(std::int32_t value) {
  state = value;
  const bool isPending = value == kPending, isCompleted = value == kCompleted, isFailed = value == kFailed;
  hud::Show(completed.get(), isCompleted);
  if (isCompleted) hud::Restart(completed.get());
  hud::Show(pending.get(), isPending);
  hud::Show(failed.get(), isFailed);
  if (isFailed) hud::Restart(failed.get());
  hud::Show(glow.get(), isCompleted);
  if (isCompleted) hud::Restart(glow.get());
  hud::Show(labelActive.get(), isPending && showText);
  hud::Show(labelDone.get(), (isCompleted || isFailed) && showText);
}

// ---- HUDGoalProgressBar

HUDGoalProgressBar::HUDGoalProgressBar(const std::shared_ptr<WidgetContainer>& barRoot, GameTime& time) : time_(time) {
  Bind(barRoot);
  SetGoalType(0);
  SetState(kActive);
}

// Binds to the other bar's widgets instead of copying its segments, so that this bar's segments
// hold their own movie connections.
HUDGoalProgressBar::HUDGoalProgressBar(const HUDGoalProgressBar& other) : time_(other.time_) {
  Bind(other.root);
  // Set directly, since SetState would also rewrite progress and the stars.
  state = other.state;
  for (std::size_t i = 0; i < stars.size() && i < other.stars.size(); ++i) {
    MissionHudItem& star = stars[i];
    const MissionHudItem& from = other.stars[i];
    star.SetTarget(from.target);
    // Goes before SetState, which reads it to choose the label.
    star.showText = from.showText;
    star.SetState(from.state);
    if (star.labelActive && from.labelActive) star.labelActive->SetVisible(from.labelActive->IsVisible());
    if (star.labelDone && from.labelDone) star.labelDone->SetVisible(from.labelDone->IsVisible());
  }
  SetProgress(other.progress);
  SetGoals(other.goals);
}

void HUDGoalProgressBar::Bind(const std::shared_ptr<WidgetContainer>& barRoot) {
  root = barRoot;
  stars.clear();
  segments.clear();
  if (!root) return;
  const WidgetContainer* r = root.get();
  icons = hud::FindDirect<WidgetContainer>(r, "mc_mission_icon");
  iconsDisabled = hud::FindDirect<WidgetContainer>(r, "mc_mission_icon_disabled");
  iconBackground = hud::FindDirect<WidgetContainer>(r, "mc_icon_bg");
  const std::shared_ptr<WidgetContainer> starBox = hud::FindDirect<WidgetContainer>(r, "mc_stars");
  const std::shared_ptr<WidgetContainer> barBox = hud::FindDirect<WidgetContainer>(r, "mc_progress_bars");
  if (!starBox || !barBox) return;
  // Stars and segments are numbered in pairs from 0. The first number lacking either one ends the
  // search, which keeps both vectors the same length and index i of one matching index i of the
  // other.
  for (std::int32_t n = 0;; ++n) {
    const kiv::String starName = kiv::SafeFormat("mc_star_%d", n);
    const kiv::String barName = kiv::SafeFormat("hc_progress_bar_%d", n);
    const std::shared_ptr<WidgetContainer> star = hud::FindDirect<WidgetContainer>(starBox.get(), starName.CStr());
    const std::shared_ptr<WidgetContainer> bar = hud::FindDirect<WidgetContainer>(barBox.get(), barName.CStr());
    if (!star || !bar) break;
    stars.emplace_back(star);
    segments.emplace_back();
    segments.back().Bind(bar);
  }
}

// Goals hold running totals while segments hold the steps between them: goals of 50, 120 and 200
// give segments of 50, 70 and 80. A goal not above the one before it gives a segment of 0. The
// first goal's type stands for the whole bar. The closing check may disable or fail the bar at
// once.
void HUDGoalProgressBar::SetGoals(const std::vector<StarGoal>& list) {
  goals = list;
  for (std::size_t i = 0; i < stars.size() && i < goals.size(); ++i) {
    stars[i].SetTarget(goals[i].n);
    stars[i].SetState(MissionHudItem::kPending);
    if (i < segments.size()) {
      const std::int32_t before = i == 0 ? 0 : goals[i - 1].n;
      const std::int32_t total = goals[i].n - before;
      segments[i].total = total > 0 ? static_cast<std::uint32_t>(total) : 0u;
      segments[i].elapsed = 0;
      segments[i].Update();
    }
  }
  SetGoalType(goals.empty() ? kNoKind : goals.front().type);
  CheckConditions();
}

void HUDGoalProgressBar::SetGoalType(std::int32_t type) {
  goalType = type;
  for (const KindRow& row : kKinds) {
    if (!row.icon) continue;
    hud::Show(hud::Find<Widget>(icons.get(), row.icon).get(), false);
    hud::Show(hud::Find<Widget>(iconsDisabled.get(), row.icon).get(), false);
  }
  const KindRow* row = RowOf(type);
  if (row && row->icon) {
    hud::Show(hud::Find<Widget>(icons.get(), row->icon).get(), true);
    hud::Show(hud::Find<Widget>(iconsDisabled.get(), row->icon).get(), true);
  }
  const bool show = type == kCollect || type == kDistance || type == kDefeat;
  for (MissionHudItem& star : stars) star.SetShowText(show);
}

// Hides all backgrounds and both icon sets first, so that only those of the new state remain. The
// segments are redrawn last because failing and disabling change progress.
void HUDGoalProgressBar::SetState(std::int32_t value) {
  state = value;
  const WidgetContainer* bg = iconBackground.get();
  const std::shared_ptr<Widget> active = hud::FindDirect<Widget>(bg, "m_bg_active");
  const std::shared_ptr<Widget> failedBg = hud::FindDirect<Widget>(bg, "m_bg_failed");
  const std::shared_ptr<Widget> disabledBg = hud::FindDirect<Widget>(bg, "m_bg_disabled");
  for (Widget* w : {active.get(), failedBg.get(), disabledBg.get(), static_cast<Widget*>(icons.get()),
                    static_cast<Widget*>(iconsDisabled.get())})
    hud::Show(w, false);
  if (value == kFailed) {
    hud::Show(failedBg.get(), true);
    // A lone star fails even if it was completed, and its bar empties.
    if (stars.size() == 1) {
      progress = 0;
      stars[0].SetState(MissionHudItem::kFailed);
    } else {
      std::size_t after = 0;
      progress = 0;
      // Looks from the end for the last completed star; it and those before it are kept, and
      // progress drops back to its target. With targets 50, 120 and 200 and a progress of 130,
      // progress becomes 120 and only the third star fails.
      for (std::size_t i = stars.size(); i-- > 0;) {
        if (stars[i].state == MissionHudItem::kCompleted) {
          after = i + 1;
          progress = static_cast<std::uint32_t>(std::max(stars[i].target, 0));
          break;
        }
      }
      for (std::size_t i = after; i < stars.size(); ++i) stars[i].SetState(MissionHudItem::kFailed);
    }
    hud::Show(icons.get(), true);
  } else if (value == kDisabled) {
    hud::Show(disabledBg.get(), true);
    hud::Show(iconsDisabled.get(), true);
    progress = 0;
    for (MissionHudItem& star : stars) star.SetState(MissionHudItem::kPending);
  } else if (value == kActive) {
    hud::Show(active.get(), true);
    for (MissionHudItem& star : stars)
      if (star.state != MissionHudItem::kCompleted) star.SetState(MissionHudItem::kPending);
    hud::Show(icons.get(), true);
  }
  UpdateSegments();
}

void HUDGoalProgressBar::SetProgress(std::uint32_t value) {
  if (state != kActive) return;
  progress = value;
  bool completedNow = false;
  for (MissionHudItem& star : stars) {
    // Only pending stars complete, so the animation runs once and a falling value takes no star
    // back. Without the test for 1, a star still at target 0 would complete at once, and a
    // negative target would turn huge in the cast.
    if (star.state == MissionHudItem::kPending && star.target >= 1 &&
        static_cast<std::uint32_t>(star.target) <= value) {
      star.SetState(MissionHudItem::kCompleted);
      completedNow = true;
    }
  }
  // One sound for the call, even when the value passes several stars together.
  if (completedNow) {
    if (const KindRow* row = RowOf(goalType)) {
      time_.PlaySound(kiv::String(row->sound));
    } else {
      KIV_LOG(kiv::kLogWarning, "[HUDGoalProgress] Couldn't find sound for goal type %s", "");
    }
  }
  UpdateSegments();
}

// Fills the segments from the first on: 130 over 50, 70 and 80 gives 50, 70 and 10. What exceeds
// the last segment is dropped.
void HUDGoalProgressBar::UpdateSegments() {
  std::uint32_t rest = progress;
  for (TimedProgressBar& segment : segments) {
    if (rest >= segment.total) {
      segment.elapsed = segment.total;
      rest -= segment.total;
    } else {
      segment.elapsed = rest;
      rest = 0;
    }
    segment.Update();
  }
}

// False when a goal rules out the running character (the bar becomes disabled) or its time has run
// out (the bar fails). One such goal settles the whole bar, and Update then does nothing until the
// state is active again.
bool HUDGoalProgressBar::CheckConditions() {
  // The running character: the roster's current one, with its team and type (a character the roster
  // does not describe: team 0, type its id modulo 3).
  std::int32_t id = 0, team = 0, type = 0;
  const CharactersManager* roster = CharactersManager::Instance();
  id = roster ? roster->GetCurrentCharacterId() : 0;
  type = id % 3;
  if (const CharacterInfo* info = roster ? roster->GetCharacterInfo(id) : nullptr) {
    team = info->team;
    type = info->type;
  }
  std::int64_t used = 0;
  if (const GameModeNormalSP* mode = GameModeNormalSP::Instance()) {
    const double remaining = static_cast<double>(mode->remainingMs) * 0.001;
    // With a time limit, the time used is the limit less what remains; with a limit of about 0,
    // remainingMs itself is taken as the time used. A limit of 90 with 30500 ms left gives 59.5,
    // cut to 59.
    used = std::fabs(mode->timeLimitS) <= 1.1920929e-7f ? static_cast<std::int64_t>(remaining)
                                                        : static_cast<std::int64_t>(mode->timeLimitS - remaining);
  }
  for (std::size_t i = 0; i < goals.size() && i < stars.size(); ++i) {
    // Ends at the first star no longer pending, so goals behind a completed star are not tested.
    if (stars[i].state != MissionHudItem::kPending) break;
    const StarGoal& goal = goals[i];
    // The value 4 in type or team and kNoCharacter in the id accept everyone.
    if ((goal.characterType != 4 && goal.characterType != type) || (goal.team != 4 && goal.team != team) ||
        (goal.characterId != CharactersManager::kNoCharacter && goal.characterId != id)) {
      SetState(kDisabled);
      return false;
    }
    // Whole seconds are compared, so a goal of 59 holds through 59.9 s and fails at 60.
    if (!goal.noTime && goal.timeS < used) {
      SetState(kFailed);
      return false;
    }
  }
  return true;
}

void HUDGoalProgressBar::Update() {
  if (state != kActive || !CheckConditions()) return;
  std::uint32_t v = 0;
  switch (goalType) {
    case kCollect:
      v = Stat(2);
      break;
    case kDistance:
      v = Stat(11);
      break;
    case kDefeat:
      v = Stat(14);
      break;
    case kCollectAll:
      v = Stat(3);
      break;
    case kPerfectRun:
    case kPerfectBoss:
      // Either of these two statistics above 0 ends a perfect goal for good, before its progress
      // is read.
      if (Stat(16) != 0 || Stat(17) != 0) {
        SetState(kFailed);
        return;
      }
      if (goalType == kPerfectRun) {
        v = Stat(11);
        break;
      }
      [[fallthrough]];
    case kBossDefeated: {
      std::uint32_t full = 0, left = 0;
      // Progress is the health the boss has lost: 8 full with 5 left gives 3. The test keeps the
      // unsigned difference from wrapping.
      if (BossHealth(full, left)) v = full > left ? full - left : 0;
      break;
    }
    // Types without a case stay at 0; their stars are completed through CompleteStar.
    default:
      break;
  }
  if (v != progress) SetProgress(v);
}

// Replaces the targets of goals that ask for the whole of something, whose size comes from the
// level and not from the goal. It has to follow SetGoals, which writes the goals' own numbers. New
// segment lengths show at the next UpdateSegments.
void HUDGoalProgressBar::RefreshTargets() {
  std::uint32_t target = 0;
  switch (goalType) {
    case kPerfectRun:
      if (const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
        const float length = chunks->CurrentTrack().levelLength;
        target = length > 0.0f ? static_cast<std::uint32_t>(length) : 0u;
      }
      break;
    case kPerfectBoss:
    case kBossDefeated: {
      std::uint32_t full = 0, left = 0;
      if (BossHealth(full, left)) target = full;
      break;
    }
    case kCollectAll:
      target = Stat(4);
      break;
    default:
      break;
  }
  // Zero means the size is not known or the type has none, and the present targets stay.
  if (target == 0) return;
  for (MissionHudItem& star : stars) star.SetTarget(static_cast<std::int32_t>(target));
  for (TimedProgressBar& segment : segments) segment.total = target;
}

// Completes a star without regard to its target, leaving progress, segments and sound alone. An
// index past the last star is ignored.
void HUDGoalProgressBar::CompleteStar(std::size_t index) {
  if (index < stars.size() && state != kDisabled) stars[index].SetState(MissionHudItem::kCompleted);
}
