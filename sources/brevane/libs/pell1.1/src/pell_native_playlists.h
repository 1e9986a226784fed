#pragma once
// The playlists of a native music container. Every state names a playlist; a playlist holds its
// elements (a segment with its loop count and entry and exit behaviour) and an ordered list of
// groups that hand out element indices, in order (sequential) or by a weighted draw that keeps
// recently played elements out (random). Groups loop and may be limited to a number of picks; the
// playlist loops over its groups. The decoder builds one manager while parsing; every cursor plays
// its own deep copy, and every snapshot of a cursor's sub-decoder holds one more copy into which
// the dynamic state is copied.
//
// Counters (loops, picks) are signed: a counter that starts at 0 gives nothing, one that starts
// negative never runs out.
#include <cstdint>

#include "pell_memory.h"
#include "pell_random.h"

namespace pell {

struct PlaylistElement {
  std::int32_t segment = -1;
  std::int32_t jumpMode = 0;
  std::int32_t preEntry = 0;
  std::int32_t postExit = 0;
  std::int32_t loopCount = 1;  // 0: endless
};

// A "Plst" entry.
struct PlaylistEntry {
  std::int32_t mode = 0;  // 1: after every pick move on to the next group
  std::int32_t loopCount = 1;
};

// A "Grps" entry.
struct PlaylistGroupEntry {
  std::int32_t playlist = 0;
  std::int32_t unused = 0;
  std::uint32_t kind = 0;  // 0 sequential, any other value random
  std::int32_t avoidRepeat = 0;
  std::int32_t loopCount = 1;
  std::int32_t pickLimit = -1;
};

// A "Grpe" entry.
struct PlaylistElementEntry {
  std::int32_t playlist = 0;
  std::int32_t element = 0;
  std::int32_t group = 0;
  std::int32_t segment = -1;
  std::int32_t preEntry = 0;
  std::int32_t postExit = 0;
  std::int32_t loopCount = 1;
  std::int32_t weight = 0;
};

// An element index with its draw weight.
struct WeightedElement {
  std::int32_t element = 0;
  std::int32_t weight = 0;
};

// The dynamic state of a group, as another group of the same kind takes it over.
struct PlaylistGroupState {
  std::int32_t loopsRemaining = 0;
  std::int32_t picksRemaining = 0;
  std::int32_t position = 0;  // sequential: next position; random: pre-drawn pool index
  std::int32_t savedLoops = 0;
  std::int32_t savedPicks = 0;
  std::int32_t savedPosition = 0;
  std::int32_t poolWeight = 0;
  std::int32_t cyclePicks = 0;
  std::int32_t savedCyclePicks = 0;
  PellArray<WeightedElement> pool;
  PellArray<WeightedElement> recent;
};

class PlaylistGroup : public PellAllocated {
 public:
  PlaylistGroup(std::int32_t kind, std::int32_t loopCount, std::int32_t pickLimit);
  virtual ~PlaylistGroup() = default;

  // The next element index, or -1; `group` is the group's index in its playlist.
  virtual std::int32_t Pick(std::int32_t group) = 0;
  // The element index the next Pick gives (with `next_loop`: the first pick after the playlist's
  // next pass), or -1.
  virtual std::int32_t Peek(bool nextLoop) = 0;
  // Back to the start of the group's loops; a full reset also gives back its pick limit.
  virtual void Reset(bool partial) = 0;
  virtual void UndoPick() = 0;
  virtual bool SaveState(PlaylistGroupState& state) const = 0;
  virtual void LoadState(const PlaylistGroupState& state) = 0;
  // Copies the dynamic state of a group of the same kind (false, nothing copied, for another kind
  // or when memory runs out).
  virtual bool CopyFrom(const PlaylistGroup& other) = 0;
  // A deep copy (null when memory runs out); a random group's copy seeds its own generator.
  virtual PlaylistGroup* Clone() const = 0;
  // Adds an element index with its weight; false when memory runs out.
  virtual bool AddElement(std::int32_t element, std::int32_t weight) = 0;

  std::int32_t Kind() const { return kind_; }
  bool IsRandom() const { return kind_ != 0; }

 protected:
  void AssignBase(const PlaylistGroup& other);

  std::int32_t kind_;
  std::int32_t loopCount_;
  std::int32_t pickLimit_;
  std::int32_t loopsRemaining_;
  std::int32_t picksRemaining_;
  std::int32_t savedLoops_;
  std::int32_t savedPicks_;
};

class SequentialPlaylistGroup final : public PlaylistGroup {
 public:
  SequentialPlaylistGroup(std::int32_t loopCount, std::int32_t pickLimit) : PlaylistGroup(0, loopCount, pickLimit) {}

  std::int32_t Pick(std::int32_t group) override;
  std::int32_t Peek(bool nextLoop) override;
  void Reset(bool partial) override;
  void UndoPick() override;
  bool SaveState(PlaylistGroupState& state) const override;
  void LoadState(const PlaylistGroupState& state) override;
  bool CopyFrom(const PlaylistGroup& other) override;
  PlaylistGroup* Clone() const override;
  bool AddElement(std::int32_t element, std::int32_t weight) override;

 private:
  PellArray<std::int32_t> elements_;
  std::int32_t position_ = 0;
  std::int32_t savedPosition_ = 0;
};

class RandomPlaylistGroup final : public PlaylistGroup {
 public:
  RandomPlaylistGroup(std::int32_t kind, std::int32_t loopCount, std::int32_t pickLimit, std::int32_t avoidRepeat);

