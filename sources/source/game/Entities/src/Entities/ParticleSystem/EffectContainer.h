#pragma once
// EffectContainer: the named effects of an entity (lasers, enemy definitions), read from its
// "EventEffects" list: per name a particle-system entity (made from the particle system a
// "ParticleSystemSlot" holds; owned), a sound, a linked sound and where the effect sits on its owner
// (at a named attach point, or at an offset, attached or placed once). Names that differ only in
// letter case are one name; the first entry of a name stays.
#include <cstdint>
#include <map>
#include <strings.h>

#include "core/KivString.h"

class DataEntity;
class Entity;
class EntityParam;
class ParticleSystemEntity;

struct EffectEntry {
  enum AttachmentType : std::uint8_t { kOffset = 0, kAttachPoint = 1 };

  ParticleSystemEntity* particleSystem = nullptr;  // owned (released through Unlink)
  kiv::String sound;
  kiv::String linkedSound;
  std::uint8_t attachmentType = kOffset;
  bool attached = false;
  float offset[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  kiv::String attachPointName;
};

class EffectContainer {
 public:
  struct NameLess {
    bool operator()(const kiv::String& a, const kiv::String& b) const {
      return strcasecmp(a.IsNull() ? "" : a.CStr(), b.IsNull() ? "" : b.CStr()) < 0;
    }
  };

  EffectContainer() = default;
  EffectContainer(const EffectContainer&) = delete;
  EffectContainer& operator=(const EffectContainer&) = delete;
  ~EffectContainer() { Clear(); }

  // The entity's "EventEffects" list, when it has one.
  static void ReadEventEffects(EffectContainer& container, Entity* owner, const DataEntity& entity);
  // Reads every element of an "EventEffects" list (element records: "Sound", "LinkedSound",
  // "ParticleSystemSlot", "AttachmentType", "AttachPointName", "IsAttached", "Offset", "Name").
  void LoadAttachments(Entity* owner, const EntityParam& list);
  // Plays the named effect's sounds ("none" in any case means no sound) and restarts its particle
  // entity at its place on the owner; an unknown name does nothing.
  void PlayEffect(const kiv::String& name);
  // Deactivates the named effect's particle entity and detaches it.
  void StopEffect(const kiv::String& name);
  // Every particle entity unlinked (destroyed), the table emptied.
  void Clear();

  Entity* owner = nullptr;
  std::map<kiv::String, EffectEntry, NameLess> entries;
};
