/*
 * Turns the encoded fields of descriptor items into members of program structures. A reader is
 * called for one field with the cursor at its value, and picks the member by the mapping's index,
 * which is the place of the name in that target's field array. Field array, value-table array and
 * case numbers must therefore change together. kTargets joins these parts, and its order gives the
 * target numbers the pack reads with. A reader touches only what belongs to its field, so defaults
 * must be in the destination before reading. Lists are kept as pointers into the sheet's bytes and
 * are decoded later through DescriptorLinkList.
 */
#include "pell_descriptor_targets.h"

#include <cmath>
#include <cstring>

#include "pell_sets.h"

namespace pell {

// The count is taken as stored and not checked against the bytes that follow. A list that claims 5
// links but holds 3 readable ones gives 5 here and 3 from Positions, so loops should use the
// number Positions returns.
std::uint32_t DescriptorLinkList::Count() const {
  if (!begin) return 0;
  DescriptorCursor c(begin, end);
  return c.ReadVarint();
}

// Each element is read as a varint position. A "set_members" array keeps 4-byte UIDs after loading
// and cannot be walked with this. A fresh cursor is used for each call, so the list can be read
// again.
std::uint32_t DescriptorLinkList::Positions(std::int32_t* out, std::uint32_t capacity) const {
  if (!begin) return 0;
  DescriptorCursor c(begin, end);
  const std::uint32_t n = c.ReadVarint();
  std::uint32_t written = 0;
  for (; written < n && written < capacity; ++written) {
    const auto position = static_cast<std::int32_t>(c.ReadVarint());
    // A read past the end yields 0, which would pass for the first position, so the failure is
    // tested before the value is stored.
    if (c.Failed()) break;
    out[written] = position;
  }
  return written;
}

namespace {

// Decibels and cents as factors.
float FromDecibels(float db) { return std::pow(2.0f, db / 6.0f); }
// 1200 cents are one octave: 1200 gives 2.0, -1200 gives 0.5 and 0 leaves the pitch at 1.0.
float FromCents(float cents) { return std::pow(2.0f, cents / 1200.0f); }

// This table and the next differ in the value given to an unknown name: 1 here, 0 there. Choose by
// what a field should mean when its value is not recognised.
const DescriptorValueName kYesNoDefaultYes[] = {{"yes", 1}, {"no", 0}, {nullptr, 1}};
const DescriptorValueName kNoYes[] = {{"no", 0}, {"yes", 1}, {nullptr, 0}};
// Entries are matched by name, so their order here is free; the numbers are what the program sees.
// An unknown behaviour counts as "donothing".
const DescriptorValueName kBehaviour[] = {{"donothing", 4},           {"stealoldest", 0},
                                          {"steallowestpriority", 1}, {"steallowestpriorityoldest", 2},
                                          {"stealquietest", 3},       {nullptr, 4}};
// The numbers equal the kDistance constants of pell_driver.h. kDistanceNone has no name here, so a
// pack cannot select it through this table.
const DescriptorValueName k3dModel[] = {{"inverse", 1}, {"linear", 2}, {"exponential", 3}, {nullptr, 1}};
// "default" gives the same 0 as "no", so the two cannot be told apart after reading.
const DescriptorValueName kEnable3d[] = {{"no", 0}, {"yes", 1}, {"default", 0}, {nullptr, 0}};
const DescriptorValueName kLoadingFlags[] = {{"none", 0}, {"loadtoram", 1}, {"loadanddecode", 2}, {nullptr, 0}};
// 2 is the one value that means not positional; ReadEmitter tests for it. An unknown name gives 0
// and so a positional emitter.
const DescriptorValueName k3dMode[] = {{"no", 2}, {"yes", 0}, {"relative", 1}, {nullptr, 0}};
const DescriptorValueName kPlaylistType[] = {{"random", 0}, {"playlist", 1}, {"playlistrandom", 2}, {nullptr, 0}};
const DescriptorValueName kCooldownType[] = {{"time", 0}, {"plays", 1}, {nullptr, 0}};
const DescriptorValueName kDeviceLevel[] = {{"verylow", 0}, {"low", 1},      {"medium", 2},
                                            {"high", 3},    {"veryhigh", 4}, {nullptr, 0}};

// ---- 0, 1: where a list starts ----
const char* const kChildrenFields[] = {"children"};
// Children and waves need separate targets because ReadList ignores the index and could not tell
// which of two fields it was called for.
const char* const kWavesFields[] = {"waves"};
// Only marks the place and does not move the cursor. The end is the cursor's own limit, not the
// end of the list; the stored count bounds the list. The pointers hold only as long as the sheet's
// data stays loaded.
void ReadList(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping&) {
  auto* list = static_cast<DescriptorLinkList*>(destination);
  list->begin = c.Position();
  list->end = c.End();
}

// ---- 2: group ----
const char* const kGroupFields[] = {"label", "gain", "pitch", "enable"};
// Slot i belongs to field name i, and null marks a field that is not an enumeration. A case that
// calls ReadEnum needs its table in the matching slot.
const DescriptorValueName* const kGroupTables[] = {nullptr, nullptr, nullptr, kYesNoDefaultYes};
void ReadGroup(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* group = static_cast<GroupDesc*>(destination);
  switch (e.index) {
    case 0:
      group->name = c.ReadString();
      break;
    case 1:
      // Every 6 dB doubles the factor: 6 gives 2.0, -6 gives 0.5 and 0 gives 1.0.
      group->volume = FromDecibels(c.ReadFloat());
      break;
    case 2:
      group->pitch = FromCents(c.ReadFloat());
      break;
    case 3:
      group->audible = c.ReadEnum(e) != 0;
      break;
    default:
      break;
  }
}

// ---- 3: priority bank ----
const char* const kBankFields[] = {"label",        "threshold",     "behaviour",     "priority",      "setpriority",
                                   "maxplaybacks", "maxplaybacks2", "maxplaybacks3", "maxplaybacks4", "maxplaybacks5"};
const DescriptorValueName* const kBankTables[] = {nullptr, nullptr, kBehaviour, nullptr, kNoYes,
                                                  nullptr, nullptr, nullptr,    nullptr, nullptr};
void ReadBank(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* bank = static_cast<PriorityBankDesc*>(destination);
  switch (e.index) {
    case 0:
      bank->name = c.ReadString();
      break;
    case 1:
      bank->minimumPriority = c.ReadInteger();
      break;
    case 2:
      bank->stealMode = c.ReadEnum(e);
      break;
    case 3:
      bank->fixedParentPriority = c.ReadInteger();
      break;
    case 4:
      bank->useFixedParentPriority = c.ReadEnum(e) != 0;
      break;
    // "maxplaybacks" is the limit of device level 4, "maxplaybacks5" of level 0.
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
      // Index 5 writes slot 4 and index 9 writes slot 0, so limits must have at least five
      // entries.
      bank->limits[9 - e.index] = c.ReadInteger();
      break;
    default:
      break;
  }
}

// ---- 4: version ----
const char* const kVersionFields[] = {"apiversion", "console", "nameofgame", "descriptorversion"};
void ReadVersion(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* version = static_cast<PackVersionInfo*>(destination);
  switch (e.index) {
    case 0: {
      // Digits build the last number; each point shifts the numbers one place up.
      std::uint32_t numbers[3] = {0, 0, 0};
      // "1.22.3" goes through {0,0,1}, {0,1,0}, {0,1,22}, {1,22,0} to {1,22,3}. Numbers fill from
      // the right, so "1.2" gives major 0, minor 1, patch 2, and with more than two points the
      // leading numbers drop out. Other characters are skipped, and empty text gives three zeros.
      for (const char* p = c.ReadString(); *p; ++p) {
        if (*p >= '0' && *p <= '9') {
          // Unsigned arithmetic makes an overlong number wrap instead of overflowing a signed
          // value.
          numbers[2] = numbers[2] * 10u + static_cast<std::uint32_t>(*p - '0');
        } else if (*p == '.') {
          // The older number must move first, or numbers[1] would be overwritten before it is
          // saved.
          numbers[0] = numbers[1];
          numbers[1] = numbers[2];
          numbers[2] = 0;
        }
      }
      version->major = static_cast<std::int32_t>(numbers[0]);
      version->minor = static_cast<std::int32_t>(numbers[1]);
      version->patch = static_cast<std::int32_t>(numbers[2]);
      break;
    }
    case 1:
      version->console = c.ReadString();
      break;
    case 2:
      version->nameOfGame = c.ReadString();
      break;
    case 3:
      version->descriptorVersion = c.ReadString();
      break;
    default:
      break;
  }
}

// ---- 5: the engine's 3-D configuration ----
const char* const kConfigFields[] = {"3dmodel",
                                     "speedofsound",
                                     "dopplerfactor",
                                     "enableenhanced3d",
                                     "enableenhanced3d2",
                                     "enableenhanced3d3",
                                     "enableenhanced3d4",
                                     "enableenhanced3d5",
                                     "enhanced3dstereopanningpower",
                                     "enhanced3dstereomaxdelayfront",
                                     "enhanced3dstereomaxdelayback",
                                     "enhanced3dnotchdepth",
                                     "enhanced3dnotchdepthside",
                                     "enhanced3dnotchdepthback",
                                     "enhanced3dnotchdepthdistance",
                                     "enhanced3dnotchwidth",
                                     "enhanced3dnotchwidthside",
                                     "enhanced3dnotchwidthback",
                                     "enhanced3dnotchwidthdistance",
                                     "enhanced3ddistancewidthminimum",
                                     "enhanced3ddistancewidthmaximum",
                                     "enhanced3ddistancewidthcurve",
                                     "enhanced3ddistancewidthside",
                                     "enhanced3ddistancewidthback",
                                     "enhanced3ddistancefrequency"};
const DescriptorValueName* const kConfigTables[] = {
    k3dModel, nullptr, nullptr, kEnable3d, kEnable3d, kEnable3d, kEnable3d, kEnable3d, nullptr,
    nullptr,  nullptr, nullptr, nullptr,   nullptr,   nullptr,   nullptr,   nullptr,   nullptr,
    nullptr,  nullptr, nullptr, nullptr,   nullptr,   nullptr,   nullptr};
// Catches a name added without its table slot. It compares lengths only, so a table in the wrong
// slot still compiles.
static_assert(sizeof(kConfigFields) / sizeof(kConfigFields[0]) == sizeof(kConfigTables) / sizeof(kConfigTables[0]));
void ReadConfig(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* config = static_cast<EngineParameters*>(destination);
  if (e.index == 0) {
    config->distanceModel = c.ReadEnum(e);
  } else if (e.index == 1) {
    config->speedOfSound = c.ReadFloat();
  } else if (e.index == 2) {
    config->dopplerFactor = c.ReadFloat();
  } else if (e.index >= 3 && e.index <= 7) {
    // "enableenhanced3d" is the switch of device level 4, "enableenhanced3d5" of level 0.
    config->enhanced3dByDeviceLevel[7 - e.index] = c.ReadEnum(e);
  } else if (e.index >= 8 && e.index <= 24) {
    // The 17 numbers are the block's kinds 7 to 23, in this order.
    const float value = c.ReadFloat();
    // The byte offset is 4 * (index + 1): index 8 writes at 36 and index 24 at 100, ending at 104.
    // This relies on EngineParameters holding these 17 floats one after another from byte 36, so
    // moving or inserting a member there, or reordering the names, sends values to the wrong
    // place.
    std::memcpy(reinterpret_cast<unsigned char*>(config) + 4 * (e.index - 8 + 9), &value, 4);
  }
}

// ---- 6: data source ----
const char* const kDataSourceFields[] = {"label", "loadingflags"};
const DescriptorValueName* const kDataSourceTables[] = {nullptr, kLoadingFlags};
void ReadDataSource(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* source = static_cast<DataSourceParams*>(destination);
  if (e.index == 0) source->streamParameters = c.ReadString();
  // The table yields one number, 0, 1 or 2; names are not combined into a mask.
  if (e.index == 1) source->flags = static_cast<std::uint32_t>(c.ReadEnum(e));
}

// ---- 7: emitter ----
const char* const kEmitterFields[] = {
    "priority",   "group",        "bank",       "loop",        "bus",          "3dmode", "refdist",
    "maxdist",    "rolloff",      "pitch",      "maxpitchmod", "minpitchmod",  "volume", "maxgainmod",
    "mingainmod", "killonresume", "fadeonplay", "fadeonstop",  "randomoffset", "delay",  "defaultmusicstate"};
// The tables stand at 3, 5, 15 and 18, the fields whose cases below call ReadEnum.
const DescriptorValueName* const kEmitterTables[] = {
    nullptr, nullptr, nullptr, kNoYes,  nullptr,          k3dMode, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, kYesNoDefaultYes, nullptr, nullptr, kNoYes,  nullptr, nullptr};
static_assert(sizeof(kEmitterFields) / sizeof(kEmitterFields[0]) == sizeof(kEmitterTables) / sizeof(kEmitterTables[0]));
void ReadEmitter(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* emitter = static_cast<EmitterParams*>(destination);
  switch (e.index) {
    case 0:
      emitter->priority = c.ReadInteger();
      break;
    case 1:
      emitter->group = c.ReadLink(e);
      break;  // a position until the pack resolves it
    case 2:
      emitter->priorityBank = c.ReadLink(e);
      break;  // likewise
    case 3:
      emitter->loop = c.ReadEnum(e) != 0;
      break;
    case 4:
      emitter->reserved1 = c.ReadLink(e);
      break;  // the bus item, named later
    case 5: {
      const std::int32_t mode = c.ReadEnum(e);
      // "yes" (0) and "relative" (1) are positional, "no" (2) is not. The mode number is assigned
      // to relative in all three cases.
      emitter->positional = mode != 2;
      emitter->relative = mode;
      break;
    }
    case 6:
      emitter->referenceDistance = c.ReadFloat();
      break;
    case 7:
      emitter->maxDistance = c.ReadFloat();
      break;
    case 8:
      emitter->rolloffFactor = c.ReadFloat();
      break;
    case 9:
      emitter->pitch = FromCents(c.ReadFloat());
      break;
    case 10:
    case 11: {
      // The bounds stay in cents, unlike the base pitch above, which becomes a factor. Zero is
      // neutral here, so a non-zero bound switches randomising on. Nothing here switches it off,
      // so the two fields may come in either order.
      const float cents = c.ReadFloat();
      (e.index == 10 ? emitter->randomPitchMaximum : emitter->randomPitchMinimum) = cents;
      if (cents != 0) emitter->randomPitch = true;
      break;
    }
    case 12: {
      const float gain = FromDecibels(c.ReadFloat());
      // Very low gains become true silence: -60 dB gives 2^-10, about 0.00098, and is stored as 0,
      // while -54 dB gives about 0.00195 and is kept.
      emitter->gain = gain < 0.001f ? 0.0f : gain;
      break;
    }
    case 13:
    case 14: {
      // These bounds are stored as factors, so the neutral value is 1. The exact comparison works
      // because 0 dB raises 2 to the power 0, which is exactly 1. The silence floor of the base
      // gain is not applied.
      const float gain = FromDecibels(c.ReadFloat());
      (e.index == 13 ? emitter->randomGainMaximum : emitter->randomGainMinimum) = gain;
      if (gain != 1.0f) emitter->randomGain = true;
      break;
    }
    case 15:
      emitter->stopOnResume = c.ReadEnum(e) != 0;
      break;
    case 16:
      emitter->fadeOnPlay = c.ReadFloat();
      break;
    case 17:
      emitter->fadeOnStop = c.ReadFloat();
      break;
    case 18:
      emitter->randomStart = c.ReadEnum(e) != 0;
      break;
    case 19:
      emitter->startDelay = c.ReadFloat();
      break;
    case 20: {
      const char* state = c.ReadString();
      // An empty name leaves startStateName as it was instead of replacing it with empty text.
      if (state[0]) emitter->startStateName = state;
      break;
    }
    default:
      break;
  }
}

// ---- 8: play rules ----
const char* const kPlayRulesFields[] = {"children",    "waves",        "playlisttype",  "cooldown",
                                        "maxcooldown", "cooldowntype", "penalty",       "probability",
                                        "ishidden",    "archive",      "mindevicelevel"};
const DescriptorValueName* const kPlayRulesTables[] = {
    nullptr, nullptr, kPlaylistType, nullptr, nullptr, kCooldownType, nullptr, nullptr, kNoYes, nullptr, kDeviceLevel};
void ReadPlayRules(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* rules = static_cast<PlayRules*>(destination);
  switch (e.index) {
    case 0:
    case 1: {
      // Both lists share this code because the index tells them apart. Count reads through its own
      // cursor, so c stays at the start of the list, and the count is stored for use without
      // decoding.
      DescriptorLinkList& list = e.index == 0 ? rules->children : rules->waves;
      list.begin = c.Position();
      list.end = c.End();
      (e.index == 0 ? rules->childrenCount : rules->wavesCount) = list.Count();
      break;
    }
    case 2:
      rules->playlistType = c.ReadEnum(e);
      break;
    case 3:
      rules->cooldown = c.ReadFloat();
      break;
    case 4:
      rules->maxCooldown = c.ReadFloat();
      break;
    case 5:
      rules->cooldownType = c.ReadEnum(e);
      break;
    case 6:
      rules->penalty = c.ReadInteger();
      break;
    case 7:
      rules->probability = c.ReadInteger();
      break;
    case 8:
      rules->hidden = c.ReadEnum(e) != 0;
      break;
    // Numbers; an enumeration index of 0 to 4 in one byte reads as the same number.
    case 9:
      rules->archive = c.ReadInteger();
      break;
    case 10:
      rules->minDeviceLevel = c.ReadInteger();
      break;
    default:
      break;
  }
}

// ---- 9 to 13 ----
const char* const kFolderFields[] = {"folder"};
const DescriptorValueName* const kFolderTables[] = {kNoYes};
void ReadFolder(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  *static_cast<std::int32_t*>(destination) = c.ReadEnum(e);
}
const char* const kLabelFields[] = {"label"};
// Asks for this one custom field by its exact name, whereas the targets without a field list
// receive every field starting with '#'.
const char* const kCustomParamFields[] = {"#customparam"};
// The destination is a single pointer variable, not a structure. The cast from void* is unchecked,
// so the caller must pass the type listed beside the target number.
void ReadText(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping&) {
  *static_cast<const char**>(destination) = c.ReadString();
}
const char* const kExportedPackFields[] = {"exportedpackuid"};
// The result is a position if the link was converted at load, otherwise a UID.
void ReadLinkField(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  *static_cast<std::int32_t*>(destination) = c.ReadLink(e);
}
const char* const kPackInfoFields[] = {"label", "issetuppack"};
const DescriptorValueName* const kPackInfoTables[] = {nullptr, kNoYes};
void ReadPackInfo(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* info = static_cast<PackInfo*>(destination);
  if (e.index == 0) info->name = c.ReadString();
  if (e.index == 1) info->isSetupPack = c.ReadEnum(e) == 1;
}

// ---- 14 to 16: a custom field asked for by name ----
bool Wanted(const CustomField* custom, const DescriptorField& field) {
  // The caller sets wanted before reading; a null there matches nothing.
  return custom->wanted && PellEqualsIgnoreCase(custom->wanted, field.name);
}
// Called for each '#' field, so all but the wanted one return at once. A field with the right name
// but neither a string nor an enumeration leaves found false, so found tells of both name and
// type.
void ReadCustomText(DescriptorCursor& c, void* destination, const DescriptorField& field,
                    const DescriptorFieldMapping&) {
  auto* custom = static_cast<CustomField*>(destination);
  if (!Wanted(custom, field)) return;
  if (PellEqualsIgnoreCase(field.kindName, "string")) {
    custom->text = c.ReadString();
    custom->found = true;
  } else if (PellEqualsIgnoreCase(field.kindName, "enum") && field.extraLength >= 4) {
    // The enumeration's own value name.
    const std::uint32_t index = c.ReadVarint();
    // The extra data holds a 32-bit count followed by NUL-terminated names, hence the test for at
    // least 4 bytes above. The names have to be walked in turn: index 2 is reached after reading
    // names 0 and 1.
    DescriptorCursor names(field.extra, field.extra + field.extraLength);
    const std::uint32_t count = names.ReadU32();
    // An index at or beyond the count matches no name and leaves found false. A count larger than
    // the data ends the loop at the first failed read.
    for (std::uint32_t i = 0; i < count && !names.Failed(); ++i) {
      const char* name = names.ReadString();
      if (i == index) {
        custom->text = name;
        custom->found = true;
      }
    }
  }
}
// asFloat matters for a plain number, where only the member asked for is written. A link fills
// both members, whichever target was used.
void ReadCustomNumber(DescriptorCursor& c, void* destination, const DescriptorField& field,
                      const DescriptorFieldMapping& e, bool asFloat) {
  auto* custom = static_cast<CustomField*>(destination);
  if (!Wanted(custom, field)) return;
  if (PellEqualsIgnoreCase(field.kindName, "num")) {
    if (asFloat) {
      custom->number = c.ReadFloat();
    } else {
      custom->integer = c.ReadInteger();
    }
    custom->found = true;
  } else if (PellEqualsIgnoreCase(field.kindName, "link")) {
    const std::int32_t link = c.ReadLink(e);
    // A float holds whole numbers exactly only up to 16,777,216, so integer is the member to use
    // for a link.
    custom->number = static_cast<float>(link);
    custom->integer = link;
    custom->found = true;
  }
}
// The reader type has no room for an extra argument, so two thin functions fix the float or
// integer choice.
void ReadCustomFloat(DescriptorCursor& c, void* d, const DescriptorField& f, const DescriptorFieldMapping& e) {
  ReadCustomNumber(c, d, f, e, true);
}
void ReadCustomInteger(DescriptorCursor& c, void* d, const DescriptorField& f, const DescriptorFieldMapping& e) {
  ReadCustomNumber(c, d, f, e, false);
}

// N is deduced from the array, so the field count cannot differ from the names. The table array
// arrives as a plain pointer and its length is not checked here.
template <std::size_t N>
constexpr DescriptorTarget Target(DescriptorTargetReader reader, const char* const (&fields)[N],
                                  const DescriptorValueName* const* tables = nullptr) {
  return DescriptorTarget{reader, fields, N, tables};
}

// The order must follow DescriptorTargetIndex, as a target is chosen by its place. The three
// entries without field names receive the '#' fields, and the empty last entry ends the list.
const DescriptorTarget kTargets[] = {
    Target(ReadList, kChildrenFields),
    Target(ReadList, kWavesFields),
    Target(ReadGroup, kGroupFields, kGroupTables),
    Target(ReadBank, kBankFields, kBankTables),
    Target(ReadVersion, kVersionFields),
    Target(ReadConfig, kConfigFields, kConfigTables),
    Target(ReadDataSource, kDataSourceFields, kDataSourceTables),
    Target(ReadEmitter, kEmitterFields, kEmitterTables),
    Target(ReadPlayRules, kPlayRulesFields, kPlayRulesTables),
    Target(ReadFolder, kFolderFields, kFolderTables),
    Target(ReadText, kLabelFields),
    Target(ReadText, kCustomParamFields),
    Target(ReadLinkField, kExportedPackFields),
    Target(ReadPackInfo, kPackInfoFields, kPackInfoTables),
    DescriptorTarget{ReadCustomText, nullptr, 0, nullptr},
    DescriptorTarget{ReadCustomFloat, nullptr, 0, nullptr},
    DescriptorTarget{ReadCustomInteger, nullptr, 0, nullptr},
    Target(ReadSetField, kSetTargetFields),
    DescriptorTarget{},
};
// kTargetSet is 17, so the array must have 19 entries: targets 0 to 17 and the end marker. Two
// swapped entries would still pass.
static_assert(sizeof(kTargets) / sizeof(kTargets[0]) == kTargetSet + 2);

}  // namespace

// The array has static storage, which meets the sheet's demand that the list outlive it.
const DescriptorTarget* DescriptorTargets() { return kTargets; }

}  // namespace pell
