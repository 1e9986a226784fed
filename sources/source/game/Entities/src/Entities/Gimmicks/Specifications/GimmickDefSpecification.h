#pragma once
// The kind records of gimmick definitions: one class per gimmick kind, made by
// GimmickDef::ParseGimmickType in shared ownership of the definition and filled by Read from the
// definition's record. Each keeps a back reference to its definition (not owned).
#include <cstdint>
#include <memory>
#include <optional>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "mirel/Path.h"

class CollectibleContainer;
class CollisionEntity;
class Entity;
class GimmickDef;
class PathEntity;

class GimmickDefSpecification {
  DECLARE_ROOT_TYPE_IDENTITY(GimmickDefSpecification, "GimmickDefSpecification")
 public:
  explicit GimmickDefSpecification(GimmickDef& owner) : definition(&owner) {}
  virtual ~GimmickDefSpecification() = default;
  GimmickDefSpecification(const GimmickDefSpecification&) = delete;
  GimmickDefSpecification& operator=(const GimmickDefSpecification&) = delete;

  // Reads the kind's parameters from the definition's record; an absent one keeps its value.
  virtual void Read() = 0;

  GimmickDef* definition;

 protected:
  // "PathRef" as an entity path into path (kept when absent); the speed multiplier: with
  // "OverrideSpeedEnabled" set, "OverrideSpeedMultiplier" (1.0 when absent; a value that does not
  // read as a number leaves it), otherwise unchanged.
  void ReadPathAndSpeed(std::shared_ptr<mirel::Path>& path, float& speedMultiplier) const;
  // With "UseMagnet" set: "MagnetPathStart" and the first entity "Magnet" names.
  void ReadMagnet(float& magnetPathStart, Entity*& magnet) const;
  // "TriggerSound" unless absent or "none" (any letter case).
  void ReadTriggerSound(std::optional<kiv::String>& sound) const;
};

class GimmickDefSpecificationJumpSpring : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationJumpSpring, "GimmickDefSpecificationJumpSpring", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  // "FlyLength", "FlyDuration", "FallHeight", "FallHorizontalSpeedMultiplier", "IsPit".
  void Read() override;

  float flyLength = 0.0f;
  std::uint32_t flyDuration = 0;
  float fallHeight = 0.0f;
  float fallHorizontalSpeedMultiplier = 0.0f;
  bool isPit = false;
};

class GimmickDefSpecificationDashRing : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationDashRing, "GimmickDefSpecificationDashRing", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override { ReadPathAndSpeed(path, speedMultiplier); }

  std::shared_ptr<mirel::Path> path;
  float speedMultiplier = 0.0f;
};

class GimmickDefSpecificationRail : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationRail, "GimmickDefSpecificationRail", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override { ReadPathAndSpeed(path, speedMultiplier); }

  std::shared_ptr<mirel::Path> path;
  float speedMultiplier = 0.0f;
};

class GimmickDefSpecificationRainbowRing : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationRainbowRing, "GimmickDefSpecificationRainbowRing",
                        GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override {
    ReadPathAndSpeed(path, speedMultiplier);
    ReadMagnet(magnetPathStart, magnet);
  }

  std::shared_ptr<mirel::Path> path;
  float speedMultiplier = 0.0f;
  float magnetPathStart = 0.0f;
  Entity* magnet = nullptr;  // not owned
};

// The cannon reads its parameters from the definition's record when it fires.
class GimmickDefSpecificationCannon : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationCannon, "GimmickDefSpecificationCannon", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override {}
};

class GimmickDefSpecificationJumpPanel : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationJumpPanel, "GimmickDefSpecificationJumpPanel", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  // "FlyDuration", "FallHeight", "FallHorizontalSpeedMultiplier"; the definition's first trigger is
  // made to report every entry (its fire-once and fired flags cleared); a "JumpDirection" naming a
  // direction entity gives the fly length (its value) and the launch rotation (its rotation).
  void Read() override;

  float flyLength = 2.85f;
  std::uint32_t flyDuration = 150;
  float fallHeight = 3.0f;
  float fallHorizontalSpeedMultiplier = 1.0f;
  float launchRotation[4] = {0, 0, 0, 1};
};

class GimmickDefSpecificationTerrain : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationTerrain, "GimmickDefSpecificationTerrain", GimmickDefSpecification)
 public:
  static constexpr float kNoSpeedMin = 3.4028235e38f;

  using GimmickDefSpecification::GimmickDefSpecification;
  // "PathRef" resolved at once; "OverrideSpeedMultiplier" read as it is when "OverrideSpeedEnabled"
  // is set; "SpeedMin" (the largest float when absent) with "UseSpeedMin"; the first "Collision"
  // with "UseCollision"; "CollectibleContainerRef" and then "CollectibleContainerOffset" with
  // "UseCollectibles"; the magnet with "UseMagnet".
  void Read() override;

  PathEntity* pathEntity = nullptr;  // not owned
  float speedMultiplier = 0.0f;
  std::optional<float> minimumSpeed;
  CollisionEntity* collision = nullptr;                  // prototype, not owned
  CollectibleContainer* collectibleContainer = nullptr;  // prototype, not owned
  float collectibleContainerOffset[3] = {0, 0, 0};
  float magnetPathStart = 0.0f;
  Entity* magnet = nullptr;  // not owned
};

class GimmickDefSpecificationRoadSign : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationRoadSign, "GimmickDefSpecificationRoadSign", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override { ReadTriggerSound(triggerSound); }

  std::optional<kiv::String> triggerSound;
};

class GimmickDefSpecificationCheckpole : public GimmickDefSpecification {
  DECLARE_TYPE_IDENTITY(GimmickDefSpecificationCheckpole, "GimmickDefSpecificationCheckpole", GimmickDefSpecification)
 public:
  using GimmickDefSpecification::GimmickDefSpecification;
  void Read() override { ReadTriggerSound(triggerSound); }

  std::optional<kiv::String> triggerSound;
};
