#pragma once
// OnlineFramework: the online framework layer. One per process, made by the game's services with
// the product code and weak references to the platform layer, the online client, the CRM manager
// and the tracking facade; the game starts it once the profile is loaded. For now the least of it:
// its creation, its arguments and its start.
#include <memory>
#include <string>

class Nyra;
class PlatformLayer;
class CrmManager;
namespace vtotv3 {
class TrackingManager;
}

class OnlineFramework {
 public:
  // Makes the process-wide framework, or an empty pointer while one made earlier is alive.
  static std::shared_ptr<OnlineFramework> Create(const std::string& productCode, std::weak_ptr<PlatformLayer> platform,
                                                 std::weak_ptr<Nyra> client, std::weak_ptr<CrmManager> crm,
                                                 std::weak_ptr<vtotv3::TrackingManager> tracking);
  static std::shared_ptr<OnlineFramework> GetInstance();

  ~OnlineFramework();
  OnlineFramework(const OnlineFramework&) = delete;
  OnlineFramework& operator=(const OnlineFramework&) = delete;

  void Start() { started_ = true; }
  bool IsStarted() const { return started_; }
  const std::string& ProductCode() const { return productCode_; }

 private:
  OnlineFramework(std::string productCode, std::weak_ptr<PlatformLayer> platform, std::weak_ptr<Nyra> client,
                  std::weak_ptr<CrmManager> crm, std::weak_ptr<vtotv3::TrackingManager> tracking);

  std::string productCode_;
  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> client_;
  std::weak_ptr<CrmManager> crm_;
  std::weak_ptr<vtotv3::TrackingManager> tracking_;
  bool started_ = false;
};
