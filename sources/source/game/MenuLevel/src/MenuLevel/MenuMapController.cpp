/*
 * Runs one location's map as a state machine: its levels, the figure that walks between them and
 * the path decorations that rise. Setup builds the levels, a graph of waypoints and a schedule of
 * decorations, then picks the first state; UpdateState does that state's work each time it is
 * called, and ChangeState enters the next one at once or after a delay. FindRoute or WalkFromEntry
 * plans a walk, StartMovement turns its points into a path and AdvanceMovement steps along it.
 * Routes and schedule hold indices into nodes_, so Reset drops them all together and has to run
 * before Setup builds another map.
 */
#include "MenuLevel/MenuMapController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "Cameras/BaseCamera.h"
#include "Characters/CharactersManager.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/CameraEntity.h"
#include "Entities/Deco.h"
#include "Entities/GlobalParams.h"
#include "Entities/LevelDef.h"
#include "Entities/MenuMap/MenuMapCharacterConfig.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "Entities/Waypoint.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/LevelFrameState.h"
#include "GameModes/CameraMgr.h"
#include "Input/InputManager.h"
#include "Paths/Path.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "core/KivString.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "scene/Model.h"

namespace {

// The gap between 1 and the next larger float. It serves as the threshold for zero and, scaled, as
// the smallest change AdvanceMovement takes for motion.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr std::int32_t kCameraPriority = 8;
constexpr std::uint32_t kPathSettingsWord = 0x44555555;
// ShowMapCharacter tries the ids 0 to 8, so a character with id 9 would need this raised to
// appear.
constexpr std::int32_t kCharacterCount = 9;
const float kUp[3] = {0, 0, 1};

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A vector no longer than kEpsilon is left as it is, which avoids a division by zero; the result
// is then not of unit length.
void Normalize(float v[3]) {
  const float length = Length(v);
  if (length <= kEpsilon) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

// The rotation whose rows are x = normalised (up x d), y = -d, z = d x x.
void RotationAlong(const float direction[3], float out[4]) {
  float x[3];
  // For direction (1, 0, 0) this gives x = (0, 1, 0), y = (-1, 0, 0) and z = (0, 0, 1). x is
  // normalised because up x d gets shorter as the direction gets steeper; the direction itself is
  // expected at unit length, since y and z are built from it unscaled.
  Cross(kUp, direction, x);
  Normalize(x);
  const float y[3] = {-direction[0], -direction[1], -direction[2]};
  float z[3];
  Cross(direction, x, z);
  kiv::Quaternion::FromRotationRows(x, y, z, out);
}

MissionManager* Missions() { return MissionManager::Instance(); }

// The configuration stays owned by the level definition, so the pointer is only borrowed. Without
// a definition it is null, and the callers fall back on defaults or do nothing.
MenuLevelConfig* MenuConfig() {
  LevelDef* definition = LevelDef::Instance();
  return definition ? definition->menuLevel.get() : nullptr;
}

CameraMgr* LevelCameras() {
  GameLevel* level = GameLevel::Current();
  return level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
}

// 0 stands for no waypoint, which is why LevelOfWaypoint checks that a level has one before it
// compares ids.
std::uint32_t IdOf(const Waypoint* waypoint) { return waypoint ? waypoint->GetInstanceId() : 0; }

}  // namespace

// The table is read by the enum's number: a new state needs its name at the same position and the
// bound of 10 raised. A number outside the table gives an empty text, so logging an odd state does
// no harm.
const char* MenuMapController::StateName(State state) {
  static const char* const kNames[] = {"Undefined",
                                       "Idle",
                                       "Moving",
                                       "MovementFinishDelay",
                                       "Winning",
                                       "StarsObtaining",
                                       "DiscoveringNewPath",
                                       "MovingToUnlockedMission",
                                       "MovingToUnlockedLocation",
                                       "MovingToUnlockedMissionOfUnlockedLocation"};
  const auto value = static_cast<std::int32_t>(state);
  return value >= 0 && value < 10 ? kNames[value] : "";
}

MenuMapController::MenuMapController(MenuMapScreen* screen) : screen_(screen) {
  if (!screen_) {
    static NullMenuMapScreen absent;
    screen_ = &absent;
  }
}

// The levels point back at this controller and the character signal holds a callback on it; Reset
// undoes both before the object goes.
MenuMapController::~MenuMapController() { Reset(); }

// ---- State

void MenuMapController::ChangeState(State state, std::vector<std::function<void()>> callbacks, float delay) {
  // A request for the present state is dropped whole, with its callbacks and its delay, so a
  // caller cannot count on a callback unless the state really changes.
  if (state == state_) {
    KIV_LOG(kiv::kLogInfo, "Attemp to change state to '%s'. But we already in this state!", StateName(state_));
    return;
  }
  // state_ stays as it is until UpdateState has counted the delay down. There is room for one
  // pending change: a second delayed request replaces the first together with its callbacks.
  if (delay > 0.0f) {
    auto change = std::make_unique<PendingStateChange>();
    change->delay = delay;
    change->target = state;
    change->callbacks = std::move(callbacks);
    pending_ = std::move(change);
    KIV_LOG(kiv::kLogInfo, "Requested state changing from '%s' to '%s' after '%3.3f' sec.", StateName(state_),
            StateName(state), static_cast<double>(delay));
    return;
  }
  // The state is set before the callbacks run, so that a callback may itself change state.
  // OnStarsShown does this to get out of Undefined.
  state_ = state;
  KIV_LOG(kiv::kLogInfo, "Change state to '%s'", StateName(state_));
  for (const std::function<void()>& callback : callbacks) {
    if (callback) callback();
  }
}

// The value is also kept in enabled_, because Setup hands it to levels that are built later.
void MenuMapController::SetEnabled(bool enabled) {
  enabled_ = enabled;
  for (MenuMapLevel* level : levels_) level->SetUpdateEnabled(enabled);
  if (figure_) figure_->SetUpdateEnabled(enabled);
}

// A pending change is counted down before the pause screen is looked for, so delays go on and
// their callbacks fire under that screen, while the work of the state itself waits.
void MenuMapController::UpdateState() {
  const LevelFrameState& frame = LevelFrameState::Instance();
  if (pending_) {
    pending_->delay -= frame.frameTimeS;
    // A remainder within kEpsilon of 0 counts as elapsed, so a rounding rest does not cost another
    // frame.
    if (pending_->delay < 0.0f || std::fabs(pending_->delay) <= kEpsilon) {
      // The change is taken out of pending_ first, because a callback may schedule the next
      // delayed change there. The callbacks are run here and not passed to ChangeState, so they
      // are called even if the target state is already held.
      std::unique_ptr<PendingStateChange> change = std::move(pending_);
      ChangeState(change->target, {}, 0.0f);
      for (const std::function<void()>& callback : change->callbacks) {
        if (callback) callback();
      }
    }
  }
  if (ScreenGroup* group = ScreenGroup::Instance(); group && group->FindScreen(kPauseScreenId, 2)) return;

  MenuLevelConfig* config = MenuConfig();
  MissionManager* missions = Missions();
  switch (state_) {
    case State::Idle:
      break;
    case State::Moving:
      AdvanceMovement();
      break;
    case State::MovementFinishDelay:
      // A pending change means the delay is already running. Without this test each call would
      // request it again and start the delay from its full length.
      if (pending_) break;
      if (missions && missions->GetAnimateLocationUnlock()) {
        // The unlock is marked as handled before the screen is asked to move on, so the request is
        // not repeated from here. kFlagNewLocation is what makes Setup begin with the walk in from
        // the left.
        missions->ClearLocationUnlockAnimation();
        screen_->NextLocation(kFlagNewLocation);
      } else {
        ChangeState(State::Idle, {[this] { OnArrived(); }}, config ? config->mainCharacterDelayPrerun : 1.0f);
      }
      break;
    case State::Winning: {
      PlayFigureAnimation(MenuMapCharacterConfig::kWinning, false);
      if (Deco* deco = kiv::Cast<Deco>(figure_); deco && deco->GetModel()) {
        const kiv::scene::AnimPlayer& player = deco->GetModel()->PrimaryPlayer();
        // The animation's frames are counted as milliseconds: 500 to 3000 lasts 2.5 s. starsWait_
        // already holds the longest time a level reported in Setup, and the longer of the two
        // wins, so neither is cut off.
        const float seconds = static_cast<float>(player.endFrame - player.startFrame) / 1000.0f;
        starsWait_ = std::max(starsWait_, seconds);
      }
      ChangeState(State::StarsObtaining);
      break;
    }
    case State::StarsObtaining:
      if (pending_) break;
      // Undefined is only a stepping stone. OnStarsShown is called right after it is entered and
      // picks the real next state, before the switch below sees the state again.
      ChangeState(State::Undefined, {[this] { OnStarsShown(); }}, starsWait_);
      // A wait of 0 or less cannot be scheduled: the stars are shown at once.
      if (!pending_) ChangeState(State::Undefined, {[this] { OnStarsShown(); }});
      break;
    case State::DiscoveringNewPath:
      DiscoverNewPaths();
      break;
    case State::MovingToUnlockedMission: {
      // The goal is kept as a waypoint id and looked up only now. No goal, or an id that is not in
      // the graph, ends in Idle without a walk.
      const std::uint16_t target = pendingTarget_ ? NodeOfId(*pendingTarget_) : kNoNode;
      if (target == kNoNode) {
        ChangeState(State::Idle);
        break;
      }
      WalkTo(target, 0, config ? config->mainCharacterMovementDuration : 0.0f);
      break;
    }
    case State::MovingToUnlockedLocation: {
      MenuMapConfig* location = LocationConfig();
      // A location without this transition gives kNoNode. WalkTo then leaves the figure where it
      // is and calls OnArrived, which turns the input back on that OnStarsShown had switched off.
      WalkTo(FindNode(location ? location->transitionToRight : nullptr), 1,
             config ? config->mainCharacterMovementSpeedToUnlockedLocation : 0.0f);
      break;
    }
    case State::MovingToUnlockedMissionOfUnlockedLocation: {
      MenuMapConfig* location = LocationConfig();
      Waypoint* entry = location ? location->transitionFromLeft : nullptr;
      MenuMapLevel* first = missions ? LevelOfMission(missions->GetFirstMissionOfLocation(location_)) : nullptr;
      const std::uint16_t target = first ? FindNode(first->waypoint) : kNoNode;
      const float speed = config ? config->mainCharacterMovementSpeedToUnlockedLocation : 0.0f;
      // Three things are needed here: an entry, an entry that is not a node yet, and a goal that
      // is one. In the other cases WalkTo below plans the walk from currentNode_.
      if (entry && FindNode(entry) == kNoNode && target != kNoNode) {
        // An entry outside the graph: along its chain into the graph, then on to the mission.
        const std::vector<float> points = WalkFromEntry(entry, target);
        if (!points.empty()) {
          targetNode_ = target;
          StartMovement(points, 1, speed);
          break;
        }
      }
      // Setup stood the figure at the current mission. With the entry in the graph, the walk has
      // to start from the entry instead.
      if (FindNode(entry) != kNoNode) currentNode_ = FindNode(entry);
      WalkTo(target, 1, speed);
      break;
    }
    default:
      KIV_LOG(kiv::kLogError, "Unhandled state - '%s'!", StateName(state_));
      break;
  }
}

// Plans from currentNode_ to the target and starts the walk. kNoNode on either side is out of
// range for FindRoute and gives an empty route, so callers may pass a failed lookup straight on.
void MenuMapController::WalkTo(std::uint16_t target, std::int32_t mode, float value) {
  const Route route = FindRoute(currentNode_, target);
  if (route.empty()) {
    // No way there: the figure stands at the target (when there is one) and the map rests.
    // The arrival is announced all the same, so that input switched off for the walk comes back.
    if (target != kNoNode) {
      targetNode_ = target;
      currentNode_ = target;
      PlaceFigure(nodes_[target].waypoint->GetPosition());
    }
    KIV_LOG(kiv::kLogWarning, "[MenuMapController] No route in state '%s': the figure stays at its goal",
            StateName(state_));
    ChangeState(State::Idle, {[this] { OnArrived(); }});
    return;
  }
  targetNode_ = target;
  // currentNode_ jumps to the goal when the walk begins, not when it ends; the next route is
  // therefore planned from where the figure is going to stand.
  currentNode_ = route.back();
  StartMovement(RoutePositions(route), mode, value);
}

// Lets the closed nodes of the new paths appear one after another. schedule_ maps a start time to
// the nodes that begin then, each with its tween, and pathClock_ is the time all of them share. An
// entry is cleared once its nodes are done; when none is left, or none was there, the walk to the
// unlocked mission follows.
void MenuMapController::DiscoverNewPaths() {
  const LevelFrameState& frame = LevelFrameState::Instance();
  pathClock_ += frame.frameTimeS;
  bool emptied = false;
  if (!schedule_.empty()) {
    for (auto& [start, entry] : schedule_) {
      // The loop relies on the entries coming in order of start time: the first one still ahead
      // ends the pass.
      if (start > pathClock_) break;
      // Counted afresh on each pass, so an entry is finished only when all its nodes report done
      // in the same pass.
      std::size_t done = 0;
      for (auto& [index, tween] : entry) {
        MapNode& node = nodes_[index];
        if (node.levelNode) {
          // Once: an entry that waits for a rising decoration visits its level node again.
          MenuMapLevel* level = node.open ? nullptr : LevelOfWaypoint(IdOf(node.waypoint));
          if (level) level->PlayStateChange(MenuMapLevel::kUnlocked);
          node.open = true;
          ++done;
          continue;
        }
        // The value from before the step is remembered because the tween may end in this very
        // pass. The decoration is then still moved to its final place, and the node opens one pass
        // later.
        const bool wasActive = tween->active;
        if (tween->active) {
          tween->elapsedMs += static_cast<std::int32_t>(frame.frameTimeMs);
          if (tween->elapsedMs < tween->durationMs) {
            if (tween->elapsedMs < 0) {
              std::copy(tween->from, tween->from + 3, tween->current);
            } else {
              const float p = static_cast<float>(tween->elapsedMs) / static_cast<float>(tween->durationMs);
              // The rise starts fast and settles slowly: at a quarter of the time, 1 - 0.75^8 is
              // about 0.90 of the way, and at half the time it is over 0.99.
              const float e = 1.0f - std::pow(1.0f - p, 8.0f);
              for (int i = 0; i < 3; ++i) tween->current[i] = tween->from[i] + (tween->to[i] - tween->from[i]) * e;
            }
          } else {
            std::copy(tween->to, tween->to + 3, tween->current);
            tween->active = false;
          }
        }
        const std::shared_ptr<Waypoint::LinkedDeco>& linked = node.waypoint->linkedDeco;
        if (linked && linked->deco) {
          linked->deco->SetPosition(tween->current, 1);
          if (wasActive) continue;
        }
        // A node without a decoration gets here on its first visit; one with a decoration gets
        // here in the pass after its tween has ended.
        node.open = true;
        ++done;
      }
      if (done == entry.size()) {
        entry.clear();
        emptied = true;
      }
    }
    if (!emptied) return;
    // Finished entries are only emptied inside the loop above and erased here, since erasing one
    // there would invalidate the loop's iterator.
    for (auto it = schedule_.begin(); it != schedule_.end();) it = it->second.empty() ? schedule_.erase(it) : ++it;
    if (!schedule_.empty()) return;
  }
  ChangeState(State::MovingToUnlockedMission);
  // Start times count from 0 in each discovery, so the clock goes back as well.
  pathClock_ = 0.0f;
}

// ---- Building

MenuMapConfig* MenuMapController::LocationConfig() const {
  // The lookup depends on location_, which is why Setup stores the location before it asks for the
  // configuration.
  MenuLevelConfig* config = MenuConfig();
  if (!config) return nullptr;
  const auto it = config->locationConfigs.find(location_);
  return it == config->locationConfigs.end() ? nullptr : it->second;
}

MenuMapCharacterConfig* MenuMapController::SelectedCharacterConfig() const {
  MenuLevelConfig* config = MenuConfig();
  CharactersManager* characters = CharactersManager::Instance();
  if (!config) return nullptr;
  // Without a manager the id falls back to 0, as in ShowMapCharacter, so the figure shown and the
  // animations looked up belong to the same character.
  const std::int32_t id = characters ? characters->GetCurrentCharacterId() : 0;
  const auto it = config->characterConfigs.find(id);
  return it == config->characterConfigs.end() ? nullptr : it->second;
}

// Gives the index from the mission's definition, the number that levels carry as missionIndex. A
// current mission without a definition counts as no mission.
std::int32_t MenuMapController::CurrentMissionIndex() const {
  MissionManager* missions = Missions();
  if (!missions) return MenuMapLevel::kNoMission;
  const LevelDefinition* definition = missions->GetMissionDefinition(missions->GetCurrentMission());
  return definition ? definition->index : MenuMapLevel::kNoMission;
}

// Null when no level on this map has the mission, which is normal for a mission of another
// location.
MenuMapLevel* MenuMapController::LevelOfMission(std::int32_t mission) const {
  for (MenuMapLevel* level : levels_) {
    if (level->missionIndex == mission) return level;
  }
  return nullptr;
}

MenuMapLevel* MenuMapController::LevelOfWaypoint(std::uint32_t waypointId) const {
  for (MenuMapLevel* level : levels_) {
    if (level->waypoint && IdOf(level->waypoint) == waypointId) return level;
  }
  return nullptr;
}

std::uint16_t MenuMapController::NodeOfId(std::uint32_t waypointId) const {
  const auto it = nodeById_.find(waypointId);
  return it == nodeById_.end() ? kNoNode : it->second;
}

// Expects the state that Reset leaves behind, since levels and nodes are added to what is there.
// The order of the steps matters: the levels must exist before the graph can grow from their
// waypoints, the graph must be complete before routes are searched, and the nodes must be marked
// open or closed before decorations are placed and scheduled. Without a configuration for the
// location nothing is built and no state is entered.
void MenuMapController::Setup(std::int32_t location, std::uint32_t flags) {
  location_ = location;
  MenuLevelConfig* config = MenuConfig();
  MenuMapConfig* map = LocationConfig();
  if (!config || !map) {
    KIV_LOG(kiv::kLogError, "[MenuMapController] No world-map configuration for location %d: the map stays empty",
            static_cast<int>(location));
    return;
  }
  MissionManager* missions = Missions();
  const MissionState* last = missions ? missions->GetLastSuccessfulMission() : nullptr;
  if (last) {
    // The controls are hidden for the coming walk to the next location; OnArrived shows them
    // again.
    if (missions->GetAnimateLocationUnlock() && !(flags & kFlagNewLocation) && screen_->IsOnTop() &&
        screen_->IsGuiVisible())
      screen_->SetGuiVisible(false);
  } else if (missions && missions->GetAnimateLocationUnlock()) {
    // With no successful mission there is no winning sequence to lead into the unlock. If the mark
    // stayed, OnTap would go on ignoring taps.
    missions->ClearLocationUnlockAnimation();
  }
  const std::int32_t lastMission = last && last->definition ? last->definition->index : MenuMapLevel::kNoMission;

  // 2. The location's decorations.
  for (GameEntity* entity : map->entities) entity->Activate();

  // 3. The camera.
  camera_ = std::make_unique<kiv::scene::Camera>();
  // camera_ becomes a separate copy of this view. Star lock markers are projected with it and the
  // figure turns towards it, so neither depends on where PanCamera moves the level's camera later.
  if (map->camera) {
    if (CameraMgr* cameras = LevelCameras())
      cameras->SetCameraAtPriorityChecked(kCameraPriority, map->camera->GetCamera(), 0);
    const float* at = map->camera->GetPosition();
    // Kept as the origin that PanCamera adds its offsets to.
    std::copy(at, at + 3, cameraBase_);
    cameraCaptured_ = true;
    camera_->SetTransform(at, map->camera->GetRotation());
    if (const BaseCamera* camera = map->camera->GetCamera()) camera_->SetFieldOfView(camera->GetFov());
  }
  if (GameLevel* level = GameLevel::Current()) {
    camera_->SetNearPlane(level->GetMainCamera().nearPlane);
    camera_->SetFarPlane(level->GetMainCamera().farPlane);
  }

  // 4. The figure.
  ShowMapCharacter();
  characterConnection_.Disconnect();
  if (CharactersManager* characters = CharactersManager::Instance())
    characterConnection_ = characters->mainCharacterChanged.Connect([this] { ShowMapCharacter(); });

  // 5. The levels.
  for (MenuMapLevel* record : map->levels) {
    if (!record) {
      KIV_LOG(kiv::kLogError, "[MenuMapController] A level of location %d names no map level: skipped",
              static_cast<int>(location));
      continue;
    }
    // Until it is added to levels_, the new level is this loop's to clean up, so one that turns
    // out incomplete is destroyed before the loop moves on.
    auto* level = new MenuMapLevel(record->GetTemplate());
    level->Create(record);
    // A level needs its definition, the three state decorations and the three stars.
    const bool whole =
        level->definition && level->stateDecos.size() == 3 && level->stars[0] && level->stars[1] && level->stars[2];
    if (!whole) {
      KIV_LOG(kiv::kLogError,
              "[MenuMapController] Map level '%s' lacks its definition, a state decoration or a star: skipped",
              record->GetName().IsNull() ? "" : record->GetName().CStr());
      level->Destroy();
      continue;
    }
    // Gives the level its way to LastRunStars, SelectMission and StarsGap; Reset takes it back.
    level->missions = this;
    levels_.push_back(level);
  }

  // 6. Their states.
  std::optional<std::int32_t> missionToSelect;
  // While the location is not available its levels are all shown locked, whatever their missions
  // have saved.
  const bool available = missions && missions->IsLocationAvailable(location);
  for (MenuMapLevel* level : levels_) {
    const std::int32_t u = level->missionIndex;
    const MissionState* mission = missions ? missions->GetMissionState(u) : nullptr;
    if (!mission) {
      KIV_LOG(kiv::kLogError, "MenuMapLevel's mission index '%d' doesn't exist in VexilDB.xls!", static_cast<int>(u));
      level->ShowState(MenuMapLevel::kLocked);
    } else if (!available) {
      level->ShowState(MenuMapLevel::kLocked);
    } else {
      level->displayDuration = config->missionAnimationDuration;
      // The low three bits are the stars, one bit each: 7 is all three and 5 is two of them.
      level->savedStars = static_cast<std::uint8_t>(mission->stars & 7);
      if (!mission->unlocked) {
        level->ShowState(MenuMapLevel::kLocked);
      } else {
        const bool all3 = (mission->stars & 7) == 7;
        bool fromPredecessor = false;
        float g = 0.0f;
        // The mission just completed with all stars plays its change to finished. A level newly
        // unlocked by another mission and still without stars is shown locked for now;
        // DiscoverNewPaths plays its unlocking when the path gets there. The other cases show
        // their saved state, apart from a newly unlocked level that already has all stars, which
        // also plays the change.
        if (last && lastMission == u && all3) {
          g = level->PlayStateChange(MenuMapLevel::kFinished);
        } else {
          if (last && missions->GetRecentUnlock(u, MissionRecentUnlock::ByMission)) {
            const LevelDefinition* definition = missions->GetMissionDefinition(u);
            MenuMapLevel* predecessor = definition ? LevelOfMission(definition->unlockAfterLevel) : nullptr;
            // The start is null when the level before it is not on this map; step 12 then raises
            // the end alone.
            newPaths_.emplace_back(predecessor ? predecessor->waypoint : nullptr, level->waypoint);
            fromPredecessor = true;
          }
          if (mission->stars & 7) {
            if (!all3)
              g = level->ShowState(MenuMapLevel::kUnlocked);
            else if (fromPredecessor)
              g = level->PlayStateChange(MenuMapLevel::kFinished);
            else
              g = level->ShowState(MenuMapLevel::kFinished);
          } else if (!fromPredecessor) {
            g = level->ShowState(MenuMapLevel::kUnlocked);
          } else {
            g = level->ShowState(MenuMapLevel::kLocked);
            // Only the first such level in map order becomes the goal of the walk and the new
            // current mission. Later ones still get their paths raised.
            if (!pendingTarget_ && level->waypoint) {
              pendingTarget_ = IdOf(level->waypoint);
              missionToSelect = u;
            }
          }
        }
        // g is the time the level needs for its display. The longest is kept, so the wait in
        // StarsObtaining covers them all.
        starsWait_ = std::max(starsWait_, g);
        // Overwritten by each later level, so it ends as the last unlocked one in map order, the
        // figure's second choice in step 13.
        if (level->waypoint) lastUnlocked_ = IdOf(level->waypoint);
      }
    }
    level->SetUpdateEnabled(enabled_);
    level->SetRenderEnabled(true);
    level->Activate();
  }

  // 7. The stars' sound.
  bool won = false;
  if (last) {
    const kiv::String& sound = config->starObtainingSound;
    if (!sound.IsNull() && !kiv::TextEqualsNoCase(sound.CStr(), "none")) PlaySound(sound);
    won = (last->stars & 7) != 0;
  }

  // 8. Star locks.
  if (screen_->IsOnTop()) BuildStarLockMarkers();

  // 9. The graph.
  for (MenuMapLevel* level : levels_) AddWaypoint(level->waypoint);
  std::vector<std::uint16_t> open;
  for (MenuMapLevel* level : levels_) {
    const std::uint16_t index = FindNode(level->waypoint);
    if (index == kNoNode) continue;
    MapNode& node = nodes_[index];
    node.levelNode = true;
    const MissionState* mission = missions ? missions->GetMissionState(level->missionIndex) : nullptr;
    if (missions && missions->GetRecentUnlock(level->missionIndex, MissionRecentUnlock::ByMission)) {
      // The mission is unlocked already, but its node starts closed so that step 12 schedules it
      // and it opens in view of the player.
      node.open = false;
    } else {
      node.open = mission && mission->unlocked;
      if (node.open) open.push_back(index);
    }
  }

  // 10. Paths between unlocked levels.
  for (std::size_t i = 1; i < open.size(); ++i) {
    for (std::uint16_t index : FindRoute(open.front(), open[i])) {
      MapNode& node = nodes_[index];
      if (!node.levelNode)
        node.open = true;
      else if (!node.open)
        break;
    }
  }

  // 11. Path decorations.
  for (MapNode& node : nodes_) {
    const std::shared_ptr<Waypoint::LinkedDeco>& linked = node.waypoint->linkedDeco;
    if (!linked || !linked->deco) continue;
    float at[3];
    // An open node has its decoration in place; a closed one has it shifted by the offset it will
    // rise from. A height of 5 with an offset of -3 starts at 2.
    for (int i = 0; i < 3; ++i) at[i] = linked->position[i] + (node.open ? 0.0f : linked->appearingOffset[i]);
    linked->deco->SetPosition(at, 1);
    linked->deco->SetUpdateEnabled(true);
    linked->deco->SetRenderEnabled(true);
    linked->deco->Activate();
  }

  // 12. The new paths' schedule.
  for (const auto& [from, to] : newPaths_) {
    const std::uint16_t fromNode = FindNode(from), toNode = FindNode(to);
    // A path whose start is not on this map rises from its end alone.
    const Route route = fromNode == kNoNode ? Route{toNode} : FindRoute(fromNode, toNode);
    // Counts only the closed nodes, so a stretch that is already open adds no waiting time. With a
    // gap of 0.2 s the third closed node starts at 0.4 s.
    std::size_t k = 0;
    for (std::uint16_t index : route) {
      if (index == kNoNode || nodes_[index].open) continue;
      const float start = static_cast<float>(k++) * config->pathAppearingGapDuration;
      bool keep = false;
      // Two new paths may share nodes, but a node may stand in the schedule once. The earlier
      // start is kept; a later one is removed and replaced below.
      for (auto it = schedule_.begin(); it != schedule_.end(); ++it) {
        if (!it->second.count(index)) continue;
        if (it->first <= start) {
          keep = true;
        } else {
          it->second.erase(index);
          // This erase invalidates the iterator, so the break below has to leave the loop before
          // it is used again.
          if (it->second.empty()) schedule_.erase(it);
        }
        break;
      }
      if (keep) continue;
      auto tween = std::make_shared<PathDecoTween>();
      const std::shared_ptr<Waypoint::LinkedDeco>& linked = nodes_[index].waypoint->linkedDeco;
      if (linked && linked->deco) {
        for (int i = 0; i < 3; ++i) {
          tween->from[i] = linked->position[i] + linked->appearingOffset[i];
          tween->current[i] = tween->from[i];
          tween->to[i] = linked->position[i];
        }
        // The setting is in seconds and the tween counts milliseconds: 0.5 becomes 500.
        tween->durationMs = static_cast<std::int32_t>(config->pathAppearingDuration * 1000.0f);
        tween->active = true;
      } else {
        tween->durationMs = 1000;
      }
      // Nodes with equal start times share an entry, such as the first closed nodes of two paths,
      // which both begin at 0.
      schedule_[start][index] = tween;
    }
  }

  // 13. The figure at the current mission.
  Waypoint* stand = nullptr;
  // The current mission's level comes first, then the last unlocked one. If neither gives a
  // waypoint, the figure is not moved and currentNode_ stays unset.
  if (MenuMapLevel* level = LevelOfMission(CurrentMissionIndex())) stand = level->waypoint;
  if (!stand && lastUnlocked_) {
    const std::uint16_t index = NodeOfId(*lastUnlocked_);
    if (index != kNoNode) stand = nodes_[index].waypoint;
  }
  if (stand) {
    currentNode_ = FindNode(stand);
    PlaceFigure(stand->GetPosition());
  }

  // 14. The current mission.
  if (flags & kFlagNewLocation && missions) missionToSelect = missions->GetFirstMissionOfLocation(location);
  // This has to follow step 13, which reads the current mission: the figure is to start at the old
  // mission and walk to the new one.
  if (missionToSelect && missions) missions->SetCurrentMission(*missionToSelect);
  // Stands behind steps 6, 8 and 9 because they ask for the recent unlocks.
  if (missions) missions->ResetUnlockNotifications();

  // 15. The state to go on from.
  if (flags & kFlagNewLocation)
    ChangeState(State::MovingToUnlockedMissionOfUnlockedLocation);
  else if (won)
    ChangeState(State::Winning);
  else
    ChangeState(State::Idle, {[this] {
                  if (screen_->IsOnTop()) screen_->PlayStarLockSequences();
                }});
}

// Collects a marker for each level that is held back by stars: its place on the screen and how far
// that place moves when the camera shifts. camera_ must be set up before, so Setup calls this
// after its camera step.
void MenuMapController::BuildStarLockMarkers() {
  MissionManager* missions = Missions();
  if (!missions || !camera_) return;
  const std::int32_t total = missions->GetTotalStars();
  float factorH[2] = {0, 0}, factorV[2] = {0, 0};
  if (GlobalParams* params = GlobalParams::Instance()) {
    params->GetVec2f(kiv::String("GUIAccelCameraFactorHorizontal"), factorH);
    params->GetVec2f(kiv::String("GUIAccelCameraFactorVertical"), factorV);
  }
  std::vector<StarLockMarker> markers;
  for (MenuMapLevel* level : levels_) {
    const std::int32_t u = level->missionIndex;
    const MissionState* mission = missions->GetMissionState(u);
    const std::int32_t need =
        mission && mission->definition ? static_cast<std::int32_t>(mission->definition->starsToUnlock) : 0;
    if (need <= 0) continue;
    const bool byStars = missions->GetRecentUnlock(u, MissionRecentUnlock::ByStars);
    // With 10 stars in total, a locked level that needs 12 gets a marker and one that needs 8 does
    // not. A level that has just been opened by stars gets one too, since a sequence for it is
    // queued below.
    if ((!mission->unlocked && need > total) || byStars) {
      const float* at = level->GetPosition();
      float screen[3];
      if (camera_->Project(screen, at)) {
        StarLockMarker marker;
        marker.mission = u;
        marker.starsNeeded = need;
        marker.x = screen[0];
        marker.y = screen[1];
        // Each row moves the level along one world axis and measures the change in one screen
        // coordinate: if x goes from 400 to 430, the shift is 30. The vertical pair takes its
        // factors in the order 1, 0, the horizontal pair 0, 1, so the order of the rows matters to
        // the reader of the marker.
        const struct {
          int axis;
          float amount;
          int coordinate;
        } shifts[4] = {{0, factorH[0], 0}, {0, factorH[1], 0}, {1, factorV[1], 1}, {1, factorV[0], 1}};
        for (int s = 0; s < 4; ++s) {
          float moved[3] = {at[0], at[1], at[2]};
          moved[shifts[s].axis] += shifts[s].amount;
          float projected[3];
          marker.shifts[s] =
              camera_->Project(projected, moved) ? projected[shifts[s].coordinate] - screen[shifts[s].coordinate] : 0;
        }
        markers.push_back(marker);
      }
    }
    // Queued even when the level could not be projected and so has no marker.
    if (byStars) screen_->QueueStarLockSequence(u);
  }
  // An empty list is handed over too, so the screen also hears of a map without star locks.
  screen_->SetStarLockMarkers(std::move(markers));
}

void MenuMapController::Teardown() {
  // The camera goes back to its captured place first, while cameraCaptured_ is still set;
  // PanCamera does nothing once it is cleared.
  PanCamera(0.0f, 0.0f);
  cameraCaptured_ = false;
  if (MenuMapConfig* map = LocationConfig()) {
    for (GameEntity* entity : map->entities) entity->Deactivate();
  }
  if (MenuLevelConfig* config = MenuConfig()) {
    // Goes through the figures of all configured characters, not just the one on show.
    for (const auto& [id, character] : config->characterConfigs) {
      if (character && character->figure) character->figure->Deactivate();
    }
  }
  Reset();
}

// Brings the controller back to an empty map. location_ and enabled_ are left alone, so OnTap can
// build the same location again right afterwards.
void MenuMapController::Reset() {
  for (MenuMapLevel* level : levels_) {
    // Cut before the levels are let go, so that none keeps a pointer to this controller. levels_
    // holds plain pointers; clearing it releases nothing by itself.
    level->missions = nullptr;
    level->Unlink();
  }
  levels_.clear();
  currentNode_ = kNoNode;
  nodes_.clear();
  nodeById_.clear();
  pendingTarget_.reset();
  lastUnlocked_.reset();
  speed_ = 0.0f;
  path_.reset();
  segment_ = 0;
  segmentParameter_ = 0.0f;
  std::fill(animationOffset_, animationOffset_ + 3, 0.0f);
  starsWait_ = 0.0f;
  // Dropped so that a delay begun on the old map cannot call back into the next one.
  pending_.reset();
  figure_ = nullptr;
  characterConnection_.Disconnect();
  pathClock_ = 0.0f;
  schedule_.clear();
  newPaths_.clear();
  // Undefined makes sure that the state chosen by the next Setup counts as a change and runs its
  // callbacks. The test only avoids the log line about a state already held.
  if (state_ != State::Undefined) ChangeState(State::Undefined);
}

// x and y are offsets from the captured position, not from the last pan: calling it twice with 3
// leaves the camera 3 away, not 6. The height stays that of the captured position.
void MenuMapController::PanCamera(float x, float y) {
  if (!cameraCaptured_) return;
  pan_[0] = x;
  pan_[1] = y;
  MenuMapConfig* map = LocationConfig();
  if (!map || !map->camera) return;
  const float at[3] = {cameraBase_[0] + x, cameraBase_[1] + y, cameraBase_[2]};
  map->camera->SetPosition(at, 1);
  if (BaseCamera* camera = map->camera->GetCamera()) {
    camera->SetPosition(at);
    if (CameraMgr* cameras = LevelCameras()) cameras->SetCameraAtPriorityChecked(kCameraPriority, camera, 0);
  }
}

// ---- The figure

void MenuMapController::ShowMapCharacter() {
  MenuLevelConfig* config = MenuConfig();
  MissionManager* missions = Missions();
  CharactersManager* characters = CharactersManager::Instance();
  const bool available = missions && missions->IsLocationAvailable(location_);
  const std::int32_t selected = characters ? characters->GetCurrentCharacterId() : 0;
  if (!config) return;
  // Remembered before figure_ changes, so that a newly chosen character can take over the place
  // and the rotation of the one it replaces. On a fresh map there is none, and the figure stays
  // where it is until Setup places it.
  GameEntity* previous = figure_;
  for (std::int32_t id = 0; id < kCharacterCount; ++id) {
    const auto it = config->characterConfigs.find(id);
    GameEntity* figure = it != config->characterConfigs.end() && it->second ? it->second->figure : nullptr;
    if (!figure) continue;
    // While the location is not available no figure passes this test and the loop puts them all
    // away.
    if (id == selected && available) {
      figure->Activate();
      if (previous && previous != figure)
        figure->SetPositionRotation(previous->GetPosition(), previous->GetRotation(), 1);
      figure_ = figure;
    } else {
      figure->Deactivate();
    }
  }
}

void MenuMapController::PlayFigureAnimation(std::int32_t entry, bool loop) {
  Deco* deco = kiv::Cast<Deco>(figure_);
  MenuMapCharacterConfig* character = SelectedCharacterConfig();
  const MenuMapCharacterConfig::Animation* animation = character ? character->Find(entry) : nullptr;
  // A figure without that animation keeps its pose.
  if (!deco || !animation || animation->name.IsNull()) return;
  deco->PlayAnimation(animation->name, loop, 0);
  deco->SetAnimationFrame(0);
}

void MenuMapController::FaceCameraRotation(const float point[3], float out[4]) {
  const float* eye = camera_ ? camera_->position : point;
  float v[3] = {eye[0] - point[0], eye[1] - point[1], eye[2] - point[2]};
  const float along = v[0] * kUp[0] + v[1] * kUp[1] + v[2] * kUp[2];
  // Takes out the vertical part, so the figure turns only about the up axis and stays upright.
  // From (3, 4, 10) remains (3, 4, 0), which normalises to (0.6, 0.8, 0).
  for (int i = 0; i < 3; ++i) v[i] -= along * kUp[i];
  Normalize(v);
  RotationAlong(v, out);
}

// Moves the figure and nothing else: currentNode_ is not touched, so a caller that changes the
// figure's node has to set it too.
void MenuMapController::PlaceFigure(const float position[3]) {
  if (!figure_) return;
  float rotation[4];
  FaceCameraRotation(position, rotation);
  figure_->SetPositionRotation(position, rotation, 1);
  PlayFigureAnimation(MenuMapCharacterConfig::kStand, false);
}

// ---- Walking

void MenuMapController::StartMovement(const std::vector<float>& points, std::int32_t mode, float value) {
  // The points are a flat list of x, y, z, so 12 floats are 4 points. An empty list starts nothing
  // and leaves the state as it was.
  const std::size_t count = points.size() / 3;
  if (count == 0) return;
  float length = 0.0f;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const float d[3] = {points[3 * i + 3] - points[3 * i], points[3 * i + 4] - points[3 * i + 1],
                        points[3 * i + 5] - points[3 * i + 2]};
    length += Length(d);
  }
  // One point, a walk without length, or a pace that would never arrive: the figure is there at once.
  const bool atOnce = count == 1 || length <= 0.0f || (mode == 0 && !(value > 0.0f)) || (mode == 1 && !(value > 0.0f));
  if (atOnce) {
    path_.reset();
    PlaceFigure(&points[3 * (count - 1)]);
    // Announced here because this branch skips Moving and MovementFinishDelay, through which a
    // real walk gets to OnArrived.
    arrivedSignal.Emit(targetNode_);
    ChangeState(State::Idle, {[this] {
                  if (screen_->IsOnTop()) screen_->PlayStarLockSequences();
                }});
    return;
  }
  // One rotation of four floats for each point, taken from the direction to the next point.
  std::vector<float> rotations(4 * count);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    float d[3] = {points[3 * i + 3] - points[3 * i], points[3 * i + 4] - points[3 * i + 1],
                  points[3 * i + 5] - points[3 * i + 2]};
    Normalize(d);
    RotationAlong(d, &rotations[4 * i]);
  }
  // The last point has no segment after it and takes the rotation of the one before. count is at
  // least 2 here, since a single point was handled above.
  std::copy(&rotations[4 * (count - 2)], &rotations[4 * (count - 2)] + 4, &rotations[4 * (count - 1)]);
  path_ = std::make_unique<Path>(points.data(), count, rotations.data(), nullptr, 0, 0, kPathSettingsWord, 0.0f, 0.0f,
                                 0.0f);
  // In mode 0 the value is a duration in seconds: a length of 30 in 1.5 s gives a speed of 20. In
  // mode 1 the value is the speed itself. atOnce has already caught values of 0 or less, so the
  // division is sound.
  if (mode == 0)
    speed_ = length / value;
  else if (mode == 1)
    speed_ = value;
  segment_ = 0;
  segmentParameter_ = 0.0f;

  MenuLevelConfig* config = MenuConfig();
  const float superRun = config ? config->mainCharacterTriggerDistanceSuperRun : 0.0f;
  const float fastRun = config ? config->mainCharacterTriggerDistanceFastRun : 0.0f;
  // The larger distance is tested first. With limits of 40 and 20, a walk of 50 is a super run, 25
  // a fast run and 10 a plain run.
  const std::int32_t entry = length >= superRun  ? MenuMapCharacterConfig::kSuperRun
                             : length >= fastRun ? MenuMapCharacterConfig::kFastRun
                                                 : MenuMapCharacterConfig::kRun;
  // Offset and name are cleared first, so a character without this animation does not walk with
  // those of the walk before.
  std::fill(animationOffset_, animationOffset_ + 3, 0.0f);
  runAnimation_ = kiv::String();
  if (MenuMapCharacterConfig* character = SelectedCharacterConfig()) {
    if (const MenuMapCharacterConfig::Animation* animation = character->Find(entry)) {
      std::copy(animation->offset, animation->offset + 3, animationOffset_);
      runAnimation_ = animation->name;
    }
  }
  if (Deco* deco = kiv::Cast<Deco>(figure_); deco && !runAnimation_.IsNull()) {
    deco->PlayAnimation(runAnimation_, true, 0);
    // A speed of 5 gives a factor of 1 and a speed of 10 gives 2, so the steps keep pace with the
    // ground covered.
    deco->SetAnimationSpeed(speed_ / 5.0f);
    deco->SetAnimationFrame(0);
  }
  ChangeState(State::Moving);
}

