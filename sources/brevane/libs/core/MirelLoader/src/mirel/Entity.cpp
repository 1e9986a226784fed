/*
 * Gives a record a place in the world: position, rotation, scale, an animation binding and an
 * optional link to a node of another entity. A body is loaded first, Init turns the attachment
 * path into a target, and PostInit publishes the transform and animation. While attached, the
 * setters write the local offset held in the attachment, and position_ and rotation_ are results
 * recomputed from the target's node. A change runs through OnTransformChanged, which recomputes
 * this entity, calls the hook and then refreshes the linked entities. Both ends of a link hold raw
 * pointers, so attaching, detaching and destruction must keep the target's links_ and the
 * follower's attachment_ in step.
 */
#include "mirel/Entity.h"

#include <algorithm>

#include "core/FloatCompare.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "mirel/Project.h"
#include "mirel/SceneRecords.h"

namespace {

// Every component equal under the engine's relative float test.
bool Same(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (!kiv::NearlyEqual(a[i], b[i])) return false;
  }
  return true;
}

const float kZero[3] = {0, 0, 0};
const float kOne[3] = {1, 1, 1};
const float kIdentity[4] = {0, 0, 0, 1};

// The transform matrix of a position, rotation and scale: rotation rows scaled per axis, then the
// position (row vectors: v times the matrix).
void ComposeMatrix(const float position[3], const float rotation[4], const float scale[3], float m[16]) {
  // Scaling whole rows applies the scale before the rotation. With no rotation, scale (2,1,1) and
  // position (5,0,0), the point (1,0,0) becomes (7,0,0).
  kiv::Quaternion::ToRotationRows(rotation, m, m + 4, m + 8);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[row * 4 + col] *= scale[row];
    m[row * 4 + 3] = 0;
  }
  std::copy(position, position + 3, m + 12);
  m[15] = 1;
}

void WriteFloats(kiv::IWritableStream& stream, const float* v, int n) {
  stream.Write(v, static_cast<std::uint32_t>(4 * n));
}

}  // namespace

// The base constructor has run by now, so this assignment replaces its flags: 4 + 8 + 16 = 28,
// with both initialisation bits clear.
Entity::Entity(const EntityTemplate& entityTemplate) : DataEntity(entityTemplate) {
  flags_ = kFlagUpdate | kFlagRender | kFlagAnimated;
}

Entity::~Entity() {
  // Leaves the target's list first, since the target would otherwise keep a pointer to a destroyed
  // entity.
  if (attachment_ && attachment_->target) attachment_->target->RemoveLink(this);
  while (!links_.empty()) {
    Entity* linked = links_.front().entity;
    // Detaching makes the linked entity call RemoveLink on this one, which normally drops the
    // front entry. The followers keep the world position and rotation they last had.
    linked->AttachToNode(nullptr, kiv::String(), 0);
    // Erases the entry by hand when the detach did not, for example because that entity's
    // attachment names no target here; without this the loop would not end.
    if (!links_.empty() && links_.front().entity == linked) links_.erase(links_.begin());
  }
}

void Entity::Init() {
  if (flags_ & kFlagInitialised) return;
  DataEntity::Init();
  // The path can be resolved only now, because the target may be loaded after this entity. It is
  // cleared afterwards, as the target pointer takes over.
  if (attachment_ && !attachment_->path.components.Empty()) {
    mirel::Project* project = mirel::Project::Instance();
    Entity* target = project ? kiv::Cast<Entity>(project->FindEntity(attachment_->path)) : nullptr;
    attachment_->path = mirel::Path();
    // A copy, because AttachToNode destroys the attachment, and the string in it, when the target
    // is null.
    const kiv::String nodeName = attachment_->nodeName;
    const std::uint32_t attachFlags = attachment_->flags;
    AttachToNode(target, nodeName, attachFlags);
    if (attachment_ && attachment_->target) UpdateFromNode();
  }
  // A target that was not found (or refused) leaves the entity detached with its loaded transform.
  if (attachment_ && !attachment_->target) attachment_.reset();
}

void Entity::PostInit() {
  if (flags_ & kFlagPostInitialised) return;
  // Runs before the embedded entities' second pass, so the hook and the linked entities already
  // have the final transform by then.
  OnTransformChanged(0);
  DataEntity::PostInit();
  if (animation_ && !animation_->name.IsEmpty()) ApplyAnimation();
}

void Entity::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  LoadBody(reader, project, bodySize);
  // The children block lies after the body and is not counted in bodySize, so it has to be passed
  // over separately to leave the reader at the next record.
  mirel::SkipChildrenBlock(reader, name_);
}

