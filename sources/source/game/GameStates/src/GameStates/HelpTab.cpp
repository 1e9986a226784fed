/*
 * Shows one section of help hints at a time in a scrolling grid and offers a replay of the
 * tutorial. The constructor reads the sections from an XML table and connects the buttons, but
 * does not fill the grid. Activation under a new locale and the two section buttons all end in
 * Refresh, which rebuilds the grid from currentSection; that index must stay valid while there are
 * sections. The replay goes through a queued confirmation pop-up that shares replayAnswer with the
 * tab, and the answer is read when the pop-up closes.
 */
#include <functional>
#include <utility>

#include <pugixml.hpp>

#include "Characters/CharactersManager.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/WidgetFind.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "utils/XmlDocument.h"

namespace {

constexpr std::int32_t kConfirmationKind = 1;

void PlaySelect() {
  if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, kiv::String("sfx_ui_select"), nullptr, 0.0f);
}

// Connects the call to the release of the button's first sensor only. The calls made here capture
// a bare tab pointer, so the connections must not outlive the tab.
void ConnectButton(WidgetConnections& connections, const std::shared_ptr<ButtonContainer>& button,
                   std::function<void()> call) {
  // front() on an empty sensor list would be undefined, so a button without sensors stays
  // unconnected.
  if (!button || button->GetSensors().empty()) return;
  const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
  connections.Add(sensor->OnReleased,
                  sensor->OnReleased->Connect([call = std::move(call)](std::shared_ptr<SensorWidget>) { call(); }));
}

void Enable(const std::shared_ptr<ButtonContainer>& button, bool on) {
  if (button) button->SetEnabled(on);
}

}  // namespace

// The hint path must equal a section's reference exactly to get its title; a hint not listed here
// is shown without the titled frame.
const std::vector<HelpTab::HintTitle>& HelpTab::HintTitles() {
  static const std::vector<HintTitle> titles = {
      {"tutorial_popup/hint_gimmick_cannon", "$STR_HINTS_GIMMICK_CANNON_TITLE_1"},
      {"tutorial_popup/hint_gimmick_dash_ring", "$STR_HINTS_GIMMICK_DASHRING_1"},
      {"tutorial_popup/hint_gimmick_jump_panel", "$STR_HINTS_GIMMICK_JUMPPANEL_TITLE_1"},
      {"tutorial_popup/hint_gimmick_spring", "$STR_HINTS_GIMMICK_SPRING_TITLE_1"},
      {"tutorial_popup/hint_gimmick_check_pole", "$STR_HINTS_GIMMICK_CHECKPOLE_TITLE_1"},
      {"tutorial_popup/hint_gamemode_Finite", "$STR_TUTORIAL_GAMEMODE_FINITE_TITLE"},
      {"tutorial_popup/hint_gamemode_Looped", "$STR_TUTORIAL_GAMEMODE_LOOPED_TITLE"},
      {"tutorial_popup/hint_gamemode_Infinite", "$STR_TUTORIAL_GAMEMODE_INFINITE_TITLE"},
      {"tutorial_popup/hint_boss_1", "$STR_HINTS_BOSS_TITLE_1"},
      {"tutorial_popup/hint_boss_2", "$STR_HINTS_BOSS_TITLE_2"},
      {"tutorial_popup/hint_bonus_level_1", "$STR_HINTS_BONUS_TITLE_1"},
      {"tutorial_popup/hint_bonus_level_2", "$STR_HINTS_BONUS_TITLE_2"},
      {"tutorial_booster/body_Invincible", "$STR_TUTORIAL_BOOSTER_INVINCIBLE_TITLE"},
      {"tutorial_booster/body_Magnet", "$STR_TUTORIAL_BOOSTER_MAGNET_TITLE"},
      {"tutorial_booster/body_Spring", "$STR_TUTORIAL_BOOSTER_SPRING_TITLE"},
      {"tutorial_booster/body_TimeFreeze", "$STR_TUTORIAL_BOOSTER_TIMEFREEZE_TITLE"},
      {"tutorial_popup/hint_time_mode", "$STR_HINT_GOALS_NAME"},
  };
  return titles;
}

