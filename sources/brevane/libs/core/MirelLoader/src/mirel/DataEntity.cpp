/*
 * Keeps the parameters of one entity, read in the order of its template's definitions, and answers
 * typed queries for them by name. Load reads the body head, then the parameters, and IndexParams
 * builds a hash table of their positions. Queries by name go through Lookup, which tries that
 * table and falls back to a scan; most typed getters add a check of kind and index through
 * ForGetter. The table holds positions in params_, so whatever changes that list has to rebuild
 * it. Init and PostInit each do their work once per entity, guarded by a flag.
 */
#include "mirel/DataEntity.h"

#include <atomic>

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "mirel/PathText.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"

namespace {

void LogCantGet(const char* what, const kiv::String& param, const kiv::String& entity) {
  KIV_LOG(kiv::kLogError, "[%s] Can't get %s param '%s' in entity '%s'.", "DataEntity", what, param.CStr(),
          entity.CStr());
}

// The element index of an "[n]" component: the text between its first and last character, read as
// a decimal integer the way the C library's atoi reads it (leading blanks, a sign, digits), held in
// range.
std::int64_t ElementIndex(const kiv::String& component) {
  // The first and last characters are skipped without being looked at, so the component must have
  // at least two; the caller asks for three. "[12]" gives 12 and "[-1]" gives -1. Text without
  // digits gives 0, as atoi does.
  const char* p = component.CStr() + 1;
  const char* end = component.CStr() + component.Length() - 1;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::int64_t value = 0;
  // Capping after each digit keeps the product from overflowing however long the text is. The cap
  // of 2^40 is above any 32-bit count, so a number that reaches it still fails the caller's range
  // check.
  for (; p < end && *p >= '0' && *p <= '9'; ++p) value = std::min<std::int64_t>(value * 10 + (*p - '0'), 1ll << 40);
  return negative ? -value : value;
}

}  // namespace

// Only the address of the template is kept, so the template must outlive the entity. Without a
// project the instance id is 0.
DataEntity::DataEntity(const EntityTemplate& entityTemplate) : template_(&entityTemplate) {
  mirel::Project* project = mirel::Project::Instance();
  instanceId_ = project ? project->NewInstanceId() : 0;
}

// Parameters are released from last to first. The vector's own destructor promises no order for
// its elements.
DataEntity::~DataEntity() {
  while (!params_.empty()) params_.pop_back();
}

// The library flag follows the owner: a null owner, or one whose library is 0, clears it.
void DataEntity::SetOwner(mirel::SceneRoot* owner) {
  owner_ = owner;
  SetFlag(kFlagLibrary, owner && owner->library != 0);
}

void DataEntity::Init() {
  if (flags_ & kFlagInitialised) return;
  // The size is read again on each pass, so parameters appended during the loop are initialised as
  // well.
  for (std::size_t i = 0; i < params_.size(); ++i) params_[i]->InitEmbedded();
  flags_ |= kFlagInitialised;
}

// Doesn't check that Init has run; keeping that order is up to the caller, as Reinit does.
void DataEntity::PostInit() {
  if (flags_ & kFlagPostInitialised) return;
  for (std::size_t i = 0; i < params_.size(); ++i) params_[i]->PostInitEmbedded();
  flags_ |= kFlagPostInitialised;
}

// Copies pointers, so both entities then share the same EntityParam objects. Name, owner, flags
// and instance id stay this entity's own. A null or identical source changes nothing.
void DataEntity::CopyFrom(const DataEntity* other) {
  if (!other || other == this) return;
  params_ = other->params_;
  IndexParams();
  template_ = other->template_;
}

// With a null source the parameters stay as they are, and Init and PostInit still run unless their
// flags are already set.
void DataEntity::Reinit(const DataEntity* other) {
  CopyFrom(other);
  Init();
  PostInit();
}

// The head has to be read in full before the parameters, since they follow it in the stream. Of
// the head only the name is kept here; placement, animation and attachment are read to get past
// them.
void DataEntity::Load(kiv::scene::CheckedReader& reader, mirel::Project& project, std::uint32_t bodySize) {
  const kiv::scene::CheckedReader::Part body = reader.Enter(bodySize);
  BodyHead head;
  ReadBodyHead(reader, head);
  name_ = head.name;
  NoteRename();
  ReadParams(reader, project);
  reader.Leave(body);
}

