// The demo data's pop-up, achievements and gacha layouts: the game's pop-ups and screens find their
// widgets in them, the panels and
// buttons take the demo world's sprites and the labels its text style, with nothing left to a
// fallback look.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Achievements/AchievementsDB.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Achievements.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/PopUps/GS_PopUpGameUpdate.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpGift.h"
#include "Inbox/Gifts/CCGift.h"
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/MemoryStream.h"
#include "testkit/ScreenHarness.h"
#include "text/LocalizationManager.h"
#include "tutorial/MgrTutorial.h"
#include "tutorial/TutorialStep.h"

namespace demodata_test {
namespace {

// The file is opened in binary mode so the bytes reach the loaders unchanged. A file that cannot
// be opened gives an empty string and no error here, so a missing file shows up later, where the
// loaded content is checked.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every widget of the tree that draws a flat colour instead of a sprite.
int FlatWidgets(const Widget* widget) {
  // A null widget counts as zero, so a result of 0 does not by itself prove that there is a tree.
  // Pair the count with a check that the scene exists.
  if (!widget) return 0;
  int count = kiv::IsKindOf<GradientWidget>(widget) ? 1 : 0;
  // A widget that is not a container ends the walk at itself; a container adds the counts of its
  // children to its own. A root holding one gradient and a nested container with two gradients
  // gives 0 + 1 + 2 = 3. The cast drops const, but the walk just reads the tree.
  if (const auto* container = kiv::Cast<WidgetContainer>(const_cast<Widget*>(widget)))
    for (std::uint32_t i = 0; i < container->GetChildCount(); ++i) count += FlatWidgets(container->GetChildAt(i).get());
  return count;
}

TEST(DemoPopUps, TheResultScreenBuildsOnTheDemoWorldsSpritesAndTextStyle) {
  const std::filesystem::path gui = std::filesystem::path(BREVANE_DEMO_DATA_DIR) / "gui";
  // Each test builds its own harness, so no sprites, layouts or screens carry over from one test
  // to the next.
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  // The shared sprites go in first, then the shared widgets, then the layout under test, and each
  // load is asserted because the later checks depend on it. The string is a named local, so its
  // bytes stay alive for the whole test even if the stream just points at them.
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  ASSERT_TRUE(h.LoadGuiFile("result_screen", Read(gui / "result_screen.bwick")));
  auto screen = std::make_shared<GS_ResultScreen>(false);
  // Queueing does not hand back a built screen; the frame that follows gives it the chance to come
  // up, so the scene and the bound widgets are read after that frame.
  h.Screens().QueueScreen(screen, 0);
  h.Frame();
  ASSERT_NE(screen->Scene(), nullptr);
  for (const auto& sequence : screen->sequences) EXPECT_NE(sequence, nullptr);
  // The exact counts also keep the two loops below from passing on empty lists.
  ASSERT_EQ(screen->grindItems.size(), 3u);
  ASSERT_EQ(screen->rewardItems.size(), 2u);
  for (const auto& item : screen->grindItems) {
    EXPECT_NE(item->inSequence, nullptr);
    EXPECT_NE(item->valueLabel, nullptr);
    EXPECT_NE(item->selectedValueLabel, nullptr);
  }
  for (const auto& item : screen->rewardItems) {
    ASSERT_NE(item->icon, nullptr);
    // The widget can exist while its picture did not resolve, so the movie inside it is checked
    // separately from the pointer above.
    EXPECT_NE(item->icon->GetMovie().Movie(), nullptr) << "the ring from the demo world's sprites";
    EXPECT_NE(item->orangeLabel, nullptr);
  }
  EXPECT_EQ(screen->goalRows.size(), 3u);
  EXPECT_NE(screen->retryButton, nullptr);
  EXPECT_NE(screen->nextButton, nullptr);
  ASSERT_NE(screen->titleLabel, nullptr);
  // The font name is the sign used here that a label took the demo's text style.
  EXPECT_EQ(screen->titleLabel->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));
  // The cast gives null for a widget of another type, so the assert below covers a wrong kind of
  // widget as well as protecting the dereference.
  const auto* face = kiv::Cast<LabelWidget>(h.Find("panel_face").get());
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->GetBackground().bank, nullptr) << "the panel shows the demo world's sprite";
  // This walks the whole scene, so one gradient anywhere in it fails the test, including in
  // widgets that are not checked by name above.
  EXPECT_EQ(FlatWidgets(screen->Scene().get()), 0) << "no fallback colour";
  // The close is requested and then given a frame to act in while the harness still exists.
  screen->RequestClose();
  h.Frame();
}

