#include "vtwebtools/ReferenceCounted.h"

namespace vtwebtools {

std::int32_t ReferenceCounted::AddRef() { return static_cast<std::int32_t>((word_.fetch_add(2) + 2) >> 1); }

std::int32_t ReferenceCounted::Release() {
  std::uint32_t word = word_.load();
  while ((word >> 1) != 0 && !word_.compare_exchange_weak(word, word - 2)) {
  }
  return static_cast<std::int32_t>(word >> 1 == 0 ? 0 : (word - 2) >> 1);
}

bool ReferenceCounted::Detach() {
  const std::uint32_t before = word_.fetch_or(kDetached);
  return (before & kDetached) == 0 && (before >> 1) == 0;
}

bool ReferenceCounted::ReleaseAndCheckLast() {
  std::uint32_t word = word_.load();
  while ((word >> 1) != 0) {
    if (word_.compare_exchange_weak(word, word - 2)) return word - 2 == kDetached;
  }
  return false;
}

}  // namespace vtwebtools
