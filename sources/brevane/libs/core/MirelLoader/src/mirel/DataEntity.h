#pragma once
// The record object of the scene database: a named entity record made from a template, holding the
// values of the template's parameters that its body supplied. It reads its body, answers typed
// queries for parameter values by name, and resolves paths into embedded entities.
//
// Entity body (little-endian; a string is a 16-bit length and that many bytes):
//   name (string); position (3 floats); rotation (4 floats, x y z w); scale (3 floats);
//   animation name (string), when not empty followed by start frame (u32), end frame (u32), loop
//   flag (byte); attachment path (16-bit length and bytes), when it has a component followed by the
//   node name (string) and the attachment flags (u32); then, for each parameter definition of the
//   template in order, a present byte and, when it is not 0, a parameter block.
// A plain DataEntity keeps only the name and the parameters.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityTemplate.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"
#include "stream/Stream.h"

namespace mirel {
class Project;
class SceneRoot;
}  // namespace mirel

// Where a probe for an interned name starts in an open-addressed table of mask + 1 slots (the
// parameter and entity tables by name): the pool's hash of the case-folded text (equal names have
// equal hashes), mixed.
inline std::size_t FirstNameSlot(const kiv::String& name, std::size_t mask) {
  const std::uint64_t v = (name.GetHash() | std::uint64_t{1} << 32) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(v >> 32) & mask;
}

class DataEntity {
  DECLARE_ROOT_TYPE_IDENTITY(DataEntity, "DataEntity")
 public:
  enum Flags : std::uint8_t {
    kFlagInitialised = 1,
    kFlagPostInitialised = 2,
    kFlagUpdate = 4,
    kFlagRender = 8,
    kFlagAnimated = 16,    // movies and the game animate the entity only while it is set
    kFlagLibrary = 32,     // registered from a library root
    kFlagRegistered = 64,  // an embedded entity with this bit is entered in the project's registry
  };

  // Takes the next instance id of the current project (0 when there is none).
  explicit DataEntity(const EntityTemplate& entityTemplate);
  DataEntity(const DataEntity&) = delete;
  DataEntity& operator=(const DataEntity&) = delete;
  virtual ~DataEntity();

