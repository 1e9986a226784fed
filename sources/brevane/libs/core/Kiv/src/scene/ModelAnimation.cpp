// The animation state of a model instance: primary and secondary players, binding of animation
// tracks to nodes, cameras and materials, applying a pose with overrides and cross-fades, root
// motion, and texture-coordinate animation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/FloatCompare.h"
#include "core/Quaternion.h"
#include "scene/Animation.h"
#include "scene/Model.h"

namespace kiv::scene {

namespace {

// Names are resolved to indices once, when an animation is bound, and kept as packed index pairs
// that the per-frame code walks. PlayAnimation binds, restarts the primary player and captures the
// pose a fade starts from. AdvanceAnimation then moves the players, the fade clock and the root
// motion, and Update samples the player's frame into nodes and cameras. The animation's table
// versions are compared on use, so a table that changed is bound again before its indices are
// read. The texture animation follows the same pattern with its own player and track list.
constexpr std::uint32_t kMaxPacked = 0xFFFF;  // node, camera, material and track indices share a word

// Node 3 driven by track 7 packs to 0x00030007. Both parts must stay within kMaxPacked, because a
// larger track index would spill into the upper half and name another node.
std::uint32_t Pack(std::uint32_t index, std::uint32_t track) { return (index << 16) | track; }
// The shift works on the unsigned word, so an index of 0x8000 or more still comes out positive.
std::int32_t High(std::uint32_t entry) { return static_cast<std::int32_t>(entry >> 16); }
std::int32_t Low(std::uint32_t entry) { return static_cast<std::int32_t>(entry & 0xFFFF); }

const String& RootMotionTrackName() {
  static const String name("Movement_Dummy");
  return name;
}

const String& ScaleNodeName() {
  static const String name("#scale");
  return name;
}

// p . M for a point (row vector, translation in elements 12-14).
void TransformPoint(const float p[3], const float* m, float out[3]) {
  // The result is built in a temporary because callers pass the same array as p and out; writing
  // out directly would feed the new x into the sum for y.
  const float r[3] = {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                      p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
  std::copy(r, r + 3, out);
}

// Points the animation's cursor block at a node's cursors for the duration of one sampling.
class CursorScope {
 public:
  CursorScope(anim::Animation& animation, std::uint32_t* cursors) : animation_(animation) {
    animation_.cursors = cursors;
  }
  // Cursors belong to one node of one model, while the animation is held through a shared pointer.
  // Clearing the pointer keeps later samplings, such as those of cameras and root motion, off this
  // node's cursors.
  ~CursorScope() { animation_.cursors = nullptr; }
  CursorScope(const CursorScope&) = delete;
  CursorScope& operator=(const CursorScope&) = delete;

 private:
  anim::Animation& animation_;
};

}  // namespace

AnimPlayer& Model::PrimaryPlayer() {
  if (!primaryPlayer) primaryPlayer = std::make_unique<AnimPlayer>(this, false);
  return *primaryPlayer;
}

AnimPlayer& Model::SecondaryPlayer() {
  if (!secondaryPlayer) secondaryPlayer = std::make_unique<AnimPlayer>(this, true);
  return *secondaryPlayer;
}

// CapturePose and the fade in Update both ask this question, since a pose record does not say
// whether it holds a world or a local pose. Its answer must not change between capture and fade,
// or the record is read in the wrong space.
bool Model::BlendsInWorld(const Node& node) const {
  // A node under a run-time parent is blended in its local space: the captured world pose would be
  // taken relative to a parent that is not part of this model's animation.
  return (node.flags & Node::kFlagWorldSpaceBlend) && (options & kBlendWorldSpace) && !node.linked;
}

void Model::CapturePose() {
  // Before the first successful binding there are no pose records, so nothing is captured.
  for (std::size_t i = 0; i < poseRecords.size() && i < nodeCount_; ++i) {
    Node& node = nodes_[i];
    AnimPose& record = poseRecords[i];
    if (BlendsInWorld(node)) {
      // The world matrix and rotation are copied straight from the node, so they have to be
      // brought up to date first.
      node.UpdateWorld();
      std::copy_n(node.worldMatrix + 12, 3, record.position);
      std::copy_n(node.worldRotation, 4, record.rotation);
    } else {
      std::copy_n(node.GetPosition(), 3, record.position);
      std::copy_n(node.rotation, 4, record.rotation);
    }
  }
}

// The order matters: binding may refuse and must come before the player's range or the primary
// animation change, and the capture comes last, once the nodes stand as the fade has to find them.
// A negative startOffset is replaced even when the binding then refuses.
std::int32_t Model::PlayAnimation(std::shared_ptr<anim::Animation> animation, std::int32_t blendMs) {
  AnimPlayer& player = PrimaryPlayer();
  if (animation) {
    animation->Load();
    const std::uint32_t duration = animation->GetDuration();
    if (startOffset < 0) {
      const int random = std::rand();
      // A random value of 2500 with a duration of 1000 starts at frame 500. A duration of 0 cannot
      // be a divisor, so the random number is then used as it is.
      startOffset = duration != 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(random) % duration) : random;
    }
    // An animation that drives only cameras plays as well.
    if (!BindTracks(*animation)) return 0;
    player.startFrame = 0;
    player.endFrame = static_cast<std::int32_t>(std::min<std::uint32_t>(duration, 0x7FFFFFFF));
  } else {
    player.startFrame = player.endFrame = 0;
    if (startOffset < 0) startOffset = 0;
  }
  primary = std::move(animation);
  const std::int32_t blend = std::clamp<std::int32_t>(blendMs, 0, 0x7FFF);
  // A fade needs something to fade from, hence the test that Update has applied a pose since the
  // last call. The default options of 0x7F leave bit 7 clear, so blendMs has no effect until a
  // caller sets it. The clamp above fits the 16-bit field: 40000 becomes 32767.
  blendDuration = static_cast<std::int16_t>(poseApplied && (options & kCrossFade) ? blend : 0);
  blendElapsed = 0;
  poseApplied = 0;
  // Update skips a frame equal to this one; -1 makes sure that frame 0 of the new animation is
  // applied too.
  lastAppliedFrame = -1;

