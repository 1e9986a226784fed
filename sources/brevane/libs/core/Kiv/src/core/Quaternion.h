#pragma once
// kiv::Quaternion: the engine's operations on rotation quaternions stored as four floats (x, y, z, w).
// Products are Hamilton products; a world rotation is local (x) parent.
namespace kiv {

struct Quaternion {
  // out = a (x) b. out may alias a or b.
  static void Multiply(const float a[4], const float b[4], float out[4]);
  // (-x, -y, -z, w): the inverse of a unit quaternion.
  static void Conjugate(const float q[4], float out[4]);
  // Rotates the point v by the unit quaternion q: v + 2w(v x u) + 2((v x u) x u) with u = (x, y, z),
  // the same as v times the node rotation matrix. out may alias v.
  static void Rotate(const float q[4], const float v[3], float out[3]);
  // Spherical interpolation from a (t = 0) to b (t = 1) with d = a . b:
  //   d > 0.998            a(1 - t) + bt, not normalised (the arc is too short for the sine form);
  //   0 <= d <= 0.998      the standard spherical interpolation;
  //   d <= -0.9999         a when t < 0.5, else b (nearly opposite: no defined arc);
  //   otherwise            the spherical interpolation the short way round (through -a).
  // out may alias a or b.
  static void Slerp(const float a[4], const float b[4], float t, float out[4]);
  // The quaternion of the rotation whose images of the x, y and z axes under Rotate are the given
  // orthonormal rows.
  static void FromRotationRows(const float x[3], const float y[3], const float z[3], float out[4]);
  // The inverse of FromRotationRows for a unit quaternion: the images of the x, y and z axes under
  // Rotate, i.e. the rows of the rotation matrix.
  static void ToRotationRows(const float q[4], float x[3], float y[3], float z[3]);
};

}  // namespace kiv