  // First and second initialisation passes; each runs once (flag bits 0 and 1). Here they
  // initialise the embedded entities.
  virtual void Init();
  virtual void RunInit() { Init(); }
  virtual void PostInit();
  virtual void RunPostInit() { PostInit(); }
  // Takes other's parameters (the same objects, shared) and template; name, id and flags stay.
  virtual void CopyFrom(const DataEntity* other);
  // CopyFrom, then Init and PostInit.
  virtual void Reinit(const DataEntity* other);
  virtual void SetUpdateEnabled(bool on) { SetFlag(kFlagUpdate, on); }
  virtual void SetRenderEnabled(bool on) { SetFlag(kFlagRender, on); }
  virtual void SetStateBit6(bool on) { SetFlag(kFlagRegistered, on); }
  // Reads an entity body of bodySize bytes; reads never go past the body, and the reader goes on
  // after it whatever the body held. A short body leaves what it lacks at the defaults.
  virtual void Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize);
  // Releases every parameter, last first; the list becomes empty.
  virtual void ClearParams();
  // A plain record has no state to save: writes nothing, reads nothing.
  virtual bool SaveState(kiv::IWritableStream& stream);
  virtual void LoadState(kiv::IStream& stream);
  virtual const kiv::String& GetTemplateName() const { return template_->name; }

  // Typed getters: true when the result was written. A missing parameter, one of another kind or
  // an index at or past its count leaves the result untouched and logs why, so the caller's
  // initial value serves as the default.
  bool GetFloat(const kiv::String& name, float* out, std::uint32_t index = 0) const;
  // Numbers, and the number of an enumerated value.
  bool GetInt(const kiv::String& name, std::int32_t* out, std::uint32_t index = 0) const;
  bool GetU32(const kiv::String& name, std::uint32_t* out, std::uint32_t index = 0) const;
  bool GetU8(const kiv::String& name, std::uint8_t* out, std::uint32_t index = 0) const;
  bool GetBool(const kiv::String& name, bool* out, std::uint32_t index = 0) const;
  // The name of an enumerated value (kind 4) or a text (kind 1024).
  bool GetString(const kiv::String& name, kiv::String* out, std::uint32_t index = 0) const;
  // The first two, three or four floats of a float group.
  bool GetVec2f(const kiv::String& name, float out[2], std::uint32_t index = 0) const;
  bool GetVec3f(const kiv::String& name, float out[3], std::uint32_t index = 0) const;
  bool GetVec4f(const kiv::String& name, float out[4], std::uint32_t index = 0) const;
  bool GetQuatf(const kiv::String& name, float out[4], std::uint32_t index = 0) const;
  // A copy of an entity path.
  bool GetPath(const kiv::String& name, mirel::Path* out, std::uint32_t index = 0) const;

  // The parameter of that name, or null with an info line.
  std::shared_ptr<EntityParam> FindParam(const kiv::String& name) const;
  std::shared_ptr<EntityParam> GetParam(const kiv::String& name) const { return FindParam(name); }
  // Whether the parameter exists and index is below its count (a missing one logs as FindParam).
  bool HasParamValue(const kiv::String& name, std::uint32_t index) const;
  // The i-th parameter of the list, null at or past its length.
  std::shared_ptr<EntityParam> ParamAt(std::uint32_t i);
  std::shared_ptr<const EntityParam> ParamAt(std::uint32_t i) const;
  std::uint32_t ParamCount() const { return static_cast<std::uint32_t>(params_.size()); }

  // The embedded entity that a path of two or more components names: the first names a parameter
  // of embedded entities, the second an element ("[index]" or a value name); further components
  // go on inside that entity. Null when nothing matches.
  DataEntity* FindEmbeddedEntity(const mirel::Path& path) const;

  const kiv::String& GetName() const { return name_; }
  void SetName(const kiv::String& name) {
    name_ = name;
    NoteRename();
  }
  // Marks the entity as held by a folder's table of entities by name (see Folder).
  void SetIndexedByName() { indexedByName_ = true; }
  // How many entities held by such a table have changed their names so far: a table stands while
  // this count is the one it was built under.
  static std::uint32_t IndexedRenames();
  const EntityTemplate& GetTemplate() const { return *template_; }
  std::uint32_t GetInstanceId() const { return instanceId_; }
  std::uint8_t GetFlags() const { return flags_; }
  mirel::SceneRoot* GetOwner() const { return owner_; }
  // The root the entity was loaded from; flag bit 5 becomes the root's library byte.
  void SetOwner(mirel::SceneRoot* owner);

 protected:
  // What a body carries before its parameters.
  struct BodyHead {
    kiv::String name;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    bool hasAnimation = false;  // an animation name other than "- None -"
    kiv::String animationName;
    std::uint32_t startFrame = 0;
    std::uint32_t endFrame = 0;
    std::uint8_t loop = 0;
    mirel::Path attachPath;
    kiv::String nodeName;
    std::uint32_t attachFlags = 0;
  };
  static void ReadBodyHead(kiv::scene::CheckedReader& reader, BodyHead& head);
  // The parameters part of a body: one present byte per definition of the template, and a block
  // for each present one; replaces the parameter list.
  void ReadParams(kiv::scene::CheckedReader& reader, mirel::Project& project);
  void SetFlag(std::uint8_t bit, bool on) { flags_ = static_cast<std::uint8_t>(on ? flags_ | bit : flags_ & ~bit); }
  // Rebuilds the index of the parameters by name; called whenever params_ is replaced.
  void IndexParams();
  // Called after name_ changes.
  void NoteRename();

  kiv::String name_;
  const EntityTemplate* template_;
  mirel::SceneRoot* owner_ = nullptr;
  std::uint32_t instanceId_;
  std::uint8_t flags_ = 0;
  std::vector<std::shared_ptr<EntityParam>> params_;

 private:
  // An open-addressed table of indices into params_ (kNoParam: empty), placed by the parameters'
  // interned names; the first of equal names is the one kept. Lookup checks the name of what it
  // finds, and a list the table was not built for is scanned.
  static constexpr std::uint16_t kNoParam = 0xFFFF;
  std::vector<std::uint16_t> paramSlots_;
  std::size_t indexedCount_ = 0;
  bool indexedByName_ = false;

  const std::shared_ptr<EntityParam>* Lookup(const kiv::String& name) const;
  // The parameter a getter reads, or null after logging the getter's line.
  const EntityParam* ForGetter(const kiv::String& name, std::uint32_t index, std::uint32_t kindA, std::uint32_t kindB,
                               std::uint32_t kindC, const char* what) const;
  bool GetFloatGroup(const kiv::String& name, float* out, int n, std::uint32_t index, const char* what) const;
};
