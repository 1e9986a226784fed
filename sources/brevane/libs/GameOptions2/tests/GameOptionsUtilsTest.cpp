// The options' file and user-defaults access: texts end at their first zero byte, a missing file
// and an empty one read alike, an empty stored text reads as missing, values outlive the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GO/GameOptions/GameOptionsUtils.h"
#include "OptionsFixture.h"
#include "ios/UserDefaults.h"

namespace {

class GameOptionsUtils : public OptionsFixture {};

TEST_F(GameOptionsUtils, FilesAreWholeTextsThatEndAtAZeroByte) {
  const std::string path = (dir_.Path() / "a.json").string();
  EXPECT_FALSE(GameOptions::File::Exists(path));
  EXPECT_EQ(GameOptions::File::Read(path), "");
  dir_.Write("a.json", std::string("{\"a\": 1}\0tail", 13));
  EXPECT_EQ(GameOptions::File::Read(path), "{\"a\": 1}");

  GameOptions::File::Write(path, std::string("ab\0cd", 5));
  EXPECT_EQ(std::filesystem::file_size(path), 2u);
  GameOptions::File::Append(path, "ef");
  GameOptions::File::Append((dir_.Path() / "new.txt").string(), "made");
  EXPECT_EQ(GameOptions::File::Read(path), "abef");
  EXPECT_EQ(dir_.Read("new.txt"), "made");

  GameOptions::File::Write(path, "");
  EXPECT_TRUE(GameOptions::File::Exists(path));  // only Exists tells an empty file from a missing one
  EXPECT_EQ(GameOptions::File::Read(path), "");
  GameOptions::File::Delete(path);
  EXPECT_FALSE(GameOptions::File::Exists(path));
  GameOptions::File::Delete(path);  // nothing there: only a log line
  GameOptions::File::Write((dir_.Path() / "no" / "such" / "folder.txt").string(), "x");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "no"));
  EXPECT_EQ(GameOptions::File::Read(dir_.Str()), "");  // a folder reads as nothing
}

TEST_F(GameOptionsUtils, UserDefaultsTreatAnEmptyTextAsMissingAndOutliveTheProcess) {
  EXPECT_EQ(GameOptions::UserDefaults::GetString("GameVersion"), "");
  GameOptions::UserDefaults::SetString("GameVersion", "1_game_1.0");
  GameOptions::UserDefaults::SetString("empty", "");
  GameOptions::UserDefaults::SetString("cut", std::string("ab\0cd", 5));
  EXPECT_EQ(GameOptions::UserDefaults::GetString("empty"), "");
  EXPECT_TRUE(ios::UserDefaultsHasKey(kiv::String("empty")));
  EXPECT_EQ(GameOptions::UserDefaults::GetString("cut"), "ab");
  // The values are files of the store: another process reads them from the same folder.
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ios::UserDefaultsGetBytes("GameVersion", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1_game_1.0");
  EXPECT_TRUE(std::filesystem::exists(ios::UserDefaultsFolder() + "/" + ios::EncodeUserDefaultsKey("GameVersion")));
  EXPECT_EQ(GameOptions::UserDefaults::GetString("GameVersion"), "1_game_1.0");

  GameOptions::UserDefaults::Remove("GameVersion");
  GameOptions::UserDefaults::Remove("never stored");
  EXPECT_EQ(GameOptions::UserDefaults::GetString("GameVersion"), "");
  EXPECT_FALSE(ios::UserDefaultsHasKey(kiv::String("GameVersion")));
}

}  // namespace
