#pragma once
// MaterialEntity: a material described in the scene database (record type "material"). The record
// names a render technique ("Shader") and one pass record per technique pass ("Passes": shader
// values, blending keyword, face culling, depth states, texture definitions), and a draw layer.
// The material is built from the record the first time it is needed and kept; a failed build is
// tried again by the next caller.
//
// Applying a material entity to a model copies its material over the model's mesh materials and
// fills the texture slots the record left open from the model's own textures: a placeholder name
// such as "<Diffuse>" stands for the model's texture of that channel, an empty slot for the model's
// texture at the slot's position.
//
// The record entity of a "renderpass" record is `RenderPassRecord`: a plain scene entity whose
// saved state is empty, like the material entity's.
#include <cstdint>
#include <utility>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"
#include "video/technique/Material.h"

namespace kiv::scene {
class Model;
}

class MaterialEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(MaterialEntity, "MaterialEntity", GameEntity)
 public:
  static const kiv::String kRecordType;  // "material"
  // The placeholders of the model's own textures, by channel (0 to 11).
  static const kiv::String& ChannelName(std::uint32_t channel);
  static constexpr std::uint32_t kChannelCount = 12;

  explicit MaterialEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

  // GameEntity's step; "Shader" is read only when the material is built.
  void SyncTransformFromNode() override;
  // Material entities are not part of saved entity state: nothing is written.
  bool SaveState(kiv::IWritableStream& stream) override;

  // Builds the material from the record unless it is built.
  void Apply();
  // Values, blending, culling and depth states of pass `pass` from a pass record.
  static void ApplyPassParameters(const DataEntity& pass, kiv::video::Material& material, std::uint32_t passIndex);
  // The textures of a pass record's texture definitions into the pass's slots; names gets every
  // definition's texture name (placeholders and empty names included).
  static void ApplyTextureDefs(const DataEntity& pass, kiv::video::Material& material, std::vector<kiv::String>& names,
                               std::uint32_t passIndex);
  // One pair: its material on every mesh; several: each on the mesh of its name (none: skipped).
  static void ApplyToModel(kiv::scene::Model* model, const std::vector<std::pair<kiv::String, MaterialEntity*>>& pairs);
  static void ApplyToMesh(kiv::scene::Model* model, std::uint32_t mesh, MaterialEntity* entity);
  static void ApplyToAllMeshes(kiv::scene::Model* model, MaterialEntity* entity);
  // The channel of a texture name, or -1.
  static std::int32_t ChannelOf(const kiv::String& name);
  // Whether a texture name is never loaded ("- None -", "u" and the placeholders).
  static bool IsNeverLoaded(const kiv::String& name);

  kiv::video::Material material;
  std::vector<std::vector<kiv::String>> textureNames;
  std::vector<std::vector<std::int32_t>> textureChannels;
  std::uint8_t built = 0;
};

class RenderPassRecord : public Entity {
 public:
  explicit RenderPassRecord(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}
  bool SaveState(kiv::IWritableStream& stream) override;
};
