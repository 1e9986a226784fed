#include "mirel/EntityParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Truncate.h"
#include "core/TypeIdentity.h"
#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/PathText.h"
#include "mirel/Project.h"
#include "mirel/SceneRecords.h"
#include "mirel/ValuePool.h"

namespace {

template <class T>
struct Tag {
  using Type = T;
};

// Calls f with the slot type of a layout; false for a kind or storage code that has none.
template <class F>
bool VisitLayout(std::uint32_t kind, std::uint32_t storage, F&& f) {
  switch (kind) {
    case kKindNumber:
      switch (storage) {
        case kStorageInt8:
          f(Tag<std::int8_t>{});
          return true;
        case kStorageInt16:
          f(Tag<std::int16_t>{});
          return true;
        case kStorageInt32:
          f(Tag<std::int32_t>{});
          return true;
        case kStorageFloat:
          f(Tag<float>{});
          return true;
        case kStorageDouble:
          f(Tag<double>{});
          return true;
        default:
          return false;
      }
    case kKindEnum:
    case kKindEnum2048:
      f(Tag<EnumValue>{});
      return true;
    case kKindPath:
      f(Tag<mirel::Path>{});
      return true;
    case kKindLongText:
      f(Tag<std::string>{});
      return true;
    case kKindEntity:
      f(Tag<DataEntity*>{});
      return true;
    case kKindTexts:
    case kKindTexts512:
      f(Tag<TextTriple>{});
      return true;
    case kKindFloats:
      f(Tag<FloatGroup>{});
      return true;
    case kKindPathNumber:
      f(Tag<PathNumber>{});
      return true;
    case kKindText:
    case kKindText4096:
      f(Tag<kiv::String>{});
      return true;
    default:
      return false;
  }
}

// The fewest bytes one value of a layout takes in a block (0 when it reads nothing).
std::uint64_t SmallestValue(std::uint32_t kind, std::uint32_t storage) {
  switch (kind) {
    case kKindNumber: {
      static const std::uint8_t widths[] = {1, 2, 4, 4, 8};
      return storage < 5 ? widths[storage] : 0;
    }
    case kKindEnum:
    case kKindEnum2048:
      return 6;
    case kKindPath:
    case kKindLongText:
    case kKindText:
    case kKindText4096:
      return 2;
    case kKindEntity:
    case kKindFloats:
      return 1;
    case kKindTexts:
    case kKindTexts512:
    case kKindPathNumber:
      return 6;
    default:
      return 0;
  }
}

// Nesting of embedded entity bodies being read on this thread.
thread_local int g_embedded_depth = 0;

void DeleteEntity(DataEntity*& entity) {
  if (!entity) return;
  entity->ClearParams();
  delete entity;
  entity = nullptr;
}

const kiv::String kNullText;

}  // namespace

const kiv::String& EntityParam::GetName() const { return def_ ? def_->name : kNullText; }

std::uint32_t EntityParam::GetKind() const { return def_ && def_->type ? def_->type->kind : 0; }

const kiv::String& EntityParam::GetValueName(std::uint32_t i) const {
  return names_ && i < count_ ? names_[i] : kNullText;
}

void EntityParam::Resize(std::uint32_t count, bool withNames) {
  if (!def_) return;
  const std::uint32_t kind = GetKind();
  const std::uint32_t storage = def_->type ? def_->type->storage : 0;
  const std::uint32_t n = std::max<std::uint32_t>(count, 1);
  if (n == count_ && kind == slotKind_ && storage == slotStorage_) {
    // Same storage: the values are overwritten in place. The names follow the block, so that a
    // block that adds or drops names is still read in step.
    if (withNames && !names_) names_ = NewValues<kiv::String>(n);
    if (!withNames && names_) {
      DeleteValues(names_, count_);
      names_ = nullptr;
    }
    return;
  }
  FreeValues();
  count_ = static_cast<std::uint16_t>(n);
  slotKind_ = kind;
  slotStorage_ = storage;
  if (withNames) names_ = NewValues<kiv::String>(n);
  VisitLayout(kind, storage, [&](auto tag) { values_ = NewValues<typename decltype(tag)::Type>(n); });
}

void EntityParam::FreeValues() {
  if (names_) {
    DeleteValues(names_, count_);
    names_ = nullptr;
  }
  if (values_) {
    VisitLayout(slotKind_, slotStorage_, [&](auto tag) {
      using T = typename decltype(tag)::Type;
      T* values = static_cast<T*>(values_);
      if constexpr (std::is_same_v<T, DataEntity*>) {
        for (std::uint32_t i = 0; i < count_; ++i) DeleteEntity(values[i]);
      }
      DeleteValues(values, count_);
    });
    values_ = nullptr;
  }
  count_ = 0;
}

