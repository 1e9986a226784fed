/*
 * Turns record parameters into flat float arrays and interpolation settings that the camera
 * entities hand to Path. Positions and rotations grow together, so index i means the same point in
 * both.
 */
#include "Entities/CameraPathPoints.h"

#include "core/Quaternion.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"

CameraPathPoints CameraPathPoints::Read(const Entity& owner, const kiv::String& key) {
  CameraPathPoints result;
  const std::shared_ptr<EntityParam> points = owner.FindParam(key);
  if (!points) return result;
  const float* turn = owner.GetRotation();
  for (std::uint32_t i = 0; i < points->GetCount(); ++i) {
    const Entity* point = kiv::Cast<Entity>(points->GetEntityAt(i));
    // An entry that is not an entity is skipped before either array grows, which keeps the two
    // aligned.
    if (!point) continue;
    float rotated[3];
    kiv::Quaternion::Rotate(turn, point->GetPosition(), rotated);
    result.positions.insert(result.positions.end(), rotated, rotated + 3);
    float rotation[4];
    kiv::Quaternion::Multiply(point->GetRotation(), turn, rotation);
    result.rotations.insert(result.rotations.end(), rotation, rotation + 4);
  }
  // A lone point is doubled so that there are two ends to join: (2, 5, 1) gains (2, 4, 1).
  if (result.Count() == 1) {
    const std::vector<float> first = result.positions;
    result.positions.insert(result.positions.end(), {first[0], first[1] - 1.0f, first[2]});
    // Copied first, since a vector must not insert a range of its own elements.
    const std::vector<float> turnFirst = result.rotations;
    result.rotations.insert(result.rotations.end(), turnFirst.begin(), turnFirst.end());
  }
  return result;
}

CameraPathInterpolation CameraPathInterpolation::Read(const DataEntity& record, const kiv::String& kindKey,
                                                      const kiv::String& samplesKey, const kiv::String& tensionKey,
                                                      const kiv::String& biasKey) {
  CameraPathInterpolation result;
  record.GetInt(kindKey, &result.kind);
  // Other kinds ignore the sample key and keep 0.
  if (result.kind >= 2 && result.kind <= 4) {
    std::uint32_t samples = 0;
    record.GetU32(samplesKey, &samples);
    result.numSamples = static_cast<std::int32_t>(samples);
  }
  if (result.kind == 4) {
    record.GetFloat(tensionKey, &result.tension);
    record.GetFloat(biasKey, &result.bias);
    // A record value of 50 becomes 0.5.
    result.tension *= 0.01f;
    result.bias *= 0.01f;
  }
  return result;
}
