#include "platform/PlatformLayer.h"

#include <uuid/uuid.h>

#include <mutex>

#include "core/Log.h"

namespace {
std::mutex& LayerMutex() {
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}
std::weak_ptr<PlatformLayer>& CurrentLayer() {
  static std::weak_ptr<PlatformLayer>* layer = new std::weak_ptr<PlatformLayer>();
  return *layer;
}

// One mutex per sub-object, taken inside the layer mutex.
struct SubObjectMutexes {
  std::mutex geoLocator, deviceInfo, fileSystem, notifier;
};
SubObjectMutexes& Mutexes() {
  static SubObjectMutexes* mutexes = new SubObjectMutexes();
  return *mutexes;
}

// The process-wide notifier, under its mutex.
const PlatformNotifier*& CurrentNotifier() {
  static const PlatformNotifier* notifier = nullptr;
  return notifier;
}

// Clears the process-wide notifier pointer when the notifier it names goes.
class LayerNotifier final : public PlatformNotifier {
 public:
  ~LayerNotifier() override {
    std::lock_guard<std::mutex> lock(Mutexes().notifier);
    if (CurrentNotifier() == this) CurrentNotifier() = nullptr;
  }
};

// Runs make under the mutex (null: make takes its own) and logs the outcome.
template <class T, class Make>
void MakeUnder(std::mutex* mutex, std::unique_ptr<T>& slot, const char* name, Make make) {
  std::unique_lock<std::mutex> lock;
  if (mutex) lock = std::unique_lock<std::mutex>(*mutex);
  slot = make();
  KIV_LOG(kiv::kLogInfo72, "[PlatformLayer] %s %s\n", slot ? "made" : "kept the existing", name);
}

// Destroys the object under the mutex (null: its destructor takes its own).
template <class T>
void DestroyUnder(std::mutex* mutex, std::unique_ptr<T>& slot, const char* name) {
  if (!slot) return;
  std::unique_lock<std::mutex> lock;
  if (mutex) lock = std::unique_lock<std::mutex>(*mutex);
  slot.reset();
  KIV_LOG(kiv::kLogInfo72, "[PlatformLayer] destroyed %s\n", name);
}
}  // namespace

std::unique_ptr<PlatformNotifier> PlatformLayer::CreateNotifier() {
  std::lock_guard<std::mutex> lock(Mutexes().notifier);
  if (CurrentNotifier()) return nullptr;
  auto made = std::make_unique<LayerNotifier>();
  CurrentNotifier() = made.get();
  return made;
}

std::string PlatformLayer::GenerateUuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return text;
}

PlatformLayer::PlatformLayer() {
  MakeUnder(&Mutexes().geoLocator, geoLocator, "the geolocator", [] { return std::make_unique<PlatformGeoLocator>(); });
  MakeUnder(&Mutexes().deviceInfo, deviceInfo, "the device information",
            [] { return std::make_unique<PlatformDeviceInfo>(); });
  MakeUnder(&Mutexes().fileSystem, fileSystem, "the file system",
            [] { return std::make_unique<PlatformFileSystem>(); });
  // The notifier's creator and destructor take the notifier's mutex themselves.
  MakeUnder(nullptr, notifier, "the notifier", [] { return CreateNotifier(); });
}

PlatformLayer::~PlatformLayer() {
  std::lock_guard<std::mutex> lock(LayerMutex());
  DestroyUnder(&Mutexes().geoLocator, geoLocator, "the geolocator");
  DestroyUnder(&Mutexes().deviceInfo, deviceInfo, "the device information");
  DestroyUnder(&Mutexes().fileSystem, fileSystem, "the file system");
  DestroyUnder(nullptr, notifier, "the notifier");
}

std::shared_ptr<PlatformLayer> PlatformLayer::Create() {
  std::lock_guard<std::mutex> lock(LayerMutex());
  if (!CurrentLayer().expired()) return nullptr;
  // The connection status exists from the first layer on and follows route changes.
  NativeConnectionInfo::Instance();
  struct Made : PlatformLayer {};
  std::shared_ptr<PlatformLayer> layer = std::make_shared<Made>();
  CurrentLayer() = layer;
  return layer;
}

std::weak_ptr<PlatformLayer> PlatformLayer::GetInstance() {
  std::lock_guard<std::mutex> lock(LayerMutex());
  return CurrentLayer();
}
