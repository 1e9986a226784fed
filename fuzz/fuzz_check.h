#pragma once
// A fuzz target's own invariant: a failed one stops the run at once, where the fuzzer reports the
// input that broke it.

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace fuzz
