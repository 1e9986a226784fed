#pragma once
// PopUpsLib: the web pop-ups library. One per process, made by the game's services; it needs the
// tracking facade, the platform layer and the online client alive at its creation and keeps weak
// references to them. It works in a folder under the caches folder ("popup_lib_wd" unless the game
// names another). For now the least of it: the folders it makes once the online client is ready and
// the report of the installed promoted games (none are installed on this platform).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

class Nyra;
class PlatformLayer;
namespace vtotv3 {
class TrackingManager;
}

class PopUpsLib {
 public:
  static constexpr const char* kDefaultWorkDirectory = "popup_lib_wd";

  // Makes the process-wide library; an empty pointer while one made earlier is alive or when the
  // tracking facade, the platform layer or the online client is gone. The third service may be
  // empty. An empty work directory means kDefaultWorkDirectory.
  static std::shared_ptr<PopUpsLib> Create(std::weak_ptr<vtotv3::TrackingManager> tracking,
                                           std::weak_ptr<PlatformLayer> platform, std::weak_ptr<void> thirdService,
                                           std::weak_ptr<Nyra> client, const std::string& workDirectory);
  static std::shared_ptr<PopUpsLib> GetInstance();

  ~PopUpsLib();
  PopUpsLib(const PopUpsLib&) = delete;
  PopUpsLib& operator=(const PopUpsLib&) = delete;

  // The work folder's name and its place under the platform configuration's caches folder.
  const std::string& WorkDirectory() const { return workDirectory_; }
  std::filesystem::path WorkPath() const;
  // Makes the work folder (and its parents) when missing; false when it cannot be made.
  bool EnsureDirectories();
  // Reports the installed promoted games; none on this platform. Counts the reports.
  void ReportInstalls();
  std::int32_t installReports = 0;

 private:
  PopUpsLib(std::weak_ptr<vtotv3::TrackingManager> tracking, std::weak_ptr<PlatformLayer> platform,
            std::weak_ptr<Nyra> client, std::string workDirectory);

  std::weak_ptr<vtotv3::TrackingManager> tracking_;
  std::weak_ptr<PlatformLayer> platform_;
  std::weak_ptr<Nyra> client_;
  std::string workDirectory_;
};
