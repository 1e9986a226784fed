// The HUD's counters: timer, boss life bar, lap texts, rings bank, two-label counter, the
// device-variant lookup and the mission progress slider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GUI/HUD/GameModeGUIBase.h"
#include "GUI/HUD/HudWidgets.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "core/PlatformConfig.h"
#include "HudTree.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "testkit/GuiFixture.h"
#include "testkit/MountedDir.h"
#include "testkit/TextsWriter.h"
#include "text/Locale.h"

namespace {

using hud_test::Get;
using hud_test::Make;

// Reads a label's current text by widget name. Get dereferences what it finds and casts it without
// a check, so the name must belong to a LabelWidget below the root; a misspelt name is not
// reported as a failed expectation.
std::string Text(const WidgetContainer& root, const char* label) {
  return std::string(Get<LabelWidget>(root, label).GetText().View());
}

// The GUI over the fake driver in a mounted folder, where the tests write the languages' texts.
class HudWidgetsTest : public testkit::MountedDirTest {
 protected:
  // Writes "<language>.texts" with the entries and switches to that language.
  void Texts(const char* language, std::initializer_list<std::pair<const char*, const char*>> entries) {
    // The file has to be written before SetLocale runs, since the switch is what brings the new
    // texts in. The lap text test rewrites "en.texts" and switches to "en" again for each case, so
    // the call must also take up new texts when the language stays the same.
    testkit::TextsWriter writer;
    for (const auto& [key, text] : entries) writer.Add(key, text);
    File(std::string(language) + ".texts", writer.Bytes());
    objects_.localization->SetLocale(kiv::Locale::Parse(language), true, true);
  }

  // Members are built in this order and destroyed in reverse, so the fake video exists before the
  // GUI objects and outlives them. The gui_ reference is bound last, to a member of objects_.
  testkit::FakeVideo video_;
  testkit::GuiObjects objects_;
  GUIManager& gui_ = objects_.gui;
};

// The text comes from whole seconds, with the remainder dropped: 61500 ms is 61 s and reads 01:01.
// The red limit is inclusive and uses the same whole seconds, so with redSeconds at 10 a time of
// 10900 ms counts as 10 and is red, while 11000 ms is not. Minutes do not roll over into hours:
// 6000000 ms reads 100:00.
TEST_F(HudWidgetsTest, TheTimerReadsMinutesAndSecondsAndTurnsRedAtTheRedSeconds) {
  const auto root = Make<StackContainer>(
      "mc_timer", {Make<StackContainer>("mc_timer_normal", {Make<LabelWidget>("txt_timer_normal")}),
                   Make<StackContainer>("mc_txt_timer_red",
                                        {Make<LabelWidget>("txt_timer_red"), Make<SequenceContainer>("sc_timer_red")}),
                   Make<StackContainer>("mc_timer_frozen", {Make<LabelWidget>("txt_timer_frozen")})});
  HudTimer timer;
  timer.redSeconds = 10;
  timer.Bind(root);
  // Binding alone must leave the blink sequence cycled and reversed; no Refresh has run yet.
  EXPECT_TRUE(timer.redBlink->IsCycled());
  EXPECT_TRUE(timer.redBlink->IsReversed());
  struct Case {
    std::int32_t ms;
    bool frozen;
    const char* label;  // the label that shows the text
    const char* text;
    bool redShown;
  } cases[] = {
      {61500, false, "txt_timer_normal", "01:01", false},    {10900, false, "txt_timer_red", "00:10", true},
      {11000, false, "txt_timer_normal", "00:11", false},    {0, false, "txt_timer_red", "00:00", true},
      {6000000, false, "txt_timer_normal", "100:00", false}, {45000, true, "txt_timer_frozen", "00:45", false},
  };
  // One timer goes through all the rows, so each Refresh must also undo the look left by the row
  // before, such as going from red at 0 ms back to normal at 100 minutes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    timer.displayMs = c.ms;
    timer.Refresh(c.frozen);
    EXPECT_EQ(Text(*root, c.label), c.text);
    EXPECT_EQ(Get<Widget>(*root, "mc_timer_frozen").IsVisible(), c.frozen);
    EXPECT_EQ(Get<Widget>(*root, "mc_timer_normal").IsVisible(), !c.frozen);
    // The choice between red and normal is checked only while the timer runs. When it is frozen,
    // the frozen group takes the place of the normal one and the state of these two labels is left
    // open.
    if (!c.frozen) {
      EXPECT_EQ(Get<Widget>(*root, "txt_timer_red").IsVisible(), c.redShown);
      EXPECT_EQ(Get<Widget>(*root, "txt_timer_normal").IsVisible(), !c.redShown);
    }
  }
}