  player.Restart();
  if (startOffset != 0) {
    player.SetFrame(startOffset);
    // Update takes a frame below previousFrame as a step back and resets the cursors. One less
    // than the start makes the jump look like ordinary forward motion.
    player.previousFrame = startOffset - 1;
  }
  std::fill_n(rootDelta, 3, 0.0f);
  rootFrame = player.frame;
  rootLoops = 0;
  // The cursors were left by sampling the former animation and mean nothing in the key lists of
  // the new one.
  for (AnimPose& record : poseRecords) record.ResetCursors();

  // Attachments return to their bind pose before the capture, so the records hold that pose for
  // them and not the one the former animation left.
  for (Attachment& attachment : attachments) {
    if (attachment.node) attachment.node->SetPositionRotation(attachment.position, attachment.rotation);
  }
  CapturePose();
  return 1;
}

// The count covers nodes only: an animation that drives nothing but cameras is bound and still
// gives 0.
std::int32_t Model::BindAnimation(anim::Animation& animation) {
  return BindTracks(animation) ? static_cast<std::int32_t>(nodeTracks.size()) : 0;
}

bool Model::BindTracks(anim::Animation& animation) {
  animation.Load();
  // At most 65536 tracks are looked at, which keeps the highest track index at 0xFFFF, the largest
  // that Pack can hold.
  const std::int32_t trackCount =
      static_cast<std::int32_t>(std::min<std::size_t>(animation.nodeTracks.size(), kMaxPacked + 1));
  auto nodeOf = [&](std::int32_t i) -> std::int32_t {
    const std::int32_t n = data ? data->FindNode(animation.nodeTracks[static_cast<std::size_t>(i)].name) : -1;
    // Indices the map gives must still name a node of this instance; anything else is skipped.
    return n > 0 && static_cast<std::size_t>(n) < nodeCount_ && static_cast<std::uint32_t>(n) <= kMaxPacked ? n : -1;
  };
  // Camera 0 is a valid target, whereas node 0, the root, is refused by nodeOf and is never driven
  // by a track.
  auto cameraOf = [&](std::int32_t i) -> std::int32_t {
    const std::int32_t c = data ? data->FindCamera(animation.nodeTracks[static_cast<std::size_t>(i)].name) : -1;
    return c >= 0 && static_cast<std::size_t>(c) < cameras.size() && static_cast<std::uint32_t>(c) <= kMaxPacked ? c
                                                                                                                 : -1;
  };
  std::int32_t first = 0;
  while (first < trackCount && nodeOf(first) < 0 && cameraOf(first) < 0) ++first;
  // Up to here no member has changed, so a refused animation leaves the earlier tracks and records
  // usable.
  if (first == trackCount) return false;

  // The records are created at the first binding and kept for later ones. They are captured at
  // once so that no record is left with the default pose.
  if (poseRecords.empty()) {
    poseRecords.assign(nodeCount_, AnimPose());
    CapturePose();
  }
  // Nodes that the new animation does not drive keep 0 here, and Update then returns them to their
  // bind pose.
  for (AnimPose& record : poseRecords) record.animated = 0;

  nodeTracks.clear();
  cameraTracks.clear();
  // With kCrossFade set, constant positions and rotations are held back here, because writing them
  // now would destroy the old pose before CapturePose reads it.
  const bool preset = (options & kCrossFade) == 0;
  for (std::int32_t i = first; i < trackCount; ++i) {
    const anim::Animation::NodeTrack& track = animation.nodeTracks[static_cast<std::size_t>(i)];
    // A name that matches both a node and a camera drives the node only.
    if (const std::int32_t n = nodeOf(i); n > 0) {
      nodeTracks.push_back(Pack(static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(i)));
      AnimPose& record = poseRecords[static_cast<std::size_t>(n)];
      record.hasPositionKeys = track.position.count != 0;
      record.hasScaleKeys = track.scale.count != 0;
      record.animated = track.position.count != 0 || track.rotation.count != 0 || track.scale.count != 0;
      record.weight = 0;
      Node& node = nodes_[static_cast<std::size_t>(n)];
      if (preset && track.position.count == 0) node.SetPosition(track.position.constant);
      if (preset && track.rotation.count == 0) node.SetRotation(track.rotation.constant);
      // Scale is not part of the captured pose and is not faded, so its constant can be written in
      // either case.
      if (track.scale.count == 0) node.SetScale(track.scale.constant);
    } else if (const std::int32_t c = cameraOf(i); c >= 0) {
      cameraTracks.push_back(Pack(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(i)));
      ApplyCameraTrack(cameras[static_cast<std::size_t>(c)],
                       preset && track.position.count == 0 ? track.position.constant : nullptr,
                       preset && track.rotation.count == 0 ? track.rotation.constant : nullptr,
                       track.scale.count == 0 ? track.scale.constant : nullptr);
    }
  }

  // Update compares this with the table's version and binds again when they differ, since the
  // packed track indices refer to this table.
  boundVersion = animation.nodeTableVersion;
  rootTrack = animation.FindTrack(RootMotionTrackName());
  // Root motion starts from the position at time 0. A track that yields no position there switches
  // root motion off for this binding.
  if (rootTrack >= 0 && !animation.SamplePosition(rootReference, rootTrack, 0)) rootTrack = -1;
  return true;
}

void Model::ApplyCameraTrack(Camera& camera, const float* position, const float* rotation, const float* scale) {
  if (position) {
    float p[3] = {position[0], position[1], position[2]};
    // The track's position is carried into world space by the "#scale" node when the model has
    // one; otherwise it is used unchanged.
    if (Node* s = FindNode(ScaleNodeName())) {
      s->UpdateWorld();
      TransformPoint(p, s->worldMatrix, p);
    }
    camera.SetTransform(p, camera.rotation);
  }
  // When both parts are given, camera.position already holds the new position, so the two calls do
  // not undo each other.
  if (rotation) camera.SetTransform(camera.position, rotation);
  if (scale) {
    // Horizontal field of view in degrees and the aspect give the vertical field of view.
    const float half = std::tan(scale[0] * 3.14159265f / 180.0f / 2.0f);
    // For 90 degrees and an aspect of 16/9, half is 1, 1 / 1.778 is 0.5625, and twice its arc
    // tangent is about 1.025 radians or 58.7 degrees.
    const float vertical = 2.0f * std::atan(half / scale[1]);
    // An angle and aspect that are both 0 give 0 / 0; the NaN is dropped and the camera keeps its
    // field of view.
    if (std::isfinite(vertical)) camera.SetFieldOfView(vertical);
  }
}

void Model::UpdateRootMotion(bool accumulate) {
  if (rootTrack < 0 || !primary) return;
  AnimPlayer& player = PrimaryPlayer();
  const std::int32_t f = player.frame;
  const std::int32_t loops = player.loops;
  if (f == rootFrame) return;
  auto record = [&] {
    rootFrame = f;
    rootLoops = loops;
  };
  auto sample = [&](std::int32_t frame, float out[3]) {
    return primary->SamplePosition(out, rootTrack, static_cast<std::uint32_t>(frame)) != 0;
  };
  float p[3];
  // Without a sample the reference stays where it was, so the next successful sample measures from
  // the last known position.
  if (!sample(f, p)) {
    if (accumulate) std::fill_n(rootDelta, 3, 0.0f);
    record();
    return;
  }
  float delta[3];
  if (loops == rootLoops) {
    for (int c = 0; c < 3; ++c) delta[c] = p[c] - rootReference[c];
  } else if (rootMode == 0) {
    // In accumulate mode a new loop discards the sum and starts measuring again from the current
    // position.
    std::copy_n(p, 3, rootReference);
    if (accumulate) {
      std::fill_n(rootAccumulated, 3, 0.0f);
      std::fill_n(rootDelta, 3, 0.0f);
    }
    record();
    return;
  } else {
    // Wrapped: the rest of the old loop plus the start of the new one.
    float end[3], start[3];
    sample(player.endFrame, end);
    sample(player.startFrame, start);
    // With the reference at 8, the loop's end at 10, its start at 0 and the current position at 1,
    // the motion is (10 - 8) + (1 - 0) = 3. Plain subtraction would give -7 and throw the model
    // back.
    for (int c = 0; c < 3; ++c) delta[c] = (end[c] - rootReference[c]) + (p[c] - start[c]);
  }
  // The reference moves even when accumulate is false, so motion skipped that way is never handed
  // out later.
  std::copy_n(p, 3, rootReference);
  if (accumulate) {
    // The output of the unused mode is cleared, so a reader of the wrong field finds zero and not
    // an old value.
    if (rootMode != 0) {
      std::fill_n(rootAccumulated, 3, 0.0f);
      std::copy_n(delta, 3, rootDelta);
    } else {
      for (int c = 0; c < 3; ++c) rootAccumulated[c] += delta[c];
      std::fill_n(rootDelta, 3, 0.0f);
    }
  }
  record();
}

void Model::AdvanceAnimation(std::int32_t ms) {
  // Testing the pointer, not calling PrimaryPlayer, keeps a model that was never animated from
  // getting a player.
  if (primaryPlayer && primaryPlayer->playing) {
    primaryPlayer->Advance(ms);
    // The cross-fade runs at the player's speed; the sum saturates at the blend length.
    const double step = std::trunc(static_cast<double>(primaryPlayer->speed) / 65536.0 * ms);
    const double next = std::min<double>(blendElapsed + std::fabs(step), blendDuration);
    blendElapsed = static_cast<std::int16_t>(next);
  }
  UpdateRootMotion(true);
  if (updateMode == 0 && primary) Update(false);
  if (secondaryPlayer && secondaryPlayer->playing) secondaryPlayer->Advance(ms);
}

// The steps build on each other: nodes without keys go to their bind pose, tracks and overrides
// write the new pose, the afterPose hook may change it, the fade mixes in the captured pose, and
// cameras come last because their positions may pass through the "#scale" node just posed.
void Model::Update(bool force) {
  if (!primary) return;
  AnimPlayer& player = PrimaryPlayer();
  const std::int32_t f = player.frame;
  if (f == lastAppliedFrame && !force) return;
  ++SceneStatistics::counters[SceneStatistics::kPoseApplications];
  anim::Animation& animation = *primary;
  animation.Load();
  if (animation.nodeTableVersion != boundVersion) BindAnimation(animation);
  // The cursors stand at later keys when time runs back, as at a loop's wrap, so the search has to
  // begin afresh.
  if (f < player.previousFrame) {
    for (AnimPose& record : poseRecords) record.ResetCursors();
  }
  lastAppliedFrame = f;
  poseApplied = 1;
  // A blendDuration of 0 can never be fading, which also keeps the division below from dividing by
  // zero. The weight d is the share of the new pose: 50 of 200 ms give 0.25.
  const bool fading = cullState != 1 && blendElapsed < blendDuration;
  const float d = fading ? static_cast<float>(blendElapsed) / static_cast<float>(blendDuration) : 0.0f;
  const std::uint32_t time = static_cast<std::uint32_t>(f);

  // Nodes without keys go back to their bind pose.
  for (std::size_t i = 1; i < nodeCount_ && i < poseRecords.size(); ++i) {
    Node& node = nodes_[i];
    if ((node.flags & Node::kFlagGameDriven) || poseRecords[i].animated || !node.record) continue;
    node.SetTransform(node.record->position, node.record->rotation, node.record->scale);
  }

  // Walking backwards means that of two tracks bound to one node, the one with the lower index is
  // applied last and wins.
  for (auto it = nodeTracks.rbegin(); it != nodeTracks.rend(); ++it) {
    Node* node = GetNode(High(*it));
    if (!node || (node->flags & Node::kFlagGameDriven) || static_cast<std::size_t>(High(*it)) >= poseRecords.size())
      continue;
    ++SceneStatistics::counters[SceneStatistics::kTrackSamples];
    AnimPose& record = poseRecords[static_cast<std::size_t>(High(*it))];
    CursorScope scope(animation, record.cursors);
    float position[3], rotation[4];
    const std::uint32_t flags = animation.Sample(position, rotation, Low(*it), time);
    if (overrides && static_cast<std::size_t>(High(*it)) < overrides->size()) {
      const PoseOverride& o = (*overrides)[static_cast<std::size_t>(High(*it))];
      for (int c = 0; c < 3; ++c) {
        switch (o.kind) {
          case 1:
            position[c] = o.position[c];
            break;
          case 2:
            position[c] *= o.scale[c];
            break;
          case 3:
            position[c] = position[c] - o.origin[c] + o.position[c];
            break;
          case 4:
            // With a sampled 5, origin 3, scale 2 and override position 10 this gives (5 - 3) * 2
            // + 10 = 14; kind 3 would give 12.
            position[c] = (position[c] - o.origin[c]) * o.scale[c] + o.position[c];
            break;
          default:
            break;
        }
      }
    }
    // Bit 0 of the result says that a position was delivered, bit 1 a rotation; a missing part
    // leaves the node as it is.
    if (flags & 1) node->SetPosition(position);
    if (flags & 2) node->SetRotation(rotation);
    if (record.hasScaleKeys) {
      float scale[3];
      if (animation.SampleScale(scale, Low(*it), time)) node->SetScale(scale);
    }
  }

  // Runs before the fade, so what the hook does to a tracked node is blended in smoothly as well.
  if (afterPose) afterPose(*this);

  if (fading) {
    for (auto it = nodeTracks.rbegin(); it != nodeTracks.rend(); ++it) {
      Node* node = GetNode(High(*it));
      // Mesh and camera nodes are not faded and take the new pose at once.
      if (!node || (node->flags & (Node::kFlagGameDriven | Node::kFlagMesh | Node::kFlagCamera)) ||
          static_cast<std::size_t>(High(*it)) >= poseRecords.size()) {
        continue;
      }
      AnimPose& record = poseRecords[static_cast<std::size_t>(High(*it))];
      record.weight = d;
      const float* nPosition = node->GetPosition();
      float position[3] = {nPosition[0], nPosition[1], nPosition[2]};
      float rotation[4] = {node->rotation[0], node->rotation[1], node->rotation[2], node->rotation[3]};
      if (BlendsInWorld(*node)) {
        // The captured world pose, seen from the parent's current world transform.
        float from[3] = {record.position[0], record.position[1], record.position[2]};
        float fromRotation[4] = {record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]};
        if (node->parent) {
          TransformPoint(from, node->parent->GetInverseWorld(), from);
          float inverse[4];
          // The conjugate stands in for the inverse, which holds for unit quaternions only.
          Quaternion::Conjugate(node->parent->worldRotation, inverse);
          Quaternion::Multiply(fromRotation, inverse, fromRotation);
        }
        // World-space blending mixes both channels whatever kBlendPositions and kBlendRotations
        // say. Going from 2 to 10 at a weight of 0.25 gives 4.
        for (int c = 0; c < 3; ++c) position[c] = from[c] + (position[c] - from[c]) * d;
        Quaternion::Slerp(fromRotation, rotation, d, rotation);
      } else {
        // With its bit clear a channel jumps to the new pose at once while the other may still
        // fade.
        if (options & kBlendPositions) {
          for (int c = 0; c < 3; ++c) position[c] = record.position[c] + (position[c] - record.position[c]) * d;
        }
        if (options & kBlendRotations) Quaternion::Slerp(record.rotation, rotation, d, rotation);
      }
      node->SetPositionRotation(position, rotation);
    }
  }

