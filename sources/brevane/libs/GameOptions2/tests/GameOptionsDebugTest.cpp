// The options' debug mode: the settings file's sections and value kinds, the one-shot
// configuration, spec overrides (the user folder kept in the documents folder) and the log's cut.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "OptionsFixture.h"

namespace {

// The empty condition list matches every device, so a start that reads this text selects
// "Shipped"; a different name in a test below shows that another configuration was used.
constexpr const char* kShipped =
    R"({"header": {"library_version": 1, "file_version": 3}, "profiles": {"GPU": {"selection": [{"Shipped": []}]}}})";

class GameOptionsDebugMode : public OptionsFixture {
 protected:
  // The settings are written before the start so that it finds them. An empty text writes nothing,
  // but it does not delete a go.txt left by an earlier start, so a loop has to do that itself. The
  // file lands in folder "1", which fits only clients whose identifier begins with "1:".
  std::unique_ptr<GameOptions> StartWithSettings(const std::string& settings,
                                                 const std::string& clientId = "1:game:1.0") {
    if (!settings.empty()) WriteDebugFile("go.txt", settings);
    return Start(kShipped, clientId);
  }
};

TEST_F(GameOptionsDebugMode, TheSettingsFileFillsTheTablesByKind) {
  struct Case {
    const char* name;
    const char* settings;  // go.txt; empty: no file
    bool output;           // "enable_debug_output" on
    const char* host;      // "server_host"
    const char* cores;     // the device fact "CORES" afterwards
  };
  // The fake device reports 4 cores, so "4" means that no override took effect. JsonCpp walks an
  // object's members by name, and "b" follows "a" in that order as well as in the text.
  const Case cases[] = {
      {"no file", "", false, "localhost", "4"},
      {"not JSON", "{enable_debug_output: true", false, "localhost", "4"},
      {"a root that is no object", "[true]", false, "localhost", "4"},
      {"true", R"({"flags": {"enable_debug_output": true}})", true, "localhost", "4"},
      {"1 is no flag", R"({"flags": {"enable_debug_output": 1}})", false, "localhost", "4"},
      {"a later section wins", R"({"a": {"enable_debug_output": true}, "b": {"enable_debug_output": false}})", false,
       "localhost", "4"},
      {"server_host in any section", R"({"net": {"server_host": "tools.example"}})", false, "tools.example", "4"},
      {"an integer override applies", R"({"override_specs": {"CORES": 8}})", false, "localhost", "8"},
      {"a text override applies", R"({"override_specs": {"CORES": "6"}})", false, "localhost", "6"},
      {"a real override does not", R"({"override_specs": {"CORES": 8.5}})", false, "localhost", "4"},
      {"overrides are no flags", R"({"override_specs": {"enable_debug_output": true}})", false, "localhost", "4"},
      {"comments are refused", "// x\n{\"f\": {\"enable_debug_output\": true}}", false, "localhost", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The debug object is shared by the whole process and the temporary folder by the whole test,
    // so both are cleared before each case. Removing a file that is not there is no error.
    ResetProcessObjects();
    std::filesystem::remove(DebugFolder() / "go.txt");
    std::unique_ptr<GameOptions> options = StartWithSettings(c.settings);
    EXPECT_EQ(GameOptionsDebug::IsEnabled("enable_debug_output"), c.output);
    // The fallback passed is empty, so "localhost" has to come from the table itself, even when
    // there is no settings file.
    EXPECT_EQ(GameOptionsDebug::Instance()->DebugTable().GetText("server_host", ""), c.host);
    // The endpoint's host does not follow "server_host": it stays "localhost" when the table says
    // "tools.example".
    EXPECT_EQ(GameOptionsDebug::Instance()->EndpointHost(), "localhost");
    EXPECT_EQ(options->GetDeviceSpecs().GetEntry("CORES").text, c.cores);
    EXPECT_EQ(GameOptionsDebug::Instance()->Server(), nullptr);
  }
}

TEST_F(GameOptionsDebugMode, TheDebugFolderIsNamedAfterTheClientUpToItsFirstColon) {
  for (const char* client : {"1:game:1.0", "whole"}) {
    SCOPED_TRACE(client);
    ResetProcessObjects();
    std::unique_ptr<GameOptions> options = Start(kShipped, client);
    // Without a colon find gives npos, and substr then keeps the whole text: "1:game:1.0" gives
    // "1" and "whole" stays "whole".
    const std::string name = std::string(client).substr(0, std::string(client).find(':'));
    EXPECT_EQ(GameOptionsDebug::Instance()->DebugFolder(), Documents().string() + "/" + name + "/");
  }
}

TEST_F(GameOptionsDebugMode, TheOneShotConfigurationIsUsedOnceAndFlagged) {
  const std::string debugJson = R"({"profiles": {"GPU": {"selection": [{"Debug": []}]}}})";
  WriteDebugFile("GameOptions_debug.json", debugJson);
  std::unique_ptr<GameOptions> options = StartWithSettings("");
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "Debug");  // no library version needed
  EXPECT_FALSE(std::filesystem::exists(DebugFolder() / "GameOptions_debug.json"));
  EXPECT_TRUE(GameOptionsDebug::IsEnabled("have_debug_json"));

  // Taken directly: the text comes back once.
  WriteDebugFile("GameOptions_debug.json", debugJson);
  // The start has already used up the first file, so the same debug object reads the one just
  // written; the next call finds nothing.
  EXPECT_EQ(GameOptionsDebug::Instance()->TakeDebugJson(), debugJson);
  EXPECT_EQ(GameOptionsDebug::Instance()->TakeDebugJson(), "");

  // The next start uses the shipped file again; a corrupted one-shot file is ignored.
  ResetProcessObjects();
  // The flag is raised for a file that was found, whether or not it parses: the broken text still
  // sets it while the shipped profile is chosen.
  WriteDebugFile("GameOptions_debug.json", "{broken");
  options = StartWithSettings("");
  EXPECT_EQ(options->GetSelectedProfile("GPU"), "Shipped");
  EXPECT_TRUE(GameOptionsDebug::IsEnabled("have_debug_json"));
}

TEST_F(GameOptionsDebugMode, AUserFolderOverrideStaysInTheDocumentsFolder) {
  const std::string inside = (Documents() / "sub").string();
  struct Case {
    std::string folder;
    bool applied;
  };
  // The third path resolves to a sibling of the documents folder, so its ".." parts have to be
  // worked out before comparing. The last one begins with the same characters as the documents
  // folder but is another folder, which a plain prefix comparison would let through.
  const Case cases[] = {
      {inside, true},
      {Documents().string(), true},
      {(Documents() / "sub" / ".." / ".." / "elsewhere").string(), false},
      {"/tmp", false},
      {"relative/folder", false},
      {Documents().string() + "-other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ResetProcessObjects();
    Json::Value settings;
    settings["override_specs"]["USER_FOLDER"] = c.folder;
    std::unique_ptr<GameOptions> options = StartWithSettings(settings.toStyledString());
    // An accepted folder comes back exactly as written; a refused one leaves the device's
    // documents folder in place.
    EXPECT_EQ(options->UserFolder(), c.applied ? c.folder : Documents().string());
  }
}

TEST_F(GameOptionsDebugMode, TheLogIsCutAt1023Bytes) {
  std::unique_ptr<GameOptions> options = StartWithSettings(R"({"a": {"enable_debug_output": true}})");
  // The start may log lines of its own now that output is on; they are dropped so that entry 0 is
  // the long line.
  log_.clear();
  const std::string longText(3000, 'x');
  GameOptions::Log("%s", longText.c_str());
  ASSERT_EQ(log_.size(), 1u);
  // The limit applies to the formatted message without its prefix: 13 bytes of prefix and 1023 of
  // the 3000 make 1036.
  EXPECT_EQ(log_[0], "GameOptions: " + std::string(1023, 'x'));
  // Before the start has succeeded nothing is written, even with the flag on.
  ResetProcessObjects();
  WriteDebugFile("go.txt", R"({"a": {"enable_debug_output": true}})");
  options = MakeOptions();
  log_.clear();
  GameOptionsInitParams params;
  // No profile text is given and no saved copy exists, so this start has no configuration and
  // fails.
  params.clientId = "1:game:1.0";
  EXPECT_FALSE(options->Initialize(params));
  GameOptions::Log("after a failed start");
  EXPECT_TRUE(log_.empty());
}

}  // namespace
