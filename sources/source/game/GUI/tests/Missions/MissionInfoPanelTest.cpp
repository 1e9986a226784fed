// The mission panel: which widgets it binds, its texts from the text table and the level-kind marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../HUD/HudTree.h"
#include "GUI/Missions/MissionInfoPanel.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "testkit/GuiFixture.h"
#include "testkit/MountedDir.h"
#include "testkit/TextsWriter.h"
#include "text/Locale.h"

namespace {

using hud_test::Make;

// The order matters: the test of the level kinds collects the visible marks in this order, so its
// expected lists must follow it.
const char* const kMarks[] = {"m_finite",   "m_infinite",   "m_looped",   "m_boss",  "txt_laps",
                              "txt_finite", "txt_infinite", "txt_looped", "txt_boss"};

// Without the level info the scene lacks both name labels and both level type containers, while
// captions, location, description and marks remain.
std::shared_ptr<StackContainer> Scene(bool withLevelInfo = true) {
  auto kinds = Make<StackContainer>("mc_kinds");
  for (const char* name : kMarks) {
    // The first letter decides the widget: "m_boss" becomes a movie and "txt_boss" a label. A new
    // mark has to keep to this naming.
    if (name[0] == 'm')
      kinds->AddChild(Make<MovieWidget>(name));
    else
      kinds->AddChild(Make<LabelWidget>(name));
  }
  auto root = Make<StackContainer>(
      "mc_content", {Make<LabelWidget>("txt_caption"), Make<LabelWidget>("txt_caption_1"),
                     Make<LabelWidget>("txt_location"), Make<TextAreaWidget>("txt_level_description"), kinds});
  if (withLevelInfo)
    root->AddChild(Make<StackContainer>(
        "mc_level_info", {Make<LabelWidget>("txt_level_name"), Make<LabelWidget>("txt_level_name_1"),
                          Make<StackContainer>("mc_level_type"), Make<StackContainer>("mc_txt_level_type")}));
  return root;
}

// Follows the pointer without a check, so the label must have been bound or found.
std::string Text(const std::shared_ptr<LabelWidget>& label) { return std::string(label->GetText().View()); }

class MissionInfoPanelTest : public testkit::MountedDirTest {
 protected:
  MissionInfoPanelTest() {
    testkit::TextsWriter writer;
    // The number replaces the "%d", so mission 7 reads "MISSION 7".
    writer.Add("STR_FORMAT_MISSION_NUMBER", "MISSION %d");
    writer.Add("STR_MISSION_NAME_7", "Seven Falls");
    writer.Add("STR_MISSION_DESC_7", "Run down the falls.");
    File("en.texts", writer.Bytes());
    // Set after the table is written, since the texts are read when the locale is set.
    objects_.localization->SetLocale(kiv::Locale::Parse("en"), true, true);
  }

  testkit::FakeVideo video_;
  testkit::GuiObjects objects_;
};

TEST_F(MissionInfoPanelTest, TheTitleFillsCaptionsNameAndDescription) {
  MissionInfoPanel panel;
  panel.Bind(Scene());
  // Stops the test here when a widget was not found, before the location is read below.
  ASSERT_TRUE(panel.location && panel.levelType && panel.levelTypeText);
  panel.FillMissionTitle(7);
  EXPECT_EQ(Text(panel.caption), "MISSION 7");
  EXPECT_EQ(Text(panel.caption2), "MISSION 7");
  EXPECT_EQ(Text(panel.levelName), "Seven Falls");
  EXPECT_EQ(Text(panel.levelName2), "Seven Falls");
  EXPECT_EQ(std::string(panel.description->GetText().View()), "Run down the falls.");
  EXPECT_EQ(Text(panel.location), "") << "the owner writes the location";
}

TEST_F(MissionInfoPanelTest, ASceneWithoutLevelInfoKeepsCaptionAndDescriptionAndTheEarlierNameLabels) {
  MissionInfoPanel panel;
  panel.Bind(Scene(false));
  EXPECT_EQ(panel.levelName, nullptr);
  // The name labels are null at this point, so filling the title must skip them and still write
  // the rest.
  panel.FillMissionTitle(7);
  EXPECT_EQ(Text(panel.caption), "MISSION 7");
  EXPECT_EQ(std::string(panel.description->GetText().View()), "Run down the falls.");

  // Rebinding to a scene without the level info keeps the name labels found before.
  MissionInfoPanel twice;
  twice.Bind(Scene());
  // The copy keeps the earlier label alive, so the comparison below cannot match a new label that
  // happens to take the same address.
  const auto name = twice.levelName;
  const auto other = Scene(false);
  twice.Bind(other);
  EXPECT_EQ(twice.levelName, name);
  // The caption moves on to the new scene while the name label stays with the old one: each field
  // changes only when the new scene has its widget.
  EXPECT_EQ(twice.caption, std::static_pointer_cast<LabelWidget>(other->FindDescendant(kiv::String("txt_caption"))));
}

TEST_F(MissionInfoPanelTest, AnEmptyRootLeavesEveryFieldAndFillsNothing) {
  MissionInfoPanel panel;
  // Held here as well, so the widgets can still be inspected after the panel has let go of its
  // root.
  const auto scene = Scene();
  panel.Bind(scene);
  panel.Bind(nullptr);
  EXPECT_EQ(panel.root, nullptr);
  ASSERT_NE(panel.caption, nullptr) << "the other fields stay";
  // The caption is still bound, but with a null root both fill calls must leave the widgets alone.
  panel.FillMissionTitle(7);
  panel.FillLevelKind(1, 3);
  EXPECT_EQ(Text(panel.caption), "");
  EXPECT_EQ(Text(std::static_pointer_cast<LabelWidget>(scene->FindDescendant(kiv::String("txt_laps")))), "");
  // Kind 1 would have hidden this mark, so its being visible shows that nothing was applied.
  EXPECT_TRUE(scene->FindDescendant(kiv::String("m_finite"))->IsVisible());
}

TEST_F(MissionInfoPanelTest, TheLevelKindShowsItsMarksAndHidesTheOthers) {
  // Laps are written for the looped kind alone, where 3 laps read "3". An unknown kind such as 4
  // hides all the marks and writes no laps, even when given 2.
  struct Case {
    std::int32_t kind, laps;
    std::vector<std::string> shown;
    const char* lapsText;
  } const cases[] = {
      {0, 0, {"m_finite", "txt_finite"}, ""},
      {1, 3, {"m_looped", "txt_laps", "txt_looped"}, "3"},
      {2, 0, {"m_infinite", "txt_infinite"}, ""},
      {3, 0, {"m_boss", "txt_boss"}, ""},
      {4, 2, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new scene has its marks visible, so each case proves the hiding as well and inherits
    // nothing from the case before.
    const auto scene = Scene();
    MissionInfoPanel panel;
    panel.Bind(scene);
    panel.FillLevelKind(c.kind, c.laps);
    std::vector<std::string> shown;
    for (const char* name : kMarks)
      if (scene->FindDescendant(kiv::String(name))->IsVisible()) shown.push_back(name);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Text(std::static_pointer_cast<LabelWidget>(scene->FindDescendant(kiv::String("txt_laps")))), c.lapsText);
  }
}

}  // namespace