void MenuMapController::AdvanceMovement() {
  if (!path_) return;
  const float before = segmentParameter_;
  // The step is a distance: 0.02 s at a speed of 20 moves 0.4 along the path.
  const PathPosition next =
      path_->Advance(segment_, segmentParameter_, LevelFrameState::Instance().frameTimeS * speed_);
  segment_ = next.segment;
  segmentParameter_ = next.fraction;
  const float* a = path_->Point(segment_);
  // Held at the last point, since the last segment index may have no point after it.
  const float* b = path_->Point(std::min(segment_ + 1, path_->PointCount() - 1));
  const float t = segmentParameter_;
  // Straight interpolation between the two points: from 10 to 20 at t = 0.25 gives 12.5.
  const float position[3] = {a[0] * (1 - t) + b[0] * t, a[1] * (1 - t) + b[1] * t, a[2] * (1 - t) + b[2] * t};
  // Arrival is recognised by a step that no longer changes the fraction. The tolerance grows with
  // the values but is at least kEpsilon, so rounding does not pass for motion.
  const float scale = kEpsilon * std::max({std::fabs(before), std::fabs(t), 1.0f});
  if (std::fabs(before - t) > scale) {
    if (figure_) {
      // The animation's offset applies only while running; PlaceFigure below puts the figure on
      // the bare position.
      const float shown[3] = {position[0] + animationOffset_[0], position[1] + animationOffset_[1],
                              position[2] + animationOffset_[2]};
      const float* rotation = path_->Rotation(segment_);
      figure_->SetPositionRotation(shown, rotation ? rotation : figure_->GetRotation(), 1);
    }
    return;
  }
  PlaceFigure(position);
  path_.reset();
  // The goal has been reached. Left set, it would send OnStarsShown into another discovery for the
  // same mission.
  pendingTarget_.reset();
  ChangeState(State::MovementFinishDelay);
}

