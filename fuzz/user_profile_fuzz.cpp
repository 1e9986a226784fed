// The user profile's readers of stored texts: the profile's text form and the age file's word.
// The first byte picks the reader; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <json/value.h>

#include "online-client/storage/UserProfile.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0) {
    Json::Value value;
    const std::int32_t result = UserProfile::DecryptFromText(text, value);
    Check(result == 0 || result == -6 || result == -24);
  } else {
    std::uint32_t age = 1000;
    const std::int32_t result = UserProfile::ReadAgeText(text, age);
    Check(result == 0 || result == -6 || result == -24 || result == -130);
    // An accepted age is always one the profile can hold.
    if (result == 0) Check(age <= UserProfile::kMaxAge);
  }
  return 0;
}
