/*
 * Builds one catalogue item from its JSON object and answers category and price lookups on it.
 * Parse first settles whether the item is a bundle or plain, then derives the promotion flag, then
 * reads categories and billing methods. An early return keeps the members read so far, so after -6
 * the caller may hold a partly filled item. The price lookups check the billing index here and
 * leave the price index to the billing method.
 */
#include "OfflineItemsV2/object/StoreOfflineItem.h"

#include "OfflineItemsV2/OfflineItemsLog.h"
#include "OfflineItemsV2/object/JsonMembers.h"
#include "text/Json.h"

namespace {

void ReadReplacedQuantity(const rapidjson::Value& object, std::int32_t& out) {
  // Zero stands for "no replaced quantity" and makes the promotion condition in Parse false.
  out = 0;
  if (!ReadJsonInt(object, "replaced_quantity", out)) {
    out = 0;
    OI_LOG(kInfo, "[OfflineItem]: Missing optional info : replaced quantity");
  }
}

}  // namespace

std::int32_t StoreOfflineItem::Parse(const rapidjson::Value& value) {
  if (!value.IsObject()) {
    OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing offline item info");
    return -6;
  }
  const auto bundleMember = value.FindMember("bundle");
  // The presence of the array decides, not its content: "bundle": [] still takes the bundle branch
  // and needs no quantity.
  if (bundleMember == value.MemberEnd() || !bundleMember->value.IsArray()) {
    OI_LOG(kDebug, "[OfflineItem]: Missing optional info: bundle");
    // A missing name is only logged and the item goes on without one; a missing quantity ends the
    // parse.
    if (!ReadJsonText(value, "item", name))
      OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing required info : item name");
    if (!ReadJsonInt(value, "quantity", quantity)) {
      OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing required info : qunatity");
      return -6;
    }
    ReadReplacedQuantity(value, replacedQuantity);
  } else {
    for (const rapidjson::Value& element : bundleMember->value.GetArray()) {
      // An element that is no object is passed over, while an object without its item or integer
      // quantity fails the whole item. So [3, {"item": "x", "quantity": 2}] gives one entry.
      if (!element.IsObject()) continue;
      BundleEntry entry;
      bool good = true;
      if (!ReadJsonText(element, "item", entry.item)) {
        OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing required info : item name");
        good = false;
      } else if (!ReadJsonInt(element, "quantity", entry.quantity)) {
        OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing required info : qunatity");
        good = false;
      }
      if (!good) {
        OI_LOG(kMajor, "bundle item parse failed");
        return -6;
      }
      ReadReplacedQuantity(element, entry.replacedQuantity);
      bundle.push_back(std::move(entry));
    }
    if (!ReadJsonText(value, "group", group))
      OI_LOG(kMajor, "[OfflineItem]: Parsing failed -> Missing required info for bundle : group");
  }
  // Quantity 12 with replaced quantity 10 gives true, 12 with 12 false. The bundle branch reads
  // neither field, so a newly built bundle has 0 in both and gets false.
  quantityPromotion = quantity > 0 && replacedQuantity > 0 && replacedQuantity < quantity;

  const auto category = value.FindMember("category");
  if (category == value.MemberEnd() || !category->value.IsArray()) {
    OI_LOG(kInfo, "[OfflineItem]: Missing optional info : category");
  } else {
    const rapidjson::Value& list = category->value;
    // One slot per element, so an element that is no text stays an empty string and the rest keep
    // their index: in ["offers", 3, "new"], "new" is at 2.
    categories.assign(list.Size(), std::string());
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
      if (list[i].IsString()) {
        categories[i].assign(list[i].GetString(), list[i].GetStringLength());
      } else {
        OI_LOG(kMajor, "[OfflineItem]: Invalid category info -> expected : %s , received : %s", "string",
               JsonTypeName(list[i]));
      }
    }
  }

  const auto billing = value.FindMember("billing_methods");
  if (billing == value.MemberEnd() || !billing->value.IsArray()) {
    OI_LOG(kMajor, "[BillingMethod]: Parsing failed -> Missing billing method info");
    return -6;
  }
  std::int32_t result = 0;
  billingMethods.assign(billing->value.Size(), BillingMethod());
  // Each result replaces the one before it. An empty "billing_methods" array never enters the loop
  // and is accepted with 0.
  for (rapidjson::SizeType i = 0; i < billing->value.Size(); ++i) result = billingMethods[i].Parse(billing->value[i]);
  return result;
}

std::string StoreOfflineItem::GetCategory(std::uint32_t index) const {
  if (index >= categories.size()) {
    OI_LOG(kMinor, "[General]: Index is out of range");
    return std::string();
  }
  return categories[index];
}

std::int32_t StoreOfflineItem::GetPrice(std::uint32_t billing, std::uint32_t index, PriceInfo& info) const {
  // The index is unsigned, so this one comparison covers the whole range, and a refused index
  // leaves info untouched.
  if (billing >= billingMethods.size()) {
    OI_LOG(kMinor, "[General]: Index is out of range");
    return -7;
  }
  return billingMethods[billing].GetPrice(index, info);
}

std::int32_t StoreOfflineItem::GetReplacedPrice(std::uint32_t billing, std::uint32_t index, PriceInfo& info) const {
  if (billing >= billingMethods.size()) {
    OI_LOG(kMinor, "[General]: Index is out of range");
    return -7;
  }
  return billingMethods[billing].GetReplacedPrice(index, info);
}
