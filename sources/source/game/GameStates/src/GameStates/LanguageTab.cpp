/*
 * Runs the options page that picks the game's language: a choice is applied at once through the
 * options hooks and kept as a text record in the settings store. The constructor looks up one
 * button per language code, makes sure the record exists and selects the stored language; a
 * released button reaches the same SelectLanguage through OnLanguageButton. OnActivate notes the
 * stored locale and OnDeactivate compares with it, so the online profile is marked for a refresh
 * when the language differs at the end of the visit.
 */
#include <cctype>
#include <string_view>
#include <utility>

#include "GameStates/OptionsHooks.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/WidgetFind.h"
#include "Online/OnlineManager.h"
#include "Online/SettingsStore.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "core/Log.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts keep bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined. "zh_Hant" matches "zh_hant", while "zh" against "zh_hant" has already
  // failed on length.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void SaveSettings() {
  if (SettingsStore* store = SettingsStore::Instance()) {
    store->SaveSettings();
  } else {
    KIV_LOG(kiv::kLogWarning, "[LanguageTab] no settings store: the language is not saved");
  }
}

}  // namespace

const std::vector<const char*>& LanguageTab::Codes() {
  static const std::vector<const char*> codes = {"en", "es", "fr", "de", "pt", "it", "ru", "vi",
                                                 "ar", "th", "pl", "tr", "la", "ko", "zh", "zh_hant"};
  return codes;
}

LanguageTab::LanguageTab(std::shared_ptr<WidgetContainer> page)
    : TabHandler(std::move(page)), rememberedLocale(kiv::locales::kEnglish.Normalized()) {
  if (!Page()) return;
  const auto list = FindAs<WidgetContainer>(Page().get(), "mc_languages");
  // An entry may be null, so the loops over buttons test it before use.
  for (const char* code : Codes()) buttons.push_back(FindAs<ButtonContainer>(list.get(), code));
  if (SettingsStore* store = SettingsStore::Instance()) {
    store->Settings().GetOrAdd(kiv::String(kKey),
                               RecordDB::Record::String(std::string(kiv::locales::kEnglish.FileName().View())));
    hasRecord_ = true;
  }
  for (const std::shared_ptr<ButtonContainer>& button : buttons) {
    if (!button || button->GetSensors().empty()) continue;
    const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
    // The button holds its sensor, and the sensor's signal holds this callback: a shared pointer
    // captured here would close a cycle and keep the button alive.
    const std::weak_ptr<Widget> weak = button;
    connections_.Add(sensor->OnReleased, sensor->OnReleased->Connect([this, weak](std::shared_ptr<SensorWidget>) {
      OnLanguageButton(weak.lock());
    }));
  }
  kiv::String stored;
  StoredText(stored);
  SelectLanguage(kiv::Locale::Parse(stored).FileName());
}

bool LanguageTab::StoredText(kiv::String& text) const {
  // Cleared first, so a false return leaves an empty text; the constructor still passes that to
  // Locale::Parse, while OnActivate falls back to English.
  text = kiv::String();
  SettingsStore* store = SettingsStore::Instance();
  if (!hasRecord_ || !store) return false;
  const RecordDB::Record& record = store->Settings().Find(kiv::String(kKey));
  if (record.type == RecordDB::kNone) return false;
  text = record.GetString(kiv::String());
  return true;
}

void LanguageTab::OnLanguageButton(const std::shared_ptr<Widget>& clicked) {
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, kiv::String("sfx_ui_select"), nullptr, 0.0f);
  // The button is named by its language's code.
  if (clicked) SelectLanguage(clicked->GetName());
}

void LanguageTab::SelectLanguage(const kiv::String& code) {
  const kiv::Locale locale = kiv::Locale::Parse(code);
  const kiv::String stored = locale.FileName();
  OptionsHooks::Get().ChangeLanguage(locale.Normalized());
  // Disables the button of the current language and enables the others. The comparison uses the
  // code as passed in, not the parsed locale.
  for (const std::shared_ptr<ButtonContainer>& button : buttons)
    if (button) button->SetEnabled(!SameIgnoringCase(button->GetName().View(), code.View()));
  if (SettingsStore* store = SettingsStore::Instance(); store && hasRecord_) {
    RecordDB& settings = store->Settings();
    const kiv::String key(kKey);
    // A record of another type is removed first, so that Set writes a string record in its place.
    if (settings.Find(key).type != RecordDB::kString) settings.Remove(key);
    settings.Set(key, RecordDB::Record::String(std::string(stored.View())));
    SaveSettings();
  }
}

void LanguageTab::OnActivate() {
  kiv::String stored;
  rememberedLocale = StoredText(stored) ? kiv::Locale::Parse(stored) : kiv::locales::kEnglish;
}

void LanguageTab::OnDeactivate() {
  SaveSettings();
  kiv::String stored;
  if (!StoredText(stored)) return;
  const kiv::Locale now = kiv::Locale::Parse(stored);
  // Compares with the locale noted by OnActivate: switching away and back within one visit
  // requests no refresh.
  const bool changed = now.language != rememberedLocale.language || now.script != rememberedLocale.script ||
                       now.region != rememberedLocale.region;
  if (changed)
    if (OnlineManager* online = OnlineManager::Instance()) online->profileRefreshDue = true;
}