  if (!cameraTracks.empty()) {
    for (auto it = cameraTracks.rbegin(); it != cameraTracks.rend(); ++it) {
      const std::int32_t track = Low(*it);
      // A rebinding refused after a table change leaves the old track list in place, so its
      // indices are checked against the present tables.
      if (static_cast<std::size_t>(High(*it)) >= cameras.size() ||
          static_cast<std::size_t>(track) >= animation.nodeTracks.size()) {
        continue;
      }
      ++SceneStatistics::counters[SceneStatistics::kTrackSamples];
      float position[3], rotation[4], scale[3];
      const std::uint32_t flags = animation.Sample(position, rotation, track, time);
      // Only keyed scales are sampled here; a constant one was already turned into a field of view
      // by BindTracks.
      const bool scaled = animation.nodeTracks[static_cast<std::size_t>(track)].scale.count != 0 &&
                          animation.SampleScale(scale, track, time);
      ApplyCameraTrack(cameras[static_cast<std::size_t>(High(*it))], (flags & 1) ? position : nullptr,
                       (flags & 2) ? rotation : nullptr, scaled ? scale : nullptr);
    }
  }

  if (updateMode != 1) RefreshTransforms();
}

// Several entries may name the same material, and each then gets its own pair. An empty list is a
// valid result that the callers judge differently.
std::int32_t Model::BindTextureTracks(anim::Animation& animation, std::vector<std::uint32_t>& tracks) {
  tracks.clear();
  const std::size_t count = std::min<std::size_t>(animation.uvEntries.size(), kMaxPacked + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t m = data ? data->FindMaterial(animation.uvEntries[i].name) : -1;
    if (m < 0 || static_cast<std::size_t>(m) >= materials.size() || static_cast<std::uint32_t>(m) > kMaxPacked)
      continue;
    tracks.push_back(Pack(static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(i)));
  }
  return static_cast<std::int32_t>(tracks.size());
}

