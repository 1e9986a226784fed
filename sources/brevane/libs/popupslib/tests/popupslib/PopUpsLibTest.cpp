// The web pop-ups library's creation (its three services alive, one at a time) and its work
// folder under the caches folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/PlatformConfig.h"
#include "popupslib/PopUpsLib.h"
#include "testkit/ScopedDocuments.h"
#include "testkit/TempDir.h"
#include "tracking/TrackingManager.h"

class Nyra;
class PlatformLayer;

namespace {

// Stand-ins for the services: the library only checks that they are alive.
std::shared_ptr<Nyra> FakeClient() {
  return std::shared_ptr<Nyra>(reinterpret_cast<Nyra*>(0x10), [](Nyra*) {});
}
std::shared_ptr<PlatformLayer> FakePlatform() {
  return std::shared_ptr<PlatformLayer>(reinterpret_cast<PlatformLayer*>(0x20), [](PlatformLayer*) {});
}

TEST(PopUpsLibTest, MadeOnlyWithItsServicesAliveAndOnlyOnce) {
  testkit::ScopedDocuments documents;
  std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::CreateSingleInstance({});
  std::shared_ptr<Nyra> client = FakeClient();
  std::shared_ptr<PlatformLayer> platform = FakePlatform();
  // Each of the three services gone in turn gives nothing.
  EXPECT_EQ(PopUpsLib::Create({}, platform, {}, client, ""), nullptr);
  EXPECT_EQ(PopUpsLib::Create(tracking, {}, {}, client, ""), nullptr);
  EXPECT_EQ(PopUpsLib::Create(tracking, platform, {}, {}, ""), nullptr);
  std::shared_ptr<PopUpsLib> library = PopUpsLib::Create(tracking, platform, {}, client, "");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(PopUpsLib::Create(tracking, platform, {}, client, "other"), nullptr);
  EXPECT_EQ(library->WorkDirectory(), "popup_lib_wd");
  library.reset();
  library = PopUpsLib::Create(tracking, platform, {}, client, "named_wd");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->WorkDirectory(), "named_wd");
}

TEST(PopUpsLibTest, TheWorkFolderIsMadeUnderTheCaches) {
  testkit::TempDir dir;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const std::string saved = config.caches;
  config.caches = (dir.Path() / "caches").string();
  testkit::ScopedDocuments documents;
  std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::CreateSingleInstance({});
  std::shared_ptr<Nyra> client = FakeClient();
  std::shared_ptr<PlatformLayer> platform = FakePlatform();
  std::shared_ptr<PopUpsLib> library = PopUpsLib::Create(tracking, platform, {}, client, "");
  ASSERT_NE(library, nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "caches/popup_lib_wd"));
  EXPECT_TRUE(library->EnsureDirectories());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "caches/popup_lib_wd"));
  EXPECT_TRUE(library->EnsureDirectories());  // already there
  // A file in the way of the folder is reported, not overwritten.
  config.caches = (dir.Path() / "blocked").string();
  { std::ofstream(dir.Path() / "blocked") << "x"; }
  EXPECT_FALSE(library->EnsureDirectories());
  config.caches = saved;
}

}  // namespace
