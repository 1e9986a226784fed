#include "Entities/PathEntity.h"

#include <vector>

#include "Entities/PathPoint.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParam.h"

namespace {

const kiv::String kPathWidth = "PathWidth";
const kiv::String kInterpType = "InterpType";
const kiv::String kNumSamples = "numSamples";
const kiv::String kTension = "tension";
const kiv::String kBias = "bias";
const kiv::String kPoints = "Points";

// The width a point carries of its own: a path point's "NodeWidth" (the factory makes a PathPoint
// of every "PathPoint" record); other points carry none (0).
float OwnWidth(const Entity& point) {
  if (point.GetTemplateName() != PathPoint::kRecordType) return 0.0f;
  return static_cast<const PathPoint&>(point).nodeWidth;
}

}  // namespace

PathEntity::PathEntity(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

PathEntity::~PathEntity() = default;

void PathEntity::ReadPath() {
  GameEntity::SyncTransformFromNode();
  float pathWidth = 1.0f;
  GetFloat(kPathWidth, &pathWidth);
  kiv::String type;
  GetString(kInterpType, &type);
  std::int32_t kind = kLinear;
  std::uint32_t numSamples = 0;
  float tension = 0.0f, bias = 0.0f;
  if (kiv::StringEqualsNoCase(type, "Linear")) {
    kind = kLinear;
  } else if (kiv::StringEqualsNoCase(type, "Cubic") || kiv::StringEqualsNoCase(type, "CatmullRom")) {
    kind = kiv::StringEqualsNoCase(type, "Cubic") ? kCubic : kCatmullRom;
    GetU32(kNumSamples, &numSamples);
  } else if (kiv::StringEqualsNoCase(type, "Spline")) {
    kind = kSpline;
    GetU32(kNumSamples, &numSamples);
    GetFloat(kTension, &tension);
    GetFloat(kBias, &bias);
    tension *= 0.01f;
    bias *= 0.01f;
  } else {
    KIV_LOG(kiv::kLogError, "[%s] Unhandled 'interpType' parameter -'%s'", "PathEntity", type.CStr());
  }

  const std::shared_ptr<EntityParam> points = FindParam(kPoints);
  if (!points) return;
  const float* origin = GetPosition();
  const float* turn = GetRotation();
  std::vector<float> positions, rotations, widths;
  // The per-point widths are dropped when every point's own width equals the width stored for the
  // point before it (after a stored 0 anything counts as equal).
  bool keepWidths = false;
  float storedBefore = 0.0f;
  for (std::uint32_t i = 0; i < points->GetCount(); ++i) {
    const Entity* point = kiv::Cast<Entity>(points->GetEntityAt(i));
    if (!point) continue;
    float rotated[3];
    kiv::Quaternion::Rotate(turn, point->GetPosition(), rotated);
    positions.insert(positions.end(), {origin[0] + rotated[0], origin[1] + rotated[1], origin[2] + rotated[2]});
    float rotation[4];
    kiv::Quaternion::Multiply(point->GetRotation(), turn, rotation);
    rotations.insert(rotations.end(), rotation, rotation + 4);
    const float own = OwnWidth(*point);
    const float width = own > 0.0f ? own : pathWidth;
    if (!widths.empty() && storedBefore != 0.0f && own != storedBefore) keepWidths = true;
    storedBefore = width;
    widths.push_back(width);
  }
  // A "Points" parameter without a point entity leaves the path as it was.
  if (positions.empty()) return;
  if (!keepWidths) widths.clear();
  if (positions.size() == 3) {
    // One point: a second one unit along -y. The path reads a rotation (and a width) for every
    // point, so the first point's are repeated for it.
    positions.insert(positions.end(), {positions[0], positions[1] - 1.0f, positions[2]});
    rotations.insert(rotations.end(), rotations.begin(), rotations.begin() + 4);
    if (!widths.empty()) widths.push_back(widths[0]);
  }
  path_ = std::make_unique<Path>(positions.data(), positions.size() / 3, rotations.data(),
                                 widths.empty() ? nullptr : widths.data(), kind, static_cast<std::int32_t>(numSamples),
                                 kDebugColour, pathWidth, tension, bias);
}