TEST(DemoPopUps, ThePopUpsBuildOnTheDemoWorldsSpritesAndTextStyle) {
  const std::filesystem::path gui = std::filesystem::path(BREVANE_DEMO_DATA_DIR) / "gui";
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  // This tells a missing or empty sprite file apart from one that the loader turns down in the
  // next step.
  ASSERT_FALSE(sprites.empty());
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  // One name serves both as the layout's name in the loader and as the file stem, so "popups"
  // reads popups.bwick. The name is streamed into the failure message because the loop shares one
  // assert.
  for (const char* file : {"popups", "cloud_save", "tutorial_popup"})
    ASSERT_TRUE(h.LoadGuiFile(file, Read(gui / (std::string(file) + ".bwick")))) << file;

  PopUpGate gate;
  // The answer is shared between the test and the pop-ups. It starts at -1, which is neither of
  // the values expected below, so a pop-up that does not write it is noticed.
  auto answer = std::make_shared<std::int32_t>(-1);
  auto question = std::make_shared<GS_PopUpConfirmation>(
      PopUpConfirmationDesc("$STR_EXIT_GAME_TITLE", "$STR_EXIT_GAME_BODY"), answer, 0);
  gate.AddPopUp(question, 0, GS_PopUp::kPopUpLayer);
  // The pop-up gets 24 frames to come up before its widgets are read and clicked. The same wait
  // after a click lets it go before the next one is added, which matters because widgets are
  // looked up by name and the pop-ups reuse names such as btn_accept and panel_face.
  h.Frames(24);
  ASSERT_TRUE(question->AcceptButton());
  ASSERT_TRUE(question->NoButton());
  ASSERT_TRUE(question->BackgroundBlocker());
  const auto* face = kiv::Cast<LabelWidget>(h.Find("panel_face").get());
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->GetBackground().bank, nullptr) << "the panel shows the demo world's sprite";
  const auto* caption = kiv::Cast<LabelWidget>(h.Find("caption").get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));
  // The button's look sits in a child per state, so the face is searched for inside the default
  // state's child and not across the whole interface, where other buttons may use the same name.
  const auto* yes = kiv::Cast<WidgetContainer>(question->AcceptButton()->GetStateChild(ButtonContainer::Default).get());
  ASSERT_NE(yes, nullptr);
  const auto* yesFace = kiv::Cast<LabelWidget>(yes->FindDescendant(kiv::String("face")).get());
  ASSERT_NE(yesFace, nullptr);
  EXPECT_NE(yesFace->GetBackground().bank, nullptr);
  EXPECT_TRUE(h.Click("btn_close"));
  // Closing the question answers 2. The restore pop-up below shares the same integer, so its
  // expected 1 can come only from a new write and not from a leftover value.
  EXPECT_EQ(*answer, 2);
  h.Frames(24);

  auto restore = std::make_shared<GS_PopUpCustomerCareRestore>(answer, true, SaveSummary());
  gate.AddPopUp(restore, 0, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  EXPECT_TRUE(h.Click("btn_optional/btn_accept"));
  EXPECT_EQ(*answer, 1);
}

