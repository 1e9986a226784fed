/*
 * Stores typed shader values either in the record's own storage, which starts as 64 inline bytes
 * and grows onto the heap, or as a view of memory owned elsewhere. A non-zero size_ tells own
 * storage from a view. Copy construction and assignment go through CopyFrom and drop a view, while
 * SetFloats, SetInt and CopyShaderParameter write through it and raise changeCounter, so readers
 * can notice a new value.
 */
#include "video/Driver/ShaderParameter.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

namespace kiv::video {

std::uint32_t ShaderParameterTypeSize(std::uint8_t type) {
  static constexpr std::uint32_t kSizes[] = {0, 4, 4, 36, 64, 8, 12, 16, 48, 24};
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

ShaderParameter::ShaderParameter(std::uint8_t typeCode, std::uint16_t n) : type(typeCode), count(n) {
  const std::uint32_t bytes = ByteSize();
  if (bytes) {
    Reserve(bytes);
    std::memset(value, 0, bytes);
  }
}

ShaderParameter::ShaderParameter(const ShaderParameter& other) { CopyFrom(other); }

ShaderParameter& ShaderParameter::operator=(const ShaderParameter& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

ShaderParameter::~ShaderParameter() { ReleaseHeap(); }

void ShaderParameter::ReleaseHeap() {
  std::free(heap_);
  heap_ = nullptr;
  capacity_ = kInlineBytes;
}

void ShaderParameter::CopyFrom(const ShaderParameter& other) {
  semanticId = other.semanticId;
  auxValue = other.auxValue;
  flags = other.flags;
  type = other.type;
  count = other.count;
  changeCounter = 0;
  const std::uint32_t bytes = ByteSize();
  // An empty source clears the value but keeps a heap block for later use.
  if (bytes == 0 || !other.value) {
    size_ = 0;
    value = nullptr;
    return;
  }
  // The source may live in our own storage only when copying to self, which the callers exclude.
  Reserve(bytes);
  std::memmove(value, other.value, bytes);
}

// Asking for 128 bytes when only the inline 64 exist gives a 256-byte heap block; asking for 300
// gives 300. Growth moves the bytes, so pointers taken from value earlier no longer hold.
void ShaderParameter::Reserve(std::uint32_t bytes) {
  if (bytes > capacity_) {
    // Growth keeps the old bytes and zero-fills the rest: max(4 x capacity, needed).
    const std::uint32_t grown = std::max(capacity_ * 4, bytes);
    auto* fresh = static_cast<float*>(std::calloc(grown / sizeof(float) + 1, sizeof(float)));
    if (!fresh) throw std::bad_alloc();
    std::memcpy(fresh, heap_ ? heap_ : inline_, size_);
    std::free(heap_);
    heap_ = fresh;
    capacity_ = grown;
  }
  size_ = std::max(size_, bytes);
  value = heap_ ? static_cast<void*>(heap_) : static_cast<void*>(inline_);
}

void ShaderParameter::SetFloats(std::uint8_t typeCode, const float* values, std::uint32_t n) {
  // A temporary view of the stack buffer: its destructor frees only heap_, so scratch is left
  // alone. Missing floats are zero, so a vec4 given three values ends in 0.
  ShaderParameter source;
  source.type = typeCode;
  source.count = 1;
  float scratch[16] = {};
  std::memcpy(scratch, values, sizeof(float) * std::min<std::uint32_t>(n, 16));
  source.value = scratch;
  CopyShaderParameter(*this, source);
}

void ShaderParameter::SetInt(std::int32_t v) {
  ShaderParameter source;
  source.type = kParamInt;
  source.count = 1;
  source.value = &v;
  CopyShaderParameter(*this, source);
}

void CopyShaderParameter(ShaderParameter& destination, const ShaderParameter& source) {
  if (&destination == &source) {
    ++destination.changeCounter;
    return;
  }
  // Flags are only added: a source without them leaves the destination's flag and number as they
  // were.
  if (source.flags & ShaderParameter::kFlagAux) {
    destination.flags |= ShaderParameter::kFlagAux;
    destination.auxValue = source.auxValue;
  }
  if (source.flags & ShaderParameter::kFlagSemantic) {
    destination.flags |= ShaderParameter::kFlagSemantic;
    destination.semanticId = source.semanticId;
  }
  const bool sameType = destination.type == source.type;
  const bool isView = destination.value && !destination.HasStorage();
  // A vec3 view given a vec4 takes the first 12 bytes and keeps its type and count.
  if (isView && !(sameType && destination.count >= source.count)) {
    // A view writes into memory its owner sized for its own type and count: never past it.
    const std::uint32_t bytes = std::min(destination.ByteSize(), source.ByteSize());
    if (bytes && source.value) std::memmove(destination.value, source.value, bytes);
    ++destination.changeCounter;
    return;
  }
  if (sameType && destination.count == source.count) {
    // keep the storage
  } else if (sameType && destination.count > source.count) {
    // The storage stays as it is; for a view the smaller count also becomes the limit for later
    // copies.
    destination.count = source.count;
  } else {
    destination.type = source.type;
    destination.count = source.count;
    const std::uint32_t bytes = destination.ByteSize();
    if (bytes == 0) {
      destination.View(nullptr);
    } else if (!destination.value || destination.HasStorage()) {
      destination.Reserve(bytes);
    }
  }
  const std::uint32_t bytes = destination.ByteSize();
  if (bytes && destination.value && source.value) std::memmove(destination.value, source.value, bytes);
  // Wraps from 65535 to 0, so compare it for a difference, not for order.
  ++destination.changeCounter;
}

}  // namespace kiv::video