void DataEntity::ReadBodyHead(kiv::scene::CheckedReader& reader, BodyHead& head) {
  static const kiv::String noAnimation("- None -");
  reader.Str(head.name);
  reader.Floats(head.position, 3);
  reader.Floats(head.rotation, 4);
  reader.Floats(head.scale, 3);
  kiv::String animation;
  // The frame range and loop byte are in the stream only after a name that isn't empty. The "-
  // None -" name has them too, so they are read before the name is compared; skipping them would
  // shift every later read.
  if (reader.Str(animation) && !animation.IsEmpty()) {
    std::uint32_t start = 0, end = 0;
    std::uint8_t loop = 0;
    reader.U32(start);
    reader.U32(end);
    reader.U8(loop);
    if (animation != noAnimation) {
      head.hasAnimation = true;
      head.animationName = animation;
      head.startFrame = start;
      head.endFrame = end;
      head.loop = loop;
    }
  }
  mirel::ReadPath(reader, head.attachPath);
  // The node name and flags are stored only for a path with components. Reading them for an empty
  // path would eat the bytes of the parameters that follow.
  if (!head.attachPath.components.Empty()) {
    reader.Str(head.nodeName);
    reader.U32(head.attachFlags);
  }
}

// The stream has one presence byte per template definition, followed by the value if the byte
// isn't 0. With three definitions and bytes 1, 0, 1 the list gets two entries, and the third
// definition sits at position 1: positions in params_ are not positions in the template.
void DataEntity::ReadParams(kiv::scene::CheckedReader& reader, mirel::Project& project) {
  while (!params_.empty()) params_.pop_back();
  const std::vector<std::shared_ptr<ParamDef>>& defs = template_->params;
  params_.reserve(defs.size());
  for (const std::shared_ptr<ParamDef>& def : defs) {
    std::uint8_t present = 0;
    // When the stream runs out, the parameters read so far are kept and still indexed.
    if (!reader.U8(present)) break;
    if (present == 0) continue;
    auto param = std::make_shared<EntityParam>();
    // The definition goes in before Load, which isn't handed one itself. A parameter that fails to
    // load is left out and the loop goes on with the next definition.
    param->SetDef(def);
    if (param->Load(reader, project)) params_.push_back(std::move(param));
  }
  IndexParams();
}

void DataEntity::ClearParams() {
  while (!params_.empty()) params_.pop_back();
  IndexParams();
}

namespace {

// One counter for all entities, raised by NoteRename only for those marked indexedByName_. A value
// that differs from an earlier one tells that a name may have changed since.
std::atomic<std::uint32_t> g_indexedRenames{0};

}  // namespace

std::uint32_t DataEntity::IndexedRenames() { return g_indexedRenames.load(std::memory_order_acquire); }

void DataEntity::NoteRename() {
  if (indexedByName_) g_indexedRenames.fetch_add(1, std::memory_order_acq_rel);
}

namespace {}  // namespace

// Builds an open-addressing table with linear probing. Both members are reset first, so an early
// return leaves no table and Lookup simply scans.
void DataEntity::IndexParams() {
  paramSlots_.clear();
  indexedCount_ = 0;
  const std::size_t count = params_.size();
  // A few parameters are found as fast by the scan.
  if (count < 8 || count >= kNoParam) return;
  // The size is a power of two, so a mask can wrap the probe, and at least twice the count, so
  // there are free slots to end every search. 8 parameters get 16 slots; 9 need 18 and get 32.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  // Slots hold 16-bit positions with kNoParam as the mark for empty, hence the upper limit on the
  // count above.
  paramSlots_.assign(size, kNoParam);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < count; ++i) {
    const kiv::String& name = params_[i]->GetName();
    for (std::size_t slot = FirstNameSlot(name, mask);; slot = (slot + 1) & mask) {
      const std::uint16_t held = paramSlots_[slot];
      if (held == kNoParam) {
        paramSlots_[slot] = static_cast<std::uint16_t>(i);
        break;
      }
      if (params_[held]->GetName() == name) break;  // the earlier one answers
    }
  }
  // Lookup uses the table only while this equals the size of params_, so a list that has grown or
  // shrunk since is scanned instead.
  indexedCount_ = count;
}

// There is no state to keep at this level: nothing is written and success is reported. LoadState
// accordingly reads nothing.
bool DataEntity::SaveState(kiv::IWritableStream&) { return true; }

void DataEntity::LoadState(kiv::IStream&) {}