TEST(DemoPopUps, TheGiftConflictUpdateAndAchievementsLayoutsFindTheirWidgetsOnTheDemoLook) {
  const std::filesystem::path gui = std::filesystem::path(BREVANE_DEMO_DATA_DIR) / "gui";
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  for (const char* file : {"popups", "cloud_save", "achievements"})
    ASSERT_TRUE(h.LoadGuiFile(file, Read(gui / (std::string(file) + ".bwick")))) << file;
  PopUpGate gate;
  // The lookup runs afresh on every call, because each pop-up in turn brings its own panel. A
  // missing face gives false instead of a crash, so the test can report it and go on.
  const auto panelHasSprite = [&h] {
    const auto* face = kiv::Cast<LabelWidget>(h.Find("panel_face").get());
    return face && face->GetBackground().bank != nullptr;
  };

  auto gift = std::make_shared<CCGift>();
  // The position of an entry decides where it is shown: the soft currency at index 0 is looked up
  // as container_0/gift_0 and the character at index 1 as container_1/gift_1.
  gift->entries = {{CCGift::kSoftCurrency, 50, kiv::String("soft")}, {CCGift::kCharacter, 1, kiv::String("Brusk")}};
  auto giftPopUp = std::make_shared<GS_PopUpGift>(gift, false);
  gate.AddPopUp(giftPopUp, 5, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  EXPECT_TRUE(panelHasSprite());
  auto* ring = kiv::Cast<LabelWidget>(h.Find("container_0/gift_0").get());
  ASSERT_NE(ring, nullptr);
  EXPECT_NE(ring->GetIcon().bank, nullptr) << "the ring's icon comes from the demo world's bank";
  auto* character = kiv::Cast<LabelWidget>(h.Find("container_1/gift_1").get());
  ASSERT_NE(character, nullptr);
  EXPECT_NE(character->GetIcon().bank, nullptr);
  EXPECT_EQ(ring->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));
  EXPECT_TRUE(h.Click("btn_accept"));
  h.Frames(24);

  auto answer = std::make_shared<std::int32_t>(-1);
  gate.AddPopUp(std::make_shared<GS_PopUpCloudSaveConflict>(answer), 38, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  EXPECT_TRUE(panelHasSprite());
  // The path picks the accept button under body_local, and that choice is reported as 1.
  EXPECT_TRUE(h.Click("body_local/btn_accept"));
  EXPECT_EQ(*answer, 1);
  h.Frames(24);

  auto update = std::make_shared<GS_PopUpGameUpdate>(false, kiv::String(), kiv::String(), false, false);
  gate.AddPopUp(update, GS_PopUpGameUpdate::kPriority, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  EXPECT_TRUE(panelHasSprite());
  // The layout is asserted before its parts are read through the pointer.
  ASSERT_NE(update->Layout(), nullptr);
  EXPECT_NE(update->Layout()->Parts().notice, nullptr);
  EXPECT_NE(update->Layout()->Parts().noticeText, nullptr);
  EXPECT_NE(update->NoButton(), nullptr);
  EXPECT_TRUE(h.Click("btn_close"));
  h.Frames(24);

  // Every card of the achievements screen finds its emblems in the demo world's bank (the design
  // database names them "Sprites/ui_achievements/ach_<family>").
  std::string xml = "<root><Achievements>";
  // Three entries are written for each achievement kind, with the suffixes _0, _1 and _2. All
  // three share one icon path, which is ach_ followed by the kind's name in lower case.
  for (std::int32_t kind = 0; kind < kAchievementKindCount; ++kind) {
    std::string icon = std::string("ach_") + AchievementDefName(kind);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : icon) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int level = 0; level < 3; ++level)
      xml += std::string("<Achievement Name=\"") + AchievementDefName(kind) + "_" + std::to_string(level) +
             "\" Counter=\"10\" Reward=\"100\" Icon=\"Sprites/ui_achievements/" + icon + "\" TrackingID=\"1\"/>";
  }
  xml += "</Achievements></root>";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(xml.c_str()));
  // The screen below is given no database argument, so this one is filled before the screen is
  // made and stays in scope until the test ends.
  AchievementsDB database;
  database.LoadXml(document.child("root"));
  auto screen = std::make_shared<GS_Achievements>();
  h.Screens().QueueScreen(screen, 0);
  h.Frames(4);
  ASSERT_EQ(screen->cards.size(), 11u);
  for (const auto& [kind, card] : screen->cards) {
    // A card holds four icons, one more than the three levels written per kind above, and each of
    // them must have resolved to a bank.
    ASSERT_EQ(card->levelIcons.size(), 4u);
    for (const SpriteDesc& icon : card->levelIcons) EXPECT_NE(icon.bank, nullptr) << kind;
  }
}

