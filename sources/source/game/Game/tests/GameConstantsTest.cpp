// The game's identity, its shared enumerations and their text tables, spot-checked.
#include <gtest/gtest.h>

#include <thread>

#include "Game/Game.h"
#include "Game/GameEnums.h"
#include "Game/GameIdentity.h"
#include "Online/SettingsStore.h"
#include "Profile/ProfileMarker.h"
#include "core/PlatformConfig.h"

TEST(GameConstants, IdentityAndTheVersionCopy) {
  EXPECT_EQ(GetGameVersion(), "1.0.10");
  // Addresses are compared, not texts: a second thread must get the very same string object, and
  // that object must be a copy distinct from kGameVersion.
  const std::string* first = &GetGameVersion();
  const std::string* other = nullptr;
  // The join comes before other is read, so the thread's write is complete by then.
  std::thread([&other] { other = &GetGameVersion(); }).join();
  EXPECT_EQ(first, other);
  EXPECT_NE(first, &kGameVersion);
  EXPECT_EQ(kNumericProductCode.size(), 4u);
  EXPECT_EQ(kNumericGameCode.size(), 5u);
  // npos means that no character outside the digits was found.
  EXPECT_EQ(kNumericProductCode.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(kNumericGameCode.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(kPlatformName, "ios");
  EXPECT_EQ(kStoreType, "appstore");
  EXPECT_EQ(kPhoneGameCode, "ZRQN");
  EXPECT_EQ(kTabletGameCode, "ZRQI");
  EXPECT_EQ(kCrmConfigFileName, "crmconfig.xtea");
  EXPECT_EQ(kOperatorCode.size(), 4u);
}

// The values are pinned as numbers, so an enumerator inserted or removed ahead of one of these
// shifts it and fails the test.
TEST(GameConstants, EnumerationsCountFromZeroInOrder) {
  EXPECT_EQ(static_cast<int>(ActorStateId::win_loop), 26);
  EXPECT_EQ(static_cast<int>(ActorStateId::boss_rammin_attack), 22);
  EXPECT_EQ(static_cast<int>(AiState::Revive), 21);
  EXPECT_EQ(static_cast<int>(ActorStateTrackType::Turorial), 10);
  EXPECT_EQ(static_cast<int>(ControlButton::BtnAcclerate), 5);
  EXPECT_EQ(static_cast<int>(ParamKind::k_entityRef), 9);
  EXPECT_EQ(static_cast<int>(InputEventType::Inactive), 13);
  EXPECT_EQ(static_cast<int>(Direction8::Back_Right), 7);
  EXPECT_EQ(static_cast<int>(SurfaceTransition::WallToFloor), 3);
  EXPECT_EQ(ActorStateIdNames().size(), 27u);
  EXPECT_STREQ(ActorStateIdText(ActorStateId::win_loop).CStr(), "win_loop");
  EXPECT_STREQ(ActorStateIdText(ActorStateId::buddy_abilityCastSuccessful).CStr(), "buddy_abilityCastSuccessful");
  // 27 is one past win_loop, the last of the 27 names; such a value must give an empty text and
  // not read beyond the names.
  EXPECT_EQ(ActorStateIdText(static_cast<ActorStateId>(27)).Length(), 0u);
}

TEST(GameConstants, CharacterTypesByTextIgnoreLetterCase) {
  struct Case {
    const char* text;
    CharacterType type;
  };
  // Only letter case is forgiven: "fly" and "POWER" match, while "Powers", one letter too long,
  // and the empty text give None.
  for (const Case c :
       {Case{"Speed", CharacterType::Speed}, Case{"fly", CharacterType::Fly}, Case{"POWER", CharacterType::Power},
        Case{"Powers", CharacterType::None}, Case{"", CharacterType::None}})
    EXPECT_EQ(CharacterTypeFromText(c.text), c.type) << c.text;
  EXPECT_STREQ(CharacterTypeText(CharacterType::Fly).CStr(), "Fly");
  EXPECT_EQ(CharacterTypeText(CharacterType::None).Length(), 0u);
  // A value outside the enumeration is answered like None, with an empty text.
  EXPECT_EQ(CharacterTypeText(static_cast<CharacterType>(9)).Length(), 0u);
}

TEST(GameConstants, TheClassTexts) {
  EXPECT_STREQ(Game::kUseShadows.CStr(), "USE_SHADOWS");
  EXPECT_STREQ(Game::kGuiExtension.CStr(), "bwick");
  EXPECT_STREQ(ProfileMarker::kKey.CStr(), "player");
  EXPECT_STREQ(SettingsStore::kDebugSettingsName.CStr(), "debugSettings");
  EXPECT_EQ(Game::DataMounts().size(), 21u);
  // The index pins the place in the list as well, so reordering the mounts can fail here although
  // the count still fits.
  EXPECT_STREQ(Game::DataMounts()[6].pattern, "sbsbin");
  // The settings key: 41 characters, lower-case words, a blank and "!".
  const std::string& key = kiv::PlatformConfig::Instance().settingsKey;
  // The size is asserted, not just expected, because substr(39) throws on a text shorter than 39
  // characters.
  ASSERT_EQ(key.size(), 41u);
  EXPECT_EQ(key.substr(39), " !");
  // Index 40 is the last character, so everything before it is a lower-case letter or a blank.
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz "), 40u);
  EXPECT_EQ(key.find("  "), std::string::npos);
}
