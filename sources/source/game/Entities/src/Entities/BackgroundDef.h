#pragma once
// BackgroundDef (record type "BackgroundDef"; it answers as a plain GameEntity): one layer of a
// level background. It gathers the members of a scene group ("BackgroundDecos": the last name of
// the path is the group's name) with their offsets from the definition: decorations the device
// shows, particle systems and workshops, sub-groups first. "Speed" is the layer's scroll factor,
// its scale's x the width its members wrap round in, and "TextureSize" (a text whose leading digits
// count) the side of the texture the layer is baked into.
//
// Without a type identity of its own, a definition is recognised among the live definitions
// (BackgroundDef::From).
#include <cstdint>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"

class Folder;

class BackgroundDef : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "BackgroundDef"

  struct Member {
    GameEntity* entity = nullptr;
    float offset[3] = {0, 0, 0};  // the member's position minus the definition's
  };

  explicit BackgroundDef(const EntityTemplate& entityTemplate);
  ~BackgroundDef() override;

  // The definition that is this entity, or null when it is none (or null).
  static BackgroundDef* From(DataEntity* entity);
  // The leading decimal digits of a text as the C library reads them (0 when there are none).
  static std::int32_t ParseTextureSize(const kiv::String& text);

  // GameEntity's step, then the group name, "Speed" and "TextureSize".
  void SyncTransformFromNode() override;
  // The members are gathered, then GameEntity's creation.
  void OnCreated() override;
  // Gathers the group's members once; a group that is not found gives none.
  void GatherMembers();

  kiv::String groupName;
  float speed = 0.0f;
  std::vector<Member> members;
  std::int32_t textureSize = 0;

 private:
  void Gather(const Folder& folder);

  bool gathered_ = false;
};
