/*
 * Translates between buddy numbers, identifiers and store product ids. Parsing ignores ASCII case,
 * while Identifier returns the table's own spelling, so a product read as "buddy_KIB_POCKO" yields
 * buddy 10 and a specificator built with "Buddy_Kib_pocko".
 */
#include "Buddies/BuddyType.h"

#include <array>
#include <strings.h>

namespace {
// The position in this table is the buddy's number, so reordering or inserting entries renumbers
// the buddies after them.
const char* const kIdentifiers[BuddyType::kCount] = {
    "Kib_flitbotvexil", "Kib_flitbotbrusk", "Kib_flitbotgorran", "Kib_pibble",  "Kib_wizardkibbet", "Kib_darkkibbet",
    "Kib_rc_ufo",       "Kib_heromurkle",   "Kib_darkmurkle",    "Kib_whirlet", "Kib_pocko"};
const char kProductPrefix[] = "Buddy_";

bool SameIgnoringCase(std::string_view a, const char* b) {
  // A string_view need not end in a null character, so the lengths are compared first and bound
  // the comparison.
  const std::size_t length = std::char_traits<char>::length(b);
  return a.size() == length && strncasecmp(a.data(), b, length) == 0;
}
}  // namespace

const kiv::String& BuddyType::Identifier(std::int32_t type) {
  // The extra last element stays empty and gives out-of-range numbers, kNone included, a lasting
  // reference to return.
  static const std::array<kiv::String, kCount + 1> names = [] {
    std::array<kiv::String, kCount + 1> result;
    for (std::int32_t i = 0; i < kCount; ++i) result[i] = kiv::String(kIdentifiers[i]);
    return result;
  }();
  return type >= 0 && type < kCount ? names[type] : names[kCount];
}

bool BuddyType::Parse(std::string_view text, std::int32_t& out) {
  for (std::int32_t i = 0; i < kCount; ++i) {
    if (SameIgnoringCase(text, kIdentifiers[i])) {
      out = i;
      return true;
    }
  }
  return false;
}

BuddyProductSpecificator::BuddyProductSpecificator(std::int32_t buddyType) : buddyType(buddyType) {
  SetProductId(kProductPrefix, BuddyType::Identifier(buddyType));
}

std::unique_ptr<BuddyProductSpecificator> BuddyProductSpecificator::FromProduct(const StoreProductEntry& product) {
  const std::string_view prefix(kProductPrefix);
  const std::string_view productId = product.inGameId.View();
  if (productId.size() < prefix.size() || strncasecmp(productId.data(), prefix.data(), prefix.size()) != 0)
    return nullptr;
  std::int32_t type = BuddyType::kNone;
  if (!BuddyType::Parse(productId.substr(prefix.size()), type)) return nullptr;
  return std::make_unique<BuddyProductSpecificator>(type);
}
