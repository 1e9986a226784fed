#pragma once
// The buddies by number: each has an identifier, which is also the buddy's "Type" parameter, the
// name of its entity record in the scenes and the key of its profile record.
#include <cstdint>
#include <optional>
#include <string>

#include "core/KivString.h"

namespace BuddyType {
constexpr std::int32_t kCount = 11;
// No buddy: what a failed parse leaves.
constexpr std::int32_t kNone = 12;

// The identifier of a buddy ("Kib_flitbotvexil" for 0 ...); the empty text above 10.
const kiv::String& Identifier(std::int32_t type);
// The buddy of an identifier, compared ignoring ASCII case; false (out untouched) for no buddy.
bool Parse(std::string_view text, std::int32_t& out);
}  // namespace BuddyType

// The store product id of a buddy: "Buddy_" and its identifier.
class BuddyProductId {
 public:
  explicit BuddyProductId(std::int32_t buddyType);
  const std::string& Text() const { return text_; }
  // The buddy of a product id, or none when the id is not a buddy's product.
  static std::optional<std::int32_t> FromString(std::string_view productId);

 private:
  std::string text_;
};
