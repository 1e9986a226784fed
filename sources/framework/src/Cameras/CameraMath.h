#pragma once
// Rotation helpers the cameras share. Quaternions are (x, y, z, w) and compose with the Hamilton
// product; the world's up axis is +Z; a camera looks along its local -Y axis with its local +Z up,
// so its view direction is Quaternion::Rotate(rotation, (0, -1, 0)).
class CameraTarget;

struct CameraMath {
  // (sin(a/2), 0, 0, cos(a/2)), and the same about the Y and the Z axis.
  static void AboutX(float angle, float out[4]);
  static void AboutY(float angle, float out[4]);
  static void AboutZ(float angle, float out[4]);

  // The orientation that looks along the unit direction d with +Z up: Rotate maps (1, 0, 0) to
  // r = normalise(up x d), (0, 1, 0) to -d and (0, 0, 1) to u = d x r. A vertical d has no such r;
  // the camera then keeps its heading: r is the horizontal part of `previous`'s right axis (+X when
  // that is vertical too). out may alias previous.
  static void LookAtOrientation(const float d[3], const float previous[4], float out[4]);

  // The angles (alpha, beta, gamma) with q = qY(gamma) (x) qX(beta) (x) qZ(alpha); beta is the
  // pitch, pinned to +-pi/2 at the poles.
  static void SplitAngles(const float q[4], float& alpha, float& beta, float& gamma);
  // qY(gamma) (x) qX(beta) (x) qZ(alpha).
  static void JoinAngles(float alpha, float beta, float gamma, float out[4]);

  // The point a camera aims at: the target's position plus the offset turned by its rotation.
  static void FocusPoint(const CameraTarget& target, const float offset[3], float out[3]);
};
