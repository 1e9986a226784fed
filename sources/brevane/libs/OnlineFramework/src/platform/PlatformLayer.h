#pragma once
// The online side's one handle on the device: the location, device facts and the file system. The game creates
// it first of its services and hands it out; the users keep weak references. Only one layer is
// alive at a time.
#include <cstdint>
#include <memory>

#include "platform/PlatformDeviceInfo.h"
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformGeoLocator.h"

class PlatformLayer {
 public:
  // A new layer, or an empty pointer while another one is alive (that one stays untouched). The game
  // passes the display's size in pixels, which the device facts report.
  static std::shared_ptr<PlatformLayer> Create(std::uint32_t screenWidth = 0, std::uint32_t screenHeight = 0);
  // The live layer, as a weak reference (expired when there is none).
  static std::weak_ptr<PlatformLayer> GetInstance();

  virtual ~PlatformLayer();
  PlatformLayer(const PlatformLayer&) = delete;
  PlatformLayer& operator=(const PlatformLayer&) = delete;

  // Made with the layer, destroyed with it; never null while the layer lives.
  std::unique_ptr<PlatformGeoLocator> geoLocator;
  std::unique_ptr<PlatformDeviceInfo> deviceInfo;
  std::unique_ptr<PlatformFileSystem> fileSystem;

 protected:
  PlatformLayer(std::uint32_t screenWidth, std::uint32_t screenHeight);
};
