/*
 * Grows, centres, transforms and compares boxes; Merge relies on AddPoint to take in both corners.
 */
#include "Math/Aabb.h"

#include <cmath>

// Corners only move outwards, so a box grown from the default one always contains the origin.
void Aabb::AddPoint(const float point[3]) {
  for (int i = 0; i < 3; ++i) {
    if (point[i] < min[i]) min[i] = point[i];
    if (point[i] > max[i]) max[i] = point[i];
  }
}

void Aabb::Merge(const Aabb& other) {
  AddPoint(other.max);
  AddPoint(other.min);
}

void Aabb::Centre(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = (min[i] + max[i]) / 2;
}

Aabb Aabb::Transform(const float matrix[16], const Aabb& box) {
  float centre[3];
  float half[3];
  for (int i = 0; i < 3; ++i) {
    centre[i] = (box.min[i] + box.max[i]) / 2;
    half[i] = (box.max[i] - box.min[i]) / 2;
  }
  Aabb out;
  for (int j = 0; j < 3; ++j) {
    float c = matrix[12 + j];
    float h = 0;
    for (int i = 0; i < 3; ++i) {
      c += centre[i] * matrix[i * 4 + j];
      // Absolute values keep the extents from cancelling or going negative: half extents (2, 1, 0)
      // turned a quarter about z become (1, 2, 0).
      h += half[i] * std::fabs(matrix[i * 4 + j]);
    }
    out.min[j] = c - h;
    out.max[j] = c + h;
  }
  return out;
}

bool Aabb::operator==(const Aabb& other) const {
  for (int i = 0; i < 3; ++i) {
    if (min[i] != other.min[i] || max[i] != other.max[i]) return false;
  }
  return true;
}
