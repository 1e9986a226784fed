#pragma once
// The online side's one handle on the device: the location, device facts, the file system and the
// launch-resume notifier. The game creates it first of its services and hands it out; the users keep
// weak references. Only one layer is alive at a time.
//
// A layer makes its sub-objects in this order, each under a mutex of its own taken inside the layer
// mutex: the geolocator, the device information, the file system, the notifier; its destruction
// destroys them in the same order. The notifier is process-wide: a layer makes one only when none
// exists, else its notifier is null. Creating a layer also starts the process-wide connection
// status (NativeConnectionInfo), which follows the kernel's route changes from then on.
#include <memory>
#include <string>

#include "platform/PlatformDeviceInfo.h"
#include "platform/PlatformFileSystem.h"
#include "platform/PlatformGeoLocator.h"
#include "platform/PlatformNotifier.h"

class PlatformLayer {
 public:
  // A new layer, or an empty pointer while another one is alive (that one stays untouched).
  static std::shared_ptr<PlatformLayer> Create();
  // The live layer, as a weak reference (expired when there is none).
  static std::weak_ptr<PlatformLayer> GetInstance();
  // The process-wide notifier: a new one when none exists, else null (the existing one stays).
  static std::unique_ptr<PlatformNotifier> CreateNotifier();

  // A new random UUID text on each call: 36 characters, upper-case hexadecimal digits in groups of
  // 8, 4, 4, 4 and 12 joined by "-".
  virtual std::string GenerateUuid();

  virtual ~PlatformLayer();
  PlatformLayer(const PlatformLayer&) = delete;
  PlatformLayer& operator=(const PlatformLayer&) = delete;

  // Made with the layer, destroyed with it; never null while the layer lives, but the notifier,
  // which is null when one existed already.
  std::unique_ptr<PlatformGeoLocator> geoLocator;
  std::unique_ptr<PlatformDeviceInfo> deviceInfo;
  std::unique_ptr<PlatformFileSystem> fileSystem;
  std::unique_ptr<PlatformNotifier> notifier;

 protected:
  PlatformLayer();
};
