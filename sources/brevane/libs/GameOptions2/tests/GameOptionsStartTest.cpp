// The start of the game options: which configuration is used (the saved copy, the shipped text),
// what a new version wipes, the quality slider read from the user defaults, and the effect kinds.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "OptionsFixture.h"
#include "ios/UserDefaults.h"

namespace {

// A profile file whose one type "GPU" always chooses the named profile; the file version tells the
// copies apart.
std::string ProfileFile(const std::string& libraryVersion, int fileVersion, const std::string& profile) {
  // The library version is spliced in as raw JSON, which lets a test pass "1.9". The file version
  // is also the override "v", so the tests can tell from an option value which copy was applied:
  // version 2 gives "v" = 2.
  return R"({"header": {"library_version": )" + libraryVersion + R"(, "file_version": )" + std::to_string(fileVersion) +
         R"(}, "profiles": {"GPU": {"selection": [{")" + profile + R"(": []}], "overrides": {")" + profile +
         R"(": {"v": )" + std::to_string(fileVersion) + "}}}}}";
}

class GameOptionsStart : public OptionsFixture {
 protected:
  static constexpr const char* kClient = "1:game:1.0";

  void WriteSaved(const std::string& text) const {
    dir_.Write("documents/" + std::string(GameOptions::kSavedFile), text);
  }
  bool SavedExists() const { return std::filesystem::exists(SavedFile()); }
  // Marks the client's version as the one stored, as an earlier start would have.
  void StoreVersion(const std::string& version = "1_game_1.0") const {
    // The stored form has underscores where the client identifier has colons: "1:game:1.0" becomes
    // "1_game_1.0". A test that wants its saved copy to survive the start must call this first,
    // since a missing or different version wipes the copy.
    GameOptions::UserDefaults::SetString(GameOptions::kGameVersionKey, version);
  }
};

TEST_F(GameOptionsStart, TheConfigurationIsChosenFromTheSavedAndTheShippedCopies) {
  const std::string shipped = ProfileFile("1", 1, "Shipped");
  struct Case {
    const char* name;
    bool versionStored;
    const char* saved;  // null: no saved file
    std::string shippedText;
    bool result;
    const char* profile;
    std::int32_t version;
    bool savedKept;
    bool etagKept;
  };
  // These two strings must outlive the cases, which keep only pointers into them.
  const std::string savedValid = ProfileFile("1", 2, "Saved");
  const std::string savedOther = ProfileFile("2", 3, "Saved");
  // A saved copy of another library version is passed over but kept with its e-tag, while one that
  // does not parse is deleted along with it. The mere absence of a saved file leaves the e-tag
  // alone. The 1001 brackets are one level past JsonCpp's default nesting limit, where its reader
  // throws; the start has to report that as an ordinary failure.
  const Case cases[] = {
      {"no version stored wipes the saved copy", false, savedValid.c_str(), shipped, true, "Shipped", 1, false, false},
      {"a valid saved copy wins", true, savedValid.c_str(), shipped, true, "Saved", 2, true, true},
      {"a saved library version 2 falls back and stays", true, savedOther.c_str(), shipped, true, "Shipped", 1, true,
       true},
      {"a corrupt saved copy goes with its e-tag", true, "{\"header\": ", shipped, true, "Shipped", 1, false, false},
      {"shipped 1.9 counts as 1", true, nullptr, ProfileFile("1.9", 4, "Shipped"), true, "Shipped", 4, false, true},
      {"an invalid shipped file fails", true, nullptr, "{\"header\": {\"library_version\": 1}", false, "0", -1, false,
       true},
      {"a shipped library version 2 fails", true, nullptr, ProfileFile("2", 5, "Shipped"), false, "0", -1, false, true},
      {"a shipped file nested too deeply fails", true, nullptr, std::string(1001, '[') + std::string(1001, ']'), false,
       "0", -1, false, true},
      {"no shipped file fails", true, nullptr, "", false, "0", -1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder and the user defaults are shared by the cases, so the saved file, the version and
    // the e-tag are put into a known state each time.
    std::filesystem::remove(SavedFile());
    ios::UserDefaultsRemove(kiv::String(GameOptions::kGameVersionKey));
    if (c.versionStored) StoreVersion();
    GameOptions::UserDefaults::SetString(GameOptions::kEtagKey, "etag-1");
    if (c.saved) WriteSaved(c.saved);

    // A failing start prints an assertion note; capturing it keeps the test's output readable.
    testing::internal::CaptureStdout();
    // Seeded with the opposite of the expected result, so a start that never reported one would
    // fail the check below.
    bool ok = !c.result;
    std::unique_ptr<GameOptions> options = Start(c.shippedText, kClient, &ok);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(options->IsInitialized(), c.result);
    // "0" is the answer for a type without a chosen profile, which is the case after a failed
    // start.
    EXPECT_EQ(options->GetSelectedProfile("GPU"), c.profile);
    EXPECT_EQ(options->ConfigurationVersion(), c.version);
    EXPECT_EQ(options->GetOptionValues()->GetInt("v", -1), c.result ? c.version : -1);
    EXPECT_EQ(SavedExists(), c.savedKept);
    EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kEtagKey), c.etagKept ? "etag-1" : "");
    // In the first case the start itself has to store the version; in the others it was there
    // before.
    EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kGameVersionKey), "1_game_1.0");
    EXPECT_EQ(options->UserFolder(), Documents().string());
  }
}

