/*
 * Fills two parallel lists, components and offsets, in which equal indices belong together. One
 * definition reads its offsets outright; the other spaces them evenly along a path and repeats its
 * components as a pattern to cover them. Both syncs clear the lists first, so a repeated sync
 * rebuilds them instead of appending, and both end by reporting a length mismatch.
 */
#include "Entities/Collectibles/CollectibleContainerDef.h"

#include <algorithm>

#include "Entities/Collectibles/CollectibleDef.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace {
const kiv::String kComponents = "Components";
const kiv::String kOffsets = "Offsets";
const kiv::String kInterpType = "InterpType";
const kiv::String kNumSamples = "NumSamples";
const kiv::String kCount = "Count";
const kiv::String kTension = "Tension";
const kiv::String kBias = "Bias";
const kiv::String kShiftStart = "ShiftStart";
const kiv::String kShiftEnd = "ShiftEnd";
const kiv::String kPoints = "Points";

// A null name becomes an empty string because the result is passed to a %s format, which must not
// get a null pointer.
const char* NameOf(const DataEntity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }
}  // namespace

void CollectibleContainerDefAbstract::ReadComponents() {
  const std::shared_ptr<EntityParam> list = FindParam(kComponents);
  if (!list) return;
  mirel::Project* project = mirel::Project::Instance();
  for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
    const mirel::Path* path = list->GetPathAt(i);
    // An empty reference takes no index, so the components after it move up one place.
    if (!path || path->components.Empty()) continue;
    CollectibleDef* component = project ? kiv::Cast<CollectibleDef>(project->FindEntity(*path)) : nullptr;
    if (!component) {
      KIV_LOG(kiv::kLogError, "[%s] '%s': component %u names no collectible definition; it makes no collectible",
              GetTypeName(), NameOf(*this), i);
    }
    // An unresolved reference is pushed as null, which keeps the later components aligned with
    // their offsets.
    components.push_back(component);
  }
}

void CollectibleContainerDefAbstract::ReportUnpaired() const {
  if (components.size() == offsets.size()) return;
  KIV_LOG(kiv::kLogError, "[%s] '%s' has %zu components for %zu places; the unpaired ones are skipped", GetTypeName(),
          NameOf(*this), components.size(), offsets.size());
}

void CollectibleContainerDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  components.clear();
  offsets.clear();
  ReadComponents();
  if (const std::shared_ptr<EntityParam> list = FindParam(kOffsets)) {
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      if (const FloatGroup* group = list->GetFloatsAt(i)) offsets.push_back({group->v[0], group->v[1], group->v[2]});
    }
  }
  ReportUnpaired();
}

void CollectiblePathContainerDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  components.clear();
  offsets.clear();
  ReadComponents();
  std::uint8_t type = 0;
  GetU8(kInterpType, &type);
  // Corrected before the type decides which of the parameters below are read.
  if (type > 3) {
    KIV_LOG(kiv::kLogError, "[%s] '%s': unhandled 'InterpType' %u; the path is linear", GetTypeName(), NameOf(*this),
            static_cast<unsigned>(type));
    type = 0;
  }
  std::uint32_t numSamples = 0;
  if (type >= 1) GetU32(kNumSamples, &numSamples);
  std::uint32_t count = 0;
  GetU32(kCount, &count);
  if (count > kMaxCount) {
    KIV_LOG(kiv::kLogError, "[%s] '%s' asks for %u collectibles; it gets %u", GetTypeName(), NameOf(*this), count,
            kMaxCount);
    count = kMaxCount;
  }
  float tension = 0.0f, bias = 0.0f;
  if (type == 3) {
    GetFloat(kTension, &tension);
    GetFloat(kBias, &bias);
  }
  float shiftStart = 0.0f, shiftEnd = 0.0f;
  GetFloat(kShiftStart, &shiftStart);
  GetFloat(kShiftEnd, &shiftEnd);
  std::vector<float> points;
  if (const std::shared_ptr<EntityParam> list = FindParam(kPoints)) {
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      if (const Entity* point = kiv::Cast<Entity>(list->GetEntityAt(i))) {
        const float* p = point->GetPosition();
        points.insert(points.end(), p, p + 3);
      }
    }
  }
  if (!points.empty() && count > 0) {
    const Path path(points.data(), points.size() / 3, nullptr, nullptr, type + 1,
                    static_cast<std::int32_t>(std::min<std::uint32_t>(numSamples, 0x7FFFFFFF)), kDebugColour, 0.0f,
                    tension, bias);
    float length = 0.0f;
    // Travelling the far distance from the start is done only to obtain the path's length.
    path.Advance(0, 0.0f, Path::kFarAway, &length);
    // With length 10, both shifts 1 and count 5, free is 8 and step 2, giving places at 1, 3, 5, 7
    // and 9. Shifts longer than the path make free 0, so all places coincide; a single collectible
    // sits at the start shift, and the test avoids dividing by zero.
    const float free = std::max(length - (shiftStart + shiftEnd), 0.0f);
    const float step = count > 1 ? free / static_cast<float>(count - 1) : 0.0f;
    offsets.reserve(count);
    PathPosition at = path.Advance(0, 0.0f, shiftStart);
    const std::int32_t lastPoint = path.PointCount() - 1;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int32_t index = std::clamp(at.segment, 0, lastPoint);
      const float* a = path.Point(index);
      // At the last point both ends are the same point, so the fraction has no effect and nothing
      // is read past the end.
      const float* b = path.Point(std::min(index + 1, lastPoint));
      const float f = at.fraction;
      offsets.push_back({a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f});
      at = path.Advance(at.segment, at.fraction, step);
    }
  }
  const std::size_t read = components.size();
  // Three components A, B, C and seven places give A B C A B C A. Without components the modulo
  // would divide by zero, hence the guard; surplus components are kept and reported.
  if (read > 0) {
    for (std::size_t i = read; i < offsets.size(); ++i) components.push_back(components[i % read]);
  }
  ReportUnpaired();
}
