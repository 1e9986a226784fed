// The device facts tracking reports: the platform layer's answers normalised, "N/A" without a
// layer, free space in whole mebibytes, the install marker, the vendor identifier kept across a
// restart and shared with the online client, and the hardware address's placeholder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "TrackingPlatformSupport.h"
#include "keychain/ShareKeychainStore.h"
#include "online-client/identity/NyraPlatform.h"
#include "platform/VendorIdentifier.h"
#include "tracking/Porting.h"

namespace {

namespace Porting = vtotv3::Porting;

class PortingTest : public trackingtest::PlatformStoreTest {};

TEST_F(PortingTest, TheLayersAnswersAreNormalised) {
  struct Row {
    const char* country;
    const char* language;
    const char* carrier;
    const char* os;
    const char* family;
    const char* wantCountry;
    const char* wantLanguage;
    const char* wantCarrier;
    const char* wantOs;
    const char* wantFamily;
  };
  // The fields don't share one rule. Country and language are lowercased ("De" gives "de"), and
  // "none" means not available for language, carrier and OS version but passes through as a
  // country or family. "XX" counts as unknown for the country, and an empty answer gives "N/A"
  // throughout.
  const Row rows[] = {
      {"FR", "EN", "20801", "12.8.0", "Unspecified", "fr", "en", "20801", "12.8.0", "Unspecified"},
      {"XX", "none", "none", "none", "none", "N/A", "N/A", "N/A", "N/A", "none"},
      {"none", "", "", "", "", "none", "N/A", "N/A", "N/A", "N/A"},
      {"", "De", "N/A", "1", "iPad", "N/A", "de", "N/A", "1", "iPad"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.country);
    // The fake's fields change between rows and the getters are asked again, so an answer kept
    // from the row before would fail here.
    trackingtest::FakeDeviceInfo& device = Device();
    device.country = row.country;
    device.language = row.language;
    device.carrier = row.carrier;
    device.osVersion = row.os;
    device.deviceType = row.family;
    EXPECT_EQ(Porting::GetCountry(), row.wantCountry);
    EXPECT_EQ(Porting::GetLanguage(), row.wantLanguage);
    EXPECT_EQ(Porting::GetCarrier(), row.wantCarrier);
    EXPECT_EQ(Porting::GetOsVersion(), row.wantOs);
    EXPECT_EQ(Porting::GetDeviceFamily(), row.wantFamily);
  }
}

TEST_F(PortingTest, AReleasedLayerGivesNotAvailable) {
  Device();
  layer_.reset();
  for (const std::string& answer : {Porting::GetCountry(), Porting::GetLanguage(), Porting::GetCarrier(),
                                    Porting::GetOsVersion(), Porting::GetDeviceFamily()}) {
    EXPECT_EQ(answer, "N/A");
  }
}

TEST_F(PortingTest, TheRealLayerWithAnUnknownCountryGivesNotAvailable) {
  kiv::PlatformConfig::Instance().localeCountry = "";
  layer_ = PlatformLayer::Create();
  ASSERT_TRUE(layer_);
  EXPECT_EQ(Porting::GetCountry(), "N/A");
  // The layer isn't created again, so the new country shows up only if it is looked up at the time
  // of the call.
  kiv::PlatformConfig::Instance().localeCountry = "be";
  EXPECT_EQ(Porting::GetCountry(), "be");
}

TEST_F(PortingTest, FreeSpaceIsCountedInWholeMebibytes) {
  // The values sit on the edges of 1048576 bytes: 4194303 is one byte short of four mebibytes and
  // gives 3, and 1048575 gives 0, so the division must round down.
  for (const auto& [bytes, mebibytes] :
       {std::pair<std::uint64_t, std::uint64_t>{4194303, 3}, {4194304, 4}, {0, 0}, {1048575, 0}}) {
    // The provider is global, so the previous one is kept and put back after each value. The check
    // between is non-fatal, so a mismatch still reaches the restore. The lambda copies bytes under
    // its own name because C++17 doesn't allow a structured binding to be captured directly.
    const ios::FreeDiskSpaceProvider previous = ios::SetFreeDiskSpaceProvider([bytes = bytes] { return bytes; });
    EXPECT_EQ(Porting::GetFreeSpaceMB(), mebibytes) << bytes;
    ios::SetFreeDiskSpaceProvider(previous);
  }
}

TEST_F(PortingTest, TheInstallMarkerCountsOnlyWithItsExpectedText) {
  EXPECT_FALSE(Porting::HasInstallMarker());
  for (const char* other : {"", "yes", "yes_youcanhas_vtotv3 "}) {
    // The write must succeed, or the marker would simply be absent and the false answer below
    // would prove nothing about the text.
    ASSERT_TRUE(Porting::SetPersistentValue(Porting::kInstallMarkerKey, other));
    EXPECT_FALSE(Porting::HasInstallMarker()) << other;
  }
  ASSERT_TRUE(Porting::SetPersistentValue(Porting::kInstallMarkerKey, Porting::kInstallMarkerValue));
  EXPECT_TRUE(Porting::HasInstallMarker());
}

TEST_F(PortingTest, AFailedKeychainWriteIsLoggedWithItsStatus) {
  // A file where the keychain folder should be: nothing can be written under it.
  dir_.Write("blocked", "x");
  kiv::PlatformConfig::Instance().keychain = dir_.Str() + "/blocked";
  EXPECT_FALSE(Porting::SetPersistentValue("key", "value"));
  EXPECT_NE(LogText().find("[Porting]: (!) Failed in Nyra SecureStorageManager with StorageErrors value: "),
            std::string::npos)
      << LogText();
  // The value that couldn't be stored must not end a log line. The expected message has "value: "
  // with a colon, so it doesn't trip this check.
  EXPECT_EQ(LogText().find("value\n"), std::string::npos);
}

TEST_F(PortingTest, TheVendorIdentifierSurvivesARestartAndIsTheOnlineClients) {
  const std::string first = Porting::GetIdentifierForVendor();
  ASSERT_EQ(first.size(), 36u) << first;
  EXPECT_NE(first, "Undefined");
  EXPECT_EQ(NyraPlatform::GetIdentifierForVendor(), first);
  EXPECT_EQ(ShareKeychainStore().ReadLocal(PlatformIdentity::kVendorIdentifierKey), first);

  // A new process over the same keychain folder answers the same text.
  int pipeFds[2];
  // The pipe has to exist before the fork so that both processes hold its ends.
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string again = Porting::GetIdentifierForVendor();
    // _exit leaves without running the fixture's teardown or exit handlers, which would otherwise
    // act on the folder the parent still uses.
    _exit(write(pipeFds[1], again.data(), again.size()) == static_cast<ssize_t>(again.size()) ? 0 : 1);
  }
  // With the parent's write end closed, a child that dies without writing gives end of file on the
  // read below instead of blocking it forever.
  close(pipeFds[1]);
  char text[64] = {};
  const ssize_t n = read(pipeFds[0], text, sizeof text);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A failed or empty read becomes an empty string, which can't equal the 36 characters; casting
  // -1 would give a huge length.
  EXPECT_EQ(std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0u), first);

  // Another keychain (another device) gets another identifier.
  kiv::PlatformConfig::Instance().keychain = dir_.Str() + "/keychain2";
  // Only the keychain folder changed, within the same process, so the identifier must follow the
  // keychain and not a value remembered from the first call.
  EXPECT_NE(Porting::GetIdentifierForVendor(), first);
}

TEST_F(PortingTest, FixedAnswersWithoutASource) {
  kiv::PlatformConfig::Instance().networkInterface = "brv-none0";
  EXPECT_EQ(Porting::GetMacAddress(), "02:00:00:00:00:00");
  EXPECT_EQ(Porting::GetAdvertisingIdentifier(), "Undefined");
  // The path ends in a slash, so a file name can be appended directly.
  EXPECT_EQ(Porting::GetDocumentsPath(), dir_.Str() + "/docs/");
}

}  // namespace