// ---- Follow-ups

void MenuMapController::SetInput(bool on) {
  // The input manager's one touch switch (the motion setting is the player's and stays).
  if (InputManager* input = InputManager::Instance()) input->touchesEnabled = on;
}

void MenuMapController::PlaySound(const kiv::String& name) {
  if (GameLevel* level = GameLevel::Current()) level->Time().PlaySound(name);
}

// The common end of a walk: the controls and the input come back and the listeners learn the goal.
// OnTap calls it directly as well, so it must not assume that a walk took place.
void MenuMapController::OnArrived() {
  if (screen_->IsOnTop()) screen_->SetGuiVisible(true);
  SetInput(true);
  arrivedSignal.Emit(targetNode_);
}

void MenuMapController::OnStarsShown() {
  if (screen_->IsOnTop()) screen_->PlayStarLockSequences();
  MissionManager* missions = Missions();
  // A location to unlock comes before a mission to unlock, and only without either does the map
  // rest. Input is off for the walk out of the location.
  if (missions && missions->GetAnimateLocationUnlock()) {
    SetInput(false);
    ChangeState(State::MovingToUnlockedLocation);
  } else if (pendingTarget_) {
    ChangeState(State::DiscoveringNewPath);
  } else {
    ChangeState(State::Idle, {[this] { PlaceCharacterAtCurrentMission(); }});
  }
}