TEST_F(GameOptionsStart, ANewClientIdentifierWipesTheDownloadedCopy) {
  StoreVersion();
  WriteSaved(ProfileFile("1", 2, "Saved"));
  GameOptions::UserDefaults::SetString(GameOptions::kEtagKey, "etag");
  GameOptions::UserDefaults::SetString(GameOptions::kDynamicSpecsKey, "specs");
  // The same identifier keeps it.
  EXPECT_EQ(Start(ProfileFile("1", 1, "Shipped"))->GetSelectedProfile("GPU"), "Saved");
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kDynamicSpecsKey), "specs");

  // Only the last part of the identifier differs, which is enough to drop the saved file, the
  // e-tag and the dynamic specs together.
  std::unique_ptr<GameOptions> options = Start(ProfileFile("1", 1, "Shipped"), "1:game:1.1");
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "Shipped");
  EXPECT_FALSE(SavedExists());
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kEtagKey), "");
  // GetString gives "" for an empty text as well as for a missing key, so the key itself is
  // checked to show that it was removed and not just blanked.
  EXPECT_FALSE(ios::UserDefaultsHasKey(kiv::String(GameOptions::kEtagKey)));
  EXPECT_FALSE(ios::UserDefaultsHasKey(kiv::String(GameOptions::kDynamicSpecsKey)));
  EXPECT_EQ(GameOptions::UserDefaults::GetString(GameOptions::kGameVersionKey), "1_game_1.1");
}

TEST_F(GameOptionsStart, ASuccessfulStartIsKeptAndAFailedOneRunsAgain) {
  StoreVersion();
  testing::internal::CaptureStdout();
  std::unique_ptr<GameOptions> options = MakeOptions();
  GameOptionsInitParams params;
  params.clientId = kClient;
  params.profileText = "not json";
  EXPECT_FALSE(options->Initialize(params));
  // -1 stands for no configuration loaded, as opposed to 0, which a file without a version gives.
  EXPECT_EQ(options->ConfigurationVersion(), -1);
  params.profileText = ProfileFile("1", 6, "First");
  EXPECT_TRUE(options->Initialize(params));
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "First");
  EXPECT_EQ(options->ConfigurationVersion(), 6);
  params.profileText = ProfileFile("1", 7, "Second");
  // A start that has already succeeded returns true without taking up the new text, so version 6
  // stays in place of 7.
  EXPECT_TRUE(options->Initialize(params));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "First");
  EXPECT_EQ(options->ConfigurationVersion(), 6);
}

TEST_F(GameOptionsStart, TheGpuSliderIsReadFromTheUserDefaults) {
  StoreVersion();
  struct Case {
    const char* stored;  // null: nothing stored
    std::int32_t slider;
  };
  // Leading digits count and the rest is ignored, so "3x" gives 3 and "abc" gives 0. With nothing
  // stored the value is 0 too, not the 9 passed in below.
  const Case cases[] = {{"-2", -2}, {"abc", 0}, {"3x", 3}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Removed first because the last case stores nothing and would otherwise see the text of the
    // case before it.
    ios::UserDefaultsRemove(kiv::String(GameOptions::kGpuProfileKey));
    if (c.stored) GameOptions::UserDefaults::SetString(GameOptions::kGpuProfileKey, c.stored);
    std::unique_ptr<GameOptions> options = MakeOptions();
    GameOptionsInitParams params;
    params.clientId = kClient;
    params.profileText = ProfileFile("1", 1, "P");
    // An initial value of the Game's for "GPU" gives way to the stored one; others are kept.
    params.initialSliderValues = {{"GPU", 9}, {"CPU", -1}};
    ASSERT_TRUE(options->Initialize(params));
    // This is the value asked for, not the position reached: profile "P" has no ranking to walk,
    // and -2 is still reported.
    EXPECT_EQ(options->SliderValues().at("GPU"), c.slider);
    EXPECT_EQ(options->SliderValues().at("CPU"), -1);
  }
}

