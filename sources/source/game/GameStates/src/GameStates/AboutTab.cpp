/*
 * Fills the About page with localized text, cut into blocks that are clones of one template text
 * area. The constructor finds the widgets, takes the template out of the page and wires the
 * consent button. OnActivate rebuilds the text only when the locale differs from the remembered
 * one. Rebuild gathers lines into a string, and Flush turns that string into a block and empties
 * it for the next.
 */
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "GameStates/OptionsHooks.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/WidgetFind.h"
#include "LegalManager/ConsentManager.h"
#include "LegalManager/LegalManager.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {

// The text table's answer for a key it lacks.
bool IsMissingMarker(std::string_view text) {
  if (text.size() != 3) return false;
  for (char c : text)
    if (c != '?') return false;
  return true;
}

std::string Localized(const char* key) {
  kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Without a localization manager the answer is the same marker as for a lacking key, so callers
  // need one test only.
  return texts ? std::string(texts->Table().Lookup(key).View()) : std::string("???");
}

// "<version>, datacenter: <name>", or "nyra not initialized" in place of the name.
std::string VersionLine() {
  std::string line = OptionsHooks::Get().GameVersion() + ", datacenter: ";
  if (NyraContext::IsInitialized()) {
    // The client is held weakly: if it is gone, the line ends after "datacenter: ".
    if (const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock()) line += client->GetSelectedDataCenter();
  } else {
    line += "nyra not initialized";
  }
  return line;
}

}  // namespace

AboutTab::AboutTab(std::shared_ptr<WidgetContainer> page)
    : TabHandler(std::move(page)), rememberedLocale(kiv::kUnsetLocale) {
  if (!Page()) return;
  scroll = FindAs<ScrollContainer>(Page().get(), "scroll");
  textTemplate = FindAs<TextAreaWidget>(scroll.get(), "item_template");
  myChoice = FindAs<ButtonContainer>(Page().get(), "btn_my_choice");
  LegalManager* legal = LegalManager::Instance();
  if (legal && legal->GetRestriction(kForbidConsent, legal->restrictions, false)) {
    if (myChoice) {
      myChoice->SetEnabled(false);
      myChoice->SetVisible(false);
    }
  } else if (myChoice && !myChoice->GetSensors().empty()) {
    const std::shared_ptr<SensorWidget>& sensor = myChoice->GetSensors().front();
    // The callback captures a raw this, so the connection is kept with the tab in connections_.
    connections_.Add(sensor->OnReleased,
                     sensor->OnReleased->Connect([this](std::shared_ptr<SensorWidget>) { OnMyChoice(); }));
  }
  // The member keeps the detached template alive as the source of clones, out of reach of
  // Rebuild's RemoveAllChildren.
  if (textTemplate)
    if (const std::shared_ptr<WidgetContainer> parent = textTemplate->GetParent()) parent->RemoveChild(textTemplate);
}

void AboutTab::OnMyChoice() {
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, kiv::String("sfx_ui_select"), nullptr, 0.0f);
  if (ConsentManager* consent = ConsentManager::Instance()) {
    consent->ShowPreferences();
  } else {
    KIV_LOG(kiv::kLogWarning, "[AboutTab] no consent manager: no consent preferences to show");
  }
}

void AboutTab::OnActivate() {
  if (!scroll) return;
  kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // With no manager the locale equals the initial unset value, so a first activation then builds
  // nothing.
  const kiv::Locale current = texts ? texts->CurrentLocale().Normalized() : kiv::kUnsetLocale;
  if (current == rememberedLocale) {
    scroll->ScrollToFraction(0, 0.0f);
    return;
  }
  rememberedLocale = current;
  Rebuild();
}

void AboutTab::Rebuild() {
  // The spacer is held here across the removal and goes back in first, ahead of the blocks.
  const std::shared_ptr<Widget> spacer = scroll->FindChild(kiv::String("spacer"));
  scroll->RemoveAllChildren();
  if (spacer) scroll->AddChild(spacer);
  std::string text = Localized("STR_ABOUT_START") + "\n";
  const kiv::String version = kiv::SafeFormat(kiv::String(Localized("STR_ABOUT_VERSION").c_str()), VersionLine());
  text += std::string(version.View()) + "\n";
  std::int32_t block = 0;
  for (std::int32_t i = 0; i < kMaxLines;) {
    // At i = 0 this flushes the greeting and version as block 0; later blocks take kLinesPerBlock
    // lines each.
    if (i % kLinesPerBlock == 0 && !text.empty()) Flush(text, block);
    // Raised before the lookup, so keys start at STR_ABOUT_001.
    ++i;
    const std::string line = Localized(kiv::SafeFormat("STR_ABOUT_%03d", i).CStr());
    // The first missing key ends the text, so the numbered keys must have no gaps.
    if (IsMissingMarker(line)) break;
    text += line + "\n";
  }
  if (!text.empty()) Flush(text, block);
  Page()->Update(0);
  scroll->ScrollToFraction(0, 0.0f);
}

void AboutTab::Flush(std::string& text, std::int32_t& block) {
  if (!textTemplate) {
    // Text and block number move on even without a template, so the caller's loop runs the same
    // way.
    text.clear();
    ++block;
    return;
  }
  const std::shared_ptr<Widget> clone = textTemplate->Clone();
  auto* area = kiv::Cast<TextAreaWidget>(clone.get());
  if (area) {
    area->SetText(kiv::String());
    area->SetName(kiv::SafeFormat("about_block_%03d", block));
    scroll->AddChild(clone);
    // Drops the last line break, which would otherwise leave an empty line at the end of the
    // block.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    area->SetText(kiv::String(text.c_str()));
  }
  text.clear();
  ++block;
}
