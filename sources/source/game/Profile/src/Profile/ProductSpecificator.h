#pragma once
// ProductSpecificator: turns a game item (a booster, a buddy, a character, a character level-up)
// into the in-game id under which the shop document lists its store product. Game code builds
// one as a short-lived object and asks the store item table for the product. The subclasses sit
// with their rosters, which know the items' names.
#include <cstdint>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

class ProductSpecificator {
  DECLARE_ROOT_TYPE_IDENTITY(ProductSpecificator, "ProductSpecificator")
 public:
  static constexpr const char* kUnspecified = "UNSPECIFIED_PRODUCT_ID";

  virtual ~ProductSpecificator() = default;
  kiv::String GetProductId() const { return productId_; }
  // Whether the item can be bought now.
  virtual bool Evaluate() const = 0;

 protected:
  ProductSpecificator() = default;
  // The id: the prefix, then the item's name (the prefix alone for an empty name).
  void SetProductId(const char* prefix, const kiv::String& name) {
    productId_ = kiv::String::Format("%s%s", prefix, name.IsNull() ? "" : name.CStr());
  }
  void SetProductId(const kiv::String& id) { productId_ = id; }

 private:
  kiv::String productId_{kUnspecified};
};
