#pragma once
// The vocabulary of descriptor packs: the targets through which a pack reads its items (the field
// names the program understands, their value tables, and what each stores into which program
// structure). The index of a target in DescriptorTargets() is the target number the pack reads
// with; each target's destination type is given beside it.
#include <cstdint>

#include "pell_descriptions.h"
#include "pell_descriptor_sheet.h"

namespace pell {

enum DescriptorTargetIndex : std::int32_t {
  kTargetChildren = 0,        // DescriptorLinkList
  kTargetWaves = 1,           // DescriptorLinkList
  kTargetGroup = 2,           // GroupDesc
  kTargetBank = 3,            // PriorityBankDesc
  kTargetVersion = 4,         // PackVersionInfo
  kTargetConfig = 5,          // EngineParameters
  kTargetDataSource = 6,      // DataSourceParams
  kTargetEmitter = 7,         // EmitterParams
  kTargetPlayRules = 8,       // PlayRules
  kTargetFolder = 9,          // std::int32_t
  kTargetLabel = 10,          // const char*
  kTargetCustomParam = 11,    // const char*
  kTargetExportedPack = 12,   // std::int32_t (a position)
  kTargetPackInfo = 13,       // PackInfo
  kTargetCustomText = 14,     // CustomField
  kTargetCustomFloat = 15,    // CustomField
  kTargetCustomInteger = 16,  // CustomField
  kTargetSet = 17,            // SetDescription
};

// Where a list of links starts in the sheet (a varint count, then varint positions).
struct DescriptorLinkList {
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  // The count the list starts with (0 without a list).
  std::uint32_t Count() const;
  // The positions of the list, at most `capacity`; the number written.
  std::uint32_t Positions(std::int32_t* out, std::uint32_t capacity) const;
};

struct PackVersionInfo {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t patch = 0;
  const char* console = nullptr;
  const char* nameOfGame = nullptr;
  const char* descriptorVersion = nullptr;
};

// How a sound plays: its members, throttle, probability and availability.
struct PlayRules {
  DescriptorLinkList children;
  std::uint32_t childrenCount = 0;
  DescriptorLinkList waves;
  std::uint32_t wavesCount = 0;
  std::int32_t playlistType = 0;  // 0 random, 1 playlist, 2 playlist from a random start
  float cooldown = 0;
  float maxCooldown = 0;
  std::int32_t cooldownType = 0;  // 1 plays, any other value time
  std::int32_t penalty = 1;
  std::int32_t probability = 100;
  std::int32_t archive = 0;
  std::int32_t minDeviceLevel = 0;
  bool hidden = false;
};

struct PackInfo {
  const char* name = nullptr;
  bool isSetupPack = false;
};

// A custom field asked for by its full name ("#..."), as text (an enumeration gives its value
// name), float or integer.
struct CustomField {
  const char* wanted = nullptr;
  bool found = false;
  const char* text = nullptr;
  float number = 0;
  std::int32_t integer = 0;
};

// The target list, ended by an entry without a reader.
const DescriptorTarget* DescriptorTargets();

}  // namespace pell
