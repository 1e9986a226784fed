// The options screen's about page built from 1 000 about lines, against the same looked-up texts
// concatenated into one std::string.
//   AboutPage/Build        the page's rebuild: the start text, the version line and the 1 000
//                          lines looked up and filled by the checked formatter, cut into 51 text
//                          blocks cloned from the template and laid out once
//   AboutPage/Concatenate  the anchor: the same keys looked up and their texts appended with line
//                          breaks to one std::string
// The layout comes from the shared options writer; the GUI is laid out but not drawn. The closing
// figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameStates/OptionsPages.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "testkit/OptionsLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "text/LocalizationManager.h"

namespace {

constexpr int kLines = 1000;

std::string Key(int i) {
  char key[20];
  std::snprintf(key, sizeof key, "STR_ABOUT_%03d", i);
  return key;
}

struct Stage {
  Stage() {
    std::vector<std::pair<std::string, std::string>> texts = {{"STR_ABOUT_START", "Brevane"},
                                                              {"STR_ABOUT_VERSION", "Version %s"}};
    for (int i = 1; i <= kLines; ++i) texts.emplace_back(Key(i), "Credits line " + std::to_string(i) + " of the game");
    harness.AddTexts(texts);
    harness.LoadGuiFile("options", testkit::OptionsFile(testkit::OptionsLayoutStyle()));
  }
  // A fresh about page of the menu scene.
  std::unique_ptr<AboutTab> Page() {
    mirel::Path path;
    path.Parse("options/main", 12);
    const auto scene = std::static_pointer_cast<WidgetContainer>(harness.Gui().loader.FindWidget(path));
    const auto page = scene->FindDescendant(kiv::String("mc_about"));
    return std::make_unique<AboutTab>(std::static_pointer_cast<WidgetContainer>(page));
  }
  testkit::ScreenHarness harness;
};

void BM_Build(benchmark::State& state) {
  Stage stage;
  std::unique_ptr<AboutTab> page = stage.Page();
  for (auto _ : state) {
    page->rememberedLocale = kiv::kUnsetLocale;  // each opening rebuilds
    page->OnActivate();
    benchmark::DoNotOptimize(page->scroll->GetChildCount());
  }
  if (page->scroll->GetChildCount() != 1 + 1 + kLines / AboutTab::kLinesPerBlock)
    state.SkipWithError("the page did not build its blocks");
}
BENCHMARK(BM_Build)->Name("AboutPage/Build")->Unit(benchmark::kMicrosecond);

void BM_Concatenate(benchmark::State& state) {
  Stage stage;
  const kiv::TextTable& table = stage.harness.Texts().Table();
  std::vector<std::string> keys;
  for (int i = 1; i <= kLines + 1; ++i) keys.push_back(Key(i));
  for (auto _ : state) {
    std::string text = std::string(table.Lookup("STR_ABOUT_START").View()) + "\n";
    text += std::string(table.Lookup("STR_ABOUT_VERSION").View()) + "\n";
    for (const std::string& key : keys) {
      const kiv::String& line = table.Lookup(key);
      if (line.View() == "???") break;
      text += line.View();
      text += '\n';
    }
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_Concatenate)->Name("AboutPage/Concatenate")->Unit(benchmark::kMicrosecond);

}  // namespace