void Entity::LoadBody(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  // Confines the reads to the body; the matching Leave puts the reader behind it even when the
  // body is short or has bytes left over.
  const kiv::scene::CheckedReader::Part body = reader.Enter(bodySize);
  BodyHead head;
  ReadBodyHead(reader, head);
  name_ = head.name;
  NoteRename();
  std::copy(head.position, head.position + 3, position_);
  std::copy(head.rotation, head.rotation + 4, rotation_);
  std::copy(head.scale, head.scale + 3, scale_);
  if (head.hasAnimation) {
    animation_ = std::make_unique<AnimationBinding>();
    animation_->name = head.animationName;
    animation_->startFrame = head.startFrame;
    animation_->currentFrame = head.startFrame;
    animation_->endFrame = static_cast<std::int32_t>(head.endFrame);
    animation_->loop = head.loop;
  }
  if (!head.attachPath.components.Empty()) {
    // A second load must go through the detach, so that the former target drops its link before
    // the attachment is replaced.
    if (attachment_) AttachToNode(nullptr, kiv::String(), 0);
    attachment_ = std::make_unique<Attachment>();
    attachment_->path = head.attachPath;
    // The loaded transform is taken as the offset from the node, and also stays in position_ and
    // rotation_, which is what remains if Init finds no target. Until Init the attachment has a
    // path but no target.
    std::copy(head.position, head.position + 3, attachment_->localPosition);
    std::copy(head.rotation, head.rotation + 4, attachment_->localRotation);
    attachment_->nodeName = head.nodeName;
    attachment_->flags = head.attachFlags;
  }
  ReadParams(reader, project);
  reader.Leave(body);
}

void Entity::Update(std::uint32_t) {}
void Entity::OnParamChanged(const kiv::String&) {}
void Entity::ApplyAnimation() {}
void Entity::OnAnimationPlayingChanged() {}
void Entity::TransformChangedHook(std::uint32_t) {}

// Returns whether the value was stored, which tells the setters whether to notify. While an
// attachment exists the value is an offset from the node, not a world position. Bit 0 of flags
// stores and notifies even when the value is nearly equal to the old one.
bool Entity::StorePosition(const float position[3], std::uint32_t flags) {
  float* stored = attachment_ ? attachment_->localPosition : position_;
  if (!(flags & 1) && Same(position, stored, 3)) return false;
  std::copy(position, position + 3, stored);
  return true;
}

bool Entity::StoreRotation(const float rotation[4], std::uint32_t flags) {
  float* stored = attachment_ ? attachment_->localRotation : rotation_;
  if (!(flags & 1) && Same(rotation, stored, 4)) return false;
  std::copy(rotation, rotation + 4, stored);
  return true;
}

// Scale has no local counterpart, since an attachment passes on position and rotation but not
// scale. Here any non-zero flags value forces the store.
bool Entity::StoreScale(const float scale[3], std::uint32_t flags) {
  if (flags == 0 && Same(scale, scale_, 3)) return false;
  std::copy(scale, scale + 3, scale_);
  return true;
}

void Entity::SetPosition(const float position[3], std::uint32_t flags) {
  if (StorePosition(position, flags)) OnTransformChanged(0);
}

void Entity::SetRotation(const float rotation[4], std::uint32_t flags) {
  if (StoreRotation(rotation, flags)) OnTransformChanged(0);
}

void Entity::SetScale(const float scale[3], std::uint32_t flags) {
  // Linked entities take nothing from the scale, so the hook is enough and they are not refreshed.
  if (StoreScale(scale, flags)) TransformChangedHook(0);
}

void Entity::SetPositionRotation(const float position[3], const float rotation[4], std::uint32_t flags) {
  // Both stores run before the test, so that a short-circuit cannot skip the second one, and one
  // notification covers both.
  const bool moved = StorePosition(position, flags);
  const bool turned = StoreRotation(rotation, flags);
  if (moved || turned) OnTransformChanged(0);
}

void Entity::SetTransform(const float position[3], const float rotation[4], const float scale[3], std::uint32_t flags) {
  const bool moved = StorePosition(position, flags);
  const bool turned = StoreRotation(rotation, flags);
  const bool scaled = StoreScale(scale, flags);
  if (moved || turned || scaled) OnTransformChanged(0);
}

