#pragma once
// The options screen's and the connect panel's demo data: their layouts on the demo's sprites and
// text styles, their texts in English and French, the help table of the design database and the
// about lines.
#include <string>
#include <vector>

#include "testkit/TextsWriter.h"

namespace demodata {

// "options/main" and "options/ingame", under the menus' top bar (its node's bytes).
std::vector<std::string> OptionsScenes(const std::string& topBar);
// "vt_connect/default" under the top bar.
std::string ConnectPanelFile(const std::string& topBar);
// The options' and the connect panel's texts, the help sections' titles and the about lines 1 to
// 45, in French or English.
void AddOptionsTexts(testkit::TextsWriter& texts, bool french);
// The design database's "help" table: three sections of the tutorial's hints.
std::string HelpTable();

}  // namespace demodata
