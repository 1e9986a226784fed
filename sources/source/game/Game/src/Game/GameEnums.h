#pragma once
// The game's shared enumerations, each numbered from 0 in the order of its members; the two that
// scene records, missions and animations name by text also have their value-to-text tables.
#include <cstdint>
#include <map>

#include "core/KivString.h"

enum class CharacterType : std::int32_t { Speed, Fly, Power, None };
enum class ParamKind : std::int32_t {
  k_bool,
  k_int,
  k_float,
  k_enum,
  k_multiEnum,
  k_color,
  k_state,
  k_script,
  k_multiList,
  k_entityRef
};
enum class ActorStateTrackType : std::int32_t {
  Range,
  Blend,
  Loop,
  triggerTrack,
  Movement,
  Damage,
  AnimSpeed,
  CameraShake,
  Sounds,
  BodyPartVisibility,
  Turorial,
  Effect,
  DirAnimBlend
};
enum class StatKind : std::int32_t { Speed, HP };
enum class CompareOp : std::int32_t { eq, more, less, neq };
enum class Direction8 : std::int32_t { Right, Front_Right, Front, Front_Left, Left, Back_Left, Back, Back_Right };
enum class ActorStateId : std::int32_t {
  none,
  idle,
  run,
  jump,
  special_ability,
  fast_run,
  fall,
  stumble,
  spring,
  dash,
  dash_ring,
  rail,
  wall_collision,
  damage,
  revive_flight,
  minigame_fly,
  buddy_idle,
  buddy_abilityCastSuccessful,
  boss_entry_point,
  boss_basic_flight,
  boss_projectile_attack,
  boss_pre_attack,
  boss_rammin_attack,
  boss_get_damage,
  boss_death,
  win,
  win_loop
};
enum class AiState : std::int32_t {
  Navigation,
  Spawn,
  Uncontrolled,
  AI,
  Nav,
  NavPrep,
  Hurt,
  Unspawn,
  Attack,
  AttackInit,
  AttackEnd,
  Idle,
  WalkInit,
  Walk,
  Roll,
  Die,
  Dead,
  Falling,
  JumpInit,
  Jump,
  JumpEnd,
  Revive
};
enum class EventKind : std::int32_t { InputEvent, EngineEvent, ScreenEvent };
enum class EventListKind : std::int32_t { InputEventList, EngineEventList };
enum class InputEventType : std::int32_t {
  Tap,
  Hold,
  Press,
  Release,
  MoveSlow,
  MoveFast,
  DragRight,
  DragLeft,
  DragUp,
  DragDown,
  DragHorizontal,
  DoubleTap,
  Active,
  Inactive
};
enum class ControlButton : std::int32_t {
  Joystick,
  BtnAttack,
  BtnAim,
  Tabs,
  BtnInteract,
  BtnAcclerate,
  BtnBreak,
  BtnBashing,
  BtnRoll
};
enum class LandEvent : std::int32_t { OnLand };
enum class ActorStateCommand : std::int32_t { keyInput, execute };
enum class BodyDummy : std::int32_t { Body_HandR_Dummy, Body_HandL_Dummy, Body_FeetR_Dummy, Body_FeetL_Dummy };
enum class ImpactStrength : std::int32_t { soft, medium, hard };
enum class SurfaceTransition : std::int32_t { Floor, Wall, FloorToWall, WallToFloor };

// "Speed", "Fly", "Power" by value (None has no text).
const std::map<CharacterType, kiv::String>& CharacterTypeNames();
// The name of each of the 27 actor states ("none" ... "win_loop").
const std::map<ActorStateId, kiv::String>& ActorStateIdNames();

// The first type whose name equals the text (ignoring letter case, as engine texts compare), in
// value order; None when no name does.
CharacterType CharacterTypeFromText(const kiv::String& text);
// The type's name; the empty text for None and for values outside the table.
kiv::String CharacterTypeText(CharacterType type);
// The state's name; the empty text (length 0) for a state without one.
kiv::String ActorStateIdText(ActorStateId state);
