/*
 * Holds a constant viewpoint and converts it to and from a flat byte record. Save packs each field
 * at a fixed offset through PutFloat and Load unpacks the same offsets through GetFloat, so the
 * two must change together. The getters copy out what the constructor, SetPosition or Load stored
 * last.
 */
#include "Cameras/DirectCamera.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "stream/Stream.h"

namespace {

// The record's eight 32-bit fields in order: position, rotation, field of view.
void PutFloat(std::uint8_t* at, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  // Splitting the bits by shifts makes the byte order independent of the host: 1.0f has the bits
  // 0x3F800000 and is stored as 00 00 80 3F.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float GetFloat(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace

DirectCamera::DirectCamera(const float p[3], const float q[4], float fieldOfView) : fov(fieldOfView) {
  std::copy(p, p + 3, position);
  std::copy(q, q + 4, rotation);
}

void DirectCamera::SetPosition(const float p[3]) { std::copy(p, p + 3, position); }

void DirectCamera::GetPosition(float out[3]) const { std::copy(position, position + 3, out); }

void DirectCamera::GetRotation(float out[4]) const { std::copy(rotation, rotation + 4, out); }

void DirectCamera::Save(kiv::IWritableStream& stream) {
  std::uint8_t record[kRecordSize];
  for (int i = 0; i < 3; ++i) PutFloat(record + 4 * i, position[i]);
  for (int i = 0; i < 4; ++i) PutFloat(record + 12 + 4 * i, rotation[i]);
  PutFloat(record + 28, fov);
  stream.Write(record, kRecordSize);
}

void DirectCamera::Load(kiv::IStream& stream) {
  std::uint8_t record[kRecordSize];
  const std::uint32_t got = stream.Read(record, kRecordSize);
  // The fields are filled only after this check, so a short read can't mix parts of two
  // viewpoints.
  if (got != kRecordSize) {
    KIV_LOG(kiv::kLogError, "[DirectCamera] Camera record is %u bytes short; the camera keeps its viewpoint",
            kRecordSize - got);
    return;
  }
  for (int i = 0; i < 3; ++i) position[i] = GetFloat(record + 4 * i);
  for (int i = 0; i < 4; ++i) rotation[i] = GetFloat(record + 12 + 4 * i);
  fov = GetFloat(record + 28);
}