void MenuMapController::PlaceCharacterAtCurrentMission() {
  if (screen_->IsOnTop()) screen_->PlayStarLockSequences();
  if (!figure_) return;
  MissionManager* missions = Missions();
  MenuMapLevel* level = missions ? LevelOfMission(missions->GetCurrentMission()) : nullptr;
  // Without a level for the mission the figure keeps its place, but still turns to the camera and
  // takes up its standing animation.
  PlaceFigure(level ? level->GetPosition() : figure_->GetPosition());
}

// ---- Touch

MenuMapLevel* MenuMapController::PickLevel(const float start[3], const float end[3]) const {
  // Tests the ray against the bounding box of each level's shown model and returns the level whose
  // box it enters first. The direction is normalised so that the t values are distances and can be
  // compared between levels.
  double direction[3] = {end[0] - static_cast<double>(start[0]), end[1] - static_cast<double>(start[1]),
                         end[2] - static_cast<double>(start[2])};
  const double length =
      std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  if (length > 2.220446049250313e-16) {
    for (double& d : direction) d /= length;
  }
  MenuMapLevel* best = nullptr;
  // Also the limit of the search: a box entered at this distance or beyond is not picked.
  double bestT = 4294967296.0;
  for (MenuMapLevel* level : levels_) {
    Deco* deco = level->ShownDeco();
    kiv::scene::Model* model = deco ? deco->GetModel() : nullptr;
    if (!model) continue;
    float lo[3], hi[3];
    model->ComputeBounds(lo, hi);
    double tmin = -3.4028235e38, tmax = 3.4028235e38;
    bool hit = true;
    for (int axis = 0; axis < 3 && hit; ++axis) {
      // The ray runs parallel to this pair of faces, so dividing would be meaningless. It can only
      // hit if it starts between them, and then this axis puts no limit on t.
      if (std::fabs(direction[axis]) <= kEpsilon) {
        if (start[axis] < lo[axis] || start[axis] > hi[axis]) hit = false;
        continue;
      }
      double t1 = (lo[axis] - start[axis]) / direction[axis];
      double t2 = (hi[axis] - start[axis]) / direction[axis];
      // A negative direction meets the far face first: from 10 towards a box from 2 to 4, the
      // values 8 and 6 become 6 and 8.
      if (t1 > t2) std::swap(t1, t2);
      tmin = std::max(tmin, t1);
      tmax = std::min(tmax, t2);
      // The stretches inside the three pairs of faces must overlap, and a negative tmax means that
      // the box lies behind the start.
      if (tmin > tmax || tmax < 0) hit = false;
    }
    if (hit && tmin < bestT) {
      bestT = tmin;
      best = level;
    }
  }
  return best;
}

