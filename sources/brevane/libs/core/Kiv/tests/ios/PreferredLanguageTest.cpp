// The device's preferred language as a phone's language tag, made from the host's locale.
#include <gtest/gtest.h>

#include <string>

#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"

namespace {

TEST(PreferredLanguage, TheTagOfTheLocaleWithTheScriptChineseNeeds) {
  const kiv::PlatformConfig saved = kiv::PlatformConfig::Instance();
  struct Case {
    const char* language;
    const char* country;
    const char* tag;
  };
  for (const Case& c :
       {Case{"fr", "FR", "fr-FR"}, Case{"es", "MX", "es-MX"}, Case{"pt", "", "pt"}, Case{"zh", "TW", "zh-Hant-TW"},
        Case{"zh", "HK", "zh-Hant-HK"}, Case{"zh", "CN", "zh-Hans-CN"}, Case{"zh", "", "zh-Hans"},
        Case{"in", "ID", "in-ID"}, Case{"", "", "en"}, Case{"", "US", "en"}}) {
    kiv::PlatformConfig::Instance().localeLanguage = c.language;
    kiv::PlatformConfig::Instance().localeCountry = c.country;
    EXPECT_EQ(GameBridge::GetPreferredLanguage(), c.tag) << c.language << "_" << c.country;
  }
  kiv::PlatformConfig::Instance() = saved;
  // The desktop has no store review prompt: the game's own invitation is the path.
  EXPECT_FALSE(GameBridge::RequestReview());
}

}  // namespace
