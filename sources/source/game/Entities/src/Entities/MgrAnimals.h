#pragma once
// MgrAnimals: the level's pool of animals that defeated enemies release. Every animal definition
// ("AnimalDef") registers while the level's records load; at level start the manager makes one
// animal per definition, in registration order. A release picks an animal that is not flying
// (seeded by the game's shared random generator) or, when all of them fly, relaunches the one
// released longest ago; a landing takes the oldest entry off the in-flight order, whichever animal
// landed. Reachable process-wide while it exists.
//
// A release without any animal, or without a usable throw definition, and a landing with nothing in
// flight are ignored (with a log line).
#include <cstdint>
#include <deque>
#include <vector>

#include "GameLevel/LevelManagerBase.h"

class AnimalEntity;
class AnimalEntityDef;
class AnimalThrowDef;

class MgrAnimals : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrAnimals, "MgrAnimals", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x40;

  // Sets the flags and becomes the process-wide manager.
  MgrAnimals();
  // Unlinks every animal (they have no pool, so they are destroyed), forgets the definitions (the
  // level owns them) and clears the process-wide pointer when it is this one.
  ~MgrAnimals() override;
  MgrAnimals(const MgrAnimals&) = delete;
  MgrAnimals& operator=(const MgrAnimals&) = delete;

  // The manager of the current level, or null.
  static MgrAnimals* Instance();

  // The flight parameters every animal uses (the last definition read stays).
  void SetThrowDef(AnimalThrowDef* throwDefinition) { throwDef_ = throwDefinition; }
  // Appends an animal definition (not owned).
  void RegisterDef(AnimalEntityDef* definition);
  // Builds the pool: one animal per definition, in order, given its definition and the throw
  // definition. Once per level.
  void OnLevelStart() override;

  // A defeated enemy at the position lets an animal go (see above).
  void ReleaseAnimal(const float position[3]);
  // A flight ended: the oldest in-flight entry goes.
  void OnAnimalLanded();

  AnimalThrowDef* GetThrowDef() const { return throwDef_; }
  const std::vector<AnimalEntityDef*>& GetDefinitions() const { return definitions_; }
  const std::vector<AnimalEntity*>& GetAnimals() const { return animals_; }
  // Indices into the animals, oldest release first.
  const std::deque<std::uint32_t>& GetInFlight() const { return inFlight_; }

 private:
  AnimalThrowDef* throwDef_ = nullptr;
  std::vector<AnimalEntityDef*> definitions_;
  std::vector<AnimalEntity*> animals_;
  std::deque<std::uint32_t> inFlight_;
};
