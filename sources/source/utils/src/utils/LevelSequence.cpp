#include "utils/LevelSequence.h"

#include <cstring>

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
