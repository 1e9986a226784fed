#pragma once
// The parameters a booster runs with. Each level's BoosterDef builds one prototype per booster type
// and registers it with the booster manager; every activation runs on a fresh copy of the prototype
// (the start and end effects stay shared with it). Plain records with their type identity.
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

struct BoosterInfo;
class CollectibleDef;
class MagnetDef;
class ParticleSystemEntity;
class TraiDef;

class BoosterParams {
  DECLARE_ROOT_TYPE_IDENTITY(BoosterParams, "BoosterParams")
 public:
  virtual ~BoosterParams() = default;

  std::uint8_t source = 0;  // the activation source (BoosterMgr::ActivationSource)
  bool timed = false;       // ends once elapsed passes duration
  float duration = 0.0f;    // seconds
  bool freeUnit = false;    // the equipped unit used was a free one
  float elapsed = 0.0f;     // seconds since the start
  bool active = false;
  float power = 1.0f;
  const BoosterInfo* info = nullptr;  // the type's row, not owned
  std::shared_ptr<ParticleSystemEntity> startEffect;
  TraiDef* trail = nullptr;  // not owned
  float startEffectOffset[3] = {0, 0, 0};
  bool startEffectOnDummy = false;
  std::shared_ptr<ParticleSystemEntity> endEffect;
  float endEffectOffset[3] = {0, 0, 0};
  bool endEffectOnDummy = false;
  kiv::String soundEvent;
};

class BoosterMagnetParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterMagnetParams, "BoosterMagnetParams", BoosterParams)
 public:
  MagnetDef* magnet = nullptr;  // not owned
};

class BoosterSpringParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterSpringParams, "BoosterSpringParams", BoosterParams)
 public:
  std::uint32_t charges = 0;
};

class BoosterInvincibleParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterInvincibleParams, "BoosterInvincibleParams", BoosterParams)
 public:
  std::int32_t invincibilityId = 0;  // the entry in the character's invincibility table
};

class BoosterTimeFreezeParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterTimeFreezeParams, "BoosterTimeFreezeParams", BoosterParams)
 public:
  float freeDuration = 0.0f;     // the definition's "Duration": what a free unit lasts
  std::int32_t freezeToken = 0;  // held in the game mode's countdown freeze
};

class BoosterConvertCollectiblesParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterConvertCollectiblesParams, "BoosterConvertCollectiblesParams", BoosterParams)
 public:
  float percentOfEffect = 0.0f;
  CollectibleDef* templateDef = nullptr;  // "Template", not owned
};

class BoosterConvertEnemiesParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterConvertEnemiesParams, "BoosterConvertEnemiesParams", BoosterParams)
 public:
  float mul = 0.0f;
  std::int32_t group = 0;  // the chunk grid whose enemies are converted
};

class BoosterInvincibilityMagnetParams : public BoosterParams {
  DECLARE_TYPE_IDENTITY(BoosterInvincibilityMagnetParams, "BoosterInvincibilityMagnetParams", BoosterParams)
 public:
  MagnetDef* magnet = nullptr;  // not owned
  std::int32_t invincibilityId = 0;
};

// A fresh parameter object of the same class as the prototype, copied from it.
std::shared_ptr<BoosterParams> CopyBoosterParams(const BoosterParams& prototype);
