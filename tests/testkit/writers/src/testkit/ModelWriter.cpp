/*
 * Serialises a ModelFile tree, parents before children, into one byte string: nodes, then meshes
 * with their levels and sub-meshes, then cameras and the optional pairs. Node, mesh, body and
 * sub-mesh records begin with a tag, and one other than 100 ends that record at once, so a damaged
 * tag shortens its own record and the writer carries on with the next. Counts and sizes come from
 * the real data unless an override replaces them. The helpers share one output string, because the
 * sub-mesh padding depends on how long the file already is.
 */
#include "testkit/ModelWriter.h"

#include <lz4.h>

#include <cstring>

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

void WriteNode(std::string& out, const ModelFileNode& node) {
  Put32(out, node.tag);
  if (node.tag != 100) return;
  PutText(out, node.name);
  out.push_back(static_cast<char>(node.flags));
  // The default parent -1 goes out as 0xFFFF.
  Put16(out, static_cast<std::uint16_t>(node.parent));
  PutFloats(out, node.position, 3);
  PutFloats(out, node.rotation, 4);
  PutFloats(out, node.scale, 3);
  PutFloat(out, node.radius);
  Put16(out, static_cast<std::uint32_t>(node.properties.size()));
  for (const auto& [key, value] : node.properties) {
    PutText(out, key);
    PutText(out, value);
  }
}

// Plain form: the raw size, then the bytes. Packed form: a zero word, the packed size, the raw
// size, then the LZ4 block. An override of 0 or more replaces just the raw size, so the packed
// size stays true even in a damaged file.
void WriteBlock(std::string& out, const std::string& raw, bool packed, std::int64_t sizeOverride) {
  const auto rawSize =
      static_cast<std::uint32_t>(sizeOverride >= 0 ? sizeOverride : static_cast<std::int64_t>(raw.size()));
  if (packed) {
    const std::string block = Lz4Pack(raw);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(block.size()));
    Put32(out, rawSize);
    out += block;
  } else {
    Put32(out, rawSize);
    out += raw;
  }
}

void WriteSubMesh(std::string& out, const ModelFileSubMesh& sub, bool skinned) {
  Put32(out, sub.tag);
  if (sub.tag != 100) return;
  Put32(out, sub.formatFlags);
  if (sub.extendedHeader) {
    Put32(out, 0);
    Put32(out, sub.extraWords[0]);
    Put32(out, sub.extraWords[1]);
  }
  Put32(out, sub.attributeMask);
  PutFloats(out, sub.centre, 3);
  // Only the low two bits decide: formatFlags 1 writes both arrays, formatFlags 4 writes neither.
  if ((sub.formatFlags & 3) != 0) {
    PutFloats(out, sub.positionOffset, 3);
    PutFloats(out, sub.positionScale, 3);
  }
  Put16(out, sub.vertexCount);
  // The 64-bit override leaves room for -1 as "not set" beside the full 32-bit range, so 0 and
  // 0xFFFFFFFF can both be stored as false counts.
  Put32(out, static_cast<std::uint32_t>(sub.indexCountOverride >= 0 ? sub.indexCountOverride
                                                                    : static_cast<std::int64_t>(sub.indices.size())));
  PutText(out, sub.material);
  Put16(out, static_cast<std::uint32_t>(sub.textures.size()));
  for (const std::string& texture : sub.textures) PutText(out, texture);
  // This byte counts towards the alignment that follows: with 100 bytes written after it, twelve
  // 0xEE bytes bring the file to 112. The block's first size word lands on the boundary, not the
  // stream data behind it.
  out.push_back(0);  // reserved
  while (out.size() % 16 != 0) out.push_back(static_cast<char>(0xEE));
  std::string block = sub.streams;
  std::uint16_t previous = 0;
  for (std::uint16_t index : sub.indices) {
    // Deltas wrap at 16 bits: indices 0, 2, 1 are stored as 0, 2, 0xFFFF, and adding them up
    // modulo 65536 gives the indices back.
    Put16(block, static_cast<std::uint16_t>(index - previous));
    previous = index;
  }
  WriteBlock(out, block, sub.packVertices, sub.dataSizeOverride);
  if (!skinned) return;
  Put16(out, sub.influences);
  Put16(out, static_cast<std::uint32_t>(sub.bones.size()));
  std::string bones;
  // The bone data has two parts: 28 bytes for each bone (box and node number twice), then all the
  // 64-byte matrices. Two bones make 56 + 128 = 184 bytes, so the loops can't be merged.
  for (const ModelFileBone& bone : sub.bones) {
    PutFloats(bones, bone.boxMin, 3);
    PutFloats(bones, bone.boxMax, 3);
    Put16(bones, bone.node);
    Put16(bones, bone.node);
  }
  for (const ModelFileBone& bone : sub.bones) PutFloats(bones, bone.bind, 16);
  WriteBlock(out, bones, sub.packBones, -1);
}

}  // namespace

