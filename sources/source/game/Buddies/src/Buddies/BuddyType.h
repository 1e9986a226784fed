#pragma once
// The buddies by number: each has an identifier, which is also the buddy's "Type" parameter, the
// name of its entity record in the scenes and the key of its profile record.
#include <cstdint>
#include <memory>
#include <string>

#include "Profile/ProductSpecificator.h"
#include "Profile/StoreManager.h"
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

// The store product of a buddy: "Buddy_" and its identifier (the prefix alone beyond the roster).
// Buddies are not bought through it: Evaluate answers false.
class BuddyProductSpecificator : public ProductSpecificator {
  DECLARE_TYPE_IDENTITY(BuddyProductSpecificator, "BuddyProductSpecificator", ProductSpecificator)
 public:
  explicit BuddyProductSpecificator(std::int32_t buddyType);
  bool Evaluate() const override { return false; }
  // The specificator of a product whose id is "Buddy_" and a buddy identifier; null otherwise.
  static std::unique_ptr<BuddyProductSpecificator> FromProduct(const StoreProductEntry& product);
  std::int32_t buddyType;
};
