// The SDK's QA log: nothing (not even the file) while the switch is off; with it on, the exact line
// on the standard output and in the documents folder's file; secrets only masked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TrackingTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/SecretsCheck.h"
#include "testkit/TempDir.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"

namespace {

class TrackingLogTest : public testkit::TempDirTest {
 protected:
  void SetUp() override {
    saved_ = kiv::PlatformConfig::Instance().documents;
    kiv::PlatformConfig::Instance().documents = dir_.Str();
  }
  void TearDown() override {
    VTOTv3::SetLogSwitch(false);
    kiv::PlatformConfig::Instance().documents = saved_;
  }
  std::filesystem::path LogFile() const { return dir_.Path() / "QADEBUG_LOG.txt"; }
  std::string FileText() const { return std::filesystem::exists(LogFile()) ? dir_.Read("QADEBUG_LOG.txt") : ""; }

  trackingtest::HandClock clock_{1700000000};
  std::string saved_;
};

TEST_F(TrackingLogTest, WithTheSwitchOffNothingIsWritten) {
  testing::internal::CaptureStdout();
  VTOTv3::Log(vtotv3::msg::kManagerTimerHasFiredForNetwork, 3);
  VTOTv3::LogSecret(vtotv3::msg::kManagerGeneratedTemporaryHbrAccessToken, "token-value-1234", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  EXPECT_FALSE(VTOTv3::IsLogSwitchOn());
}

TEST_F(TrackingLogTest, EachCallWritesOneTimeStampedLineToBothPlaces) {
  VTOTv3::SetLogSwitch(true);
  testing::internal::CaptureStdout();
  for (int level = 0; level <= 3; ++level) VTOTv3::Log(vtotv3::msg::kManagerTimerHasFiredForNetwork, level);
  clock_.Set(1700000061);
  VTOTv3::Log("", 2);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line =
      "[VTOTv3] LOG ## At: 1700000000 # 2023-11-14 22:13:20 # [Manager]: Timer has fired for network!\n";
  const std::string expected = line + line + line + line + "[VTOTv3] LOG ## At: 1700000061 # 2023-11-14 22:14:21 # \n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(FileText(), expected);
  struct stat info {};
  ASSERT_EQ(::stat(LogFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A folder that cannot take the file leaves the standard output's line alone.
  kiv::PlatformConfig::Instance().documents = (dir_.Path() / "missing" / "folder").string();
  testing::internal::CaptureStdout();
  VTOTv3::Log("still here", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[VTOTv3] LOG ## At: 1700000061 # 2023-11-14 22:14:21 # still here\n");
}

TEST_F(TrackingLogTest, APlantedTokenShowsOnlyMasked) {
  const std::string token = "hbrTOKEN-5f3c9a1e77d04b2c";
  testkit::SecretsCheck secrets;
  secrets.Plant(token);
  VTOTv3::SetLogSwitch(true);
  testing::internal::CaptureStdout();
  VTOTv3::LogSecret(vtotv3::msg::kManagerGeneratedTemporaryHbrAccessToken, token, 1);
  VTOTv3::Log(
      vtotv3::msg::kEventDeserializedContent +
          VTOTv3::LoggableText("{\"data\":{\"fat\" : \"" + token + "\"},\n\"hbr_access_token\":\"" + token + "\""),
      3);
  const std::string out = testing::internal::GetCapturedStdout();
  secrets.Collect(out);
  secrets.Collect(FileText());
  EXPECT_NE(out.find("[Manager]: Generated temporary Hbr access token: hbrT... (25 characters)\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("{\"data\":{\"fat\" : \"hbrT... (25 characters)\"},\\x0a\"hbr_access_token\":\"hbrT..."),
            std::string::npos)
      << out;
  EXPECT_EQ(VTOTv3::MaskSecret("short"), "... (5 characters)") << "a short secret shows no character";
}

}  // namespace
