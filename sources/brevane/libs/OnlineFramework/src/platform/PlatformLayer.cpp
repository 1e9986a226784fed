#include "platform/PlatformLayer.h"

#include <mutex>

namespace {
std::mutex& LayerMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::weak_ptr<PlatformLayer>& CurrentLayer() {
  static std::weak_ptr<PlatformLayer>* layer = new std::weak_ptr<PlatformLayer>();
  return *layer;
}
}  // namespace

PlatformLayer::PlatformLayer(std::uint32_t screenWidth, std::uint32_t screenHeight)
    : geoLocator(std::make_unique<PlatformGeoLocator>()),
      deviceInfo(std::make_unique<PlatformDeviceInfo>(screenWidth, screenHeight)),
      fileSystem(std::make_unique<PlatformFileSystem>()) {}

PlatformLayer::~PlatformLayer() = default;

std::shared_ptr<PlatformLayer> PlatformLayer::Create(std::uint32_t screenWidth, std::uint32_t screenHeight) {
  std::lock_guard<std::mutex> lock(LayerMutex());
  if (!CurrentLayer().expired()) return nullptr;
  struct Made : PlatformLayer {
    Made(std::uint32_t width, std::uint32_t height) : PlatformLayer(width, height) {}
  };
  std::shared_ptr<PlatformLayer> layer = std::make_shared<Made>(screenWidth, screenHeight);
  CurrentLayer() = layer;
  return layer;
}

std::weak_ptr<PlatformLayer> PlatformLayer::GetInstance() {
  std::lock_guard<std::mutex> lock(LayerMutex());
  return CurrentLayer();
}
