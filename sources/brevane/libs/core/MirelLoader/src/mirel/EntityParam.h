#pragma once
// One named parameter of a data entity: a list of values of one value type. The name and type come
// from the entity's template; a body or an editor message stores only the values.
//
// Block layout: a header byte H; when bit 7 is set a 16-bit value count follows, otherwise the count
// is bits 0-5 of H; with bit 6 set every value is preceded by its name (a string); then the values
// in the stream form of the parameter's kind.
#include <cstdint>
#include <memory>
#include <string>

#include "core/KivString.h"
#include "mirel/EntityTemplate.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"

class DataEntity;
namespace mirel {
class Project;
}

// Value slots of the kinds other than numbers.
struct EnumValue {  // kinds 4 and 2048
  std::uint32_t number = 0;
  kiv::String name;
};
struct TextTriple {  // kinds 64 and 512
  kiv::String text[3];
};
struct FloatGroup {  // kind 128: two to four floats
  float v[4] = {0, 0, 0, 0};
};
struct PathNumber {  // kind 256
  mirel::Path path;
  std::uint32_t number = 0;
};

class EntityParam {
 public:
  // Embedded entities nest at most this deep inside one body; a deeper one is skipped.
  static constexpr int kMaxEmbeddedDepth = 32;

  EntityParam() = default;
  EntityParam(const EntityParam&) = delete;
  EntityParam& operator=(const EntityParam&) = delete;
  ~EntityParam() { FreeValues(); }

  // Reads a parameter block into the values; the definition must be set first. A block that is
  // cut short leaves the values it lacks at their defaults. False when not even the header byte
  // is there (nothing changes then).
  bool Load(kiv::scene::CheckedReader& reader, mirel::Project& project);
  // Reads one value (and its name, when the parameter has names) into the slot at position.
  void ReadValue(std::uint32_t position, kiv::scene::CheckedReader& reader, mirel::Project& project);
  // Makes room for count values (at least one), with names when withNames is set. The same count
  // keeps the storage and the values in place.
  void Resize(std::uint32_t count, bool withNames);
  // Releases the values and names; the count becomes 0.
  void FreeValues();
  void SetDef(std::shared_ptr<ParamDef> def) { def_ = std::move(def); }

  // The definition's name (null without a definition).
  const kiv::String& GetName() const;
  // The kind of the definition's value type (0 without one).
  std::uint32_t GetKind() const;
  std::uint16_t GetCount() const { return count_; }
  bool HasValueNames() const { return names_ != nullptr; }
  // The name of value i; null when the parameter has no names or i is past the count.
  const kiv::String& GetValueName(std::uint32_t i) const;

  // Numbers (kind 2), converted by the storage code; see the read-out table in EntityParam.cpp.
  // Another kind, an index past the count or an unknown storage code reads as 0 (false).
  float GetFloatAt(std::uint32_t i) const;
  std::int32_t GetIntAt(std::uint32_t i) const;
  std::uint32_t GetU32At(std::uint32_t i) const;
  std::uint8_t GetU8At(std::uint32_t i) const;
  bool GetBoolAt(std::uint32_t i) const;

  // The value at i of the other kinds; null when the parameter is of another kind or i is past the
  // count.
  const EnumValue* GetEnumAt(std::uint32_t i) const;         // 4, 2048
  const mirel::Path* GetPathAt(std::uint32_t i) const;       // 8
  const std::string* GetLongTextAt(std::uint32_t i) const;   // 16
  DataEntity* GetEntityAt(std::uint32_t i) const;            // 32 (the slot may hold null)
  const TextTriple* GetTextsAt(std::uint32_t i) const;       // 64, 512
  const FloatGroup* GetFloatsAt(std::uint32_t i) const;      // 128
  const PathNumber* GetPathNumberAt(std::uint32_t i) const;  // 256
  const kiv::String* GetTextAt(std::uint32_t i) const;       // 1024, 4096

  // For embedded entities: runs each one's initialisation pass; nothing for other kinds.
  void InitEmbedded();
  void PostInitEmbedded();

  // The address of the value storage (tests check that a reload keeps it).
  const void* StorageAddress() const { return values_; }

 private:
  template <class T>
  T* Slot(std::uint32_t i, std::uint32_t kindA, std::uint32_t kindB) const;
  void ReadEmbedded(DataEntity*& slot, const kiv::String& valueName, kiv::scene::CheckedReader& reader,
                    mirel::Project& project);

  std::shared_ptr<ParamDef> def_;
  kiv::String* names_ = nullptr;
  void* values_ = nullptr;
  std::uint16_t count_ = 0;
  // The layout the values were made with; they are read and released by it even if the
  // definition changes later.
  std::uint32_t slotKind_ = 0;
  std::uint32_t slotStorage_ = 0;
};
