#pragma once
// Rotations as quaternions (x, y, z, w) in the engine's convention: Rotate(q, v) is v times the
// node rotation matrix of q (row vectors), the same rotation the scene nodes and cameras apply.
namespace Quaternion {

// v + 2w (v x u) + 2 ((v x u) x u), u = (x, y, z) (the engine's kiv::Quaternion::Rotate).
void Rotate(const float q[4], const float v[3], float out[3]);
// Spherical interpolation from a to b (the engine's kiv::Quaternion::Slerp; see there for the cases).
void Slerp(const float a[4], const float b[4], float t, float out[4]);
// The quaternion of the rotation matrix whose rows are the images of the x, y and z axes under
// Rotate (the rows must be orthonormal).
void FromRotationRows(const float x[3], const float y[3], const float z[3], float out[4]);
// The rotation of a camera at `eye` that looks at `target` with world up (0, 0, 1): its forward
// (0, -1, 0) turns towards the target and its up stays in the vertical plane. A target straight
// above or below uses (0, 1, 0) as the reference up. Returns false (out untouched) when the
// points coincide.
bool LookAt(const float eye[3], const float target[3], float out[4]);

}  // namespace Quaternion
