#pragma once
// Builds model files in memory, field by field as the model reader expects them (little-endian,
// record tags of 100, 16-bit-length strings, 16-byte aligned vertex blocks). Every field can be set
// to a damaged value for the failure tests; the default of each field is a valid file.
//
//   testkit::ModelFile file;
//   file.nodes.push_back({.name = "root"});
//   std::string bytes = testkit::WriteModel(file);
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct ModelFileNode {
  std::string name;
  std::int8_t flags = 0;
  std::int16_t parent = -1;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  float radius = 1;
  std::vector<std::pair<std::string, std::string>> properties;
  std::uint32_t tag = 100;
};

struct ModelFileBone {
  float boxMin[3] = {-1, -1, -1};
  float boxMax[3] = {1, 1, 1};
  std::uint16_t node = 0;
  float bind[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ModelFileSubMesh {
  std::uint32_t tag = 100;
  std::uint32_t formatFlags = 0;
  std::uint32_t attributeMask = 1;
  bool extendedHeader = false;
  std::uint32_t extraWords[2] = {0, 0};
  float centre[3] = {0, 0, 0};
  float positionOffset[3] = {0, 0, 0};  // written when the position format is not 0
  float positionScale[3] = {1, 1, 1};
  std::uint16_t vertexCount = 0;
  std::string material = "mat";
  std::vector<std::string> textures;
  // The vertex streams in file order (see VertexStreams below); the writer appends the indices as
  // 16-bit deltas.
  std::string streams;
  std::vector<std::uint16_t> indices;
  bool packVertices = false;
  // Bone block (skinned bodies only).
  std::uint16_t influences = 4;
  std::vector<ModelFileBone> bones;
  bool packBones = false;
  // Overrides for damaged files: the stored index count and data size instead of the real ones.
  std::int64_t indexCountOverride = -1;
  std::int64_t dataSizeOverride = -1;
};

struct ModelFileBody {
  std::uint32_t tag = 100;
  std::uint8_t skinned = 0;
  float boundsMin[3] = {-1, -1, -1};
  float boundsMax[3] = {1, 1, 1};
  std::vector<ModelFileSubMesh> subMeshes;
};

struct ModelFileMesh {
  std::uint32_t tag = 100;
  std::uint32_t node = 0;
  std::vector<std::pair<std::uint8_t, ModelFileBody>> entries;  // level byte, body
};

struct ModelFileCamera {
  ModelFileNode node;
  std::string target;
  float fieldOfView = 60;
  float aspect = 1;
  float nearPlane = 1;
  float farPlane = 100;
  std::uint8_t orthographic = 0;
};

struct ModelFile {
  std::uint32_t tag = 100;
  std::vector<ModelFileNode> nodes;
  std::uint8_t lodCount = 1;
  std::vector<ModelFileMesh> meshes;
  std::vector<ModelFileCamera> cameras;
  bool writePairs = true;
  std::vector<std::pair<std::string, std::string>> pairs;
};

std::string WriteModel(const ModelFile& file);

// Helpers for the vertex streams of a sub-mesh.
void AppendFloats(std::string& out, const std::vector<float>& values);
void AppendInt16(std::string& out, const std::vector<std::int16_t>& values);
void AppendBytes(std::string& out, const std::vector<std::uint8_t>& values);

// A one-level model: a root node, a mesh node "body" under it, one mesh on it with one sub-mesh of
// float positions (the given vertices) and the indices; material "mat".
ModelFile SimpleModel(const std::vector<float>& positions, const std::vector<std::uint16_t>& indices);

// LZ4 block of the bytes (for packed blocks in hand-made files).
std::string Lz4Pack(const std::string& raw);

}  // namespace testkit
