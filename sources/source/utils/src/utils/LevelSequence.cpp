#include "utils/LevelSequence.h"

#include <cstring>

#include "stream/Stream.h"

namespace {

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
bool CountFits(kiv::IStream& stream, std::int32_t count, std::uint32_t min_bytes) {
  return static_cast<std::uint64_t>(count) * min_bytes <= BytesLeft(stream);
}

std::unique_ptr<LevelSequence> ReadElement(kiv::IStream& stream, int depth) {
  std::int32_t kind = 0;
  if (!ReadI32(stream, kind)) return nullptr;
  auto e = std::make_unique<LevelSequence>();
  e->kind = kind;
  switch (kind) {
    case LevelSequence::kPlain:
      e->repeat_count = 1;
      e->text = kiv::ReadStdString(stream);
      break;
    case LevelSequence::kBraced: {
      std::int32_t n = 0;
      if (!ReadI32(stream, n) || n < 0 || !CountFits(stream, n, 2)) break;
      e->parts.reserve(static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) e->parts.push_back(kiv::ReadStdString(stream));
      break;
    }
    case LevelSequence::kGroup: {
      std::int32_t m = 0;
      if (!ReadI32(stream, e->repeat_mode) || !ReadI32(stream, e->repeat_count) || !ReadI32(stream, m)) break;
      if (m < 0 || !CountFits(stream, m, 4) || depth + 1 >= LevelSequence::kMaxReadDepth) break;
      for (std::int32_t i = 0; i < m; ++i) {
        std::unique_ptr<LevelSequence> child = ReadElement(stream, depth + 1);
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

}  // namespace

LevelSequence::~LevelSequence() {
  for (std::size_t i = 0; i < ChildCount(); ++i) delete Child(i);
}

LevelSequence* LevelSequence::Child(std::size_t i) const {
  LevelSequence* child = nullptr;
  std::memcpy(&child, children.data + i * sizeof child, sizeof child);
  return child;
}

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
      WriteI32(stream, repeat_mode);
      WriteI32(stream, repeat_count);
      WriteI32(stream, static_cast<std::int32_t>(ChildCount()));
      for (std::size_t i = 0; i < ChildCount(); ++i) Child(i)->Write(stream);
      break;
    default:
      break;
  }
}

std::unique_ptr<LevelSequence> LevelSequence::Read(kiv::IStream& stream) { return ReadElement(stream, 0); }
