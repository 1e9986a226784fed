#pragma once
// The template library's records: value types, parameter definitions and entity templates. An
// entity body stores only values; their names and types come from the entity's template.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/StringMap.h"

// Value kind codes: each parameter holds values of exactly one kind.
enum ValueKind : std::uint32_t {
  kKindNumber = 2,        // a number, stored by the type's storage code
  kKindEnum = 4,          // a 32-bit number with its name
  kKindPath = 8,          // a reference to an entity by path
  kKindLongText = 16,     // a long text (a script, for example), not interned
  kKindEntity = 32,       // an embedded entity
  kKindTexts = 64,        // three texts
  kKindFloats = 128,      // two to four floats (vectors and quaternions)
  kKindPathNumber = 256,  // a path with a 32-bit number
  kKindTexts512 = 512,    // three texts, as 64
  kKindText = 1024,       // a text
  kKindEnum2048 = 2048,   // an enumerated value, as 4
  kKindText4096 = 4096,   // a text, as 1024
};

// Number storage codes of kind 2.
enum NumberStorage : std::uint32_t {
  kStorageInt8 = 0,
  kStorageInt16 = 1,
  kStorageInt32 = 2,
  kStorageFloat = 3,
  kStorageDouble = 4,
};

// One value type of the template library, shared by every parameter of that type.
struct ValueType {
  std::uint32_t kind = 0;
  kiv::String name;
  // The names of an enumerated type, each mapped to its position in the library's list.
  kiv::StringMap valueNames;
  std::uint32_t storage = 0;  // meaningful for kind 2
};

// One parameter of an entity template, in the template's order.
struct ParamDef {
  kiv::String name;
  std::shared_ptr<ValueType> type;
};

// The template an entity is made from: its name (the game picks the entity class by it) and the
// definitions of the parameters an entity body may carry, in body order.
struct EntityTemplate {
  kiv::String name;
  std::uint32_t instanceId = 0;
  std::vector<std::shared_ptr<ParamDef>> params;
  bool flag = false;
};