TEST(DemoPopUps, TheGachaAndItsRewardPopUpBuildOnTheDemoWorldsSpritesTextStyleAndTexts) {
  const std::filesystem::path demo(BREVANE_DEMO_DATA_DIR);
  const std::filesystem::path gui = demo / "gui";
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  ASSERT_TRUE(h.LoadGuiFile("gacha", Read(gui / "gacha.bwick")));
  const std::string texts = Read(demo / "text" / "en.texts");
  auto textStream = std::make_shared<kiv::MemoryStream>(texts.data(), static_cast<std::uint32_t>(texts.size()));
  // This stream is opened by hand before the table reads it, unlike the ones passed to the widget
  // loader. The texts are loaded before any screen is built, so the labels can take their wording
  // from them.
  textStream->Open();
  h.Texts().Table().LoadFile(textStream);

  // The gacha screen: every widget it binds, the menus' top bar with the balance, the demo look.
  auto gacha = std::make_shared<GS_Gacha>();
  h.Screens().QueueScreen(gacha, 0);
  h.Frames(2);
  ASSERT_NE(gacha->Scene(), nullptr);
  // The pointers are turned into a list of flags so that one run reports every unbound widget. A
  // failure names the position in this list, counted from 0: "widget 9" is freeArea and "widget
  // 18" is btnBack. Adding an entry in the middle shifts the numbers after it.
  const bool bound[] = {
      gacha->tierGood != nullptr,      gacha->btnTierGood != nullptr,  gacha->btnTierGoodInfo != nullptr,
      gacha->tierGreat != nullptr,     gacha->btnTierGreat != nullptr, gacha->btnTierGreatInfo != nullptr,
      gacha->tierSuper != nullptr,     gacha->btnTierSuper != nullptr, gacha->btnTierSuperInfo != nullptr,
      gacha->freeArea != nullptr,      gacha->btnFree != nullptr,      gacha->countdownArea != nullptr,
      gacha->countdownText != nullptr, gacha->bonusArea != nullptr,    gacha->btnBonus != nullptr,
      gacha->bonusProgress != nullptr, gacha->bonusItems != nullptr,   gacha->bonusCounter != nullptr,
      gacha->btnBack != nullptr};
  for (std::size_t i = 0; i < std::size(bound); ++i) EXPECT_TRUE(bound[i]) << "widget " << i;
  EXPECT_NE(gacha->creditsButton, nullptr) << "the top bar shows the balance";
  EXPECT_EQ(FlatWidgets(gacha->Scene().get()), 0) << "no fallback colour";
  // The loop above reports a missing widget without stopping, so the pointer is asserted again
  // before it is used.
  ASSERT_NE(gacha->countdownText, nullptr);
  EXPECT_EQ(gacha->countdownText->GetTextStyle().GetFontName(), kiv::String("russo_one.ttf"));

  // The reward pop-up over it with one reward of each kind the list shows but the buddy card: each
  // item's picture comes from the demo world's bank, and a count reads as the demo's text has it.
  std::vector<RewardData> rewards;
  for (const std::int32_t kind :
       {RewardData::kSoftCurrencyKind, RewardData::kHardCurrencyKind, RewardData::kCharacterCardKind,
        RewardData::kEnergyKind, RewardData::kEnergyTLEKind, RewardData::kBonusEggFragmentKind}) {
    RewardData reward;
    reward.type = kind;
    // Character and amount are the same for each reward, so the kind is the one thing that differs
    // between the items.
    reward.character = 1;
    reward.amount = 3;
    rewards.push_back(reward);
  }
  PopUpGate gate;
  auto popUp = std::make_shared<GS_PopUpGachaReward>(rewards);
  gate.AddPopUp(popUp, 14, GS_PopUp::kPopUpLayer);
  h.Frames(24);
  // There must be one view per reward. Without this, a short or empty list would let the loop
  // below pass with kinds left unchecked.
  ASSERT_EQ(popUp->views.size(), rewards.size());
  EXPECT_EQ(FlatWidgets(popUp->Scene().get()), 0) << "no fallback colour";
  for (const RewardItemView& view : popUp->views) {
    SCOPED_TRACE("kind " + std::to_string(view.reward.type));
    // A view keeps its boxes indexed by kind, and the reward's own type selects the one to look
    // at.
    const auto& box = view.kinds[view.reward.type];
    ASSERT_NE(box, nullptr);
    const auto* icon = kiv::Cast<MovieWidget>(box->FindChild(kiv::String("m_icon")).get());
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->GetMovie().Movie(), nullptr) << "the kind's picture from the demo world's bank";
    ASSERT_NE(view.countLabel, nullptr);
    // The amount of 3 set above must come out as "x3", which ties this check to the demo's text
    // file loaded earlier.
    EXPECT_EQ(std::string(view.countLabel->GetText().View()), "x3");
  }
  EXPECT_TRUE(h.Click("btn_ok"));
}

