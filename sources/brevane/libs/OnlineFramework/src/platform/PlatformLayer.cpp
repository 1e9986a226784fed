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

PlatformLayer::PlatformLayer()
    : deviceInfo(std::make_unique<PlatformDeviceInfo>()), fileSystem(std::make_unique<PlatformFileSystem>()) {}

PlatformLayer::~PlatformLayer() = default;

std::shared_ptr<PlatformLayer> PlatformLayer::Create() {
  std::lock_guard<std::mutex> lock(LayerMutex());
  if (!CurrentLayer().expired()) return nullptr;
  struct Made : PlatformLayer {};
  std::shared_ptr<PlatformLayer> layer = std::make_shared<Made>();
  CurrentLayer() = layer;
  return layer;
}