// The labels life_1 and life_2 act as patterns for a full and a lost life: Rebuild fills the grid
// with new labels carrying one text or the other. The first argument is the lives left and the
// second is the total, so Rebuild(3, 5) gives three full ones followed by two lost ones.
TEST_F(HudWidgetsTest, TheBossBarShowsOneLifePerLifeAndRebuildsWhollyAfterALoss) {
  const auto root = Make<StackContainer>(
      "hc_boss_bar",
      {Make<StackContainer>("arc_deco_left"), Make<StackContainer>("mc_life", {Make<GridContainer>("gc_1")}),
       Make<StackContainer>("arc_deco_right"), Make<LabelWidget>("life_1"), Make<LabelWidget>("life_2")});
  Get<LabelWidget>(*root, "life_1").SetText(kiv::String("full"));
  Get<LabelWidget>(*root, "life_2").SetText(kiv::String("lost"));
  BossLifeBar bar;
  bar.Bind(root);
  EXPECT_FALSE(Get<Widget>(*root, "life_2").IsVisible());
  const auto& grid = Get<GridContainer>(*root, "gc_1");
  // Turns the grid into a string, F for a label with the full text and L for anything else. It
  // also checks that the names count up from boss_life_0, which would fail if labels from an
  // earlier Rebuild stayed in front of the new ones.
  const auto kinds = [&] {
    std::string shown;
    for (std::uint32_t i = 0; i < grid.GetChildCount(); ++i) {
      const auto* life = static_cast<const LabelWidget*>(grid.GetChildAt(i).get());
      EXPECT_EQ(std::string(life->GetName().View()), "boss_life_" + std::to_string(i));
      shown += life->GetText() == kiv::String("full") ? 'F' : 'L';
    }
    return shown;
  };
  bar.Rebuild(5, 5);  // no boss fights
  EXPECT_EQ(kinds(), "FFFFF");
  bar.Rebuild(3, 5);
  EXPECT_EQ(kinds(), "FFFLL");
  EXPECT_EQ(grid.GetColumnCount(), 5u);
  // The stretch factors of the bar and its two decorations share out 100: with five lives the bar
  // takes 7.5, which leaves 92.5, or 46.25 for each side.
  EXPECT_FLOAT_EQ(Get<Widget>(*root, "mc_life").GetStretchFactor(), 7.5f);
  EXPECT_FLOAT_EQ(Get<Widget>(*root, "arc_deco_left").GetStretchFactor(), 46.25f);
  bar.Rebuild(2, 5);
  EXPECT_EQ(kinds(), "FFLLL");
  bar.Rebuild(0, 0);
  EXPECT_EQ(kinds(), "");
  // With no lives the grid is empty but still keeps one column, so the column count never follows
  // the total down to zero.
  EXPECT_EQ(grid.GetColumnCount(), 1u);
}