void MenuMapController::OnTap(const float start[3], const float end[3]) {
  MissionManager* missions = Missions();
  // While a location unlock is still to be shown taps are ignored, since rebuilding the map below
  // would break off the transition.
  if (!IsActive() || (missions && missions->GetAnimateLocationUnlock())) return;
  switch (state_) {
    case State::Moving:
    case State::MovementFinishDelay:
    case State::Winning:
    case State::StarsObtaining:
    case State::DiscoveringNewPath: {
      const std::int32_t location = location_;
      // A tap during a walk or a winning sequence cuts it short by building the whole map again.
      // Reset has dropped the pending callbacks, so OnArrived is called by hand to bring back the
      // controls and the input.
      Reset();
      Setup(location, 0);
      OnArrived();
      return;
    }
    default:
      break;
  }
  TapLevel(PickLevel(start, end));
}

// Acts like a tap on the current mission's level, but only in Idle, so it does not cut a sequence
// short. True means that there was such a level, not that it accepted the selection.
bool MenuMapController::TapCurrentMissionLevel() {
  MissionManager* missions = Missions();
  if (!IsActive() || state_ != State::Idle || (missions && missions->GetAnimateLocationUnlock())) return false;
  MenuMapLevel* level = LevelOfMission(CurrentMissionIndex());
  if (!level) return false;
  TapLevel(level);
  return true;
}

