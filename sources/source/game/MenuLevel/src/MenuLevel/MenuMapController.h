#pragma once
// MenuMapController: the world map of one location behind the level-select screen. It builds the
// map (levels, waypoint graph, path decorations, camera, the figure of the selected character) from
// the menu level's configuration and the mission progress, keeps the figure on the current
// mission's level, and plays what follows a run: the figure's win animation, the stars just earned,
// new paths rising towards missions just unlocked, the walk to such a mission and the walk off the
// map into the next location. Taps on the map select a level and walk the figure there.
//
// The waypoint graph: nodes in discovery order (depth first from the levels' waypoints in list
// order), one per waypoint identifier, with the waypoints' one-way links. Every walk over it uses
// explicit stacks, so neither cycles nor long chains recurse. A route is the first one a depth-first
// search with pruning finds (not necessarily the shortest).
//
// Main thread only. The owner (the menu world) updates it each frame while IsActive.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Entities/MenuMap/MenuMapLevel.h"
#include "MenuLevel/MenuMapScreen.h"
#include "core/Signal.h"
#include "mirel/BaseUpdatable.h"
#include "scene/Camera.h"

class GameEntity;
class MenuMapCharacterConfig;
class MenuMapConfig;
class Path;
class Waypoint;
struct MenuLevelConfig;

class MenuMapController : public BaseUpdatable, public MenuMapMissions {
  DECLARE_TYPE_IDENTITY(MenuMapController, "MenuMapController", BaseUpdatable)
 public:
  static constexpr std::uint16_t kNoNode = 0xFFFF;
  static constexpr std::int32_t kPauseScreenId = 36;
  static constexpr std::uint32_t kFlagNewLocation = 1;

  enum class State : std::int32_t {
    Undefined = 0,
    Idle = 1,
    Moving = 2,
    MovementFinishDelay = 3,
    Winning = 4,
    StarsObtaining = 5,
    DiscoveringNewPath = 6,
    MovingToUnlockedMission = 7,
    MovingToUnlockedLocation = 8,
    MovingToUnlockedMissionOfUnlockedLocation = 9,
  };
  // The state's name for log lines; the empty text outside 0..9.
  static const char* StateName(State state);

  struct MapNode {
    std::uint16_t index = 0;
    bool levelNode = false;
    bool open = false;
    Waypoint* waypoint = nullptr;  // not owned
  };
  using Route = std::vector<std::uint16_t>;

  struct PendingStateChange {
    float delay = 0.0f;
    State target = State::Undefined;
    std::vector<std::function<void()>> callbacks;
  };
  struct PathDecoTween {
    float from[3] = {0, 0, 0};
    float current[3] = {0, 0, 0};
    float to[3] = {0, 0, 0};
    std::int32_t durationMs = 0;
    std::int32_t elapsedMs = 0;
    bool active = false;
  };

  // screen: the level-select screen's face (null: a NullMenuMapScreen).
  explicit MenuMapController(MenuMapScreen* screen = nullptr);
  ~MenuMapController() override;
  MenuMapController(const MenuMapController&) = delete;
  MenuMapController& operator=(const MenuMapController&) = delete;

  // ---- Building and taking down
  // Builds the map of a location (flags: kFlagNewLocation when the player was just moved into it).
  // Call on a controller that was taken down or reset. Without the menu level's configuration, or
  // without one for the location, nothing is built (logged) and the state stays Undefined.
  void Setup(std::int32_t location, std::uint32_t flags);
  // The camera pan back to 0, the location's decorations and every figure deactivated, then Reset.
  void Teardown();
  // Releases the levels, empties the graph and every walk and schedule; Undefined at once.
  void Reset();

  // ---- State
  // To the current state: refused (info line), a pending change stays. With a delay > 0: replaces
  // the pending change. Otherwise at once, then the callbacks in order.
  void ChangeState(State state, std::vector<std::function<void()>> callbacks = {}, float delay = 0.0f);
  State GetState() const { return state_; }
  const PendingStateChange* GetPendingChange() const { return pending_.get(); }
  // Enabled and not Undefined.
  bool IsActive() const { return enabled_ && state_ != State::Undefined; }
  // The enabled flag, passed on to the levels and the figure as their update bit.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  // The per-frame update (the owner calls it only while IsActive).
  void UpdateState();
  bool IsUpdateEnabled() const override { return IsActive(); }
  void Update() override { UpdateState(); }

  // ---- Touch
  // The map level under a ray from start to end (the earliest in list order on a tie), or null.
  MenuMapLevel* PickLevel(const float start[3], const float end[3]) const;
  // A tap on the map (see the class comment); ignored while inactive or while a location unlock is
  // to be shown.
  void OnTap(const float start[3], const float end[3]);
  // As a tap on the current mission's level while the figure stands idle; false when there is none
  // (no such level on this location's map, the map inactive or busy).
  bool TapCurrentMissionLevel();
  // Moves the location camera by the offset from where setup found it (once captured).
  void PanCamera(float x, float y);

  // ---- The figure
  // The selected character's figure shown (where the previous figure stood), the others hidden.
  void ShowMapCharacter();
  GameEntity* GetMapFigure() const { return figure_; }