// Returns the address of the element inside params_, or null. It is valid only until the list
// changes, so callers use it at once or copy the shared pointer.
const std::shared_ptr<EntityParam>* DataEntity::Lookup(const kiv::String& name) const {
  if (!paramSlots_.empty() && indexedCount_ == params_.size()) {
    const std::size_t mask = paramSlots_.size() - 1;
    for (std::size_t slot = FirstNameSlot(name, mask);; slot = (slot + 1) & mask) {
      const std::uint16_t held = paramSlots_[slot];
      // An empty slot ends the probing but not the search: the scan below still runs, so an
      // unknown name costs both.
      if (held == kNoParam) break;
      if (params_[held]->GetName() == name) return &params_[held];
    }
  }
  for (const std::shared_ptr<EntityParam>& param : params_) {
    if (param->GetName() == name) return &param;
  }
  KIV_LOG(kiv::kLogInfo, "[%s] Didn't find param '%s' in entity '%s'.", "DataEntity", name.CStr(), name_.CStr());
  return nullptr;
}

std::shared_ptr<EntityParam> DataEntity::FindParam(const kiv::String& name) const {
  const std::shared_ptr<EntityParam>* found = Lookup(name);
  return found ? *found : nullptr;
}

// Answers false both for an unknown name and for an index past the last value. The kind isn't
// looked at, and an unknown name still leaves Lookup's info line in the log.
bool DataEntity::HasParamValue(const kiv::String& name, std::uint32_t index) const {
  const std::shared_ptr<EntityParam>* found = Lookup(name);
  return found && index < (*found)->GetCount();
}

std::shared_ptr<EntityParam> DataEntity::ParamAt(std::uint32_t i) { return i < params_.size() ? params_[i] : nullptr; }

std::shared_ptr<const EntityParam> DataEntity::ParamAt(std::uint32_t i) const {
  return i < params_.size() ? params_[i] : nullptr;
}

// Accepts up to three kinds; getters that take fewer repeat one. A missing parameter, a wrong kind
// and an index out of range all give null and the same error line.
const EntityParam* DataEntity::ForGetter(const kiv::String& name, std::uint32_t index, std::uint32_t kindA,
                                         std::uint32_t kindB, std::uint32_t kindC, const char* what) const {
  const std::shared_ptr<EntityParam>* found = Lookup(name);
  const EntityParam* param = found ? found->get() : nullptr;
  if (param) {
    const std::uint32_t kind = param->GetKind();
    if ((kind != kindA && kind != kindB && kind != kindC) || index >= param->GetCount()) param = nullptr;
  }
  if (!param) LogCantGet(what, name, name_);
  return param;
}

namespace {

// A number getter's read of a parameter that ForGetter accepted.
template <class T, class Read>
bool ReadNumber(const EntityParam* param, T* out, std::uint32_t index, Read read) {
  // On failure the output isn't touched, so a caller can put its default there beforehand.
  if (!param) return false;
  *out = read(*param, index);
  return true;
}

}  // namespace

bool DataEntity::GetFloat(const kiv::String& name, float* out, std::uint32_t index) const {
  return ReadNumber(ForGetter(name, index, kKindNumber, kKindNumber, kKindNumber, "float"), out, index,
                    [](const EntityParam& p, std::uint32_t i) { return p.GetFloatAt(i); });
}

bool DataEntity::GetInt(const kiv::String& name, std::int32_t* out, std::uint32_t index) const {
  // Numbers convert; enumerated values give their number.
  return ReadNumber(ForGetter(name, index, kKindNumber, kKindEnum, kKindEnum2048, "int"), out, index,
                    [](const EntityParam& p, std::uint32_t i) {
                      // The enumerated value is tried first; when there is none, the parameter is
                      // read as a number.
                      const EnumValue* value = p.GetEnumAt(i);
                      return value ? static_cast<std::int32_t>(value->number) : p.GetIntAt(i);
                    });
}

bool DataEntity::GetU32(const kiv::String& name, std::uint32_t* out, std::uint32_t index) const {
  return ReadNumber(ForGetter(name, index, kKindNumber, kKindNumber, kKindNumber, "u32"), out, index,
                    [](const EntityParam& p, std::uint32_t i) { return p.GetU32At(i); });
}

bool DataEntity::GetU8(const kiv::String& name, std::uint8_t* out, std::uint32_t index) const {
  return ReadNumber(ForGetter(name, index, kKindNumber, kKindNumber, kKindNumber, "u8"), out, index,
                    [](const EntityParam& p, std::uint32_t i) { return p.GetU8At(i); });
}

