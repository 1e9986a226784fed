/*
 * Presents one mission and leads on to the team screen or back. The mission number is fixed at
 * construction; OnEnter loads the scene, subscribes to language changes and runs BuildUi, which
 * finds the buttons, fills the panel, goal rows and hint, and settles whether closing is allowed.
 * OnActivate connects the buttons found by that build, so it depends on OnEnter having run. OnPlay
 * closes and queues the next screen, while OnClose obeys the permission left by the latest build.
 */
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"

#include <string>

#include "GUI/HUD/HudText.h"
#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/WidgetFind.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {

// Accepts null, so widgets that a scene variant lacks need no test at the call.
void ShowWidget(const std::shared_ptr<Widget>& widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

// Looks up whichever number it is given. BuildUi expects a possible null and then leaves out the
// level kind, location and goals.
const LevelDefinition* CurrentMission(std::int32_t number) {
  const MissionManager* missions = MissionManager::Instance();
  return missions ? missions->GetMissionDefinition(number) : nullptr;
}

}  // namespace

GS_PopUpMissionInfo::GS_PopUpMissionInfo(const kiv::String& variant, bool allowClose)
    : GS_PopUp(kKind, 0, true), sceneVariant(variant), closeAllowed(allowClose) {
  // Read once, so rebuilds stay on this mission even if the current one changes meanwhile; without
  // a manager the number is 0.
  const MissionManager* missions = MissionManager::Instance();
  missionNumber = missions ? missions->GetCurrentMission() : 0;
}

void GS_PopUpMissionInfo::OnEnter(std::int32_t covered) {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpMissionInfo] mission %d's pop-up opens", missionNumber);
  GS_PopUp::OnEnter(covered);
  // The variant "info" gives "mission_info/info". A scene already present is kept on re-entry, and
  // with it the goal rows bound to its widgets.
  if (!Scene()) LoadScene(kiv::String(std::string(kScenePrefix) + sceneVariant.CStr()));
  BindBackgroundBlocker();
  // Dropping the old subscription first leaves one at most; otherwise entering again would make
  // each language change rebuild twice.
  languageConnection.DisconnectAll();
  if (kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    languageConnection += texts->Connect([this](const kiv::Locale&) { BuildUi(); });
  BuildUi();
}

void GS_PopUpMissionInfo::OnExit() {
  // The callback captures this pop-up, so it must not go on firing after the exit.
  languageConnection.DisconnectAll();
  // The base keeps the pop-up's presence for the screen group.
  GS_PopUp::OnExit();
}

void GS_PopUpMissionInfo::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(playButton, [this] { OnPlay(); });
  ConnectClick(closeButton, [this] { OnClose(); });
}

void GS_PopUpMissionInfo::OnBack() { OnClose(); }

void GS_PopUpMissionInfo::OnPlay() {
  if (Closed()) return;
  PlaySound(kiv::String(kPlaySound));
  Close();
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpMissionInfo] play mission %d: the team screen opens", missionNumber);
  auto team = std::make_shared<GS_TeamProfile>(true);
  // Set before the screen is handed over, so the manager receives it already marked as queued.
  // Without a manager the pop-up still closes, but no team screen follows.
  team->lifeFlags |= ScreenBase::kQueued;
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(team, 0);
}

bool GS_PopUpMissionInfo::PressMainButton() {
  if (!playButton || Closed()) return false;
  OnPlay();
  return true;
}

void GS_PopUpMissionInfo::OnClose() {
  // Tested here as well as on the button, because the back key arrives even when the close button
  // is disabled.
  if (!tutorialAllowsClose && !closeAllowed) {
    LogBackNotAllowed();
    return;
  }
  if (Closed()) return;
  PlaySound(kiv::String(kCloseSound));
  Close();
}