void MenuMapController::TapLevel(MenuMapLevel* level) {
  if (!level) return;
  // Read before Select, because a level can change the current mission through SelectMission and
  // the comparison below needs the old one.
  const std::int32_t c = CurrentMissionIndex();
  if (!level->Select()) return;
  targetNode_ = FindNode(level->waypoint);
  Route route = FindRoute(currentNode_, targetNode_);
  std::vector<float> points;
  if (!route.empty()) {
    currentNode_ = route.back();
    points = RoutePositions(route);
  } else {
    MenuMapConfig* map = LocationConfig();
    Waypoint* entry = nullptr;
    if (map) {
      // The figure comes in from the side it would be walking from: with mission 3 current, level
      // 5 is entered from the left and level 1 from the right. The comparison is unsigned, so a
      // negative index ranks above the others.
      entry = static_cast<std::uint32_t>(level->missionIndex) > static_cast<std::uint32_t>(c) ? map->enteringFromLeft
                                                                                              : map->enteringFromRight;
    }
    points = entry ? WalkFromEntry(entry, targetNode_) : std::vector<float>{};
    if (points.empty()) {
      // With no way at all, the level's own waypoint is the only point, and StartMovement puts the
      // figure there at once.
      currentNode_ = targetNode_;
      if (level->waypoint) points = WaypointPositions({level->waypoint});
    }
  }
  if (points.empty()) return;
  MenuLevelConfig* config = MenuConfig();
  StartMovement(points, 0, config ? config->mainCharacterMovementDuration : 0.0f);
  // Six floats are two points, so the sound belongs to a walk and not to a figure that is merely
  // set down.
  if (points.size() >= 6) PlaySound(kiv::String("ui_levelSelect"));
}