// The buffer has LZ4's worst-case size before compression and is cut to the length really used; a
// failed compression gives an empty string. The result is a bare block without sizes, so the
// caller has to store them.
std::string Lz4Pack(const std::string& raw) {
  std::string packed(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(raw.size()))), '\0');
  const int n =
      LZ4_compress_default(raw.data(), packed.data(), static_cast<int>(raw.size()), static_cast<int>(packed.size()));
  packed.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return packed;
}

void AppendFloats(std::string& out, const std::vector<float>& values) {
  for (float v : values) PutFloat(out, v);
}
void AppendInt16(std::string& out, const std::vector<std::int16_t>& values) {
  for (std::int16_t v : values) Put16(out, static_cast<std::uint16_t>(v));
}
void AppendBytes(std::string& out, const std::vector<std::uint8_t>& values) {
  for (std::uint8_t v : values) out.push_back(static_cast<char>(v));
}

std::string WriteModel(const ModelFile& file) {
  std::string out;
  Put32(out, file.tag);
  Put16(out, static_cast<std::uint32_t>(file.nodes.size()));
  for (const ModelFileNode& node : file.nodes) WriteNode(out, node);
  out.push_back(static_cast<char>(file.lodCount));
  Put16(out, static_cast<std::uint32_t>(file.meshes.size()));
  for (const ModelFileMesh& mesh : file.meshes) {
    Put32(out, mesh.tag);
    // A mesh cut short here is still included in the count written above.
    if (mesh.tag != 100) continue;
    Put32(out, mesh.node);
    Put16(out, static_cast<std::uint32_t>(mesh.entries.size()));
    for (const auto& [level, body] : mesh.entries) {
      out.push_back(static_cast<char>(level));
      Put32(out, body.tag);
      if (body.tag != 100) continue;
      out.push_back(static_cast<char>(body.skinned));
      out.push_back(0);
      PutFloats(out, body.boundsMin, 3);
      PutFloats(out, body.boundsMax, 3);
      Put16(out, static_cast<std::uint32_t>(body.subMeshes.size()));
      for (const ModelFileSubMesh& sub : body.subMeshes) WriteSubMesh(out, sub, body.skinned != 0);
    }
  }
  Put16(out, static_cast<std::uint32_t>(file.cameras.size()));
  for (const ModelFileCamera& camera : file.cameras) {
    WriteNode(out, camera.node);
    // A camera has no tag of its own; the tag of its node decides whether the camera fields
    // follow.
    if (camera.node.tag != 100) continue;
    PutText(out, camera.target);
    PutFloat(out, camera.fieldOfView);
    PutFloat(out, camera.aspect);
    PutFloat(out, camera.nearPlane);
    PutFloat(out, camera.farPlane);
    out.push_back(static_cast<char>(camera.orthographic));
  }
  // With writePairs off the file ends after the cameras, without even a zero count.
  if (file.writePairs) {
    Put16(out, static_cast<std::uint32_t>(file.pairs.size()));
    for (const auto& [key, value] : file.pairs) {
      PutText(out, key);
      PutText(out, value);
    }
  }
  return out;
}

// Positions are x, y, z triples, so 9 floats give 3 vertices. The mesh refers to node 1, which is
// "body" because of the order in file.nodes, and its level byte 1 goes with the default lodCount
// of 1.
ModelFile SimpleModel(const std::vector<float>& positions, const std::vector<std::uint16_t>& indices) {
  ModelFile file;
  ModelFileNode root;
  root.name = "root";
  ModelFileNode body;
  body.name = "body";
  body.flags = 1;
  body.parent = 0;
  file.nodes = {root, body};
  ModelFileSubMesh sub;
  sub.vertexCount = static_cast<std::uint16_t>(positions.size() / 3);
  AppendFloats(sub.streams, positions);
  sub.indices = indices;
  ModelFileBody level;
  level.subMeshes.push_back(sub);
  ModelFileMesh mesh;
  mesh.node = 1;
  mesh.entries.emplace_back(1, level);
  file.meshes.push_back(mesh);
  return file;
}

}  // namespace testkit
