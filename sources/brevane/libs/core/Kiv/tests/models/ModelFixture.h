/*
 * Loads model data from bytes in memory and copies geometry back out for comparison, while a fake
 * driver serves as the process-wide one. ModelTest installs that driver before the test body and
 * restores the previous one afterwards, so models should be loaded inside its tests.
 */
#pragma once
// Shared set-up of the model tests: a fake driver as the process-wide driver (its frame counter
// drives binding ages), model data read from bytes made by the model writer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/ModelData.h"
#include "stream/MemoryStream.h"
#include "video/GLES20/GLES20Geometry.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"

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

inline std::shared_ptr<kiv::scene::ModelData> LoadModel(const std::string& bytes, bool* ok = nullptr,
                                                       kiv::scene::ModelLoadParams params = {}) {
  auto data = std::make_shared<kiv::scene::ModelData>(kiv::String("test_model"));
  // Overrides whatever the caller put in this field; the other parameters pass through.
  params.defaultTechnique = 0;
  data->params = params;
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  const bool loaded = data->Load();
  // The object is returned even when loading fails, so callers that expect failure should pass ok.
  if (ok) *ok = loaded;
  return data;
}

// The elements of a named stream, one after another (the geometry may interleave them).
template <class T>
std::vector<T> StreamData(kiv::video::GLES20Geometry& geometry, const char* name) {
  const std::int32_t index = geometry.FindStream(kiv::String(name));
  std::vector<T> out;
  // An unknown stream and a failed mapping both give an empty vector.
  if (index < 0) return out;
  const kiv::video::GeometryStreamDesc desc = geometry.GetStream(index);
  const std::uint32_t element = desc.components * kiv::video::VertexFormatSize(desc.format);
  const std::uint8_t* data = geometry.MapAttribute(index, false);
  if (!data) return out;
  out.resize(static_cast<std::size_t>(geometry.GetVertexCount()) * element / sizeof(T));
  // Reads advance by the stride and writes by the element size. With three floats in a 32-byte
  // vertex, vertex 2 is read at byte 64 and written at byte 24.
  for (std::uint32_t v = 0; v < geometry.GetVertexCount(); ++v)
    std::memcpy(reinterpret_cast<std::uint8_t*>(out.data()) + static_cast<std::size_t>(v) * element,
                data + static_cast<std::size_t>(v) * desc.stride, element);
  geometry.UnmapAttribute(index);
  return out;
}

inline std::vector<std::uint16_t> IndexData(kiv::video::GLES20Geometry& geometry) {
  // Sized up front, so if the mapping fails the result is zeros of full length, not an empty
  // vector.
  std::vector<std::uint16_t> out(geometry.GetIndexCount());
  if (const std::uint16_t* data = geometry.MapIndices(false)) {
    std::memcpy(out.data(), data, out.size() * 2);
    geometry.UnmapIndices();
  }
  return out;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.Init(&display);
    previous = kiv::video::Driver::Instance();
    kiv::video::Driver::SetInstance(&driver);
    // The limit is a process-wide value handed out by reference; it is set here and again in
    // TearDown so that a test may change it.
    kiv::scene::BoneLimit() = 37;
  }
  void TearDown() override {
    kiv::video::Driver::SetInstance(previous);
    kiv::scene::BoneLimit() = 37;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // A failed assertion leaves only this helper; the calling test goes on.
      ASSERT_TRUE(driver.BeginFrame());
      driver.EndFrame();
    }
  }

  // Declared before the driver, which is given its address, so it is destroyed after it.
  testkit::FakeDisplay display;
  testkit::FakeDriver driver;
  kiv::video::Driver* previous = nullptr;
  testkit::LogCapture log;
};

}  // namespace models_test