std::int32_t Model::SetSecondaryAnimation(std::shared_ptr<anim::Animation> animation) {
  AnimPlayer& player = SecondaryPlayer();
  if (animation) {
    animation->Load();
    const bool rebind = animation != secondaryAnimation || animation->uvTableVersion != secondaryVersion;
    if (rebind) {
      // Bound into a separate list so that a refused animation leaves the current one playing
      // with its own tracks and range.
      std::vector<std::uint32_t> tracks;
      if (BindTextureTracks(*animation, tracks) == 0) return 0;
      materialTracks = std::move(tracks);
      secondaryVersion = animation->uvTableVersion;
    }
    player.startFrame = 0;
    player.endFrame = static_cast<std::int32_t>(std::min<std::uint32_t>(animation->GetDuration(), 0x7FFFFFFF));
    // The range was refreshed above, so a changed duration takes effect without a restart. A
    // player that has wrapped falls through and starts again.
    if (!rebind && !player.wrapped) return 1;
  } else {
    player.startFrame = player.endFrame = 0;
    if (!secondaryAnimation && !player.wrapped) return 1;
  }
  secondaryAnimation = std::move(animation);
  secondaryLastFrame = -1;
  player.Restart();
  return 1;
}

void Model::AnimateTextures() {
  if (!secondaryAnimation || !secondaryPlayer) return;
  anim::Animation& animation = *secondaryAnimation;
  const std::int32_t a = secondaryPlayer->frame;
  if (a == secondaryLastFrame) return;
  animation.Load();
  // Unlike SetSecondaryAnimation, this accepts a binding without matches: the list is then empty
  // and no material is written.
  if (animation.uvTableVersion != secondaryVersion) {
    BindTextureTracks(animation, materialTracks);
    secondaryVersion = animation.uvTableVersion;
  }
  secondaryLastFrame = a;
  for (auto it = materialTracks.rbegin(); it != materialTracks.rend(); ++it) {
    const std::size_t m = static_cast<std::size_t>(High(*it));
    const std::size_t entry = static_cast<std::size_t>(Low(*it));
    if (m >= materials.size() || entry >= animation.uvEntries.size()) continue;
    video::Material& material = materials[m];
    if (material.passes.empty()) continue;
    const video::MaterialPass& pass = material.passes[0];
    // Layer i goes to texture slot i of the first pass, and surplus layers or slots are ignored.
    const std::size_t layers = std::min<std::size_t>(animation.uvEntries[entry].layers.size(), pass.textureSlotCount);
    for (std::size_t i = 0; i < layers; ++i) {
      const std::size_t slotIndex = pass.firstTextureSlot + i;
      if (slotIndex >= material.textureSlots.size()) break;
      float uv[2];
      if (!animation.SampleUVOffset(uv, static_cast<std::int32_t>(entry), static_cast<std::int32_t>(i),
                                    static_cast<std::uint32_t>(a))) {
        continue;
      }
      video::TextureSlot& slot = material.textureSlots[slotIndex];
      // An offset of about zero needs no matrix. The material is marked stale only if one was set,
      // so a resting texture causes no repeated work.
      if (std::fabs(uv[0]) <= kFloatEpsilon && std::fabs(uv[1]) <= kFloatEpsilon) {
        if (slot.hasMatrix) material.MarkStale();
        slot.hasMatrix = 0;
        continue;
      }
      std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, uv[0], uv[1], 0, 1};
      // The comparison has to come before the assignment, so that only a real change marks the
      // material stale.
      if (!slot.hasMatrix || !slot.matrix || *slot.matrix != matrix) material.MarkStale();
      slot.matrix = matrix;
      slot.hasMatrix = 1;
    }
  }
}

}  // namespace kiv::scene