TEST_F(HudWidgetsTest, TheLapsReadAtMostTheLoopCountAndSwapInArabic) {
  const auto root = Make<StackContainer>(
      "mc_distance",
      {Make<StackContainer>("mc_marker", {Make<SliderWidget>("slider_progress")}),
       Make<StackContainer>(
           "hc_bg", {Make<StackContainer>("mc_line"), Make<StackContainer>("mc_distance_circle"),
                     Make<StackContainer>(
                         "mc_mission_type",
                         {Make<StackContainer>("mission_type_finite"), Make<StackContainer>("mission_type_looped"),
                          Make<StackContainer>("mission_type_infinite"), Make<LabelWidget>("tc_laps")})}),
       Make<StackContainer>("mc_meters",
                            {Make<LabelWidget>("distance_text"), Make<LabelWidget>("distance_text_boosted")})});
  root->SetSize({100, 50});
  MissionDistanceWidget panel;
  panel.Bind(root);
  panel.SetMissionType(1);
  gui_.SetRoot(root);
  gui_.Update(0);
  EXPECT_TRUE(Get<Widget>(*root, "mission_type_looped").IsVisible());
  EXPECT_FALSE(Get<Widget>(*root, "mission_type_finite").IsVisible());
  // The slider shows the distance over the length, 120 / 480 = 0.25. No texts have been written
  // yet, so only the slider is checked here.
  panel.Update(120.0f, 0.0f, 480.0f, 3, 5);
  EXPECT_FLOAT_EQ(panel.slider->GetValue(), 0.25f);
  Texts("en", {{"STR_FORMAT_X_OUT_OF_Y", "%d/%d"}, {"STR_FORMAT_COUNTER_METERS", "%sm"}});
  // The figures are the same as before, but the formats now exist. The labels must therefore be
  // filled again even though no number has changed. Lap 5 of 3 is cut to the total and reads 3/3.
  panel.Update(120.0f, 0.0f, 480.0f, 3, 5);
  EXPECT_EQ(Text(*root, "tc_laps"), "3/3");
  EXPECT_EQ(Text(*root, "distance_text"), "120m");
  panel.Update(120.0f, 0.0f, 480.0f, 3, 0);
  EXPECT_EQ(Text(*root, "tc_laps"), "1/3") << "a lap counter below 2 counts as the first lap";
  // The format is the same as the English one, so the changed order comes from the arguments: lap
  // 2 of 3 is passed total first and reads 3/2. The metres have no entry in this language and are
  // not checked.
  Texts("ar", {{"STR_FORMAT_X_OUT_OF_Y", "%d/%d"}});
  panel.Update(120.0f, 0.0f, 480.0f, 3, 2);
  EXPECT_EQ(Text(*root, "tc_laps"), "3/2");
}