// Runs again on every language change, so its steps must bear repeating: texts are simply set anew
// and the rows are bound once.
void GS_PopUpMissionInfo::BuildUi() {
  GS_PopUp::BuildUi();
  const WidgetContainer* scene = Scene().get();
  playButton = FindAs<ButtonContainer>(scene, "btn_play");
  closeButton = FindAs<ButtonContainer>(scene, "btn_close");
  const LevelDefinition* level = CurrentMission(missionNumber);
  const std::shared_ptr<WidgetContainer> content = FindAs<WidgetContainer>(scene, "mc_content");
  panel.Bind(content);
  panel.FillMissionTitle(missionNumber);
  if (level) panel.FillLevelKind(level->levelType, level->loopsCount);
  if (panel.location && level && level->location) {
    // A location named "harbor" gives "$STR_harbor_NAME", then "$STR_HARBOR_NAME"; the
    // upper-casing covers the whole key.
    const kiv::String key = kiv::SafeFormat("$STR_%s_NAME", level->location->name.CStr());
    panel.location->SetText(key.ToUpper());
  }

  const std::shared_ptr<WidgetContainer> objectives = FindAs<WidgetContainer>(content.get(), "mc_objectives");
  // The flag is set only when the objectives container exists; rebinding would append a second set
  // of rows for the same widgets.
  if (!rowsBound_ && objectives) {
    rowsBound_ = true;
    for (std::int32_t i = 0;; ++i) {
      const std::string name = "objective_" + std::to_string(i);
      const std::shared_ptr<WidgetContainer> container = FindAs<WidgetContainer>(objectives.get(), name.c_str());
      // The first gap ends the search: with objective_0, objective_1 and objective_3 only two rows
      // are bound.
      if (!container) break;
      // Container names count from 0, the number given to the row from 1: "objective_0" gets 1.
      goalRows.emplace_back().Bind(container, i + 1);
    }
  }

  FillHint(level ? level->missionHint : kNoHint);

  // Only as many rows as both the goals and the containers allow; a container without a goal is
  // not shown.
  const MissionManager* missions = MissionManager::Instance();
  const MissionState* state = missions ? missions->GetMissionState(missionNumber) : nullptr;
  const std::uint64_t earned = state ? state->stars : 0;
  const std::size_t goals = level ? level->starGoalCount : 0;
  for (std::size_t i = 0; i < goalRows.size(); ++i) {
    MissionGoalRow& row = goalRows[i];
    if (i >= goals) {
      ShowWidget(row.item, false);
      continue;
    }
    ShowWidget(row.item, true);
    // Bit i stands for goal i: with earned = 5 (binary 101) the goals 0 and 2 are marked and goal
    // 1 is not.
    ShowWidget(row.completedMark, (earned >> i & 1u) != 0);
    // level cannot be null here, since without it goals is 0 and each row has taken the branch
    // above.
    row.SetGoal(level->starGoals[i]);
  }

  // Evaluated per build, so a chapter completed while the pop-up is open counts only after the
  // next one.
  tutorialAllowsClose = playButton ? GS_LevelSelect::IsChapterCompleted(GS_LevelSelect::kBuddyUseChapter) : true;
  if (closeButton) closeButton->SetEnabled(tutorialAllowsClose || closeAllowed);
}

void GS_PopUpMissionInfo::FillHint(std::int32_t hint) {
  const std::shared_ptr<WidgetContainer> content = FindAs<WidgetContainer>(Scene().get(), "mc_content");
  const std::shared_ptr<WidgetContainer> type = FindAs<WidgetContainer>(content.get(), "mc_character_type");
  if (!type) return;
  const std::shared_ptr<LabelWidget> text = FindAs<LabelWidget>(type.get(), "txt_hint");
  const std::shared_ptr<MarginContainer> iconBox = FindAs<MarginContainer>(type.get(), "mc_icon");
  const std::shared_ptr<MarginContainer> typeBox = FindAs<MarginContainer>(type.get(), "mc_type");
  const std::shared_ptr<MovieWidget> icon = FindAs<MovieWidget>(iconBox.get(), "m1");
  const std::shared_ptr<MovieWidget> typeIcon = FindAs<MovieWidget>(typeBox.get(), "m1");
  // Everything is hidden before the range check, so an unknown hint leaves no text or icon from an
  // earlier build.
  ShowWidget(text, false);
  ShowWidget(icon, false);
  ShowWidget(typeIcon, false);
  if (hint < 0 || hint >= static_cast<std::int32_t>(kCharacterTypeNames.size())) return;
  const kiv::String typeName(kCharacterTypeNames[static_cast<std::size_t>(hint)]);
  if (text) {
    // Both texts come from the text files: the checked formatter fills the one with the other.
    const kiv::String typeKey = kiv::SafeFormat("STR_MISSION_HINT_%s", typeName.ToUpper().CStr());
    // For a type named "tank" the key is "STR_MISSION_HINT_TANK"; its text is then put into the
    // "STR_MISSION_HINT" sentence.
    text->SetText(hud_text::Format("STR_MISSION_HINT", hud_text::Lookup(typeKey.CStr()).CStr()));
    ShowWidget(text, true);
  }
  if (typeIcon) {
    // The sprite path needs the lower-case name, unlike the text key: "tank" ends in
    // "mov_icon_type_tank".
    const std::string lower = typeName.ToLower().CStr();
    const kiv::String path = kiv::SafeFormat("Sprites/ui_main_color_02/mov_icon_type_%s", lower.c_str());
    if (GUIManager* gui = GUIManager::Instance()) {
      mirel::Path parsed;
      parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
      typeIcon->SetMovie(gui->loader.GetSprite(parsed));
    }
  }
  ShowWidget(icon, true);
  ShowWidget(typeIcon, true);
}