// The order matters: the world transform is recomputed first, because the hook and the linked
// entities read it. Bit 0 of flags stops the change from spreading to the links. The recursion
// through the links ends because AttachToNode refuses cycles.
void Entity::OnTransformChanged(std::uint32_t flags) {
  if (attachment_ && attachment_->target) UpdateFromNode();
  TransformChangedHook(flags);
  if (!(flags & 1)) RefreshLinks(2);
}

// Needs an attachment with a target. If the node is not found, position_ and rotation_ keep their
// last values.
void Entity::UpdateFromNode() {
  Attachment& a = *attachment_;
  float node[3], q[4];
  if (!CurrentNode(node, q)) {
    KIV_LOG(kiv::kLogError, "Entity '%s' is linked to entity '%s' at node '%s', but the node is not found.",
            name_.CStr(), a.target->GetName().CStr(), a.nodeName.CStr());
    return;
  }
  // Following adds up the node's movements instead of copying its place, so an axis of weight 0
  // ignores them. With world axes and weights (1,0,0), a node going from (1,0,0) to (4,2,0) gives
  // d = (3,2,0), and followedPosition gains (3,0,0). Storing the node position each time makes a
  // repeated call add nothing.
  if (a.flags & kAttachFollow) {
    float d[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = node[i] - a.lastNodePosition[i];
      a.lastNodePosition[i] = node[i];
    }
    if (a.flags & kAttachWorldAxes) {
      for (int i = 0; i < 3; ++i) d[i] *= a.weights[i];
    } else {
      // Into the node's axes, weighted there, then turned by the local rotation.
      float inverse[4];
      kiv::Quaternion::Conjugate(q, inverse);
      kiv::Quaternion::Rotate(inverse, d, d);
      for (int i = 0; i < 3; ++i) d[i] *= a.weights[i];
      kiv::Quaternion::Rotate(a.localRotation, d, d);
    }
    for (int i = 0; i < 3; ++i) {
      a.followedPosition[i] += d[i];
      position_[i] = a.followedPosition[i] + a.localPosition[i];
    }
  } else if (a.flags & kAttachInheritRotation) {
    // The offset turns with the node, so the entity circles the node as it rotates; the last
    // branch keeps the offset along the world axes.
    float turned[3];
    kiv::Quaternion::Rotate(q, a.localPosition, turned);
    for (int i = 0; i < 3; ++i) position_[i] = node[i] + turned[i];
  } else {
    for (int i = 0; i < 3; ++i) position_[i] = node[i] + a.localPosition[i];
  }
  if (a.flags & kAttachInheritRotation) {
    // Local rotation first, then the node's; WorldToNodeLocalRotation undoes this same order.
    kiv::Quaternion::Multiply(a.localRotation, q, rotation_);
  } else {
    std::copy(a.localRotation, a.localRotation + 4, rotation_);
  }
}

// Links this entity to a node of target, or detaches it when target is null. It does not recompute
// the world transform; the caller does that through UpdateFromNode or OnTransformChanged. An
// existing attachment keeps its local offset when it gets a new target.
bool Entity::AttachToNode(Entity* target, const kiv::String& nodeName, std::uint32_t flags) {
  // Walks up the chain of targets before anything is changed, so a refusal leaves the present link
  // intact. If A is attached to B, attaching B to A goes from A to B, meets this entity and fails.
  // Attaching an entity to itself fails at the first step.
  for (Entity* t = target; t; t = t->GetAttachTarget()) {
    if (t == this) {
      KIV_LOG(kiv::kLogError, "Entity '%s' can't be linked to entity '%s': that entity's links lead back to it.",
              name_.CStr(), target->GetName().CStr());
      return false;
    }
  }
  if (attachment_ && attachment_->target) attachment_->target->RemoveLink(this);
  if (!target) {
    attachment_.reset();
    return true;
  }
  if (!attachment_) attachment_ = std::make_unique<Attachment>();
  Attachment& a = *attachment_;
  a.flags = flags;
  a.nodeName = nodeName;
  a.target = target;
  a.weights[0] = (flags & kAttachFollowX) ? 1.0f : 0.0f;
  a.weights[1] = (flags & kAttachFollowY) ? 1.0f : 0.0f;
  a.weights[2] = (flags & kAttachFollowZ) ? 1.0f : 0.0f;
  const float* at = target->GetPosition();
  // Following starts from the target's present position, so movements made before the attachment
  // do not count.
  std::copy(at, at + 3, a.lastNodePosition);
  std::copy(at, at + 3, a.followedPosition);
  // Keeps one entry per follower in the list, which RemoveLink relies on as it erases the first
  // match.
  target->RemoveLink(this);
  target->links_.push_back(Link{this, a.nodeName.IsEmpty() ? 0u : 1u});
  return true;
}

