/*
 * Walks, streams and frees trees of level-sequence elements. A walk keeps its place in each
 * element's index and count; a new or just read tree has both at -1, where a plain element yields
 * no name, so ResetRandom comes first. GetCurrent then looks down the tree for a name, and Advance
 * moves past it, with SettleChild steering a group to its next child. Each of these two calls
 * passes one WalkBudget down by reference, so nested groups share a single limit. Asking for a
 * name can itself advance the walk and queue function items with LevelSequenceFunctions. The
 * stream form leaves out index and count.
 */
#include "utils/LevelSequence.h"

#include <climits>
#include <cstring>

#include "core/GameRandom.h"
#include "core/Log.h"
#include "stream/Stream.h"
#include "utils/LevelSequenceFunctions.h"

namespace {

// Bytes go out lowest first whatever the platform's own order. Shifting the unsigned form gives
// negatives a plain bit pattern: -2 becomes FE FF FF FF.
void WriteI32(kiv::IWritableStream& stream, std::int32_t value) {
  std::uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  stream.Write(b, 4);
}

bool ReadI32(kiv::IStream& stream, std::int32_t& value) {
  std::uint32_t v = 0;
  if (stream.ReadU32(&v) != 4) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::uint32_t BytesLeft(kiv::IStream& stream) {
  const std::uint32_t size = stream.GetSize(), at = stream.Tell();
  return size > at ? size - at : 0;
}

// A count from the stream is used only as far as the bytes left could hold that many items of at
// least min_bytes each.
bool CountFits(kiv::IStream& stream, std::int32_t count, std::uint32_t minBytes) {
  // Callers rule out negative counts first, since the cast would turn -1 into a huge number. With
  // 10 bytes left and 2 per item, 5 items fit and 6 do not.
  return static_cast<std::uint64_t>(count) * minBytes <= BytesLeft(stream);
}

// The string form, noting a count that runs past the end of the stream.
std::string ReadText(kiv::IStream& stream, bool& damaged) {
  const std::uint32_t at = stream.Tell();
  std::uint16_t count = 0;
  if (stream.ReadU16(&count) != 2 || count > BytesLeft(stream)) damaged = true;
  // The count was only peeked at; ReadStdString has to start on it again.
  stream.Seek(at);
  return kiv::ReadStdString(stream);
}

std::unique_ptr<LevelSequence> ReadElement(kiv::IStream& stream, int depth, bool& damaged) {
  std::int32_t kind = 0;
  if (!ReadI32(stream, kind)) {
    damaged = true;
    return nullptr;
  }
  auto e = std::make_unique<LevelSequence>();
  e->kind = kind;
  switch (kind) {
    case LevelSequence::kPlain:
      // The stream holds no repeat count for a chunk name; 1 is what SetPlain gives a parsed one.
      e->repeatCount = 1;
      e->text = ReadText(stream, damaged);
      break;
    case LevelSequence::kBraced: {
      std::int32_t n = 0;
      if (!ReadI32(stream, n)) {
        damaged = true;
        break;
      }
      if (n < 0) break;
      if (!CountFits(stream, n, 2)) {
        damaged = true;
        break;
      }
      e->parts.reserve(static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) e->parts.push_back(ReadText(stream, damaged));
      break;
    }
    case LevelSequence::kGroup: {
      std::int32_t m = 0;
      if (!ReadI32(stream, e->repeatMode) || !ReadI32(stream, e->repeatCount) || !ReadI32(stream, m)) {
        damaged = true;
        break;
      }
      if (m < 0) break;
      // A child takes at least the 4 bytes of its kind. The root has depth 0, so a group at depth
      // 63 is refused its children, which bounds the recursion.
      if (!CountFits(stream, m, 4) || depth + 1 >= LevelSequence::kMaxReadDepth) {
        damaged = true;
        break;
      }
      for (std::int32_t i = 0; i < m; ++i) {
        // Null means that not even the child's kind could be read; the children before it stay in
        // the group.
        std::unique_ptr<LevelSequence> child = ReadElement(stream, depth + 1, damaged);
        if (!child) break;
        LevelSequence::GrowBitSet(e.get(), child.release());
      }
      break;
    }
    default:
      break;
  }
  return e;
}

const std::string kNoName;

void Bump(std::int32_t& counter) {
  if (counter < INT32_MAX) ++counter;
}

}  // namespace

LevelSequence::~LevelSequence() {
  for (std::size_t i = 0; i < ChildCount(); ++i) delete Child(i);
}

// There is no range check: i must be below ChildCount(). The buffer is raw bytes, so the pointer
// is copied out instead of being read in place.
LevelSequence* LevelSequence::Child(std::size_t i) const {
  LevelSequence* child = nullptr;
  std::memcpy(&child, children.data + i * sizeof child, sizeof child);
  return child;
}

// With 8-byte pointers the requests are 0 and then 8 for the first child, 16 for the second and 32
// for the third. The child must not be null, because Write and ResetRandom call through every
// slot.
void LevelSequence::GrowBitSet(LevelSequence* parent, LevelSequence* child) {
  kiv::Buffer& b = parent->children;
  constexpr std::uint64_t kSlot = sizeof(LevelSequence*);
  if (b.size + kSlot > b.capacity) {
    b.Reserve((b.size * 2) & ~std::uint64_t{15}, true);
    if (b.size + kSlot > b.capacity) b.Reserve(b.size + kSlot, false);
  }
  std::memcpy(b.data + b.size, &child, kSlot);
  b.size += kSlot;
}

void LevelSequence::Write(kiv::IWritableStream& stream) const {
  WriteI32(stream, kind);
  switch (kind) {
    case kPlain:
      kiv::WriteStdString(stream, text);
      break;
    case kBraced:
      WriteI32(stream, static_cast<std::int32_t>(parts.size()));
      for (const std::string& part : parts) kiv::WriteStdString(stream, part);
      break;
    case kGroup:
      WriteI32(stream, repeatMode);
      WriteI32(stream, repeatCount);
      WriteI32(stream, static_cast<std::int32_t>(ChildCount()));
      for (std::size_t i = 0; i < ChildCount(); ++i) Child(i)->Write(stream);
      break;
    default:
      break;
  }
}

std::unique_ptr<LevelSequence> LevelSequence::Read(kiv::IStream& stream, bool* damaged) {
  bool bad = false;
  std::unique_ptr<LevelSequence> e = ReadElement(stream, 0, bad);
  if (damaged) *damaged = bad;
  return e;
}

// Steps that a single GetCurrent or Advance may take through elements that yield no name.
struct LevelSequence::WalkBudget {
  int left = kWalkStepBudget;
  bool Spend() {
    if (left <= 0) return false;
    // Zero is reached once per budget, so the error is logged once; later calls leave at the test
    // above.
    if (--left == 0) {
      KIV_LOG(kiv::kLogError, "[LevelSequence] No chunk name within %d steps; the sequence yields nothing more.",
              kWalkStepBudget);
    }
    return left > 0;
  }
};

LevelSequence* LevelSequence::CurrentChild() const {
  if (index < 0 || static_cast<std::size_t>(index) >= ChildCount()) return nullptr;
  return Child(static_cast<std::size_t>(index));
}

const std::string& LevelSequence::GetCurrent() {
  WalkBudget budget;
  return CurrentWith(budget);
}

void LevelSequence::Advance() {
  WalkBudget budget;
  AdvanceWith(budget);
}

const std::string& LevelSequence::CurrentWith(WalkBudget& budget) {
  switch (kind) {
    case kPlain:
      return count == 0 ? text : kNoName;
    case kBraced:
      // Advancing raises count to 1, so asking again before a reset does not queue the item twice.
      if (count == 0) AdvanceWith(budget);
      return kNoName;
    case kGroup:
      break;
    default:
      return kNoName;
  }
  auto childName = [&]() -> const std::string& {
    LevelSequence* child = CurrentChild();
    return child ? child->CurrentWith(budget) : kNoName;
  };
  switch (repeatMode) {
    case kCounted:
      while (count < repeatCount) {
        const std::string& name = childName();
        if (!name.empty()) return name;
        if (count >= repeatCount || !budget.Spend()) break;
        AdvanceWith(budget);
      }
      return kNoName;
    case kForever:
      for (;;) {
        const std::string& name = childName();
        if (!name.empty()) return name;
        if (!budget.Spend()) return kNoName;
        AdvanceWith(budget);
      }
    case kRandom: {
      if (count != 0) return kNoName;
      const std::string& name = childName();
      if (name.empty()) AdvanceWith(budget);
      return name;
    }
    case kOnce:
      return count == 0 ? childName() : kNoName;
    default:
      return kNoName;
  }
}

void LevelSequence::AdvanceWith(WalkBudget& budget) {
  switch (kind) {
    case kBraced: {
      const bool first = count == 0;
      Bump(count);
      // The queue gets a raw pointer to this element, so the tree must outlive it there. With no
      // current functions the item is passed over, yet still counts as played.
      if (first && LevelSequenceFunctions::Current()) LevelSequenceFunctions::Current()->Enqueue(this);
      return;
    }
    case kGroup:
      break;
    default:
      Bump(count);
      return;
  }
  // This random group has had its play and index already names the next choice; advancing now
  // would move that child before its turn.
  if (repeatMode == kRandom && count == 1) return;
  if (LevelSequence* child = CurrentChild()) child->AdvanceWith(budget);
  SettleChild(budget);
}

// For ['a','b']x2 after ResetRandom: leaving a moves index to 1; leaving b wraps index to 0 and
// makes count 1; the second time round count reaches 2 and the group yields nothing more.
void LevelSequence::SettleChild(WalkBudget& budget) {
  for (;;) {
    LevelSequence* child = CurrentChild();
    if (child && !child->CurrentWith(budget).empty()) return;
    // The finished child is made ready for its next turn here, which is why Reset can leave deeper
    // elements alone.
    if (child) child->Reset();
    const auto n = static_cast<std::int32_t>(ChildCount());
    switch (repeatMode) {
      case kCounted:
      case kForever:
        if (++index >= n) {
          index = 0;
          Bump(count);
        }
        if (repeatMode == kCounted && count >= repeatCount) return;
        if (!budget.Spend()) return;
        continue;
      case kRandom: {
        const bool first = count == 0;
        Bump(count);
        // The choice for the next play is drawn now, excluding the one just played, so a group of
        // two or more does not repeat a child back to back.
        if (first) index = PickIndex(0, n, index);
        return;
      }
      default:
        return;
    }
  }
}

void LevelSequence::Reset() {
  count = 0;
  // A random group's index is the choice SettleChild drew ahead; clearing it would always replay
  // the first child.
  if (kind != kGroup || repeatMode != kRandom) index = 0;
}

void LevelSequence::ResetRandom() {
  index = 0;
  count = 0;
  if (kind == kGroup && repeatMode == kRandom) index = PickIndex(0, static_cast<std::int32_t>(ChildCount()), -1);
  for (std::size_t i = 0; i < ChildCount(); ++i) Child(i)->ResetRandom();
}

// With low 0 and high 3, a masked draw of 22 gives 22 >> 2 = 5 and 5 % 3 = 2; if 2 is excluded it
// draws again. The mask keeps the remainder from going negative, and a span of at least 2 leaves
// another index to find.
std::int32_t LevelSequence::PickIndex(std::int32_t low, std::int32_t high, std::int32_t excluded) {
  const std::int64_t span = static_cast<std::int64_t>(high) - low;
  if (span < 2) return low;
  for (;;) {
    const std::int64_t r = kiv::GameRandom::Instance().Next() & 0x7FFFFFFF;
    const auto candidate = static_cast<std::int32_t>(low + ((r >> 2) % span));
    if (candidate != excluded) return candidate;
  }
}
