#pragma once
// Small meshes for the Kob tests.
#include "KobMesh.h"

namespace kobtest {

// A unit quad in the z = 0 plane with its lower left corner at (x, 0, 0): positions and white
// colours, two triangles (0, 1, 2) and (0, 2, 3), bounds computed.
inline KobSubMesh Quad(float x) {
  KobSubMesh s;
  s.EnsureStream(KobSubMesh::kPositions);
  s.EnsureStream(KobSubMesh::kColors);
  s.Resize(4);
  s.positions = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
  s.triangles = {{0, 1, 2}, {0, 2, 3}};
  s.triangleCount = 2;
  s.ComputeBounds();
  return s;
}

}  // namespace kobtest
