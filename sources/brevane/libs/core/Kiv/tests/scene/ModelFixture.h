#pragma once
// Shared set-up of the model tests: a fake driver as the process-wide driver (its frame counter
// drives binding ages), model data read from bytes made by the model writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/Model.h"
#include "scene/ModelData.h"
#include "video/technique/RenderTechnique.h"
#include "stream/MemoryStream.h"
#include "video/GLES20/GLES20Geometry.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/TechniqueBuilder.h"

namespace models_test {

// A node record under parent, with its flags and x position.
inline testkit::ModelFileNode NamedNode(const std::string& name, std::int16_t parent = 0, std::int8_t flags = 0,
                                        float x = 0) {
  testkit::ModelFileNode node;
  node.name = name;
  node.parent = parent;
  node.flags = flags;
  node.position[0] = x;
  return node;
}

// One triangle (0,0,0), (1,0,0), (0,1,0) with the given material and texture names.
inline testkit::ModelFileSubMesh Triangle(const std::string& material, std::vector<std::string> textures = {}) {
  testkit::ModelFileSubMesh sub;
  sub.vertexCount = 3;
  testkit::AppendFloats(sub.streams, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  sub.indices = {0, 1, 2};
  sub.material = material;
  sub.textures = std::move(textures);
  return sub;
}

inline std::shared_ptr<kiv::scene::ModelData> LoadModel(const std::string& bytes, bool* ok = nullptr,
                                                        kiv::scene::ModelLoadParams params = {}) {
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("test_model"));
  params.defaultTechnique = 0;
  data->params = params;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const bool loaded = data->Load();
  if (ok) *ok = loaded;
  return data;
}

// The elements of a named stream, one after another (the geometry may interleave them).
template <class T>
std::vector<T> StreamData(kiv::video::GLES20Geometry& geometry, const char* name) {
  const std::int32_t index = geometry.FindStream(kiv::String(name));
  std::vector<T> out;
  if (index < 0) return out;
  const kiv::video::GeometryStreamDesc desc = geometry.GetStream(index);
  const std::uint32_t element = desc.components * kiv::video::VertexFormatSize(desc.format);
  const std::uint8_t* data = geometry.MapAttribute(index, false);
  if (!data) return out;
  out.resize(static_cast<std::size_t>(geometry.GetVertexCount()) * element / sizeof(T));
  for (std::uint32_t v = 0; v < geometry.GetVertexCount(); ++v)
    std::memcpy(reinterpret_cast<std::uint8_t*>(out.data()) + static_cast<std::size_t>(v) * element,
                data + static_cast<std::size_t>(v) * desc.stride, element);
  geometry.UnmapAttribute(index);
  return out;
}

inline std::vector<std::uint16_t> IndexData(kiv::video::GLES20Geometry& geometry) {
  std::vector<std::uint16_t> out(geometry.GetIndexCount());
  if (const std::uint16_t* data = geometry.MapIndices(false)) {
    std::memcpy(out.data(), data, out.size() * 2);
    geometry.UnmapIndices();
  }
  return out;
}

// A model of one quad (two triangles) from (x0, y0) to (x1, y1) at z = 0, float positions, mesh on
// node "body" (node 1) under "root"; the body's box is the quad's (z from -0.5 to 0.5).
inline testkit::ModelFile QuadModel(float x0, float y0, float x1, float y1) {
  testkit::ModelFile file = testkit::SimpleModel({x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0}, {0, 1, 2, 2, 1, 3});
  testkit::ModelFileBody& body = file.meshes[0].entries[0].second;
  const float lo[3] = {std::min(x0, x1), std::min(y0, y1), -0.5f}, hi[3] = {std::max(x0, x1), std::max(y0, y1), 0.5f};
  std::copy(lo, lo + 3, body.boundsMin);
  std::copy(hi, hi + 3, body.boundsMax);
  return file;
}

// The same quad as a skinned body with one bone on node "bone" (node 2, under "root", at
// `bone_position`); every vertex follows the bone with full weight over `influences` slots. The bone
// record's box is the quad's, the bind matrix the given one, the bone node's radius `bone_radius`.
inline testkit::ModelFile SkinnedQuadModel(float x0, float y0, float x1, float y1, const float bonePosition[3],
                                           const float bind[16], std::uint16_t influences = 4, float boneRadius = 1) {
  testkit::ModelFile file = QuadModel(x0, y0, x1, y1);
  testkit::ModelFileNode bone;
  bone.name = "bone";
  bone.parent = 0;
  bone.radius = boneRadius;
  std::copy(bonePosition, bonePosition + 3, bone.position);
  file.nodes.push_back(bone);
  testkit::ModelFileBody& body = file.meshes[0].entries[0].second;
  body.skinned = 1;
  testkit::ModelFileSubMesh& sub = body.subMeshes[0];
  testkit::AppendBytes(sub.streams, std::vector<std::uint8_t>(16, 0));  // node indices: bone 0
  testkit::AppendBytes(sub.streams, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
  sub.influences = influences;
  sub.bones.resize(1);
  sub.bones[0].node = 2;
  std::copy(body.boundsMin, body.boundsMin + 3, sub.bones[0].boxMin);
  std::copy(body.boundsMax, body.boundsMax + 3, sub.bones[0].boxMax);
  std::copy(bind, bind + 16, sub.bones[0].bind);
  return file;
}

// A one-pass technique (pass tag `tag`) that reads the streams named in `streams` (e.g. "positions").
inline std::shared_ptr<kiv::video::RenderTechnique> StreamTechnique(const std::vector<std::string>& streams,
                                                                    int tag = 0) {
  std::string declarations, sum = "vec4(0.0)", inputs;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string name = "a" + std::to_string(i);
    declarations += "attribute vec4 " + name + "; ";
    sum += " + " + name;
    inputs += "<input name=\"" + name + "\" stream=\"" + streams[i] + "\"/>";
  }
  auto technique =
      testkit::TechniqueFromXml("<technique name=\"streams\"><pass tag=\"" + std::to_string(tag) +
                                "\"><shader><vshader>" + declarations + "void main() { gl_Position = " + sum +
                                "; }</vshader><fshader>void main() { gl_FragColor = vec4(1.0); }</fshader>"
                                "</shader>" +
                                inputs + "</pass></technique>");
  // Without a GL context no program registers its inputs; the materials read only registered ones.
  for (auto& pass : technique->passes) {
    for (auto& input : pass->driverTable.attributes) input.registered = 1;
  }
  return technique;
}

// Binds the technique to every material of the model (so its items can become ready).
inline void UseTechnique(kiv::scene::Model& model, const std::shared_ptr<kiv::video::RenderTechnique>& technique) {
  for (auto& material : model.materials) material.SetTechniqueObject(technique);
  ++model.materialVersion;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_.Init(&display_);
    previous_ = kiv::video::Driver::Instance();
    kiv::video::Driver::SetInstance(&driver_);
    kiv::scene::BoneLimit() = 37;
  }
  void TearDown() override {
    kiv::video::Driver::SetInstance(previous_);
    kiv::scene::BoneLimit() = 37;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(driver_.BeginFrame());
      driver_.EndFrame();
    }
  }

  testkit::FakeDisplay display_;
  testkit::FakeDriver driver_;
  kiv::video::Driver* previous_ = nullptr;
  testkit::LogCapture log_;
};

}  // namespace models_test
