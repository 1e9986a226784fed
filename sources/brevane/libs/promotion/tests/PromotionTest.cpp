// The portal's language code and the game-information report's hand-over.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/PlatformConfig.h"

#include "promotion/FreemiumXPL.h"
#include "promotion/SendInfoBridge.h"
#include "promotion/XplBridge.h"
#include "testkit/FakeWebView.h"
#include "testkit/TempDir.h"
#include "text/LocalizationManager.h"
#include "thread/MainThreadQueue.h"

namespace {

TEST(XplBridgeTest, ThePortalGetsTheGamesUpperCaseCodeWithLatinAmericanSpanishAsSpanish) {
  EXPECT_EQ(XplBridge::GetLanguageCode(), kiv::String());  // no localization yet
  kiv::LocalizationManager texts;
  const struct {
    const char* tag;
    const char* code;
  } cases[] = {{"en", "EN"}, {"es-419", "SP"}, {"zh-Hant", "ZT"}, {"pt-BR", "BR"}};
  for (const auto& c : cases) {
    texts.SetLocale(kiv::Locale::Parse(c.tag), false, true);
    EXPECT_EQ(XplBridge::GetLanguageCode(), kiv::String(c.code)) << c.tag;
  }
  XplBridge::SetLanguage();
  EXPECT_EQ(XplBridge::PortalLanguage(), kiv::String("BR"));
}

TEST(SendInfoBridgeTest, TheReportReachesTheInstalledSender) {
  std::vector<GameInfoReport> sent;
  // Without a sender a report is composed (its install date written) and queued for sending.
  testkit::TempDir dir;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const kiv::PlatformConfig saved = config;
  config.documents = dir.Path().string();
  config.keychain = (dir.Path() / "keychain").string();
  SendInfoBridge::SendGameInfo(kiv::String("EN"), "1.0.10", "ZRQN", true, 61523, "http://127.0.0.1:9/");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "dateI"));
  EXPECT_EQ(kiv::MainThreadQueue::Instance().Pending(), 1u);
  kiv::MainThreadQueue::Instance().Clear();
  config = saved;
  SendInfoBridge::SetSender([&sent](const GameInfoReport& r) { sent.push_back(r); });
  SendInfoBridge::SendGameInfo(kiv::String("FR"), "1.0.10", "ZRQI", false, 61523, "https://portal/");
  SendInfoBridge::SetSender(nullptr);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].language, "FR");
  EXPECT_EQ(sent[0].gameCode, "ZRQI");
  EXPECT_FALSE(sent[0].resumed);
  EXPECT_EQ(sent[0].gameNumber, 61523);
  EXPECT_EQ(sent[0].baseUrl, "https://portal/");
}

TEST(XplBridgeTest, ShowOpensThePortalInTheGamesLanguageOverTheStoredViewOnly) {
  testkit::FakeWebPlatform platform;
  testkit::TempDir dir;
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const kiv::PlatformConfig saved = config;
  config.keychain = (dir.Path() / "keychain").string();  // the vendor identifier is kept there
  kiv::LocalizationManager texts;
  texts.SetLocale(kiv::Locale::Parse("es-419"), false, true);
  FreemiumXPL& portal = FreemiumXPL::SharedFreemiumXPL();
  // Headless: no window stored, nothing opens.
  XplBridge::Show();
  EXPECT_FALSE(portal.IsInFreemiumXPL());
  EXPECT_EQ(portal.LanguageIndex(), 17);  // "LA" reached the portal as "SP"
  int window = 0;
  XplBridge::GetInstance().SetParentView(&window);
  XplBridge::Show();
  ASSERT_TRUE(portal.IsInFreemiumXPL());
  ASSERT_NE(platform.View(), nullptr);
  EXPECT_EQ(platform.View()->parent, &window);
  // Shown again while open: the language is re-sent, the open ignored.
  XplBridge::Show();
  EXPECT_EQ(platform.ViewsMade(), 1);
  portal.QuitXPLFreemium();
  XplBridge::GetInstance().SetParentView(nullptr);
  kiv::MainThreadQueue::Instance().Drain();
  config = saved;
}

}  // namespace
