#pragma once
// GuiProperty: the reader's record of one property of a Wick node. One record serves all the
// properties of a node and is not cleared in between, so a field that a property does not write
// keeps what the previous property left there.
#include <cstdint>

#include "core/KivString.h"
#include "mirel/Path.h"

struct GuiProperty {
  // Value kinds of the file format.
  static constexpr std::int32_t kNumbers = 2, kEnumeration = 4, kPath = 8, kWords = 128, kText = 1024;
  static constexpr std::uint32_t kMaxNumbers = 4;

  std::uint32_t nameHash = 0;
  std::int32_t kind = 0;
  float numbers[kMaxNumbers] = {0, 0, 0, 0};  // kinds 2, 4 and 128
  kiv::String text;                           // kinds 4 (the value name) and 1024
  std::uint32_t valueHash = 0;                // kind 4: enumerations are decided on it
  mirel::Path path;                           // kind 8
};