bool EntityParam::Load(kiv::scene::CheckedReader& reader, mirel::Project& project) {
  std::uint8_t header = 0;
  if (!reader.U8(header)) return false;
  std::uint32_t count = header & 0x3F;
  if (header & 0x80) {
    std::uint16_t wide = 0;
    reader.U16(wide);
    count = wide;
  }
  const bool named = (header & 0x40) != 0;
  // A count is believed only as far as the data can hold its values: values the data cannot
  // contain are not made (the getters then fail for them and keep the caller's default).
  if (def_ && def_->type) {
    const std::uint64_t smallest = SmallestValue(def_->type->kind, def_->type->storage) + (named ? 2 : 0);
    if (smallest != 0)
      count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, reader.Remaining() / smallest));
  }
  Resize(count, named);
  for (std::uint32_t i = 0; i < count && reader.Ok(); ++i) ReadValue(i, reader, project);
  return true;
}

void EntityParam::ReadValue(std::uint32_t position, kiv::scene::CheckedReader& reader, mirel::Project& project) {
  if (position >= count_) return;
  if (names_) reader.Str(names_[position]);
  if (!values_) return;
  switch (slotKind_) {
    case kKindNumber: {
      static const std::uint8_t widths[] = {1, 2, 4, 4, 8};
      reader.Bytes(static_cast<unsigned char*>(values_) + position * widths[slotStorage_], widths[slotStorage_]);
      break;
    }
    case kKindEnum:
    case kKindEnum2048: {
      EnumValue& value = static_cast<EnumValue*>(values_)[position];
      reader.U32(value.number);
      reader.Str(value.name);
      break;
    }
    case kKindPath:
      ReadPath(reader, static_cast<mirel::Path*>(values_)[position]);
      break;
    case kKindLongText:
      reader.StdStr(static_cast<std::string*>(values_)[position]);
      break;
    case kKindEntity:
      ReadEmbedded(static_cast<DataEntity**>(values_)[position], GetValueName(position), reader, project);
      break;
    case kKindTexts:
    case kKindTexts512:
      for (kiv::String& text : static_cast<TextTriple*>(values_)[position].text) reader.Str(text);
      break;
    case kKindFloats: {
      std::uint8_t n = 0;
      if (!reader.U8(n)) break;
      // A slot holds four floats; more are read past and dropped, so the block stays in step.
      reader.Floats(static_cast<FloatGroup*>(values_)[position].v, std::min<std::uint32_t>(n, 4));
      if (n > 4) reader.Skip(4ull * (n - 4));
      break;
    }
    case kKindPathNumber: {
      PathNumber& value = static_cast<PathNumber*>(values_)[position];
      ReadPath(reader, value.path);
      reader.U32(value.number);
      break;
    }
    case kKindText:
    case kKindText4096:
      reader.Str(static_cast<kiv::String*>(values_)[position]);
      break;
    default:
      break;
  }
}

void EntityParam::ReadEmbedded(DataEntity*& slot, const kiv::String& valueName, kiv::scene::CheckedReader& reader,
                               mirel::Project& project) {
  DeleteEntity(slot);
  std::uint8_t present = 0;
  if (!reader.U8(present) || present == 0) return;
  std::uint8_t nodeType = 0;
  if (!reader.U8(nodeType) || nodeType != 'e') return;
  kiv::String templateName;
  std::uint32_t bodySize = 0;
  if (!reader.Str(templateName) || !reader.U32(bodySize)) return;
  const EntityTemplate* found = project.FindEntityTemplate(templateName);
  DataEntity* entity = nullptr;
  if (found && g_embedded_depth < kMaxEmbeddedDepth) entity = project.GetEntityFactory().Create(*found);
  // A children block follows the body of every embedded record, as it does in a folder: an
  // Entity reads it with its body (a prefab keeps the children); for a value that is not made and
  // for a plain record it is stepped over here, so the values after it are read in step.
  const kiv::String holder = def_ ? def_->name : kiv::String();
  if (!entity) {
    if (reader.Skip(bodySize)) mirel::SkipChildrenBlock(reader, holder);
    return;
  }
  entity->SetName(valueName);
  slot = entity;
  struct Nesting {
    Nesting() { ++g_embedded_depth; }
    ~Nesting() { --g_embedded_depth; }
  } nesting;
  entity->Load(reader, project, bodySize);
  if (reader.Ok() && !kiv::IsKindOf<Entity>(entity)) mirel::SkipChildrenBlock(reader, holder);
}

template <class T>
T* EntityParam::Slot(std::uint32_t i, std::uint32_t kindA, std::uint32_t kindB) const {
  if (!values_ || i >= count_ || (slotKind_ != kindA && slotKind_ != kindB)) return nullptr;
  return static_cast<T*>(values_) + i;
}

