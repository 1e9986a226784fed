/*
 * Puts a list of languages where a message pop-up has its text, and switches the game's language
 * as the player taps. BindLanguages does the setup once, reached from BuildUi or, if that did not
 * run, from OnEnter; it finds the template, places it in the scene, connects the items and selects
 * English. Each tap then goes through SelectLanguage, which keeps the code in selected, and
 * OnAccept writes that code to the settings.
 */
#include "GameStates/PopUps/GS_PopUpLanguage.h"

#include <string>

#include "Online/SettingsStore.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"

namespace {
const char* const kTemplate = "options/language";
}  // namespace

GS_PopUpLanguage::GS_PopUpLanguage()
    : GS_PopUpMessage(PopUpMessageDesc(kiv::String("$STR_SELECT_LANGUAGE_POP_UP_TITLE"), kiv::String(), false), nullptr,
                      kPopUpKind) {}

// Calls the base pop-up's handler directly, passing over GS_PopUpMessage.
void GS_PopUpLanguage::OnBack() { GS_PopUp::OnBack(); }

void GS_PopUpLanguage::OnEnter(std::int32_t previous) {
  GS_PopUpMessage::OnEnter(previous);
  if (!built_) BindLanguages();
}

void GS_PopUpLanguage::BuildUi() {
  GS_PopUpMessage::BuildUi();
  if (!built_) BindLanguages();
}

void GS_PopUpLanguage::BindLanguages() {
  // Set before the work starts, so a missing template is logged once and not looked up again on
  // the next enter.
  built_ = true;
  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path path;
    path.Parse(kTemplate, static_cast<std::uint32_t>(std::char_traits<char>::length(kTemplate)));
    const std::shared_ptr<Widget> found = gui->loader.FindWidget(path);
    // The kind check is what makes the static cast valid; a template of another kind leaves
    // content null, and the items then stay null too.
    if (kiv::IsKindOf<WidgetContainer>(found.get())) content = std::static_pointer_cast<WidgetContainer>(found);
  }
  if (!content) KIV_LOG(kiv::kLogWarning, "[GS_PopUpLanguage] no template '%s'", kTemplate);
  ShowLanguages();
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    items[i] = content ? content->FindDescendant(kiv::String(kLanguages[i])) : nullptr;
    auto* button = kiv::Cast<ButtonContainer>(items[i].get());
    if (!button || button->GetSensors().empty()) continue;
    const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
    // The callback lives in a signal of the item's own sensor, so holding the item strongly would
    // make a cycle that keeps it alive for good.
    std::weak_ptr<Widget> item = items[i];
    sensor->OnReleased->Connect([this, item](std::shared_ptr<SensorWidget>) {
      if (const auto tapped = item.lock()) SelectLanguage(tapped->GetName());
    });
  }
  // Comes after the loop because SelectLanguage disables the matching entry of items, which has to
  // be filled by then.
  SelectLanguage(
      kiv::Locale(kiv::Locale::Pack2("en"), kiv::Locale::kUnsetScript, kiv::Locale::kUnsetRegion).FileName());
}

void GS_PopUpLanguage::ShowLanguages() {
  if (!content || !Scene()) return;
  // The list takes the message's place: in "sc_message", emptied, or, in a message layout without
  // that container, in the empty message text's own place.
  if (const auto holder = kiv::Cast<WidgetContainer>(Scene()->FindDescendant(kiv::String("sc_message")).get())) {
    holder->RemoveAllChildren();
    holder->AddChild(content);
    holder->SetEnabled(true);
    return;
  }
  const std::shared_ptr<Widget> message = Scene()->FindDescendant(kiv::String("message"));
  WidgetContainer* parent = message ? message->GetParentPointer() : nullptr;
  // Replace puts the list at the index of the message text, so it takes that child's position in
  // the parent; a negative result means the insertion failed and is only logged.
  if (!parent || parent->InsertChild(content, static_cast<std::uint32_t>(parent->IndexOfChild(message)),
                                     WidgetContainer::Replace) < 0)
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpLanguage] the message layout has no place for the languages");
}

void GS_PopUpLanguage::OnLanguageTapped(const std::shared_ptr<Widget>& tapped) {
  if (!tapped) return;
  if (const std::shared_ptr<WidgetContainer> parent = tapped->GetParent()) SelectLanguage(parent->GetName());
}

void GS_PopUpLanguage::SelectLanguage(const kiv::String& code) {
  selected = code;
  // Only the locale is normalized; selected keeps the code as given, and that is the text OnAccept
  // saves.
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    texts->SetLocale(kiv::Locale::Parse(code).Normalized(), true, false);
  // Whole codes are compared, so "zh_hant" disables the last item and leaves "zh" enabled. A code
  // outside kLanguages leaves every item that was found enabled.
  for (std::size_t i = 0; i < kLanguages.size(); ++i)
    if (items[i]) items[i]->SetEnabled(code.View() != kLanguages[i]);
}

void GS_PopUpLanguage::OnAccept() {
  // Saving comes before the answer and the signal, so listeners of languageChosen run with the
  // choice already handed to the settings. Without a store both still happen, and the choice lasts
  // only as the current locale.
  if (SettingsStore* settings = SettingsStore::Instance()) {
    settings->Settings().Set(kiv::String("Localization"), RecordDB::Record::String(std::string(selected.View())));
    settings->SaveSettings();
  } else {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpLanguage] no settings store: the language is not saved");
  }
  GS_PopUpMessage::OnAccept();
  languageChosen.Emit();
}
