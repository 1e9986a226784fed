// GUI texts on arbitrary bytes: a label and a text area lay out, measure, scroll and draw any text
// (any UTF-8 or not, colour tags, direction marks, "$" keys of any length) under every text and
// vertical policy, in left-to-right, Arabic, Chinese and Thai, and every size they report stays
// finite and not negative.
//
// Input: byte 0 picks the label's policies (bits 0-1 text policy, 2-3 vertical policy), byte 1 the
// language (bits 0-1), the mirroring flag (bit 2), whether the text is a "$" key (bit 3) and the
// text area's alignment (bits 4-7); byte 2 the width; the rest is the text.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "WickLoader/GUIManager.h"
#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/TextsWriter.h"
#include "text/FontLoader.h"
#include "text/Locale.h"
#include "text/LocalizationManager.h"
#include "video/Painter.h"
#include "fuzz_check.h"

namespace {

void CheckSize(Vec2 v) { fuzz::Check(std::isfinite(v.x) && std::isfinite(v.y) && v.x >= 0.0f && v.y >= 0.0f); }

const char* const kLanguages[] = {"en", "ar", "zh", "th"};

struct World {
  World() {
    // The installed fonts under lower-case names in a folder of our own, removed at exit.
    char folder[] = "/tmp/gui_text_fuzz.XXXXXX";
    fuzz::Check(mkdtemp(folder) != nullptr);
    fontFolder = folder;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"}) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + name, fontFolder / lower);
    }
    std::atexit([] { std::filesystem::remove_all(fontFolder); });
    kiv::StreamManager::Instance().Mount(kiv::String(fontFolder.c_str()), "*");
    fonts.exporter = nullptr;
    gui.pixelScale = 7.5f;
    gui.screenSize = {100, 60};
    TextStyle style;
    style.fontName.name = kiv::String("dejavusansmono.ttf");
    style.fontNameAR.name = kiv::String("dejavusans.ttf");
    style.fontNameAR.scale = 1.2f;
    style.minHeight = 0.5f;
    style.maxHeight = 12.0f;
    style.primaryColor = 0xFFFFFFFFu;
    gui.SetDefaultStyles(style);
    // One key the lookups can find (every language's table is this one).
    const std::string texts = testkit::TextsWriter().Add("K", "Found #00FF00text").Bytes();
    table = std::make_shared<kiv::MemoryStream>(texts.data(), static_cast<std::uint32_t>(texts.size()));
  }
  void SetLanguage(const char* tag) {
    localization.SetLocale(kiv::Locale::Parse(tag), false, false);
    if (localization.Table().HasText(kiv::String("K"))) return;
    table->Open();
    localization.Table().LoadFile(table);
    table->Close();
  }

  static inline std::filesystem::path fontFolder;
  kiv::FontLoader fonts;
  kiv::LocalizationManager localization;
  GUIManager gui;
  std::shared_ptr<kiv::MemoryStream> table;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World();
  if (size < 3) return 0;
  const std::uint8_t policies = data[0], flags = data[1];
  const float width = 1.0f + static_cast<float>(data[2]) / 4.0f;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  if (flags & 8) text.insert(0, "$");
  world->SetLanguage(kLanguages[flags & 3]);
  world->gui.rightToLeft = (flags & 4) ? 1 : 0;
  const kiv::String value{std::string_view(text)};

  kiv::video::Painter painter(5000, 100, 100);
  auto label = std::make_shared<LabelWidget>(value);
  label->SetTextPolicy(policies & 3);
  label->SetVerticalTextPolicy(((policies >> 2) & 3) % 3);
  label->SetScrollSpeed(40.0f);
  label->SetSize({width, 4.0f});
  for (std::uint32_t ms : {16u, 1000u, 16u, 400u}) {
    label->Update(ms);
    fuzz::Check(std::isfinite(label->GetScroll().current));
  }
  CheckSize(label->GetTextSize());
  CheckSize(label->GetIconSize());
  CheckSize(label->GetContentMinSize());
  fuzz::Check(std::isfinite(label->GetTextScale()) && label->GetTextScale() >= 0.0f);
  fuzz::Check(std::isfinite(label->GetWidthForHeight(3.0f)));
  fuzz::Check(std::isfinite(label->GetHeightForWidth(width)));
  label->Render(painter, 16);

  auto area = std::make_shared<TextAreaWidget>(value);
  area->SetAlignment(flags >> 4);
  area->SetSize({width, 20.0f});
  area->Update(16);
  CheckSize(area->GetTextSize());
  fuzz::Check(std::isfinite(area->GetTextScale()) && area->GetTextScale() > 0.0f && area->GetTextScale() <= 1.0f);
  fuzz::Check(std::isfinite(area->GetHeightForWidth(width * 2.0f)));
  area->Render(painter, 16);
  return 0;
}