bool DataEntity::GetBool(const kiv::String& name, bool* out, std::uint32_t index) const {
  return ReadNumber(ForGetter(name, index, kKindNumber, kKindNumber, kKindNumber, "bool"), out, index,
                    [](const EntityParam& p, std::uint32_t i) { return p.GetBoolAt(i); });
}

// Doesn't use ForGetter, so that a wrong kind gets its own message with the kind's number. The
// index is left to the accessors, whose null result is reported as a failed get.
bool DataEntity::GetString(const kiv::String& name, kiv::String* out, std::uint32_t index) const {
  const std::shared_ptr<EntityParam>* found = Lookup(name);
  if (!found) {
    LogCantGet("String", name, name_);
    return false;
  }
  const EntityParam& param = **found;
  const std::uint32_t kind = param.GetKind();
  if (kind != kKindEnum && kind != kKindText) {
    KIV_LOG(kiv::kLogError, "[%s] Wrong param's '%s' value type - '%d' in entity '%s'", "DataEntity", name.CStr(),
            static_cast<int>(kind), name_.CStr());
    return false;
  }
  const kiv::String* value = nullptr;
  if (kind == kKindEnum) {
    const EnumValue* entry = param.GetEnumAt(index);
    value = entry ? &entry->name : nullptr;
  } else {
    value = param.GetTextAt(index);
  }
  if (!value) {
    LogCantGet("String", name, name_);
    return false;
  }
  *out = *value;
  return true;
}

// Vectors and quaternions share one kind, so the getters below differ only in n and in the type
// named in the log. The output must have room for n floats.
bool DataEntity::GetFloatGroup(const kiv::String& name, float* out, int n, std::uint32_t index,
                               const char* what) const {
  const EntityParam* param = ForGetter(name, index, kKindFloats, kKindFloats, kKindFloats, what);
  const FloatGroup* group = param ? param->GetFloatsAt(index) : nullptr;
  if (!group) return false;
  std::copy(group->v, group->v + n, out);
  return true;
}

bool DataEntity::GetVec2f(const kiv::String& name, float out[2], std::uint32_t index) const {
  return GetFloatGroup(name, out, 2, index, "vec2f");
}
bool DataEntity::GetVec3f(const kiv::String& name, float out[3], std::uint32_t index) const {
  return GetFloatGroup(name, out, 3, index, "vec3f");
}
bool DataEntity::GetVec4f(const kiv::String& name, float out[4], std::uint32_t index) const {
  return GetFloatGroup(name, out, 4, index, "vec4f");
}
bool DataEntity::GetQuatf(const kiv::String& name, float out[4], std::uint32_t index) const {
  return GetFloatGroup(name, out, 4, index, "quatf");
}

bool DataEntity::GetPath(const kiv::String& name, mirel::Path* out, std::uint32_t index) const {
  const EntityParam* param = ForGetter(name, index, kKindPath, kKindPath, kKindPath, "mirel::Path");
  const mirel::Path* path = param ? param->GetPathAt(index) : nullptr;
  if (!path) return false;
  *out = *path;
  return true;
}

// Takes the path in pairs of parameter name and element. For "doors", "[1]", "locks", "[0]" it
// picks element 1 of "doors" and lets that entity resolve the remaining two. A single component
// left over gives null.
DataEntity* DataEntity::FindEmbeddedEntity(const mirel::Path& path) const {
  const StringArray& components = path.components;
  if (components.Count() < 2) return nullptr;
  const std::shared_ptr<EntityParam> param = GetParam(components[0]);
  if (!param || param->GetKind() != kKindEntity) return nullptr;
  const kiv::String& element = components[1];
  const std::uint32_t count = param->GetCount();
  std::int64_t chosen = -1;
  if (element.Length() >= 3 && element.CStr()[0] == '[') {
    const std::int64_t index = ElementIndex(element);
    // An index out of range isn't an error yet: chosen stays -1 and the text is tried as a value
    // name below. With two values, "[5]" finds only a value that is really named "[5]".
    if (index >= 0 && index < count) chosen = index;
  }
  // The test of chosen skips the search when an index was found and otherwise stops it at the
  // first match, so of several values with one name the earliest answers.
  for (std::uint32_t i = 0; chosen < 0 && i < count; ++i) {
    if (param->GetValueName(i) == element) chosen = i;
  }
  if (chosen < 0) return nullptr;
  DataEntity* found = param->GetEntityAt(static_cast<std::uint32_t>(chosen));
  if (!found || components.Count() < 3) return found;
  return found->FindEmbeddedEntity(StringArray::Slice(path, 2, 0));
}