// Before bonus mode the slider follows the first argument, 50 / 100 = 0.5. Afterwards it follows
// the second over the third, 20 / 80 = 0.25, and the first argument, 90, must affect neither the
// slider nor the metres text.
TEST_F(HudWidgetsTest, InTheBonusLevelTheSliderFollowsTheFlownDistanceAndTheMetresKeepTheirText) {
  const auto root = Make<StackContainer>(
      "mc_distance", {Make<StackContainer>("mc_marker", {Make<SliderWidget>("slider_progress")}),
                      Make<StackContainer>("mc_meters", {Make<LabelWidget>("distance_text"),
                                                         Make<LabelWidget>("distance_text_boosted")})});
  MissionDistanceWidget panel;
  panel.Bind(root);
  panel.SetMissionType(0);
  panel.Update(50.0f, 0.0f, 100.0f, 0, 0);
  EXPECT_FLOAT_EQ(panel.slider->GetValue(), 0.5f);
  const std::string before = Text(*root, "distance_text");
  panel.EnterBonusMode();
  EXPECT_FALSE(Get<Widget>(*root, "distance_text").IsVisible());
  EXPECT_FALSE(Get<Widget>(*root, "distance_text_boosted").IsVisible());
  panel.Update(90.0f, 20.0f, 80.0f, 0, 0);
  EXPECT_FLOAT_EQ(panel.slider->GetValue(), 0.25f);
  EXPECT_EQ(Text(*root, "distance_text"), before);
  // 200 / 80 would be 2.5, so the slider is held at its end of 1.
  panel.Update(90.0f, 200.0f, 80.0f, 0, 0);
  EXPECT_FLOAT_EQ(panel.slider->GetValue(), 1.0f);
  panel.Update(90.0f, 20.0f, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(panel.slider->GetValue(), 1.0f) << "a section without length shows the whole way";
}

// The shown number moves evenly from fromValue to the target over 1000 ms. SetValue starts a count
// and shows its starting number at once, and Update adds the elapsed milliseconds.
TEST_F(HudWidgetsTest, TheRingsBankCountsOverASecondAndASecondBankingStartsFromTheFirstTarget) {
  const auto hudRoot = Make<StackContainer>(
      "sc_hud", {Make<SequenceContainer>("sc_rings_bank",
                                         {Make<SequenceContainer>("sc_hide"),
                                          Make<MarginContainer>("mc_rings_bank", {Make<LabelWidget>("txt_value")})})});
  hudRoot->SetSize({100, 100});
  gui_.SetRoot(hudRoot);
  RingsBankWidget bank;
  bank.Bind(hudRoot);
  gui_.Update(0);
  bank.SetValue(100);
  EXPECT_EQ(Text(*hudRoot, "txt_value"), "0");
  bank.Update(500);
  EXPECT_EQ(Text(*hudRoot, "txt_value"), "50");
  // The count stands at 50 here, yet the new one starts from 100, the target of the count it
  // interrupts, so the text jumps ahead. A quarter of a second later it reads 100 + (200 - 100) *
  // 0.25 = 125.
  bank.SetValue(200);  // banked again before the count ended
  EXPECT_EQ(bank.fromValue, 100u);
  EXPECT_EQ(Text(*hudRoot, "txt_value"), "100");
  bank.Update(250);
  EXPECT_EQ(Text(*hudRoot, "txt_value"), "125");
  // A step far beyond the end stops at the target, and the elapsed time is held at 1000 instead of
  // growing to 5250.
  bank.Update(5000);
  EXPECT_EQ(Text(*hudRoot, "txt_value"), "200");
  EXPECT_EQ(bank.elapsedMs, 1000u);
}

// The number is written to both labels whichever one is visible, so a change of boost only has to
// switch visibility. An inactive counter hides both labels, even when it is boosted.
TEST_F(HudWidgetsTest, TheTwoLabelCounterShowsTheLookOfItsBoostAndItsNumberInBoth) {
  const auto root = Make<StackContainer>("mc_rings_collected",
                                         {Make<LabelWidget>("txt_value"), Make<LabelWidget>("txt_value_boosted")});
  DualLabel counter;
  counter.Bind(root);
  counter.SetNumber(42);
  EXPECT_EQ(Text(*root, "txt_value"), "42");
  EXPECT_EQ(Text(*root, "txt_value_boosted"), "42");
  struct Case {
    bool active, boosted, plain, boostedShown;
  } cases[] = {
      {true, false, true, false}, {true, true, false, true}, {false, true, false, false}, {false, false, false, false}};
  for (const Case& c : cases) {
    counter.SetActive(c.active);
    counter.SetBoosted(c.boosted);
    EXPECT_EQ(counter.value->IsVisible(), c.plain);
    EXPECT_EQ(counter.valueBoosted->IsVisible(), c.boostedShown);
  }
}

// The lookup does more than search: when it accepts a twin as a candidate, it hides whichever of
// the pair the device does not use. A twin of the wrong type for the margin request is no
// candidate, so the plain widget is returned and both keep their visibility.
TEST_F(HudWidgetsTest, TheDeviceVariantIsUsedOnlyOnNotchedPhonesAndTheOtherTwinHidden) {
  struct Case {
    const char* what;
    bool twin, notched, margin, twinIsMargin;
    const char* found;  // name of the answer, "" for none
    bool plainShown, twinShown;
  } cases[] = {
      {"no twin", false, false, false, false, "mc_x", true, true},
      {"twin, plain phone", true, false, false, false, "mc_x", true, false},
      {"twin, notched phone", true, true, false, false, "mc_x_iphonex", false, true},
      {"margin wanted, twin is not one", true, true, true, false, "mc_x", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tree is built anew for each case because the lookup changes visibility, which would
    // otherwise carry over into the next case.
    const auto plain = Make<MarginContainer>("mc_x");
    std::shared_ptr<Widget> twin;
    if (c.twin) {
      twin = c.twinIsMargin ? std::static_pointer_cast<Widget>(Make<MarginContainer>("mc_x_iphonex"))
                            : std::static_pointer_cast<Widget>(Make<StackContainer>("mc_x_iphonex"));
    }
    const auto root = Make<StackContainer>("root", {plain});
    if (twin) root->AddChild(twin);
    const std::shared_ptr<Widget> found = FindChildForDevice("mc_x", root.get(), c.notched, c.margin);
    EXPECT_EQ(found ? std::string(found->GetName().View()) : std::string(), c.found);
    EXPECT_EQ(plain->IsVisible(), c.plainShown);
    if (twin) {
      EXPECT_EQ(twin->IsVisible(), c.twinShown);
    }
  }
  // On this platform no phone has a notch.
  const auto root = Make<StackContainer>("root", {Make<StackContainer>("mc_x"), Make<StackContainer>("mc_x_iphonex")});
  EXPECT_EQ(std::string(FindChildForDevice("mc_x", root.get())->GetName().View()), "mc_x");
  EXPECT_FALSE(Get<Widget>(*root, "mc_x_iphonex").IsVisible());
}

// Lap 2 of 3 is passed each time. Numbered placeholders let a translation reorder the values, so
// "%2$d/%1$d" reads 3/2. A format that does not fit two numbers is shown unchanged, with nothing
// filled in.
TEST_F(HudWidgetsTest, TheLapTextIsFilledByTheCheckedFormatterNeverAsAPrintfFormat) {
  const auto root = Make<StackContainer>("mc_lap_counter", {Make<LabelWidget>("txt_value")});
  LapLabel lap;
  lap.Bind(root);
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"Lap %d of %d", "Lap 2 of 3"},
      {"%2$d/%1$d", "3/2"},
      {"Lap %s of %n", "Lap %s of %n"},  // refused: a text for a number and %n; shown as it stands
      {"%d %d %d", "%d %d %d"},          // refused: a value missing
  };
  for (const Case& c : cases) {
    Texts("en", {{"STR_FORMAT_LAP_X_OUT_OF_Y", c.format}});
    GameHud::SetLapText(lap, 2, 3);
    EXPECT_EQ(Text(*root, "txt_value"), c.text) << c.format;
  }
}

}  // namespace

