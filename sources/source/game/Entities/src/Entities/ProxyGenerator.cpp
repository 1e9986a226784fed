/*
 * Turns the generator's record into plain fields and a Path that runs through the positions of the
 * listed point entities. Init does all the reading: the interpolation type is settled first,
 * because it decides which curve parameters are read and which kind of path is built.
 */
#include "Entities/ProxyGenerator.h"

#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Paths/Path.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"

namespace {
const kiv::String kComponents = "Components";
const kiv::String kCount = "Count";
const kiv::String kShiftPath = "ShiftPath";
const kiv::String kShiftStart = "ShiftStart";
const kiv::String kShiftEnd = "ShiftEnd";
const kiv::String kIsShowWhileBoosterSpring = "IsShowWhileBoosterSpring";
const kiv::String kInterpType = "InterpType";
const kiv::String kNumSamples = "NumSamples";
const kiv::String kTension = "Tension";
const kiv::String kBias = "Bias";
const kiv::String kPoints = "Points";
}  // namespace

ProxyGenerator::ProxyGenerator(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}

ProxyGenerator::~ProxyGenerator() = default;

void ProxyGenerator::Init() {
  Entity::Init();
  // Cleared before the read so that a pointer from an earlier Init cannot outlast it.
  components = nullptr;
  EntityParamReader::ReadRef(*this, components, kComponents);
  GetU32(kCount, &count);
  GetVec3f(kShiftPath, shiftPath);
  GetFloat(kShiftStart, &shiftStart);
  GetFloat(kShiftEnd, &shiftEnd);
  GetBool(kIsShowWhileBoosterSpring, &isShowWhileBoosterSpring);
  std::int32_t type = 0;
  GetInt(kInterpType, &type);
  // An unknown type is logged and falls back to 0, so a bad record still gets a path.
  if (type < 0 || type > 3) {
    KIV_LOG(kiv::kLogError, "[%s] Unhandled 'InterpType' parameter - %d; the path is linear", "ProxyGenerator", type);
    type = 0;
  }
  std::uint32_t numSamples = 0;
  float tension = 0.0f, bias = 0.0f;
  // Parameters that the chosen type does not read are passed to the path as 0.
  if (type >= 1) GetU32(kNumSamples, &numSamples);
  if (type == 3) {
    GetFloat(kTension, &tension);
    GetFloat(kBias, &bias);
  }
  std::vector<float> positions;
  if (const std::shared_ptr<EntityParam> points = FindParam(kPoints)) {
    for (std::uint32_t i = 0; i < points->GetCount(); ++i) {
      // List members that are not entities are skipped, so the path can have fewer points than the
      // list.
      if (const Entity* point = kiv::Cast<Entity>(points->GetEntityAt(i))) {
        const float* p = point->GetPosition();
        positions.insert(positions.end(), p, p + 3);
      }
    }
  }
  // Dropped before the empty check, so a second Init without points leaves no old curve behind.
  path.reset();
  if (positions.empty()) return;
  // Positions are packed as x, y, z, hence the division by 3; the path's type numbers start at 1,
  // so linear 0 is passed as 1.
  path = std::make_shared<Path>(positions.data(), positions.size() / 3, nullptr, nullptr, type + 1,
                                static_cast<std::int32_t>(numSamples), kDebugColour, 0.0f, tension, bias);
}
