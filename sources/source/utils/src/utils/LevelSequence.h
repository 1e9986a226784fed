#pragma once
// One element of a level-sequence tree: a chunk name, a function item (a name with parameters) or
// a group of elements with a repeat mode. The label parser builds trees of them; the level-sequence
// graphs own them and walk them: GetCurrent answers the chunk name an element yields now, Advance
// moves past it, and function items met on the way are queued with the current sequence functions
// (utils/LevelSequenceFunctions.h) instead of yielding a name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Memory.h"
#include "core/TypeIdentity.h"

namespace kiv {
class IStream;
class IWritableStream;
}  // namespace kiv

class LevelSequence {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequence, "LevelSequence")

 public:
  enum Kind : std::int32_t { kPlain = 0, kBraced = 1, kRange = 2, kGroup = 3 };
  enum RepeatMode : std::int32_t { kOnce = 0, kCounted = 1, kForever = 2, kRandom = 3 };

  LevelSequence() = default;
  LevelSequence(const LevelSequence&) = delete;
  LevelSequence& operator=(const LevelSequence&) = delete;
  // Deletes the children with the element.
  virtual ~LevelSequence();

  // Appends child (taking ownership) to parent's children. The children array grows to twice its
  // used bytes rounded down to 16 (exact), or, when that is still too small, to one more pointer.
  static void GrowBitSet(LevelSequence* parent, LevelSequence* child);

  // Stream form, depth first: the kind (int32), then for a chunk name the name, for a function item
  // the part count (int32) and the parts, for a group the repeat mode, the repeat count, the child
  // count (int32 each) and the children; other kinds have nothing more. Strings are a 16-bit byte
  // count and the bytes.
  void Write(kiv::IWritableStream& stream) const;
  // Reads one element and its children; null when not even the kind can be read. A negative part
  // or child count ends the element; counts larger than the bytes left could hold, a truncated
  // stream, or groups nested deeper than kMaxReadDepth end the reading early with what was read,
  // and set *damaged when it is given (a negative count is not damage).
  static std::unique_ptr<LevelSequence> Read(kiv::IStream& stream, bool* damaged = nullptr);
  static constexpr int kMaxReadDepth = 64;

  // The walk. GetCurrent: the chunk name the element yields now, empty when it yields none (a
  // function item met on the way is advanced, which queues it). Advance: moves past the current
  // name. Reset: this element's counters only (a random group keeps its choice). ResetRandom: the
  // counters of the whole tree, drawing every random group's choice from kiv::GameRandom.
  // A group that turns over kWalkStepBudget times within one call without finding a name (a
  // forever group of function items, say) gives up with an error line and yields nothing.
  const std::string& GetCurrent();
  void Advance();
  void Reset();
  void ResetRandom();
  // A child index in [low, high) other than excluded, drawn from kiv::GameRandom; low when the
  // range holds fewer than two indices.
  static std::int32_t PickIndex(std::int32_t low, std::int32_t high, std::int32_t excluded);
  static constexpr int kWalkStepBudget = 1 << 16;

  std::size_t ChildCount() const { return children.size / sizeof(LevelSequence*); }
  LevelSequence* Child(std::size_t i) const;

  std::int32_t kind = kGroup;
  std::int32_t repeatMode = kOnce;
  std::int32_t repeatCount = 0;
  std::string text;                // chunk name (plain elements)
  std::vector<std::string> parts;  // function items: the name, then each parameter
  // Walk state (current child and how often the element was played); -1 until a walk starts.
  std::int32_t index = -1;
  std::int32_t count = -1;
  kiv::Buffer children;  // owned LevelSequence pointers (groups)

 private:
  struct WalkBudget;
  LevelSequence* CurrentChild() const;
  const std::string& CurrentWith(WalkBudget& budget);
  void AdvanceWith(WalkBudget& budget);
  // After the current child moved: keeps it while it yields a name, else moves on by the mode.
  void SettleChild(WalkBudget& budget);
};
