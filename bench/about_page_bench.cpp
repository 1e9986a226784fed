// The options' about page built from 1 000 numbered lines, against joining the same texts.
//   About/Page1000     AboutTab's rebuild after a language change: the start text and the version
//                      line, then each line's key "STR_ABOUT_%03d" formatted and looked up in the
//                      text table, the lines joined and cut into 51 text blocks cloned from the
//                      page's template and added to its scroll, and the page laid out once
//   About/Joined1000   the anchor: the same keys formatted and looked up in the same table, the
//                      texts joined into one std::string
// The closing figure is the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameStates/OptionsPages.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "testkit/ScreenHarness.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {

constexpr int kLines = 1000;
// A locale other than the harness's, remembered before each build so that the page rebuilds.
constexpr kiv::Locale kElsewhere(kiv::Locale::Pack2("zz"), kiv::Locale::kUnsetScript, kiv::Locale::kUnsetRegion);

template <class T>
std::shared_ptr<T> Make(const char* name) {
  auto widget = std::make_shared<T>();
  widget->SetName(kiv::String(name));
  return widget;
}

// The about page: the scroll with its spacer and text template, and the my-choice button.
std::shared_ptr<WidgetContainer> AboutPage() {
  auto scroll = Make<ScrollContainer>("scroll");
  scroll->AddChild(Make<StackContainer>("spacer"));
  scroll->AddChild(Make<TextAreaWidget>("item_template"));
  auto page = Make<StackContainer>("mc_about");
  page->AddChild(scroll);
  page->AddChild(Make<ButtonContainer>("btn_my_choice"));
  return page;
}

// The start, the version and the numbered lines in the harness's text table.
void AddAboutTexts(testkit::ScreenHarness& h) {
  std::vector<std::pair<std::string, std::string>> texts = {{"STR_ABOUT_START", "Made by the team"},
                                                            {"STR_ABOUT_VERSION", "Version %s"}};
  for (int i = 1; i <= kLines; ++i) {
    char key[24];
    std::snprintf(key, sizeof key, "STR_ABOUT_%03d", i);
    texts.emplace_back(key, "Contributor number " + std::to_string(i) + ", with thanks");
  }
  h.AddTexts(texts);
}

void About_Page1000(benchmark::State& state) {
  testkit::ScreenHarness h;
  AddAboutTexts(h);
  AboutTab about(AboutPage());
  if (!about.scroll || !about.textTemplate) state.SkipWithError("the page lacks its scroll or template");
  for (auto _ : state) {
    about.rememberedLocale = kElsewhere;  // as after a language change
    about.OnActivate();
  }
  // The spacer, the start block and 50 blocks of 20 lines.
  if (about.scroll->GetChildCount() != 2 + kLines / AboutTab::kLinesPerBlock) state.SkipWithError("wrong blocks");
}
BENCHMARK(About_Page1000)->Name("About/Page1000")->Unit(benchmark::kMicrosecond);

void About_Joined1000(benchmark::State& state) {
  testkit::ScreenHarness h;
  AddAboutTexts(h);
  const kiv::TextTable& table = kiv::LocalizationManager::Instance()->Table();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = std::string(table.Lookup("STR_ABOUT_START").View()) + "\n";
    text += std::string(table.Lookup("STR_ABOUT_VERSION").View()) + "\n";
    for (int i = 1; i <= kLines + 1; ++i) {
      const kiv::String line = table.Lookup(kiv::SafeFormat("STR_ABOUT_%03d", i).CStr());
      if (line.View() == "???") break;
      text += std::string(line.View()) + "\n";
    }
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(About_Joined1000)->Name("About/Joined1000")->Unit(benchmark::kMicrosecond);

}  // namespace
