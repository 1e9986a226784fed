#pragma once
// Small meshes for the Kob tests, and the byte plumbing around the mesh writer and reader.
#include <cstdint>
#include <string>

#include "Kob/KobMesh.h"
#include "stream/MemoryStream.h"
#include "testkit/LittleEndian.h"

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

// The bytes of a mesh body written at stream position `at` (the sub-mesh padding depends on it),
// without the filler before it.
inline std::string WriteBody(const KobMeshData& mesh, const KobWriteOptions& options, std::uint32_t at = 0,
                             bool* ok = nullptr) {
  kiv::MemoryStream stream;
  const std::string filler(at, '\0');
  stream.Write(filler.data(), at);
  KobWriteContext context;
  context.options = &options;
  const bool written = mesh.Write(stream, context);
  if (ok) *ok = written;
  return std::string(reinterpret_cast<const char*>(stream.Data()) + at, stream.GetSize() - at);
}

// Reads a mesh body from bytes placed at stream position `at`.
inline bool ReadBody(const std::string& bytes, KobMeshData& mesh, std::uint32_t at = 0) {
  const std::string all = std::string(at, '\0') + bytes;
  kiv::MemoryStream stream(all.data(), static_cast<std::uint32_t>(all.size()));
  stream.Seek(at);
  return mesh.Read(stream);
}

// A model file around one mesh body: node "root" (a mesh node), one mesh on it with the body as
// level 0, no cameras, no pairs. The body is written in place so that its padding is right.
inline std::string ModelFileWithBody(const KobMeshData& mesh, const KobWriteOptions& options) {
  std::string head;
  testkit::Put32(head, 100);
  testkit::Put16(head, 1);
  testkit::Put32(head, 100);
  testkit::PutText(head, "root");
  head.push_back(1);  // flags: mesh node
  testkit::Put16(head, 0xFFFF);
  const float transform[11] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};  // position, rotation, scale, radius
  testkit::PutFloats(head, transform, 11);
  testkit::Put16(head, 0);  // properties
  head.push_back(1);        // lodCount
  testkit::Put16(head, 1);  // meshCount
  testkit::Put32(head, 100);
  testkit::Put32(head, 0);  // node index
  testkit::Put16(head, 1);  // entries
  head.push_back(0);        // level 0
  std::string file = head + WriteBody(mesh, options, static_cast<std::uint32_t>(head.size()));
  testkit::Put16(file, 0);  // cameras
  testkit::Put16(file, 0);  // pairs
  return file;
}

}  // namespace kobtest
