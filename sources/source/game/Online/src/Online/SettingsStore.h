#pragma once
// SettingsStore: what belongs to the device rather than to the save game (language, volumes, the
// motion switch, the start counter, a few device flags) in the record database "settings", and a
// second one, "debugSettings", for development. Each is one enciphered binary file in the
// Documents folder, named as the database. Callers read and write keys in the trees directly and
// then ask for a save; the store itself only knows the validity marker.
//
// Every load, save and reset first sets the database's cipher (XTEA under the settings key of
// kiv::PlatformConfig), its binary layout and its name. A save or reset writes nothing when the
// Documents file system has 10 MiB or less free; the tree in memory keeps the change.
#include <cstdint>

#include "mirel/RecordDB.h"

class SettingsStore {
 public:
  // Saves and resets need more free bytes than this.
  static constexpr std::uint64_t kMinFreeSpace = 10485760;
  static const kiv::String kSettingsName;       // "settings"
  static const kiv::String kDebugSettingsName;  // "debugSettings"

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  // The store, from its construction to its destruction; null outside.
  static SettingsStore* Instance();

  // Loads the file into the tree: true when it loaded and holds the marker; otherwise the tree is
  // empty.
  bool LoadSettings();
  // Writes the marker and saves the tree (when there is room).
  void SaveSettings();
  // Empties the tree and saves it empty (when there is room): the next load answers false.
  void ResetSettings();
  bool LoadDebugSettings();
  void SaveDebugSettings();
  void ResetDebugSettings();

  // Whether the settings file exists (asked through its storage).
  bool SettingsFileExists();

  RecordDB& Settings() { return settings_; }
  RecordDB& DebugSettings() { return debugSettings_; }

 private:
  void Configure(RecordDB& db, const kiv::String& name);
  bool LoadRecord(RecordDB& db);
  void SaveRecord(RecordDB& db);
  void ResetRecord(RecordDB& db);

  RecordDB settings_;
  RecordDB debugSettings_;
};