// Joins the chain from an entry outside the graph to the route inside it, and moves currentNode_
// along. Empty when the chain does not lead into the graph.
std::vector<float> MenuMapController::WalkFromEntry(Waypoint* entry, std::uint16_t target) {
  const std::vector<Waypoint*> chain = ChainToGraph(entry);
  if (chain.empty()) return {};
  currentNode_ = FindNode(chain.back());
  // The chain's last waypoint is left out because the route starts with it. The chain E, F, N and
  // the route N, M give the points E, F, N, M, with N once.
  std::vector<float> points = WaypointPositions(std::vector<Waypoint*>(chain.begin(), chain.end() - 1));
  const Route route = FindRoute(currentNode_, target);
  if (!route.empty()) {
    currentNode_ = route.back();
    const std::vector<float> more = RoutePositions(route);
    points.insert(points.end(), more.begin(), more.end());
  }
  return points;
}

// ---- Missions for the levels

bool MenuMapController::LastRunStars(std::int32_t mission, std::uint8_t& stars) const {
  MissionManager* missions = Missions();
  const MissionState* last = missions ? missions->GetLastSuccessfulMission() : nullptr;
  // stars is written only when the mission is the last one completed; on false the caller's value
  // is untouched.
  if (!last || !last->definition || last->definition->index != mission) return false;
  stars = static_cast<std::uint8_t>(last->stars & 7);
  return true;
}