const EnumValue* EntityParam::GetEnumAt(std::uint32_t i) const { return Slot<EnumValue>(i, kKindEnum, kKindEnum2048); }
const mirel::Path* EntityParam::GetPathAt(std::uint32_t i) const { return Slot<mirel::Path>(i, kKindPath, kKindPath); }
const std::string* EntityParam::GetLongTextAt(std::uint32_t i) const {
  return Slot<std::string>(i, kKindLongText, kKindLongText);
}
DataEntity* EntityParam::GetEntityAt(std::uint32_t i) const {
  DataEntity** slot = Slot<DataEntity*>(i, kKindEntity, kKindEntity);
  return slot ? *slot : nullptr;
}
const TextTriple* EntityParam::GetTextsAt(std::uint32_t i) const {
  return Slot<TextTriple>(i, kKindTexts, kKindTexts512);
}
const FloatGroup* EntityParam::GetFloatsAt(std::uint32_t i) const {
  return Slot<FloatGroup>(i, kKindFloats, kKindFloats);
}
const PathNumber* EntityParam::GetPathNumberAt(std::uint32_t i) const {
  return Slot<PathNumber>(i, kKindPathNumber, kKindPathNumber);
}
const kiv::String* EntityParam::GetTextAt(std::uint32_t i) const {
  return Slot<kiv::String>(i, kKindText, kKindText4096);
}

// Number read-out by storage code (value at index i):
//
//   operation   code 0 (int8)   code 1 (int16)  code 2 (int32)  code 3 (float)   code 4 (double)  other
//   GetFloatAt  to float        to float        to float        the float        rounded to float 0
//   GetIntAt    the value       the value       the value       float truncated  as code 3        0
//   GetU32At    float truncated float truncated the 32 bits     float truncated  float truncated  0
//   GetU8At     the byte        0               0               0                0                0
//   GetBoolAt   byte != 0       16 bits != 0    32 bits != 0    trunc(f) != 0    trunc(d) != 0    false
//
// Float-to-integer conversions saturate at the target's range and read NaN as 0, so a negative
// value read as unsigned gives 0.
float EntityParam::GetFloatAt(std::uint32_t i) const {
  if (slotKind_ != kKindNumber || !values_ || i >= count_) return 0.0f;
  switch (slotStorage_) {
    case kStorageInt8:
      return static_cast<const std::int8_t*>(values_)[i];
    case kStorageInt16:
      return static_cast<const std::int16_t*>(values_)[i];
    case kStorageInt32:
      return static_cast<float>(static_cast<const std::int32_t*>(values_)[i]);
    case kStorageFloat:
      return static_cast<const float*>(values_)[i];
    case kStorageDouble:
      return static_cast<float>(static_cast<const double*>(values_)[i]);
    default:
      return 0.0f;
  }
}

std::int32_t EntityParam::GetIntAt(std::uint32_t i) const {
  if (slotKind_ != kKindNumber || !values_ || i >= count_) return 0;
  switch (slotStorage_) {
    case kStorageInt8:
      return static_cast<const std::int8_t*>(values_)[i];
    case kStorageInt16:
      return static_cast<const std::int16_t*>(values_)[i];
    case kStorageInt32:
      return static_cast<const std::int32_t*>(values_)[i];
    default:
      return kiv::TruncateToInt32(GetFloatAt(i));
  }
}

std::uint32_t EntityParam::GetU32At(std::uint32_t i) const {
  if (slotKind_ != kKindNumber || !values_ || i >= count_) return 0;
  if (slotStorage_ == kStorageInt32) return static_cast<std::uint32_t>(static_cast<const std::int32_t*>(values_)[i]);
  return kiv::TruncateToUint32(GetFloatAt(i));
}

std::uint8_t EntityParam::GetU8At(std::uint32_t i) const {
  if (slotKind_ != kKindNumber || !values_ || i >= count_ || slotStorage_ != kStorageInt8) return 0;
  return static_cast<std::uint8_t>(static_cast<const std::int8_t*>(values_)[i]);
}

bool EntityParam::GetBoolAt(std::uint32_t i) const {
  if (slotKind_ != kKindNumber || !values_ || i >= count_) return false;
  switch (slotStorage_) {
    case kStorageInt8:
      return static_cast<const std::int8_t*>(values_)[i] != 0;
    case kStorageInt16:
      return static_cast<const std::int16_t*>(values_)[i] != 0;
    case kStorageInt32:
      return static_cast<const std::int32_t*>(values_)[i] != 0;
    // Truncated towards zero, a value is nonzero exactly when its magnitude reaches 1 (NaN: false).
    case kStorageFloat:
      return std::fabs(static_cast<const float*>(values_)[i]) >= 1.0f;
    case kStorageDouble:
      return std::fabs(static_cast<const double*>(values_)[i]) >= 1.0;
    default:
      return false;
  }
}

void EntityParam::InitEmbedded() {
  if (slotKind_ != kKindEntity || !values_) return;
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (DataEntity* entity = static_cast<DataEntity**>(values_)[i]) entity->RunInit();
  }
}

void EntityParam::PostInitEmbedded() {
  if (slotKind_ != kKindEntity || !values_) return;
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (DataEntity* entity = static_cast<DataEntity**>(values_)[i]) entity->RunPostInit();
  }
}