// Keeps the document's order for sections and hints. A missing node makes pugixml return an empty
// one, so an absent table yields no sections and a section without hints is still kept.
std::vector<HelpSection> HelpTab::ReadSections(const pugi::xml_document& document) {
  std::vector<HelpSection> sections;
  // A top-level table, or one under the design database's root element.
  pugi::xml_node help = document.child("help");
  if (!help) help = document.document_element().child("help");
  for (pugi::xml_node section = help.child("section"); section; section = section.next_sibling("section")) {
    HelpSection read;
    // The prefix turns the attribute into a text key of the same form as the titles above: STR_X
    // becomes $STR_X.
    read.title = kiv::String((std::string("$") + section.attribute("title").as_string()).c_str());
    for (pugi::xml_node hint = section.child("hints").child("hint"); hint; hint = hint.next_sibling("hint"))
      read.hints.emplace_back(hint.attribute("ref").as_string());
    sections.push_back(std::move(read));
  }
  return sections;
}

HelpTab::HelpTab(std::shared_ptr<WidgetContainer> page, bool inGameVariant)
    : TabHandler(std::move(page)), rememberedLocale(kiv::kUnsetLocale), inGame(inGameVariant) {
  // Without a page every widget pointer stays null, and Refresh then stops at its grid check.
  if (!Page()) return;
  if (const std::shared_ptr<pugi::xml_document> document = LoadXmlDocument(kiv::String(kDatabase)))
    sections = ReadSections(*document);
  scroll = FindAs<ScrollContainer>(Page().get(), "sc_hints");
  grid = FindAs<GridContainer>(scroll.get(), "gc_hints");
  // The template is sought inside the grid that Refresh empties; this shared pointer keeps it
  // alive for cloning afterwards.
  itemTemplate = FindAs<WidgetContainer>(grid.get(), "item");
  sectionTitle = FindAs<LabelWidget>(Page().get(), "txt_section_title");
  previous = FindAs<ButtonContainer>(Page().get(), "btn_prev_section");
  next = FindAs<ButtonContainer>(Page().get(), "btn_next_section");
  tutorialButton = FindAs<ButtonContainer>(Page().get(), "btn_play_tutorial");
  ConnectButton(connections_, previous, [this] { OnPrevSection(); });
  ConnectButton(connections_, next, [this] { OnNextSection(); });
  ConnectButton(connections_, tutorialButton, [this] { OnReplayTutorial(); });
  // During a run the replay is not offered: the button is both hidden and disabled.
  if (inGame && tutorialButton) {
    tutorialButton->SetVisible(false);
    tutorialButton->SetEnabled(false);
  }
}

// Rebuilds only when the locale differs from the remembered one, so coming back to the tab keeps
// the section the player was on. A new locale starts again at section 0. Without a localization
// manager the locale counts as unset, which equals the initial value, and nothing is built.
void HelpTab::OnActivate() {
  kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  const kiv::Locale current = texts ? texts->CurrentLocale().Normalized() : kiv::kUnsetLocale;
  if (current == rememberedLocale) return;
  rememberedLocale = current;
  currentSection = 0;
  Refresh();
}

void HelpTab::OnPrevSection() {
  PlaySelect();
  if (currentSection > 0) --currentSection;
  Refresh();
}

void HelpTab::OnNextSection() {
  PlaySelect();
  // Stops at the last section: with 3 sections, index 2 gives 3 < 3 and stays. With none, the
  // index stays 0.
  if (currentSection + 1 < static_cast<std::int32_t>(sections.size())) ++currentSection;
  Refresh();
}

