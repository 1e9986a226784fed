#pragma once
// A display and a driver without GL, for tests of code that asks the driver about its render
// target, the display's size and rotation, the frame counter, and that submits render items.
// The driver records what it is handed instead of drawing.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ios/Display.h"
#include "video/View.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/Lights.h"
#include "video/technique/Material.h"
#include "video/RenderItem.h"

namespace testkit {

class FakeDisplay final : public kiv::Display {
 public:
  explicit FakeDisplay(std::uint32_t width = 1024, std::uint32_t height = 768);

  std::int32_t GetDisplayCode() const override { return 1; }
  kiv::DisplayContext* GetContext() override { return nullptr; }
  kiv::DisplayContext* CreateSharedContext() override { return nullptr; }
  bool MakeCurrent(kiv::DisplayContext*) override { return false; }
  void Present() override {}
  std::int32_t GetState() const override { return state; }
  bool Init(const kiv::FrameBufferFormat&, const kiv::FrameBufferFormat&) override { return true; }
  void ReleaseRenderTargets() override {}
  kiv::FrameBufferFormat GetSurfaceFormat() const override { return {}; }
  kiv::FrameBufferFormat GetEffectFormat() const override { return {}; }
  void SetOrientation(std::int32_t code) override { orientation = code; }
  std::int32_t GetOrientation() const override { return orientation; }
  kiv::SizeU32 GetSize() const override { return size; }
  kiv::SizeU32 GetScreenSize() const override { return size; }
  std::shared_ptr<kiv::video::RenderTarget>& GetDefaultRenderTarget() override { return target; }
  std::shared_ptr<kiv::video::RenderTarget> CreateRenderTarget() override { return nullptr; }
  std::shared_ptr<kiv::video::RenderTarget>& GetEffectTarget(std::uint32_t index, std::uint32_t) override {
    lastEffectIndex = index;
    return effect ? effect : target;
  }
  std::shared_ptr<kiv::video::RenderTarget> FindEffectTarget(std::uint32_t) override { return nullptr; }
  bool IsLocked() const override { return locked; }
  void SetLocked(bool on) override { locked = on; }
  bool Activate() override { return state == kStateActive; }
  void Shutdown() override { state = kStateShutDown; }
  float GetTouchScale() const override { return 1.0f; }

  // Changes the display's size and its default target's size together.
  void Resize(std::uint32_t width, std::uint32_t height);

  kiv::SizeU32 size;
  std::int32_t orientation = 0;
  std::shared_ptr<kiv::video::RenderTarget> target;
  std::int32_t state = kStateActive;
  bool locked = false;
  // The effect targets' answer (the default target when not set) and the last index asked for.
  std::shared_ptr<kiv::video::RenderTarget> effect;
  std::uint32_t lastEffectIndex = 99;
};

// One submitted item as the driver saw it: a copy of the item's fields and of its material
// pointer, and the camera pushed before it (when any).
struct SubmittedItem {
  kiv::video::RenderItem item;
  kiv::video::Material material;  // copy of the item's material when it had one
  bool hadCamera = false;
  float cameraPosition[3] = {0, 0, 0};
};

class FakeDriver final : public kiv::video::Driver {
 public:
  bool Init(kiv::Display* display) override {
    display_ = display;
    return true;
  }
  void DetachDisplay(kiv::Display*) override { display_ = nullptr; }
  bool SubmitJob(kiv::video::RenderItem* item, std::shared_ptr<kiv::thread::Job> preparation,
                 std::uint32_t channel) override;
  void FlushJobs() override;
  // Counts the present-and-wait requests; there is nothing to wait for.
  void Present() override { ++presents; }
  void AddView(const kiv::video::View* view) override;
  std::shared_ptr<kiv::video::GLES20Geometry> CreateGeometry() override;
  // A texture of the factory (none when it is not set).
  TexturePtr CreateTexture() override { return textureFactory ? textureFactory() : nullptr; }
  bool AddLight(const kiv::video::Light& light) override {
    lights.push_back(light);
    return true;
  }
  void ClearLights() override {
    lights.clear();
    ++lightClears;
  }

  // Makes the geometries CreateGeometry answers (a plain geometry when not set).
  std::function<std::shared_ptr<kiv::video::GLES20Geometry>()> geometryFactory;
  // Makes the textures CreateTexture answers (glyph pages of the text renderers, for example).
  std::function<TexturePtr()> textureFactory;
  std::vector<SubmittedItem> submitted;
  std::uint32_t flushes = 0;
  std::uint32_t presents = 0;
  std::uint32_t geometriesMade = 0;
  bool cameraPushed = false;
  std::vector<kiv::video::Light> lights;  // handed since the last ClearLights
  std::uint32_t lightClears = 0;
  float lastCameraPosition[3] = {0, 0, 0};
};

// A driver that only counts what it is handed (ready items answer accepted): what benchmarks of the
// render queue put beside the engine's work, where copying each item would be the cost measured.
class CountingDriver final : public kiv::video::Driver {
 public:
  bool Init(kiv::Display* display) override {
    display_ = display;
    return true;
  }
  void DetachDisplay(kiv::Display*) override { display_ = nullptr; }
  bool SubmitJob(kiv::video::RenderItem* item, std::shared_ptr<kiv::thread::Job>, std::uint32_t) override {
    ++submitted;
    return item->IsReady();
  }
  std::shared_ptr<kiv::video::GLES20Geometry> CreateGeometry() override {
    return std::make_shared<kiv::video::GLES20Geometry>();
  }
  std::uint64_t submitted = 0;
};

// Installs a fake display and driver as the process-wide driver for one test; removes it after.
class FakeVideo {
 public:
  explicit FakeVideo(std::uint32_t width = 1024, std::uint32_t height = 768);
  ~FakeVideo();
  FakeVideo(const FakeVideo&) = delete;
  FakeVideo& operator=(const FakeVideo&) = delete;

  FakeDisplay display;
  FakeDriver driver;

 private:
  kiv::video::Driver* previous_ = nullptr;
};

}  // namespace testkit
