#pragma once
// Conversions between the engine's float triples and quaternions and Bullet's types. Bullet turns
// the other way round: a rotation handed to it is conjugated (x, y, z negated), and a rotation read
// from it is conjugated back.
#include <LinearMath/btTransform.h>

namespace physics_math {

inline btVector3 ToBullet3(const float v[3]) { return btVector3(v[0], v[1], v[2]); }

inline void FromBullet3(const btVector3& v, float out[3]) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
}

inline btQuaternion ToBulletRotation(const float q[4]) { return btQuaternion(-q[0], -q[1], -q[2], q[3]); }

inline void FromBulletRotation(const btQuaternion& q, float out[4]) {
  out[0] = -q.x();
  out[1] = -q.y();
  out[2] = -q.z();
  out[3] = q.w();
}

inline btTransform ToBulletTransform(const float position[3], const float rotation[4]) {
  return btTransform(ToBulletRotation(rotation), ToBullet3(position));
}

}  // namespace physics_math