// Empties the grid first, then adds the current section's hints, sets the title and the arrow
// buttons, and scrolls back to the start.
void HelpTab::Refresh() {
  if (!grid) return;
  grid->RemoveAllChildren();
  if (sections.empty()) {
    if (sectionTitle) sectionTitle->SetText(kiv::String(kFallbackTitle));
    Enable(previous, false);
    Enable(next, false);
  } else {
    const HelpSection& section = sections[static_cast<std::size_t>(currentSection)];
    if (sectionTitle) sectionTitle->SetText(section.title);
    GUIManager* gui = GUIManager::Instance();
    for (std::size_t j = 0; j < section.hints.size(); ++j) {
      const kiv::String& reference = section.hints[j];
      std::shared_ptr<Widget> hint;
      if (gui) {
        mirel::Path path;
        path.Parse(reference.CStr(), static_cast<std::uint32_t>(reference.Length()));
        hint = gui->loader.FindWidget(path);
      }
      // A reference that finds no widget is skipped but still uses up its number: if the second of
      // three is missing, the names end in 0 and 2.
      if (!hint) continue;
      hint->SetName(kiv::SafeFormat("hint_item_%d", static_cast<std::int32_t>(j)));
      const char* title = nullptr;
      for (const HintTitle& entry : HintTitles())
        if (kiv::String(entry.hint) == reference) title = entry.title;
      std::shared_ptr<WidgetContainer> frame;
      if (title && *title && itemTemplate) {
        const std::shared_ptr<Widget> clone = itemTemplate->Clone();
        // The cast is made only after the kind check; a clone of another kind leaves the frame
        // null and the hint goes into the grid bare.
        if (kiv::IsKindOf<WidgetContainer>(clone.get())) frame = std::static_pointer_cast<WidgetContainer>(clone);
      }
      if (frame) {
        frame->SetName(kiv::SafeFormat("item_%d", static_cast<std::int32_t>(j)));
        const auto titleBox = FindAs<WidgetContainer>(frame.get(), "title");
        if (const auto label = FindAs<LabelWidget>(titleBox.get(), "title_label")) label->SetText(kiv::String(title));
        if (const auto hintBox = FindAs<WidgetContainer>(frame.get(), "hint")) hintBox->AddChild(hint);
        grid->AddChild(frame);
      } else {
        grid->AddChild(hint);
      }
    }
    // With 3 sections, index 0 disables only the previous button and index 2 only the next one; a
    // single section disables both.
    Enable(previous, currentSection != 0);
    Enable(next, currentSection + 1 != static_cast<std::int32_t>(sections.size()));
  }
  if (scroll) scroll->ScrollToFraction(0, 0.0f);
}

// Resets the shared answer to -1 before the pop-up is built, so that a 1 left from an earlier
// confirmation cannot start the tutorial.
void HelpTab::OnReplayTutorial() {
  PlaySelect();
  const PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(kiv::String(PopUpConfirmationDesc::kScene),
                                                                       kiv::String("$STR_TUTORIAL_START_TITLE"),
                                                                       kiv::String("$STR_TUTORIAL_REPLAY_BODY"), true);
  *replayAnswer = -1;
  auto popUp = std::make_shared<GS_PopUpConfirmation>(desc, replayAnswer, kConfirmationKind);
  // Drops the link to an earlier pop-up, so only the latest one can report. The new link is made
  // before the pop-up is queued, so its closing cannot be missed.
  replayConnection.DisconnectAll();
  replayConnection += popUp->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { OnReplayAnswer(); });
  if (PopUpGate* gate = PopUpGate::Instance()) {
    gate->AddPopUp(popUp, kReplayPriority, kPopUpLayer);
  } else {
    KIV_LOG(kiv::kLogWarning, "[HelpTab] no pop-up queue: the tutorial replay is not offered");
  }
}

void HelpTab::OnReplayAnswer() {
  // Only 1 counts as consent; closing with the answer still at -1 changes nothing.
  if (*replayAnswer != 1) return;
  const kiv::String chapter(kReplayChapter);
  if (ProfileManager* profiles = ProfileManager::Instance())
    if (PlayerProfile* profile = profiles->GetProfile()) profile->SetTutorialChapterCompleted(chapter, false);
  // Character 0 is selected and the chapter's completed mark cleared before the chapter starts.
  if (CharactersManager* characters = CharactersManager::Instance()) characters->SelectCharacter(0);
  TutorialHooks::Get().StartChapter(chapter);
}
