#pragma once
// The game's demo data: one writer per data folder, each filling its folder under the output root.
// Folders the game mounts but whose data is not written yet are made empty, so that every mount
// finds its folder.
#include <filesystem>
#include <string>
#include <vector>

namespace demodata {

struct Context {
  std::filesystem::path out;     // the data root being written
  std::filesystem::path source;  // the project's data folder (shader techniques, ...)
};

// Writes one folder; false (with a message on standard error) when it fails.
using FolderWriter = bool (*)(const Context& context, const std::filesystem::path& folder);

struct Folder {
  const char* name;
  FolderWriter write;  // null: the folder stays empty
};

// Writes the bytes into the file; false (with a message on standard error) when it fails.
bool WriteFile(const std::filesystem::path& file, const std::string& bytes);

// Every data folder in the order the game mounts them.
const std::vector<Folder>& Folders();

// Writes every folder, then the sound packs and the locale formats at the root; false when one
// failed.
bool WriteAll(const Context& context);

// The writers.
bool WriteShaders(const Context& context, const std::filesystem::path& folder);
bool WriteGui(const Context& context, const std::filesystem::path& folder);
bool WriteFonts(const Context& context, const std::filesystem::path& folder);
bool WriteTexts(const Context& context, const std::filesystem::path& folder);
// The optional-models list "opt_models.fl", empty: no model of the demo is prepared ahead.
bool WriteLists(const Context& context, const std::filesystem::path& folder);
// "levelssequences.bgraphml" and "minigamesequences.bgraphml", converted from the project's GraphML.
bool WriteLevelSequences(const Context& context, const std::filesystem::path& folder);
// The models (DemoModels.cpp): the runner, the rings, the enemy, the gimmicks, the track, the
// scenery, the sky, the distant hills of the background, and "box.kob", the model a decoration
// shows when its own does not load.
bool WriteModels(const Context& context, const std::filesystem::path& folder);
// The runner's animation clips ("anims") and its state sets ("states").
bool WriteAnimations(const Context& context, const std::filesystem::path& folder);
bool WriteStateSets(const Context& context, const std::filesystem::path& folder);
// The textures (DemoTextures.cpp), painted by code: the objects' atlas, the track's surface, earth
// and light map, the meadow, the sky and hills, particles, the dash's trail, the vignette and the
// HUD's atlas; and "fake_nm.tga", the flat normal map that stands in for normal maps the device
// does not use.
bool WriteTextures(const Context& context, const std::filesystem::path& folder);
// The demo level (DemoLevel.h): the template library and the scene.
bool WriteLevels(const Context& context, const std::filesystem::path& folder);
// The character's shape and the chunks' floor.
bool WriteCollisions(const Context& context, const std::filesystem::path& folder);
// The particle effects of the demo level.
bool WriteEffects(const Context& context, const std::filesystem::path& folder);
// The game databases the manager start-up reads through the enciphered XML variant:
// "vexilshop.xtea", "vexildb.xtea", "leveldata.xtea" and "vexilrewards.xtea" (kDatabases), and the
// story dialogs "story_dialog.xml.xtea" (DemoStoryDialogs).
bool WriteXml(const Context& context, const std::filesystem::path& folder);
struct Database {
  const char* name;
  const char* content;
};
const std::vector<Database>& Databases();
const char* DemoStoryDialogs();
// The CRM start-up's default configuration (JSON text) and "crmconfig.xtea", that text enciphered
// in the config store's own format, beside the databases.
const char* DemoCrmConfig();
bool WriteCrmConfig(const std::filesystem::path& folder);
// The locale formats at the data root: "langs.json" (how numbers, dates and durations are written
// in each of the game's languages) and the character maps "capitalization.json", "noaccent.json"
// and "frenchfix.json".
bool WriteLocaleFormats(const Context& context, const std::filesystem::path& folder);
// The shipped compliance configuration at the data root: "compliancy.json", the standard document
// of the compliance configuration writer (EU, China and the rest of the world; store types apple and
// google), which the first menu load hands to the compliance manager.
bool WriteComplianceConfig(const std::filesystem::path& folder);
// The device profiles ("gameprofiles"): "gameprofiles.json", the quality profiles that decide by
// the device specs which effects the device draws (shadows on computers), how it streams (by its
// cores), how much texture memory it uses (by its memory) and the colour grading it applies, and
// "gameprofiles_res.json", the resolution profiles that scale the display and the fonts by screen
// size.
bool WriteGameProfiles(const Context& context, const std::filesystem::path& folder);
// The start-up sound packs "setup.pellpack" and "base_sounds.pellpack" (the game loads them from the
// data root by name).
bool WriteSounds(const Context& context, const std::filesystem::path& folder);

}  // namespace demodata
