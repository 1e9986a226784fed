#pragma once
// A data entity placed in the world: the transform its body carries, an optional animation binding,
// and an optional attachment that makes it follow a node of another entity. It keeps the list of
// entities attached to it and saves and restores its state. Every game entity class derives from it.
//
// Saved state (little-endian): the flag byte as a u32; a content byte C; with C bit 2 the position
// (3 floats), bit 3 the rotation (4 floats), bit 4 the scale (3 floats); bit 5 the attachment: the
// target's name (string), the attachment flags (u32), the node name (string), the last node
// position and the followed position (3 floats each), the entity's position (3 floats) and
// rotation (4 floats). While attached, the position and rotation of bits 2 and 3 are the local ones.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "mirel/DataEntity.h"
#include "mirel/Path.h"

class Entity : public DataEntity {
  DECLARE_TYPE_IDENTITY(Entity, "Entity", DataEntity)
 public:
  // Attachment flags.
  enum AttachFlags : std::uint32_t {
    kAttachFollow = 1,      // follow the node's movement step by step (else: absolute mode)
    kAttachFollowX = 2,     // weight x = 1
    kAttachFollowY = 4,     // weight y = 1
    kAttachFollowZ = 8,     // weight z = 1
    kAttachWorldAxes = 16,  // follow mode: the weights apply in world axes (else: the node's axes)
    kAttachInheritRotation = 32,
  };

  // This entity's attachment to a node of another entity.
  struct Attachment {
    mirel::Path path;  // the target as loaded; emptied once resolved
    Entity* target = nullptr;
    kiv::String nodeName;  // empty: the target itself
    std::uint32_t flags = 0;
    float weights[3] = {0, 0, 0};
    float lastNodePosition[3] = {0, 0, 0};
    float followedPosition[3] = {0, 0, 0};
    float localPosition[3] = {0, 0, 0};
    float localRotation[4] = {0, 0, 0, 1};
  };
  // An entity attached to this one; atNode is 1 when it is attached at a named node.
  struct Link {
    Entity* entity;
    std::uint32_t atNode;
  };
  struct AnimationSettings {
    std::int32_t startFrame = 0;
    std::int32_t currentFrame = 0;
    std::int32_t endFrame = -1;
    std::uint8_t loop = 0;
  };
  struct AnimationBinding {
    kiv::String name;
    std::uint32_t startFrame = 0;
    std::uint32_t currentFrame = 0;
    std::int32_t endFrame = -1;
    std::uint8_t loop = 0;
    std::uint8_t playing = 0;  // set by movies
  };

  // Flags 28 (update, render, animated), identity transform, the next instance id of the project.
  explicit Entity(const EntityTemplate& entityTemplate);
  // Unlinks both ways: leaves its target, and the entities attached to it stay where they are,
  // detached.
  ~Entity() override;

  // Resolves the attachment path through the project and places the entity at its node.
  void Init() override;
  // Brings the transform up to date and applies the animation binding.
  void PostInit() override;
  // Reads the whole body, then steps over the children block that follows it, whatever its count:
  // only a prefab keeps children.
  void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) override;
  bool SaveState(kiv::IWritableStream& stream) override;
  // Restores a saved state; the entity then counts as initialised. A short state leaves the rest at
  // rest (zero position, identity rotation, unit scale).
  void LoadState(kiv::IStream& stream) override;

  // Per-frame hook of derived classes (the frame time in milliseconds).
  virtual void Update(std::uint32_t elapsedMs);
  // The transform (an attached entity's is computed from its node).
  virtual const float* GetPosition() const { return position_; }
  // While attached, the position and rotation given are relative to the node. A changed value
  // runs OnTransformChanged(0); bit 0 of flags stores and notifies even when the value is the same.
  virtual void SetPosition(const float position[3], std::uint32_t flags = 0);
  virtual const float* GetRotation() const { return rotation_; }
  virtual void SetRotation(const float rotation[4], std::uint32_t flags = 0);
  virtual const float* GetScale() const { return scale_; }
  // A changed scale runs only the transform hook.
  virtual void SetScale(const float scale[3], std::uint32_t flags = 0);
  virtual void SetPositionRotation(const float position[3], const float rotation[4], std::uint32_t flags = 0);
  virtual void SetTransform(const float position[3], const float rotation[4], const float scale[3],
                            std::uint32_t flags = 0);
  // Takes other's parameters, template, transform and animation binding; an empty name gives
  // "<other's name>_<this instance id>". Attachment, links, flags and id stay.
  virtual void CloneFrom(Entity* other, const kiv::String& name);
  virtual void CloneAndInit(Entity* other, const kiv::String& name);
  // Hooks, empty here.
  virtual void OnParamChanged(const kiv::String& name);
  virtual void ApplyAnimation();
  virtual void OnAnimationPlayingChanged();
  virtual void TransformChangedHook(std::uint32_t flags);
  // The world transform of a node: the empty name is the entity itself; classes with models answer
  // for their model's nodes. False (outputs untouched) for a node that does not exist.
  virtual bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]);

  // Store without reacting; true when the value changed (or the force flag is set). Position and
  // rotation go to the local ones while there is an attachment record.
  bool StorePosition(const float position[3], std::uint32_t flags);
  bool StoreRotation(const float rotation[4], std::uint32_t flags);
  bool StoreScale(const float scale[3], std::uint32_t flags);
  // Updates an attached entity from its node, runs the hook, and unless bit 0 of flags is set
  // passes the change on to the entities attached to this one.
  void OnTransformChanged(std::uint32_t flags);
  // Attaches this entity to a node of target (the empty name: the target itself); null detaches.
  // A target whose chain of attachments leads back to this entity is refused with an error line.
  // The transform is not recomputed here. False when refused.
  bool AttachToNode(Entity* target, const kiv::String& nodeName, std::uint32_t flags);
  // The local position or rotation that gives a world point or rotation under the current node
  // transform; the input unchanged when not attached or the node is not found.
  void WorldToNodeLocal(const float point[3], float out[3]);
  void WorldToNodeLocalRotation(const float rotation[4], float out[4]);
  // Rotation rows scaled per axis, then the position: m0..m2, m4..m6, m8..m10 and m12..m14.
  void GetTransformMatrix(float out[16]) const;
  // Binds an animation (name and settings) and applies it; nothing when it is bound already.
  void SetAnimation(const kiv::String& name, const AnimationSettings& settings);
  // OnTransformChanged(0) on every attached entity (key 2) or on those whose link flag is key.
  void RefreshLinks(std::uint32_t key);

  const Attachment* GetAttachment() const { return attachment_.get(); }
  Entity* GetAttachTarget() const { return attachment_ ? attachment_->target : nullptr; }
  const std::vector<Link>& GetLinks() const { return links_; }
  const AnimationBinding* GetAnimation() const { return animation_.get(); }
  AnimationBinding* GetAnimation() { return animation_.get(); }

 protected:
  // The body alone: name, transform, animation binding, attachment record and parameters.
  void LoadBody(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize);

 private:
  // Follow or absolute mode, as the attachment flags say; the entity must have a target.
  void UpdateFromNode();
  // The target's node transform (node at the origin, identity rotation preset); false when not
  // attached or the node is not there.
  bool CurrentNode(float node[3], float rotation[4]);
  void RemoveLink(Entity* entity);

  std::vector<Link> links_;
  std::unique_ptr<Attachment> attachment_;
  float position_[3] = {0, 0, 0};
  float rotation_[4] = {0, 0, 0, 1};
  float scale_[3] = {1, 1, 1};
  std::unique_ptr<AnimationBinding> animation_;
};