void Entity::RemoveLink(Entity* entity) {
  auto it = std::find_if(links_.begin(), links_.end(), [&](const Link& link) { return link.entity == entity; });
  if (it != links_.end()) links_.erase(it);
}

// Key 0 refreshes the followers of the entity itself, 1 those attached to a named node, and 2
// both.
void Entity::RefreshLinks(std::uint32_t key) {
  for (std::size_t i = 0; i < links_.size(); ++i) {
    // An index and a copied link, because the call runs hooks, and a link added there may move the
    // vector's storage.
    const Link link = links_[i];
    if (key == 2 || link.atNode == key) link.entity->OnTransformChanged(0);
  }
}

bool Entity::CurrentNode(float node[3], float rotation[4]) {
  // The outputs are set to the origin and no rotation before the lookup, so they hold defined
  // values when there is no attachment or target.
  std::copy(kZero, kZero + 3, node);
  std::copy(kIdentity, kIdentity + 4, rotation);
  return attachment_ && attachment_->target &&
         attachment_->target->GetNodeTransform(attachment_->nodeName, node, rotation);
}

// Turns a world point into an offset from the attached node; without a usable node the point is
// returned unchanged. For an unrotated node at (10,0,0), the point (12,0,0) gives (2,0,0).
void Entity::WorldToNodeLocal(const float point[3], float out[3]) {
  float node[3], q[4];
  if (!CurrentNode(node, q)) {
    std::copy(point, point + 3, out);
    return;
  }
  float m[16];
  ComposeMatrix(node, q, kOne, m);
  kiv::Matrix4::Invert(m);
  // A copy of the input, so that out may be the same array as point.
  const float p[3] = {point[0], point[1], point[2]};
  for (int i = 0; i < 3; ++i) out[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
}

void Entity::WorldToNodeLocalRotation(const float rotation[4], float out[4]) {
  float node[3], q[4];
  if (!CurrentNode(node, q)) {
    std::copy(rotation, rotation + 4, out);
    return;
  }
  float inverse[4];
  kiv::Quaternion::Conjugate(q, inverse);
  // The world rotation is local times node, so multiplying by the node's inverse on the right
  // leaves the local part.
  kiv::Quaternion::Multiply(rotation, inverse, out);
}

void Entity::GetTransformMatrix(float out[16]) const { ComposeMatrix(GetPosition(), GetRotation(), GetScale(), out); }

bool Entity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  // Named nodes are not known here; the empty name stands for the entity itself.
  if (!nodeName.IsEmpty()) return false;
  const float* p = GetPosition();
  const float* r = GetRotation();
  std::copy(p, p + 3, outPosition);
  std::copy(r, r + 4, outRotation);
  return true;
}

// Copies the template, the transform and the animation, and shares the parameter objects, so a
// change to a shared parameter shows in both entities. The attachment, links and flags of other
// are not taken. A null other changes nothing.
void Entity::CloneFrom(Entity* other, const kiv::String& name) {
  if (!other) return;
  if (other != this) {
    params_ = other->params_;
    IndexParams();
    template_ = other->template_;
  }
  // An empty name is built from the source's name and this entity's own instance id: a copy of
  // "Lamp" with id 7 becomes "Lamp_7".
  name_ = name.IsEmpty() ? kiv::String::Format("%s_%d", other->GetName().CStr(), static_cast<int>(instanceId_)) : name;
  NoteRename();
  const float* p = other->GetPosition();
  const float* r = other->GetRotation();
  const float* s = other->GetScale();
  std::copy(p, p + 3, position_);
  std::copy(r, r + 4, rotation_);
  std::copy(s, s + 3, scale_);
  if (other->animation_ && other != this) animation_ = std::make_unique<AnimationBinding>(*other->animation_);
}

void Entity::CloneAndInit(Entity* other, const kiv::String& name) {
  CloneFrom(other, name);
  Init();
  PostInit();
}

void Entity::SetAnimation(const kiv::String& name, const AnimationSettings& settings) {
  // An entity without a binding is compared as if it had a default one, so setting just those
  // defaults creates nothing and does not call ApplyAnimation.
  const AnimationBinding current = animation_ ? *animation_ : AnimationBinding{};
  if (current.name == name && current.startFrame == static_cast<std::uint32_t>(settings.startFrame) &&
      current.currentFrame == static_cast<std::uint32_t>(settings.currentFrame) &&
      current.endFrame == settings.endFrame && current.loop == settings.loop) {
    return;
  }
  if (!animation_) animation_ = std::make_unique<AnimationBinding>();
  animation_->name = name;
  animation_->startFrame = static_cast<std::uint32_t>(settings.startFrame);
  animation_->currentFrame = static_cast<std::uint32_t>(settings.currentFrame);
  animation_->endFrame = settings.endFrame;
  animation_->loop = settings.loop;
  ApplyAnimation();
}