namespace {

TEST_F(HudWidgetsTest, TheNotchSwitchPicksTheNotchedTwinsOfContainersAndButtons) {
  kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  // The configuration is a single object shared by the whole process, so the old value is put back
  // at the end for the tests that follow. An ASSERT in the loop would return from the test at once
  // and skip that step, which is why the checks use EXPECT.
  const bool saved = config.notchedPhone;
  for (const bool notched : {false, true}) {
    SCOPED_TRACE(notched);
    config.notchedPhone = notched;
    const auto root =
        Make<StackContainer>("root", {Make<StackContainer>("mc_x"), Make<StackContainer>("mc_x_iphonex"),
                                      Make<ButtonContainer>("btn_x"), Make<ButtonContainer>("btn_x_iphonex"),
                                      Make<StackContainer>("btn_y"), Make<StackContainer>("btn_y_iphonex")});
    const char* container = notched ? "mc_x_iphonex" : "mc_x";
    const char* button = notched ? "btn_x_iphonex" : "btn_x";
    // Without an explicit flag the lookup takes its answer from notchedPhone at the time of the
    // call, so setting the field just before is enough.
    EXPECT_EQ(std::string(FindChildForDevice("mc_x", root.get())->GetName().View()), container);
    EXPECT_EQ(std::string(ApplyDeviceLayout("btn_x", root.get())->GetName().View()), button);
    EXPECT_FALSE(Get<Widget>(*root, notched ? "btn_x" : "btn_x_iphonex").IsVisible());
    EXPECT_TRUE(Get<Widget>(*root, button).IsVisible());
    // Only buttons count: plain containers of those names are not taken and stay as they are.
    EXPECT_EQ(ApplyDeviceLayout("btn_y", root.get()), nullptr);
    EXPECT_TRUE(Get<Widget>(*root, "btn_y").IsVisible());
    EXPECT_TRUE(Get<Widget>(*root, "btn_y_iphonex").IsVisible());
  }
  config.notchedPhone = saved;
}

// The panel moves its content between two sequences: the one that holds the content is the one
// that plays. Bind clears the value, hides the root and pauses both sequences but leaves the
// content directly under the root; the content moves only with PlayIn.
TEST_F(HudWidgetsTest, ASlidePanelAlternatesInAndOutUntilReset) {
  const auto in = Make<SequenceContainer>("sc_in"), out = Make<SequenceContainer>("sc_out");
  in->SetDuration(100);
  out->SetDuration(60);
  const auto content = Make<StackContainer>("content");
  const auto root = Make<StackContainer>("panel", {in, out, content});
  HudSlidePanel panel;
  panel.value = 7;
  panel.Bind(root);
  EXPECT_EQ(panel.value, 0);
  EXPECT_FALSE(root->IsVisible());
  // ASSERT stops the test here if binding did not find the sequences, as the rest of the test
  // depends on the panel driving exactly these two.
  ASSERT_EQ(panel.in, in);
  ASSERT_EQ(panel.out, out);
  EXPECT_EQ(content->GetParentPointer(), root.get());
  EXPECT_TRUE(in->IsPaused());
  EXPECT_TRUE(out->IsPaused());

  panel.PlayIn();
  EXPECT_EQ(content->GetParentPointer(), in.get());
  EXPECT_FALSE(in->IsPaused());
  // The end of each hands the content to the other, which plays from its start.
  std::vector<const WidgetContainer*> holders{content->GetParentPointer()};
  // Fifty frames of 10 ms make 500 ms. One round takes 100 ms in and 60 ms out, so about three
  // rounds fit, and at least five recorded holders leaves some slack for the handovers. A holder
  // is recorded only when it changes.
  for (int frame = 0; frame < 50; ++frame) {
    root->Update(10);
    if (content->GetParentPointer() != holders.back()) holders.push_back(content->GetParentPointer());
    const SequenceContainer* playing = content->GetParentPointer() == in.get() ? in.get() : out.get();
    EXPECT_FALSE(playing->IsPaused());
  }
  ASSERT_GE(holders.size(), 5u);
  // The list starts with the in sequence, so even places must be in and odd ones out; two
  // handovers in a row to the same side would break the pattern.
  for (std::size_t i = 0; i < holders.size(); ++i)
    EXPECT_EQ(holders[i], i % 2 == 0 ? static_cast<const WidgetContainer*>(in.get()) : out.get()) << i;
  panel.Reset();
  EXPECT_EQ(content->GetParentPointer(), root.get());
  EXPECT_TRUE(in->IsPaused());
  EXPECT_TRUE(out->IsPaused());
  // 500 ms is longer than both sequences together, so a handover still pending after the reset
  // would show up here.
  root->Update(500);
  EXPECT_EQ(content->GetParentPointer(), root.get()) << "stays put once reset";

  // Parts that are missing are skipped; no root: nothing but the value.
  HudSlidePanel bare;
  bare.value = 3;
  bare.Bind(nullptr);
  EXPECT_EQ(bare.value, 0);
  bare.PlayIn();
  bare.Reset();
  const auto lone = Make<StackContainer>("panel", {Make<StackContainer>("content")});
  HudSlidePanel partial;
  partial.Bind(lone);
  // With neither sequence in the tree there is nothing to move the content into, so it stays under
  // its own root.
  partial.PlayIn();
  EXPECT_EQ(Get<Widget>(*lone, "content").GetParentPointer(), lone.get());
}

TEST_F(HudWidgetsTest, ABoosterButtonsIconReachesTheTypeIconOfEveryLook) {
  BoosterSlotButton slot;
  slot.SetIcon(kiv::String("Sprites/none"));  // before binding: nothing
  const auto movie = Make<MovieWidget>("type_icon");
  const auto root = Make<StackContainer>("slot", {Make<ButtonWidget>("btn_booster"), Make<LabelWidget>("txt_count"),
                                                  Make<StackContainer>("look", {movie})});
  slot.Bind(root);
  ASSERT_NE(slot.button, nullptr);
  // The movie gets values other than the expected ones first, so the checks prove that SetIcon
  // wrote the empty sprite and did not just find untouched defaults.
  movie->GetMovie().movie = 5;
  movie->GetMovie().colour = 0x11223344u;
  slot.SetIcon(kiv::String());  // an empty path: the empty sprite
  EXPECT_EQ(movie->GetMovie().movie, 0u);
  EXPECT_EQ(movie->GetMovie().colour, 0xFFFFFFFFu);
  EXPECT_EQ(movie->GetMovie().bank, nullptr);
}

// A slot whose button has a default and a pressed look, each with its own type icon: setting the
// type reaches both looks, and a later type replaces the icon in both.
TEST_F(HudWidgetsTest, EveryStateVisualOfABoosterSlotShowsItsTypeIcon) {
  // Both movies have the same name, and a lookup by name returns a single widget, so the test
  // keeps its own pointers to reach each of them.
  const auto normal = Make<MovieWidget>("type_icon");
  const auto pressed = Make<MovieWidget>("type_icon");
  const auto root = Make<StackContainer>(
      "slot", {Make<ButtonWidget>("btn_booster"), Make<LabelWidget>("txt_count"),
               Make<StackContainer>("default", {normal}), Make<StackContainer>("pressed", {pressed})});
  BoosterSlotButton slot;
  slot.Bind(root);
  ASSERT_NE(slot.button, nullptr);
  for (const auto& movie : {normal, pressed}) {
    movie->GetMovie().movie = 5;
    movie->GetMovie().colour = 0x11223344u;
  }
  // One call must reach both looks; an implementation that stops at the first type_icon would
  // leave the other movie at 5.
  slot.SetIcon(kiv::String());
  for (const auto& movie : {normal, pressed}) {
    EXPECT_EQ(movie->GetMovie().movie, 0u);
    EXPECT_EQ(movie->GetMovie().colour, 0xFFFFFFFFu);
  }
}

}  // namespace