  // ---- Waypoint graph
  // Adds the waypoint and everything reachable from it (a known identifier is neither added nor
  // followed).
  void AddWaypoint(Waypoint* waypoint);
  // The node of the waypoint's identifier, or kNoNode.
  std::uint16_t FindNode(const Waypoint* waypoint) const;
  // The first route found from one node to another (both included); empty when there is none or
  // either index is not a node.
  Route FindRoute(std::uint16_t from, std::uint16_t to) const;
  // The waypoint followed by the chain of first links up to the first waypoint of the graph; empty
  // when no graph waypoint is reached (a dead end or a cycle).
  std::vector<Waypoint*> ChainToGraph(Waypoint* waypoint) const;
  std::vector<float> RoutePositions(const Route& route) const;
  static std::vector<float> WaypointPositions(const std::vector<Waypoint*>& waypoints);
  const std::vector<MapNode>& Nodes() const { return nodes_; }
  // A node's open flag (the path through it is shown).
  void SetNodeOpen(std::uint16_t index, bool open) { nodes_.at(index).open = open; }

  // ---- Walking
  // One point: the figure stands there at once, arrival is announced and the state becomes Idle.
  // More: a path through the points, walked in `value` seconds (mode 0; at once when value <= 0 or
  // the path has no length) or at `value` units per second (mode 1; at once when value <= 0).
  void StartMovement(const std::vector<float>& points, std::int32_t mode, float value);

  // ---- MenuMapMissions (for the map levels)
  bool LastRunStars(std::int32_t mission, std::uint8_t& stars) const override;
  void SelectMission(std::int32_t mission) override;
  float StarsGap() const override;

  const std::vector<MenuMapLevel*>& Levels() const { return levels_; }
  std::uint16_t CurrentNode() const { return currentNode_; }
  std::uint16_t TargetNode() const { return targetNode_; }
  const std::optional<std::uint32_t>& PendingTarget() const { return pendingTarget_; }
  float StarsWait() const { return starsWait_; }
  float Speed() const { return speed_; }
  const Path* WalkPath() const { return path_.get(); }
  const std::map<float, std::map<std::uint16_t, std::shared_ptr<PathDecoTween>>>& PathSchedule() const {
    return schedule_;
  }
  const kiv::String& RunAnimation() const { return runAnimation_; }

  // Emitted with the target node when the figure has arrived at a tapped or unlocked level.
  kiv::Signal<std::uint16_t> arrivedSignal;

 private:
  // A tapped level: selected, and the figure walks there.
  void TapLevel(MenuMapLevel* level);
  void AdvanceMovement();
  void DiscoverNewPaths();
  void OnArrived();
  void OnStarsShown();
  void PlaceCharacterAtCurrentMission();
  void SetInput(bool on);
  void PlaySound(const kiv::String& name);
  // The figure's animation entry, played from frame 0.
  void PlayFigureAnimation(std::int32_t entry, bool loop);
  void FaceCameraRotation(const float point[3], float out[4]);
  void PlaceFigure(const float position[3]);
  MenuMapLevel* LevelOfMission(std::int32_t mission) const;
  MenuMapLevel* LevelOfWaypoint(std::uint32_t waypointId) const;
  std::uint16_t NodeOfId(std::uint32_t waypointId) const;
  // A walk along the route from the current node to the target (the current node becomes the
  // target); no route: the figure is placed at the target, goes Idle and its arrival is announced.
  void WalkTo(std::uint16_t target, std::int32_t mode, float value);
  // The points of a walk from a waypoint outside the graph: its chain into the graph (without the
  // graph's waypoint), then the route on to the target; the current node follows. Empty when the
  // chain reaches no graph waypoint.
  std::vector<float> WalkFromEntry(Waypoint* entry, std::uint16_t target);
  std::int32_t CurrentMissionIndex() const;
  MenuMapConfig* LocationConfig() const;
  MenuMapCharacterConfig* SelectedCharacterConfig() const;
  void BuildStarLockMarkers();

  MenuMapScreen* screen_;
  State state_ = State::Undefined;
  bool enabled_ = true;
  std::int32_t location_ = 0;
  std::vector<MenuMapLevel*> levels_;  // owned
  std::unique_ptr<kiv::scene::Camera> camera_;
  std::vector<MapNode> nodes_;
  // The node of each waypoint identifier (the first node with it), so that lookups stay constant.
  std::unordered_map<std::uint32_t, std::uint16_t> nodeById_;
  std::uint16_t currentNode_ = kNoNode;
  std::uint16_t targetNode_ = kNoNode;
  std::optional<std::uint32_t> pendingTarget_;
  std::optional<std::uint32_t> lastUnlocked_;
  float pathClock_ = 0.0f;
  std::map<float, std::map<std::uint16_t, std::shared_ptr<PathDecoTween>>> schedule_;
  std::vector<std::pair<Waypoint*, Waypoint*>> newPaths_;
  float speed_ = 0.0f;
  std::unique_ptr<Path> path_;
  std::int32_t segment_ = 0;
  float segmentParameter_ = 0.0f;
  float animationOffset_[3] = {0, 0, 0};
  float starsWait_ = 0.0f;
  GameEntity* figure_ = nullptr;
  kiv::ScopedConnection characterConnection_;
  std::unique_ptr<PendingStateChange> pending_;
  bool cameraCaptured_ = false;
  float cameraBase_[3] = {0, 0, 0};
  float pan_[2] = {0, 0};
  kiv::String runAnimation_;
};
