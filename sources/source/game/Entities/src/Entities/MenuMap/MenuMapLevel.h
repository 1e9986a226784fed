#pragma once
// The world map's levels and their stars.
//
// MenuMapLevel (record type "MenuMapLevel"): one story mission on the map, standing on a waypoint.
// It shows one decoration per state (Locked, Unlocked, Finished, made from its definition's
// templates and made children when first shown), three stars, particle effects for the unlock and
// the finish, and linked decorations (a bridge, say) that dissolve in once the mission is no
// longer locked. An animated change (PlayStateChange) blends the shown decoration's materials
// towards the next state's over the display duration; the stars of the last successful run are
// revealed one after another, a gap apart, before any change goes on.
//
// MenuMapLevelStar (record type "MenuMapLevelStar"): a star of a level with one decoration per star
// state (Locked, Unobtained, Obtained); obtaining it grows the Obtained decoration from nothing to
// the definition's peak scale and back to 1.
//
// Both animate themselves through BaseUpdatable. A level reaches the mission progress through a
// MenuMapMissions that the world map's controller hands it; a level without one reads no last run
// and selects nothing (said once in the log).
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Entities/CompoundEntity.h"
#include "mirel/BaseUpdatable.h"

class Deco;
class MenuMapLevelDef;
class MenuMapLevelStarDef;
class ParticleSystemEntity;
class Waypoint;

// The mission progress as a map level sees it.
class MenuMapMissions {
 public:
  virtual ~MenuMapMissions() = default;
  // The star set of the last run that earned stars, when that run played this mission.
  virtual bool LastRunStars(std::int32_t mission, std::uint8_t& stars) const = 0;
  // The mission becomes the current one.
  virtual void SelectMission(std::int32_t mission) = 0;
  // The gap between two stars revealed one after the other, in seconds.
  virtual float StarsGap() const = 0;
};

class MenuMapLevelStar : public CompoundEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(MenuMapLevelStar, "MenuMapLevelStar", CompoundEntity, BaseUpdatable)
 public:
  enum State : std::uint8_t { kNone = 0, kLocked = 1, kUnobtained = 2, kObtained = 3 };

  explicit MenuMapLevelStar(const EntityTemplate& entityTemplate);
  ~MenuMapLevelStar() override;

  // GameEntity's step, then "Definition" and one decoration per state of the definition.
  void SyncTransformFromNode() override;
  // A removed decoration leaves the state table.
  void RemoveChild(GameEntity* child, bool removeHere) override;

  // Nothing when s is the state. Otherwise the state's decoration goes, s's comes (a child from now
  // on; activated with the star's bits while the star is active).
  void SetState(std::uint8_t s);
  // Unobtained at once, then the Obtained decoration grows from 0 over it and shrinks back to 1; at
  // the end of d seconds the star is Obtained. A duration of 0 or less ends at once.
  void PlayObtain(float d);

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  using Entity::Update;
  // The obtain animation by the frame time.
  void Update() override;
  bool IsAnimating() const { return timer.has_value(); }

  MenuMapLevelStarDef* definition = nullptr;
  std::uint8_t state = kNone;
  std::map<std::uint8_t, Deco*> stateDecos;  // owned
  float maxScale = 1.0f;
  float duration = 0.0f;
  std::optional<float> timer;
  float rate = 0.0f;
  bool shrinking = false;

 private:
  void Show(Deco& deco);
};

class MenuMapLevel : public CompoundEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(MenuMapLevel, "MenuMapLevel", CompoundEntity, BaseUpdatable)
 public:
  enum State : std::uint8_t { kNone = 0, kLocked = 1, kUnlocked = 2, kFinished = 3 };
  static constexpr std::int32_t kNoMission = -1;

  // The "from" and "to" values of a material of a state decoration and the next state's.
  struct MaterialBlend {
    float overbright[2] = {0, 0};
    float shininess[2] = {0, 0};
    float specularIntensity[2] = {0, 0};
    Deco* deco = nullptr;  // the material is deco's model's material at index
    std::size_t index = 0;
  };
  struct MaterialRef {
    GameEntity* owner = nullptr;
    std::size_t index = 0;
  };

  explicit MenuMapLevel(const EntityTemplate& entityTemplate);
  // Gives back the decorations that are not children and the particle effects.
  ~MenuMapLevel() override;

  // GameEntity's step, then "Index", "Definition", the state decorations with their material blends,
  // the stars, the particle effects, "Waypoint" and "LinkedDecos".
  void SyncTransformFromNode() override;
  // Passed on to the stars and every state decoration, shown or not.
  void SetUpdateEnabled(bool on) override;
  // A removed star leaves the star list, a removed decoration the state table.
  void RemoveChild(GameEntity* child, bool removeHere) override;

  // Shows state a at once; answers the display time in whole seconds: the display duration, plus a
  // gap per further star when the last successful run played this mission.
  float ShowState(std::uint8_t a);
  // Animates the change to Unlocked or Finished; answers the display duration plus the display time
  // of the state it starts from. Other states are refused with a warning (the timer still runs).
  float PlayStateChange(std::uint8_t k);
  // A level shown Unlocked or Finished becomes the current mission; false otherwise.
  bool Select();
  void SetStars(std::uint8_t levelState, bool animate);
  // Each dissolve material's "dissolveValue": x while Locked is shown, else 1.
  void SetDissolve(float x);

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  using Entity::Update;
  // The star reveal first, then the animated change.
  void Update() override;

  // The decoration of the shown state, or null.
  Deco* ShownDeco() const;

  MenuMapLevelDef* definition = nullptr;
  std::int32_t missionIndex = kNoMission;
  Waypoint* waypoint = nullptr;
  std::uint8_t shownState = kNone;
  std::uint8_t targetState = kNone;
  std::optional<float> changeTimer;
  float displayDuration = 1.0f;
  std::uint8_t newStars = 0;
  std::optional<float> starTimer;
  std::uint8_t savedStars = 0;
  std::map<std::uint8_t, Deco*> stateDecos;  // owned
  std::map<std::uint8_t, std::vector<MaterialBlend>> blends;
  std::vector<GameEntity*> linkedDecos;  // not owned
  std::vector<MaterialRef> dissolveMaterials;
  MenuMapLevelStar* stars[3] = {nullptr, nullptr, nullptr};  // owned as children
  ParticleSystemEntity* unlockingParticles = nullptr;        // owned
  ParticleSystemEntity* finishingParticles = nullptr;        // owned
  MenuMapMissions* missions = nullptr;                       // null: none (logged once)

 private:
  void BuildBlends();
  void ApplyBlend(float p);
  MenuMapMissions* Missions();
  bool missionsMissingLogged_ = false;
};

namespace menu_map {
// A material's float parameter (first pass); 0 when it lacks it or it is no float.
float MaterialFloat(GameEntity* owner, std::size_t index, const char* name);
// Writes a float parameter of a material (first pass) when it has it.
void SetMaterialFloat(GameEntity* owner, std::size_t index, const char* name, float value);
// Makes a decoration from a template at the owner's place, attached to the owner (position,
// rotation and scale inherited), with the given bits; not yet a child.
Deco* DecoFromTemplate(Deco& templateDeco, GameEntity& owner, bool render, bool update);
}  // namespace menu_map