// Every layout the tutorial's chapters open is in the demo data, with the widgets their steps bind,
// on the demo world's sprites: the explanation pop-ups and their bodies, the team screen's tap
// hints and the win pop-up.
TEST(DemoPopUps, EveryLayoutTheTutorialOpensIsThereWithTheWidgetsItsStepsBind) {
  const std::filesystem::path gui = std::filesystem::path(BREVANE_DEMO_DATA_DIR) / "gui";
  testkit::ScreenHarness h;
  const std::string sprites = Read(gui / "sprites.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadSprites(
      std::make_shared<kiv::MemoryStream>(sprites.data(), static_cast<std::uint32_t>(sprites.size()))));
  const std::string widgets = Read(gui / "widgets.bwick");
  ASSERT_TRUE(h.Gui().loader.LoadWidgets(
      std::make_shared<kiv::MemoryStream>(widgets.data(), static_cast<std::uint32_t>(widgets.size()))));
  for (const char* file : {"popups", "tutorial_popup", "tutorial", "tutorial_booster", "tutorial_character"})
    ASSERT_TRUE(h.LoadGuiFile(file, Read(gui / (std::string(file) + ".bwick")))) << file;
  // The helper gives null both when the path leads nowhere and when the widget found is not a
  // container. The type is checked before the static cast, which keeps shared ownership of the
  // widget.
  const auto find = [&h](const std::string& path) -> std::shared_ptr<WidgetContainer> {
    mirel::Path parsed;
    parsed.Parse(path.c_str(), static_cast<std::uint32_t>(path.size()));
    const std::shared_ptr<Widget> found = h.Gui().loader.FindWidget(parsed);
    return kiv::IsKindOf<WidgetContainer>(found.get()) ? std::static_pointer_cast<WidgetContainer>(found) : nullptr;
  };
  const auto has = [](const std::shared_ptr<WidgetContainer>& scene, const char* name) {
    // A null scene counts as not having the widget, so the result of find can be passed straight
    // in.
    return scene && scene->FindDescendant(kiv::String(name)) != nullptr;
  };

  // The catalogue's chapters, and the bodies the demo's design database names.
  MgrTutorial tutorial(nullptr, TutorialEnvironment{});
  // The list starts with the two bodies that do not come from the steps; the loop adds each pop-up
  // step's body, and all are checked together at the end. A body used by several steps is simply
  // checked again.
  std::vector<std::string> bodies = {"tutorial_popup/hint_jump", "tutorial_popup/hint_spikes"};
  int popUps = 0, hints = 0, wins = 0;
  for (const auto& chapter : tutorial.Chapters()) {
    for (const auto& step : chapter->steps) {
      // The step's type decides which layout is examined. Steps of other types match no branch and
      // are passed over.
      if (const auto* popUp = kiv::Cast<StepPopup>(step.get())) {
        ++popUps;
        bodies.emplace_back(popUp->body.View());
        const std::string path = popUp->big ? StepPopup::kBigTemplate : StepPopup::kTemplate;
        const auto scene = find(path);
        // A missing template ends the whole test here, since the checks that follow need the
        // scene.
        ASSERT_NE(scene, nullptr) << path;
        for (const char* name : {"title_lbl", "body_cnt", "ok_btn"})
          EXPECT_TRUE(has(scene, name)) << path << " " << name;
        EXPECT_EQ(FlatWidgets(scene.get()), 0) << path;
      } else if (const auto* tap = kiv::Cast<StepTapTeamProfileButton>(step.get())) {
        ++hints;
        const std::string path(tap->hint.View());
        EXPECT_TRUE(has(find(path), "btn_ok")) << path;
        EXPECT_TRUE(has(find(path), "lbl_tutorial_hint")) << path;
      } else if (const auto* win = kiv::Cast<StepWinPopup>(step.get())) {
        ++wins;
        EXPECT_TRUE(has(find(std::string(win->scene.View())), "btn_ok")) << win->scene.CStr();
      }
    }
  }
  // These counts prove that the loop met steps of each kind; with an empty catalogue the checks
  // inside it would not run at all.
  EXPECT_GT(popUps, 0);
  EXPECT_GT(hints, 0);
  EXPECT_EQ(wins, 1);
  for (const std::string& body : bodies) {
    const auto scene = find(body);
    // This check must accompany the count below, which is also 0 for a body that was not found.
    EXPECT_TRUE(has(scene, "txt_body")) << body;
    EXPECT_EQ(FlatWidgets(scene.get()), 0) << body;
  }
}

}  // namespace
}  // namespace demodata_test