  std::int32_t Pick(std::int32_t group) override;
  std::int32_t Peek(bool nextLoop) override;
  void Reset(bool partial) override;
  void UndoPick() override;
  bool SaveState(PlaylistGroupState& state) const override;
  void LoadState(const PlaylistGroupState& state) override;
  bool CopyFrom(const PlaylistGroup& other) override;
  PlaylistGroup* Clone() const override;
  bool AddElement(std::int32_t element, std::int32_t weight) override;

  // Seeds the generator and draws the next pick again (copies seed themselves from the clock).
  void Seed(std::uint32_t seed);
  std::int32_t Window() const { return window_; }

 private:
  // Pre-draws the next pick from the pool with the current random value, then moves the value on.
  void Draw();
  // The index in `entries` that the weighted draw of `value` lands on, or -1.
  static std::int32_t DrawFrom(const PellArray<WeightedElement>& entries, std::int32_t weight, std::uint32_t value);

  PellArray<WeightedElement> pool_;
  PellArray<WeightedElement> recent_;  // oldest first
  PellArray<WeightedElement> all_;
  std::int32_t elementCount_ = 0;
  std::int32_t window_ = 0;
  std::int32_t avoidRepeat_ = 0;
  std::int32_t predrawn_ = -1;
  std::int32_t poolWeight_ = 0;
  std::int32_t totalWeight_ = 0;
  std::int32_t cyclePicks_ = 0;
  std::int32_t savedPredrawn_ = -1;
  std::int32_t savedCyclePicks_ = 0;
  EngineRandom random_;
  std::uint32_t randomValue_ = 0;
  bool returned_ = false;
};

class NativePlaylist : public PellAllocated {
 public:
  explicit NativePlaylist(const PlaylistEntry& entry);
  ~NativePlaylist();
  NativePlaylist(const NativePlaylist&) = delete;
  NativePlaylist& operator=(const NativePlaylist&) = delete;

  // False (and the playlist is no longer sound) when memory runs out.
  bool AddGroup(const PlaylistGroupEntry& entry);
  // Appends the element and hands its index to the entry's group; false when memory runs out or
  // the group or element index does not fit.
  bool AddPlaylistElement(const PlaylistElementEntry& entry);

  const PlaylistElement* PickNext();
  const PlaylistElement* PeekNext();
  // The element of the last pick (element 0 before any pick).
  const PlaylistElement* GetCurrentElement() const;
  void Reset();
  void UndoPick();
  // Copies the counters and every group's dynamic state of a playlist of the same shape.
  bool CopyFrom(const NativePlaylist& other);
  // A deep copy, or null.
  NativePlaylist* Clone() const;
  // True when `other` has groups of the same kinds at the same indices and as many elements, so
  // that a position can move between the two.
  bool SameShape(const NativePlaylist& other) const;
  // Takes over the position (counters and group states) of a playlist of the same shape.
  bool TakePosition(const NativePlaylist& other);

  bool IsSound() const { return sound_; }
  std::size_t GroupCount() const { return groups_.Size(); }
  std::size_t ElementCount() const { return elements_.Size(); }
  const PlaylistElement& Element(std::size_t i) const { return elements_[i]; }
  PlaylistGroup* Group(std::size_t i) const { return groups_[i]; }

 private:
  // The position counters (group, element, loops and what UndoPick restores), nothing else.
  void CopyCounters(const NativePlaylist& other);

  bool sound_ = true;
  std::int32_t mode_;
  std::int32_t loopCount_;
  std::int32_t currentGroup_ = 0;
  std::int32_t currentElement_ = 0;
  std::int32_t loopsRemaining_;
  std::int32_t lastGroup_ = 0;
  std::int32_t previousElement_ = 0;
  std::int32_t savedLoops_;
  PellArray<PlaylistGroup*> groups_;
  PellArray<PlaylistElement> elements_;
};

class NativePlaylistsManager : public PellAllocated {
 public:
  NativePlaylistsManager() = default;
  // A deep copy of every playlist; it stops at the first playlist that cannot be made or is not
  // sound and is then not sound itself.
  NativePlaylistsManager(const NativePlaylistsManager& other);
  NativePlaylistsManager& operator=(const NativePlaylistsManager&) = delete;
  ~NativePlaylistsManager();

  bool Init(std::int32_t count);
  bool AddPlaylist(std::int32_t index, const PlaylistEntry& entry);
  bool AddGroup(const PlaylistGroupEntry& entry);
  bool AddPlaylistElement(const PlaylistElementEntry& entry);
  // The dynamic state of a manager copied from the same one (for snapshots).
  bool CopyFrom(const NativePlaylistsManager& other);

  // kind 0: PickNext, kind 1: GetCurrentElement; null for an index that names no playlist.
  const PlaylistElement* Pick(std::int32_t playlist, std::int32_t kind);
  const PlaylistElement* PeekNext(std::int32_t playlist);
  void Reset(std::int32_t playlist);
  void UndoPick(std::int32_t playlist);
  // Lets playlist `to` continue from the position of playlist `from`; refused (false) unless both
  // exist and have the same shape.
  bool TransferPosition(std::int32_t from, std::int32_t to);

  std::int32_t GetCount() const { return count_; }
  bool IsSound() const { return sound_; }
  NativePlaylist* Playlist(std::int32_t index) const;

 private:
  bool sound_ = true;
  std::int32_t count_ = 0;
  PellArray<NativePlaylist*> playlists_;
};

}  // namespace pell
