#pragma once
// The stage of a test that runs the program in its process on the demo data: the platform
// configuration pointed at the demo folder, with this test's own documents, preferences, caches and
// keychain (out of the data and of other tests running at the same time); a fresh stream registry
// and technique cache; a player who answered the consent notice at an earlier start (a test of the
// notice itself asks again). The destructor puts the configuration and the working folder back.
// Needs a real GLES context (the test skips without one).
#include <filesystem>

#include "consentwrapper/ConsentService.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/TempDir.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {

class DemoRunStage : public testkit::TempDirTest {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
  DemoRunStage() {
    saved_ = kiv::PlatformConfig::Instance();
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.Path() / "documents");
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DEMO_DATA_DIR;
    kiv::PlatformConfig::Instance().documents = (dir_.Path() / "documents").string();
    kiv::PlatformConfig::Instance().preferences = (dir_.Path() / "preferences").string();
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    kiv::PlatformConfig::Instance().keychain = (dir_.Path() / "keychain").string();
    ios::ResetPlatformQueryCache();
    kiv::StreamManager::Destroy();
    kiv::video::TechniqueCache::Destroy();
    AnswerConsent();
  }
  // The consent notice answered at an earlier start (agree to all), kept in this test's preferences.
  // The consent service is the process's: the next start makes it anew from them.
  void AnswerConsent() {
    consentwrapper::LinuxConsentBinding::ResetProcessState();
    consentwrapper::ConsentService::Shared()->SetUserAgreeToAll();
    consentwrapper::ConsentService::ResetShared();
  }
  // No choice stored: this test's first start asks for consent after the privacy notice.
  void AskForConsent() {
    std::error_code error;
    std::filesystem::remove(consentwrapper::ConsentService::Shared()->StateFilePath(), error);
    consentwrapper::LinuxConsentBinding::ResetProcessState();
  }
  ~DemoRunStage() override {
    consentwrapper::LinuxConsentBinding::ResetProcessState();
    kiv::StreamManager::Destroy();
    std::filesystem::current_path(previous_);
    kiv::PlatformConfig::Instance() = saved_;
    ios::ResetPlatformQueryCache();
  }

  kiv::PlatformConfig saved_;
  std::filesystem::path previous_;
};

}  // namespace demodata_test