// Writes the flags (u32), a content byte, and then just the parts whose bits are set; LoadState
// must read them in the same order. An unattached entity at the origin, unrotated, with scale
// (2,2,2), writes content 16 and takes 4 + 1 + 12 = 17 bytes.
bool Entity::SaveState(kiv::IWritableStream& stream) {
  const std::uint32_t flags = flags_;
  stream.Write(&flags, 4);
  const float* position = attachment_ ? attachment_->localPosition : position_;
  const float* rotation = attachment_ ? attachment_->localRotation : rotation_;
  std::uint8_t content = 0;
  if (!Same(position, kZero, 3)) content |= 4;
  if (!Same(rotation, kIdentity, 4)) content |= 8;
  if (!Same(scale_, kOne, 3)) content |= 16;
  if (attachment_) content |= 32;
  stream.Write(&content, 1);
  if (content & 4) WriteFloats(stream, position, 3);
  if (content & 8) WriteFloats(stream, rotation, 4);
  if (content & 16) WriteFloats(stream, scale_, 3);
  if (content & 32) {
    const Attachment& a = *attachment_;
    kiv::WriteString(stream, a.target ? a.target->GetName() : kiv::String());
    stream.Write(&a.flags, 4);
    kiv::WriteString(stream, a.nodeName);
    // The followed position depends on all earlier movements and cannot be derived from the
    // target, so it is saved with the node position it was reached from.
    WriteFloats(stream, a.lastNodePosition, 3);
    WriteFloats(stream, a.followedPosition, 3);
    WriteFloats(stream, position_, 3);
    WriteFloats(stream, rotation_, 4);
  }
  return true;
}

void Entity::LoadState(kiv::IStream& stream) {
  kiv::scene::CheckedReader reader(stream);
  std::uint32_t saved = 0;
  reader.U32(saved);
  // A restored entity counts as initialised, so later calls to Init and PostInit return at once.
  flags_ |= kFlagInitialised | kFlagPostInitialised;
  std::uint8_t content = 0;
  reader.U8(content);
  SetUpdateEnabled((saved & kFlagUpdate) != 0);
  SetRenderEnabled((saved & kFlagRender) != 0);
  // Parts left out of the stream had these default values when saved.
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  if (content & 4) reader.Floats(position, 3);
  if (content & 8) reader.Floats(rotation, 4);
  if (content & 16) reader.Floats(scale, 3);
  if (content & 32) {
    if (!attachment_) attachment_ = std::make_unique<Attachment>();
    kiv::String targetName;
    reader.Str(targetName);
    reader.U32(attachment_->flags);
    reader.Str(attachment_->nodeName);
    mirel::Project* project = mirel::Project::Instance();
    Entity* target = project ? kiv::Cast<Entity>(project->FindRootEntity(targetName)) : nullptr;
    const kiv::String nodeName = attachment_->nodeName;
    // The target is looked up by name among the root entities; one that is not found or is refused
    // leaves this entity detached.
    if (!target || !AttachToNode(target, nodeName, attachment_->flags)) AttachToNode(nullptr, kiv::String(), 0);
    float last[3], followed[3], worldPosition[3], worldRotation[4];
    // These floats are read even when the attachment failed, so that the stream stays at the right
    // place for whatever follows.
    const bool read = reader.Floats(last, 3) && reader.Floats(followed, 3) && reader.Floats(worldPosition, 3) &&
                      reader.Floats(worldRotation, 4);
    if (read && attachment_) {
      // Must come after AttachToNode, which resets both positions to the target's present one.
      // With the saved pair back, the next update adds just what the node has moved since the
      // save.
      std::copy(last, last + 3, attachment_->lastNodePosition);
      std::copy(followed, followed + 3, attachment_->followedPosition);
      std::copy(worldPosition, worldPosition + 3, position_);
      std::copy(worldRotation, worldRotation + 4, rotation_);
    }
  }
  // Comes last, so that with an attachment in place the values go to its local offset, which is
  // what SaveState wrote.
  SetTransform(position, rotation, scale, 0);
}
