#pragma once
// A GL driver on a headless square surface for benchmarks and tools (tests use the GlDriverTest
// fixtures): the driver is the process-wide one while this object lives, and a technique folder
// can be mounted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "scene/Camera.h"
#include "testkit/GlContext.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/Painter.h"

namespace testkit {

class HeadlessGl {
 public:
  // ok() is false when no headless context can be made here.
  HeadlessGl(std::uint32_t size, const std::string& shaderFolder);
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

  bool ok() const { return ok_; }
  // One frame through the painter with the camera: begin, draw, flush, present, end, and wait
  // for the GPU.
  void PainterFrame(kiv::video::Painter& painter, kiv::scene::Camera& camera, const std::function<void()>& draw);

  std::unique_ptr<kiv::video::GLES20Driver> driver;
  std::unique_ptr<GlContext> context;

 private:
  bool ok_ = false;
};

}  // namespace testkit