TEST_F(GameOptionsStart, TheLogSpeaksOnlyOnceInitialisedAndWhileDebugOutputIsOn) {
  StoreVersion();
  // The fixture's sink collects lines in memory; with an empty one they go to standard output,
  // where this test captures them.
  GameOptions::SetLogSink({});
  const auto logged = [] {
    testing::internal::CaptureStdout();
    GameOptions::Log("[Util] %s %d", "text", 3);
    GameOptions::LogError("[Init] %s", "bad");
    return testing::internal::GetCapturedStdout();
  };
  // GoogleTest allows one capture of standard output at a time, so the check through logged() has
  // to finish before the capture around Initialize begins.
  const auto start = [this, &logged](bool debug) {
    ResetProcessObjects();
    WriteDebugFile("go.txt", std::string(R"({"a": {"enable_debug_output": )") + (debug ? "true" : "false") + "}}");
    std::unique_ptr<GameOptions> options = MakeOptions();
    EXPECT_EQ(logged(), "");  // not initialised yet
    GameOptionsInitParams params;
    params.clientId = kClient;
    params.profileText = ProfileFile("1", 1, "P");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(options->Initialize(params));
    testing::internal::GetCapturedStdout();
    return options;
  };
  std::unique_ptr<GameOptions> options = start(false);
  EXPECT_EQ(logged(), "");
  // The second manager is built while the first still exists, and the assignment then destroys the
  // first. The lines expected next show that the log follows the newer manager and keeps working
  // after the older one is gone.
  options = start(true);
  EXPECT_EQ(logged(), "GameOptions: [Util] text 3\nGameOptions: ERROR: [Init] bad\n");
  options.reset();
  EXPECT_EQ(logged(), "");  // no manager
}

TEST(GameOptionsEffects, EachJsonKindGoesToItsMap) {
  struct Case {
    const char* json;
    bool stored;
    const char* kind;  // "int", "float", "text", "bool" or ""
  };
  // Whole numbers outside the signed 32-bit range are dropped and do not become floats: 2147483647
  // is stored, 2147483648 is not.
  const Case cases[] = {
      {"7", true, "int"},        {"-2147483648", true, "int"}, {"2147483647", true, "int"}, {"2147483648", false, ""},
      {"4000000000", false, ""}, {"-2147483649", false, ""},   {"1.5", true, "float"},      {"1e300", true, "float"},
      {"\"x\"", true, "text"},   {"true", true, "bool"},       {"false", true, "bool"},     {"null", false, ""},
      {"[1]", false, ""},        {"{\"a\": 1}", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Json::Value root;
    // The value is wrapped in an array so that a bare number or text is parsed inside a container;
    // root[0] takes it out again.
    ASSERT_TRUE(GameOptions::ParseProfileJson(std::string("[") + c.json + "]", root));
    OptionTable table;
    EXPECT_EQ(GameOptions::AddEffect(table, "k", root[0]), c.stored);
    const std::string kind = c.kind;
    EXPECT_EQ(table.Ints().count("k"), kind == "int" ? 1u : 0u);
    EXPECT_EQ(table.Floats().count("k"), kind == "float" ? 1u : 0u);
    EXPECT_EQ(table.Texts().count("k"), kind == "text" ? 1u : 0u);
    // Reading with both defaults tells a stored bool from a missing one: a missing key gives false
    // || !true, which is false, while a stored false gives false || !false, which is true.
    EXPECT_EQ(table.GetBool("k", false) || !table.GetBool("k", true), kind == "bool");
  }
  OptionTable table;
  Json::Value root;
  ASSERT_TRUE(GameOptions::ParseProfileJson("[1, 2, 0.1]", root));
  GameOptions::AddEffect(table, "k", root[0]);
  GameOptions::AddEffect(table, "k", root[1]);  // replaces
  GameOptions::AddEffect(table, "f", root[2]);
  EXPECT_EQ(table.GetInt("k", 0), 2);
  // The comparison is exact: 0.1 is parsed as a double and matches 0.1f only after being narrowed
  // to a float.
  EXPECT_EQ(table.GetFloat("f", 0), 0.1f);  // single precision
}

}  // namespace
