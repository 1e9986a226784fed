#pragma once
// Aabb: an axis-aligned box, minimum and maximum corner of 3 floats each.
//
// Matrices are 4 x 4 floats stored row by row; a point is a row vector multiplied on the left
// (p' = p . M) and elements 12-14 hold the translation.

struct Aabb {
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};

  Aabb() = default;
  Aabb(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
      : min{minX, minY, minZ}, max{maxX, maxY, maxZ} {}
  // The box (-1, -1, -1)-(1, 1, 1) that new records start from.
  static Aabb Unit() { return Aabb(-1, -1, -1, 1, 1, 1); }

  // Grows the box so that it contains other's maximum point, then other's minimum point.
  void Merge(const Aabb& other);
  // Grows the box so that it contains the point.
  void AddPoint(const float point[3]);
  // (min + max) / 2 per axis.
  void Centre(float out[3]) const;
  // The box around the given box transformed by the matrix: the centre is transformed, the half
  // extents are multiplied by the absolute values of the matrix's 3 x 3 part.
  static Aabb Transform(const float matrix[16], const Aabb& box);

  bool operator==(const Aabb& other) const;
};
