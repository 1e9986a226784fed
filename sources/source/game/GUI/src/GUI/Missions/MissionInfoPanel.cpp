/*
 * Writes a mission's number, name, description and level kind into the widgets of a panel. Bind
 * has to run first, since both fill methods return without a root and skip the widgets that were
 * not found. The title goes through handles kept by Bind, while the level kind's marks are looked
 * up under the root again on each call.
 */
#include "GUI/Missions/MissionInfoPanel.h"

#include "GUI/HUD/HudText.h"
#include "GUI/HUD/HudWidgets.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "text/SafeFormat.h"

void MissionInfoPanel::Bind(const std::shared_ptr<WidgetContainer>& panel) {
  root = panel;
  if (!root) return;
  const WidgetContainer* r = root.get();
  caption = hud::Find<LabelWidget>(r, "txt_caption");
  caption2 = hud::Find<LabelWidget>(r, "txt_caption_1");
  location = hud::Find<LabelWidget>(r, "txt_location");
  description = hud::Find<TextAreaWidget>(r, "txt_level_description");
  const std::shared_ptr<WidgetContainer> info = hud::Find<WidgetContainer>(r, "mc_level_info");
  // Leaving here keeps the level name and type handles of an earlier Bind, which may belong to
  // another panel.
  if (!info) return;
  levelName = hud::Find<LabelWidget>(info.get(), "txt_level_name");
  levelName2 = hud::Find<LabelWidget>(info.get(), "txt_level_name_1");
  levelType = hud::Find<WidgetContainer>(info.get(), "mc_level_type");
  levelTypeText = hud::Find<WidgetContainer>(info.get(), "mc_txt_level_type");
}

void MissionInfoPanel::FillMissionTitle(std::int32_t missionNumber) {
  if (!root) return;
  if (caption) {
    // The format comes from the text files: the checked formatter fills it.
    const kiv::String title = hud_text::Format("STR_FORMAT_MISSION_NUMBER", missionNumber);
    caption->SetText(title);
    // The second label only mirrors the first and is written just when the first exists.
    if (caption2) caption2->SetText(title);
  }
  if (levelName) {
    // The number becomes part of the text key: mission 7 looks up "STR_MISSION_NAME_7".
    const kiv::String key = kiv::SafeFormat("STR_MISSION_NAME_%d", missionNumber);
    const kiv::String name = hud_text::Lookup(key.CStr());
    levelName->SetText(name);
    if (levelName2) levelName2->SetText(name);
  }
  if (description) {
    const kiv::String key = kiv::SafeFormat("STR_MISSION_DESC_%d", missionNumber);
    description->SetText(hud_text::Lookup(key.CStr()));
  }
}

void MissionInfoPanel::FillLevelKind(std::int32_t kind, std::int32_t laps) {
  if (!root) return;
  struct Mark {
    const char* name;
    bool movie;
    std::int32_t kind;
  };
  // One kind may match several rows: a looped level shows "m_looped", "txt_laps" and "txt_looped".
  // The movie flag picks the widget type to search for, because Find gives null on a type
  // mismatch.
  static constexpr Mark kMarks[] = {
      {"m_finite", true, kFinite},        {"m_infinite", true, kInfinite},
      {"m_looped", true, kLooped},        {"m_boss", true, kBoss},
      {"txt_laps", false, kLooped},       {"txt_finite", false, kFinite},
      {"txt_infinite", false, kInfinite}, {"txt_looped", false, kLooped},
      {"txt_boss", false, kBoss},
  };
  const WidgetContainer* r = root.get();
  for (const Mark& mark : kMarks) {
    const std::shared_ptr<Widget> widget = mark.movie
                                               ? std::static_pointer_cast<Widget>(hud::Find<MovieWidget>(r, mark.name))
                                               : std::static_pointer_cast<Widget>(hud::Find<LabelWidget>(r, mark.name));
    // kTutorial matches no row, so a tutorial level hides all the marks.
    if (widget) widget->SetVisible(kind == mark.kind);
  }
  // For other kinds laps is ignored; the laps label is hidden and keeps its old text.
  if (kind == kLooped) {
    if (const std::shared_ptr<LabelWidget> lapsLabel = hud::Find<LabelWidget>(r, "txt_laps"))
      lapsLabel->SetText(kiv::SafeFormat("%d", laps));
  }
}
