/*
 * Sets up a driver and context outside gtest, reporting failure through ok_ instead of an
 * assertion.
 */
#include "testkit/HeadlessGl.h"

#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace testkit {

HeadlessGl::HeadlessGl(std::uint32_t size, const std::string& shaderFolder) {
  if (!GlAvailable()) return;
  driver = std::make_unique<kiv::video::GLES20Driver>();
  kiv::video::Driver::SetInstance(driver.get());
  context = std::make_unique<GlContext>(size, size);
  // Leaves ok_ false; the driver stays installed until the destructor removes it.
  if (!context->Init()) return;
  if (!shaderFolder.empty()) kiv::StreamManager::Instance().Mount(kiv::String(shaderFolder.c_str()), "*");
  ok_ = true;
}

HeadlessGl::~HeadlessGl() {
  // Techniques and textures are released while the context still exists.
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Instance().Clear();
  context.reset();
  driver.reset();
  kiv::video::Driver::SetInstance(nullptr);
}

void HeadlessGl::PainterFrame(kiv::video::Painter& painter, kiv::scene::Camera& camera,
                              const std::function<void()>& draw) {
  driver->BeginFrame();
  // The painter is handed the address of this local, so the flush has to happen before the
  // function returns.
  const kiv::video::View view = camera.MakeView();
  painter.SetCamera(&view);
  draw();
  painter.Flush();
  driver->Present();
  driver->EndFrame();
  driver->Finish();
}

}  // namespace testkit
