#pragma once
// The least data a Game's manager initialisation reads, for the game's tests that start the
// managers without the demo data: one-label GUI files for the sprites, widgets and loading
// screens, and empty enciphered shop, design, level and reward databases.
#include <string>

#include "core/PlatformConfig.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"

namespace testkit {

inline void WriteLeastGameData(const TempDir& dir) {
  for (const char* name : {"sprites", "widgets", "loading"})
    dir.Write(std::string("gui/") + name + ".bwick", WickFile({WickNode("Label", "main").Bytes()}, name));
  const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
  for (const char* name : {"vexilshop", "vexildb", "leveldata", "vexilrewards"})
    dir.Write(std::string("xml/") + name + ".xtea", EncipheredFile("<root/>", key));
}

}  // namespace testkit
