#pragma once
// The mix tree's groups: each has a volume and a pitch factor that multiply down the tree, and an
// audible flag that fades it to silence and back. Ids are indexes into a fixed array of 501
// groups that never moves and never frees a slot, so ids stay valid for the engine's life.
//
// Every change runs under the engine's parameter mutex. The emitter thread reads the effective
// values without it: each group publishes its current fade values, its parent and the array's
// length through atomics, so those reads never see a half-written group.
#include <atomic>
#include <cstdint>

#include "pell_descriptions.h"
#include "pell_fade.h"

namespace pell {

class GroupManager {
 public:
  static constexpr std::uint32_t kMaxGroups = 501;
  static constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNameLength = 31;

  // Group 0, "master", exists from the start.
  GroupManager();
  GroupManager(const GroupManager&) = delete;
  GroupManager& operator=(const GroupManager&) = delete;

  // The lowest id whose name equals the first 31 characters of `name`, ASCII case ignored; -1
  // for a null name or no match.
  std::int32_t FindGroup(const char* name) const;
  bool IsValid(std::int64_t id) const;
  // Whether `b` is `a` or one of its ancestors; false when `a` is beyond the array.
  bool IsDescendant(std::uint32_t a, std::uint32_t b) const;
  // The new group's id; -1 for a null name, a parent that is not a group, or a full array.
  std::int32_t AddGroup(const GroupDesc& desc);
  // Applies the description's volume, audibility, name and pitch at once, then the parent unless
  // that would leave the tree (re-parenting the master, or a group under itself or its own
  // descendant); false for such a refusal (the other changes stay), an invalid id or a null name.
  bool SetGroup(std::uint32_t id, const GroupDesc& desc);
  // Each fades from the current value over `fade` seconds; nothing for an invalid id.
  void SetAudible(std::uint32_t id, bool audible, float fade);
  void SetVolume(std::uint32_t id, float volume, float fade);  // clamped to 0..2
  void SetPitch(std::uint32_t id, float pitch, float fade);    // clamped to 0..2
  // Advances every group's fades.
  void Update(float dt);

  // The product of the current values of the group and its ancestors, capped at 2; 1 for an id
  // beyond the array. Safe without the parameter mutex.
  float EffectiveVolume(std::uint32_t id) const;
  float EffectivePitch(std::uint32_t id) const;

  std::uint32_t GetCount() const { return count_.load(std::memory_order_acquire); }
  // A group's settings, for checks and descriptions (under the parameter mutex).
  const char* GetName(std::uint32_t id) const;
  std::uint32_t GetParent(std::uint32_t id) const;
  float GetVolume(std::uint32_t id) const;
  float GetPitch(std::uint32_t id) const;
  bool IsAudible(std::uint32_t id) const;

 private:
  struct Group {
    std::atomic<std::uint32_t> id{kNoGroup};
    std::atomic<std::uint32_t> parent{kNoGroup};
    char name[kNameLength + 1] = {};
    bool audible = true;
    float volume = 1.0f;
    Fade volumeFade;
    float pitch = 1.0f;
    Fade pitchFade;
    // The fades' current values, for readers without the mutex.
    std::atomic<float> volumeNow{1.0f};
    std::atomic<float> pitchNow{1.0f};
  };

  Group* Valid(std::uint32_t id);
  const Group* Valid(std::uint32_t id) const;
  static void Publish(Group& group);
  float Product(std::uint32_t id, std::atomic<float> Group::*value) const;

  Group groups_[kMaxGroups];
  std::atomic<std::uint32_t> count_{0};
};

}  // namespace pell