void MenuMapController::SelectMission(std::int32_t mission) {
  if (MissionManager* missions = Missions()) missions->SetCurrentMission(mission);
}

float MenuMapController::StarsGap() const {
  MenuLevelConfig* config = MenuConfig();
  return config ? config->starsObtainingGapDuration : 0.35f;
}

// ---- Waypoint graph

void MenuMapController::AddWaypoint(Waypoint* waypoint) {
  // A stack of its own takes the place of recursion, so long chains of waypoints do not deepen the
  // call stack. Setup calls this for each level, and a part of the graph that is already known
  // adds nothing.
  std::vector<Waypoint*> stack;
  if (waypoint) stack.push_back(waypoint);
  while (!stack.empty()) {
    Waypoint* next = stack.back();
    stack.pop_back();
    // A waypoint can be on the stack several times, once for each link to it. The test on taking
    // it off keeps it to one node and also ends cycles.
    if (FindNode(next) != kNoNode) continue;
    // kNoNode is the mark for no node, so the largest index handed out has to stay below it.
    if (nodes_.size() >= kNoNode) {
      KIV_LOG(kiv::kLogError, "[MenuMapController] The waypoint graph is full (%d nodes)", static_cast<int>(kNoNode));
      return;
    }
    MapNode node;
    // The index is the node's position in nodes_ and is stored in routes and in the schedule, so
    // nodes must not be reordered or removed one by one.
    node.index = static_cast<std::uint16_t>(nodes_.size());
    node.waypoint = next;
    nodes_.push_back(node);
    nodeById_.emplace(IdOf(next), node.index);
    // Links in reverse so that the first link is explored first, as a depth-first walk does.
    for (auto it = next->links.rbegin(); it != next->links.rend(); ++it) {
      if (*it) stack.push_back(*it);
    }
  }
}

std::uint16_t MenuMapController::FindNode(const Waypoint* waypoint) const {
  if (!waypoint) return kNoNode;
  return NodeOfId(IdOf(waypoint));
}

// A depth-first search that follows the links in their order and returns the first route to
// arrive, which need not be the shortest. With the links A to B, A to C and B to C, the route from
// A to C is A, B, C. Both ends are included, equal ends give one node, and links count only in
// their own direction.
MenuMapController::Route MenuMapController::FindRoute(std::uint16_t from, std::uint16_t to) const {
  const std::size_t count = nodes_.size();
  if (from >= count || to >= count) return {};
  // The nodes on the route so far (a branch's visited set is exactly its route), and the length of
  // the best route recorded per node (0: none).
  std::vector<std::uint8_t> onRoute(count, 0);
  std::vector<std::uint32_t> best(count, 0);
  Route route;
  struct Frame {
    std::uint16_t node;
    std::size_t nextLink;
  };
  std::vector<Frame> frames;
  // Enters a node as the next of the route; true when it is the destination.
  auto enter = [&](std::uint16_t n) {
    if (n == kNoNode || onRoute[n]) return false;
    const std::uint32_t length = static_cast<std::uint32_t>(route.size()) + 1;
    // Coming back to a node by a route that is no shorter is given up: reached with 3 nodes
    // before, it is skipped with 5 and searched again with 2. This keeps a graph with many links
    // from being searched over and over.
    if (best[n] != 0 && best[n] <= length) return false;
    route.push_back(n);
    if (n == to) return true;
    onRoute[n] = 1;
    best[n] = length;
    frames.push_back(Frame{n, 0});
    return false;
  };
  if (enter(from)) return route;
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const std::vector<Waypoint*>& links = nodes_[frame.node].waypoint->links;
    if (frame.nextLink < links.size()) {
      // The link counter moves on before enter is called, since enter may grow frames and leave
      // the reference to this frame dangling.
      Waypoint* link = links[frame.nextLink++];
      if (enter(FindNode(link))) return route;
      continue;
    }
    // A dead end: the node is free again for other branches, while its entry in best remains and
    // goes on limiting them.
    onRoute[frame.node] = 0;
    route.pop_back();
    frames.pop_back();
  }
  return {};
}

std::vector<Waypoint*> MenuMapController::ChainToGraph(Waypoint* waypoint) const {
  std::vector<Waypoint*> chain;
  std::unordered_set<const Waypoint*> seen;
  // Follows only the first link of each waypoint. The chain returned ends with the first waypoint
  // that is a node, so it has one element if the start is a node itself. Null or a dead end gives
  // an empty chain.
  for (Waypoint* at = waypoint; at; at = at->links.empty() ? nullptr : at->links.front()) {
    if (!seen.insert(at).second) return {};  // a cycle outside the graph
    chain.push_back(at);
    if (FindNode(at) != kNoNode) return chain;
  }
  return {};
}

// Three floats for each node, in the form StartMovement takes. The indices are used unchecked, so
// the route must come from FindRoute or hold valid nodes.
std::vector<float> MenuMapController::RoutePositions(const Route& route) const {
  std::vector<float> positions;
  positions.reserve(route.size() * 3);
  for (std::uint16_t index : route) {
    const float* at = nodes_[index].waypoint->GetPosition();
    positions.insert(positions.end(), at, at + 3);
  }
  return positions;
}

// The counterpart for waypoints that need not be in the graph, such as the chain before an entry.
// The pointers must not be null.
std::vector<float> MenuMapController::WaypointPositions(const std::vector<Waypoint*>& waypoints) {
  std::vector<float> positions;
  positions.reserve(waypoints.size() * 3);
  for (const Waypoint* waypoint : waypoints) {
    const float* at = waypoint->GetPosition();
    positions.insert(positions.end(), at, at + 3);
  }
  return positions;
}
