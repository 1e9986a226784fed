// The story dialogs and the character reveal, on a real screen stack (ScreenHarness): the dialog
// file's reader, the seen marks and the selection, the dialog screen's lines and its close (rewards
// with their reveal and reward pop-ups, the save, the mission's information pop-up), and the reveal
// pop-up's message, silhouette and music.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "Entities/GlobalParams.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_StoryDialog.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/RunScreensService.h"
#include "GameStates/StoryDialogMgr.h"
#include "GameStates/WidgetFind.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Rewards/RewardsManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "core/PlatformConfig.h"
#include "stream/StreamManager.h"
#include "testkit/EncipheredFileWriter.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"

namespace {

// mission_start_2 has two lines (the first one twice in the file), mission_success_1 one.
constexpr const char* kDialogs = R"(<dialogs>
  <line mission_id="2" mission_status="mission_start" phrase_id="1" title_id="STR_T_B" body_id="STR_B_B"
        character_prerender_1="Vexil" character_flipped_2="1"/>
  <line mission_id="2" mission_status="mission_start" phrase_id="0" title_id="STR_T_A" body_id="STR_B_A"
        dialog_left="yes" character_flipped_1="1"/>
  <line mission_id="2" mission_status="mission_start" phrase_id="1" title_id="STR_T_C" body_id="STR_B_C"/>
  <line mission_id="1" mission_status="mission_success" phrase_id="0" body_id="STR_B_D"/>
</dialogs>)";

// Fixture with a screen stack, the GUI layouts, two missions, three reward packs and live profile,
// mission, reward and dialog managers. The constructor reads no dialogs, so a test that needs
// lines calls Read first; without it each dialog opened has none and closes as soon as it is
// entered.
class StoryDialogTest : public ::testing::Test {
 protected:
  StoryDialogTest() {
    const testkit::PopUpLayoutStyle style;
    std::vector<std::string> popUps = testkit::PopUpNodes(style);
    // The reveal's layout is added to the other pop-ups before the file is built, so one "popups"
    // file serves the character reveal, the reward list and the rest.
    popUps.push_back(testkit::CharacterRevealNode(style, "Vexil"));
    // EXPECT rather than ASSERT: the fatal macros return from the function, which a constructor
    // does not allow. A failed load is therefore reported while the set-up goes on.
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::WickFile(popUps, "popups")));
    EXPECT_TRUE(h_.LoadGuiFile("story_dialog", testkit::StoryDialogFile(style)));
    EXPECT_TRUE(h_.LoadGuiFile("mission_info", testkit::MissionInfoFile(testkit::MissionInfoLayout())));
    // The dialog title "Brusk" and the character name "Brusk the Bold" differ on purpose of the
    // checks: the reveal's message must be filled from the STR_CHAR_NAME_ text, not from a title.
    // STR_T_C and STR_B_C get no text because the line that names them is dropped as a duplicate.
    h_.AddTexts({{"STR_T_A", "Vexil"},
                 {"STR_B_A", "Ready?"},
                 {"STR_T_B", "Brusk"},
                 {"STR_B_B", "Always."},
                 {"STR_CHAR_NAME_BRUSK", "Brusk the Bold"},
                 {"STR_CHAR_REVEAL_MESSAGE", "%s joins the team!"}});
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
    // Two levels, so that mission 2 exists when the closing test makes it current and expects its
    // information pop-up.
    for (int i = 1; i <= 2; ++i)
      data.Level({{"index", std::to_string(i)}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}});
    pugi::xml_document levels;
    EXPECT_TRUE(levels.load_string(data.Text().c_str()));
    missions_.LoadLevelData(levels);
    pugi::xml_document rewards;
    // Each pack covers one way of closing: story_pack mixes currency with one card, two_cards
    // gives two reveals and a list entry, and empty_pack is known but rolls nothing, unlike a pack
    // name that does not exist.
    EXPECT_TRUE(rewards.load_string(R"(<rewards><packs>
      <pack name="story_pack"><items>
        <item logic="Value" type="SoftCurrency" amount="100"/>
        <item logic="Value" type="CharacterCard" param="Lissik" amount="1"/>
      </items></pack>
      <pack name="two_cards"><items>
        <item logic="Value" type="CharacterCard" param="Brusk" amount="1"/>
        <item logic="Value" type="CharacterCard" param="Cressa" amount="1"/>
        <item logic="Value" type="HardCurrency" amount="5"/>
      </items></pack>
      <pack name="empty_pack"><items/></pack></packs></rewards>)"));
    rewards_.LoadXml(rewards);
  }

  // False means either text that is not well-formed XML or a document the manager rejects. A
  // document that is accepted replaces the dialogs read before it.
  bool Read(const char* text) {
    pugi::xml_document document;
    if (!document.load_string(text)) return false;
    return dialogs_.LoadDocument(document);
  }
  // Queues the dialog on layer 0 and runs one frame, enough for the screen to be entered. The
  // returned pointer keeps the dialog alive after the stack has dropped it, so tests can still
  // look at its state.
  std::shared_ptr<GS_StoryDialog> Open(const char* key, const char* pack = "") {
    auto dialog = std::make_shared<GS_StoryDialog>(kiv::String(key), kiv::String(pack));
    dialog->lifeFlags |= ScreenBase::kQueued;
    h_.Screens().QueueScreen(dialog, 0);
    h_.Frame();
    return dialog;
  }
  // The balance the rewards reach: the newest currency manager's (the profile's).
  static std::int64_t Balance() { return CurrencyManager::Instance()->GetAmount(CurrencyManager::kSoftCurrency); }
  // Raises the release signal of the button's first sensor directly, with no touch input or hit
  // test. The ASSERTs leave only this helper, so the calling test runs on after a failure here.
  static void Press(const std::shared_ptr<ButtonContainer>& button) {
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->GetSensors().empty());
    const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
    sensor->OnReleased->Raise(sensor);
  }
  // A missing widget gives "(none)", which a failed comparison prints, instead of a null access.
  // It also stays distinct from a label that exists but is empty.
  static std::string Text(const std::shared_ptr<LabelWidget>& label) {
    return label ? std::string(label->GetText().View()) : "(none)";
  }
  static std::string Text(const std::shared_ptr<TextAreaWidget>& area) {
    return area ? std::string(area->GetText().View()) : "(none)";
  }

  testkit::LogCapture log_;
  testkit::ScreenHarness h_;
  PopUpGate gate_;
  ProfileManager profiles_;
  MissionManager missions_;
  RunScreensService service_;
  // Takes service_ by reference, so service_ has to be declared above it: members are built in
  // declaration order and destroyed in reverse.
  RewardsManager rewards_{service_};
  StoryDialogMgr dialogs_;
};

TEST_F(StoryDialogTest, TheReaderKeysLinesByStatusAndMissionAndKeepsTheFirstOfAPhraseId) {
  ASSERT_TRUE(Read(kDialogs));
  ASSERT_EQ(dialogs_.Dialogs().size(), 2u);
  const StoryDialogMgr::Lines& start = dialogs_.GetLines(kiv::String("mission_start_2"));
  // Three lines in the file share this key, but two of them have phrase id 1, which leaves two
  // entries. Phrase 0 stands second in the file, so finding it at begin() shows that the order
  // comes from the id and not from the file.
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start.begin()->second.bodyId, kiv::String("STR_B_A")) << "ordered by phrase id";
  EXPECT_EQ(start.at(1).bodyId, kiv::String("STR_B_B")) << "the first line of phrase 1 stays";
  EXPECT_EQ(start.at(1).characterPrerender1, kiv::String("Vexil"));
  EXPECT_EQ(dialogs_.GetLines(kiv::String("mission_success_1")).size(), 1u);
  EXPECT_TRUE(dialogs_.GetLines(kiv::String("mission_fail_1")).empty()) << "an unknown key has no lines";

  // The flags as written: the side takes yes/true/1 in any case, a mirror only the number 1.
  struct Case {
    // The same value goes into all three attributes, which shows the two parsing rules side by
    // side. "yes" sets the side but mirrors nothing, "1" does both, and "2" does neither: a mirror
    // needs exactly 1, not just any number but zero. A lone "Y" counts as yes too.
    const char* value;
    bool left, flipped;
  } cases[] = {{"yes", true, false}, {"True", true, false}, {"1", true, true},   {"Y", true, false},
               {"no", false, false}, {"0", false, false},   {"2", false, false}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.value + "'");
    const std::string text = std::string("<dialogs><line mission_id=\"4\" dialog_left=\"") + c.value +
                             "\" character_flipped_1=\"" + c.value + "\" character_flipped_2=\"" + c.value +
                             "\"/></dialogs>";
    ASSERT_TRUE(Read(text.c_str()));
    // Without a status the key is an underscore and the mission number.
    const StoryDialogMgr::Lines& lines = dialogs_.GetLines(kiv::String("_4"));
    ASSERT_EQ(lines.size(), 1u);
    // Read through begin() because the line has no phrase_id, so the test does not depend on the
    // id such a line is given.
    EXPECT_EQ(lines.begin()->second.dialogLeft, c.left);
    EXPECT_EQ(lines.begin()->second.characterFlipped1, c.flipped);
    EXPECT_EQ(lines.begin()->second.characterFlipped2, c.flipped);
  }
  // A document without dialogs keeps what was read.
  EXPECT_FALSE(Read("<lines/>"));
  // The one dialog left is "_4" from the last case. The two dialogs of kDialogs went when the
  // first case was read, while the rejected document removed nothing.
  EXPECT_EQ(dialogs_.Dialogs().size(), 1u);
}

TEST_F(StoryDialogTest, ADialogIsOfferedUntilSeenAndTheFirstSeenMarkStays) {
  ASSERT_TRUE(Read(kDialogs));
  const kiv::String start("mission_start_2"), success("mission_success_1");
  dialogs_.SelectDialog(start);
  EXPECT_EQ(dialogs_.CurrentKey(), start);
  EXPECT_EQ(profiles_.GetProfile()->pendingDialog, start) << "the profile saves the selection";
  dialogs_.SelectDialog(kiv::String("mission_start_9"));
  EXPECT_FALSE(dialogs_.HasSelection()) << "an unknown dialog clears the selection";

  dialogs_.MarkShown(start, true);
  // The order matters: false is recorded first, so the later true for the same key is ignored and
  // the dialog stays on offer. Both keys still count as marks, hence the two entries in the
  // profile below.
  dialogs_.MarkShown(success, false);
  dialogs_.MarkShown(success, true);
  EXPECT_FALSE(dialogs_.HasDialog(start));
  EXPECT_TRUE(dialogs_.HasDialog(success)) << "a mark of false is not turned into true";
  dialogs_.SelectDialog(start);
  EXPECT_FALSE(dialogs_.HasSelection()) << "a seen dialog is not selected";
  ASSERT_EQ(profiles_.GetProfile()->missionDialogShown.size(), 2u);

  // The next start takes the saved marks and the pending dialog back.
  StoryDialogMgr next;
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(kDialogs));
  next.LoadDocument(document);
  PlayerProfile saved;
  saved.missionDialogShown = {{start, true}};
  saved.pendingDialog = success;
  // This manager has marked and selected nothing itself, so the seen mark on the start dialog and
  // the selected success dialog must both come from the profile handed in.
  next.RestoreFromProfile(saved);
  EXPECT_FALSE(next.HasDialog(start));
  EXPECT_EQ(next.CurrentKey(), success);
}

TEST_F(StoryDialogTest, TheFileIsReadThroughItsEncipheredXmlVariant) {
  testkit::TempDir dir;
  // The file is enciphered with the same configured key that is registered for the variant below;
  // with two different keys the second Load could not read it.
  const std::string& key = kiv::PlatformConfig::Instance().xmlVariantKey;
  dir.Write("story_dialog.xml.xtea", testkit::EncipheredFile(kDialogs, key));
  kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
  StoryDialogMgr dialogs;
  dialogs.Load();
  EXPECT_TRUE(dialogs.Dialogs().empty()) << "without the variant nothing serves the name";
  kiv::StreamManager::Instance().AddEncryptedVariant(kiv::String("xml"), kiv::String(".xtea"),
                                                     kiv::String(key.c_str()));
  // The same manager loads again: a Load that found nothing leaves it empty but able to read the
  // file once the variant is registered.
  dialogs.Load();
  EXPECT_TRUE(dialogs.HasDialog(kiv::String("mission_start_2")));
  EXPECT_EQ(dialogs.Dialogs().size(), 2u);
}

TEST_F(StoryDialogTest, TheScreenShowsEachLineOnItsSideAndAdvancesByNextAndBack) {
  ASSERT_TRUE(Read(kDialogs));
  const auto dialog = Open("mission_start_2");
  ASSERT_EQ(h_.Ids(0), std::vector<std::int32_t>{GS_StoryDialog::kStateId});
  ASSERT_NE(dialog->leftBox, nullptr);
  ASSERT_NE(dialog->rightBox, nullptr);
  ASSERT_NE(dialog->frame1, nullptr);
  ASSERT_NE(dialog->frame2, nullptr);
  EXPECT_TRUE(dialog->leftBox->IsVisible());
  EXPECT_FALSE(dialog->rightBox->IsVisible());
  EXPECT_EQ(Text(dialog->leftTitle), "Vexil");
  EXPECT_EQ(Text(dialog->leftBody), "Ready?");
  // Mirroring turns only the sign of the horizontal scale, 2 to -2. The next line mirrors the
  // other portrait, and frame1 must then be back at 2, so a line's mirror does not carry over to
  // the one after it.
  EXPECT_FLOAT_EQ(dialog->frame1->contentScale.x, -2.0f) << "the first portrait is mirrored";
  EXPECT_FLOAT_EQ(dialog->frame2->contentScale.x, 2.0f);
  EXPECT_TRUE(h_.Layers().IsLayerShown(GS_Menu::kMenuLayer));

  EXPECT_TRUE(h_.Back());  // the back key moves one line on
  EXPECT_FALSE(dialog->leftBox->IsVisible());
  EXPECT_TRUE(dialog->rightBox->IsVisible());
  EXPECT_EQ(Text(dialog->rightTitle), "Brusk");
  EXPECT_EQ(Text(dialog->rightBody), "Always.");
  EXPECT_FLOAT_EQ(dialog->frame1->contentScale.x, 2.0f);
  EXPECT_FLOAT_EQ(dialog->frame2->contentScale.x, -2.0f);
  // The second of two lines is now showing, and reaching the last line does not close the dialog;
  // only a further step past it does.
  EXPECT_FALSE(dialog->CloseRequested());

  Press(FindAs<ButtonContainer>(dialog->Scene().get(), "btn_next"));
  EXPECT_TRUE(dialog->CloseRequested()) << "next past the last line closes";
  EXPECT_FALSE(dialogs_.HasDialog(kiv::String("mission_start_2")));
  // The close is only a request until the stack's next step, so the layer is checked after one
  // more frame.
  h_.Frame();
  EXPECT_TRUE(h_.Ids(0).empty());
}

TEST_F(StoryDialogTest, ClosingGrantsThePackRevealsTheCardSavesAndOpensTheMissionsInformation) {
  ASSERT_TRUE(Read(kDialogs));
  missions_.SetCurrentMission(2);
  dialogs_.SelectDialog(kiv::String("mission_start_2"));
  const std::int64_t before = Balance();
  const std::int32_t saves = profiles_.savesDone;
  const auto dialog = Open("MISSION_START_2", "story_pack");  // the letter case does not matter
  // Empties the pop-up list after opening, so that the three pop-ups counted below come from the
  // close alone.
  h_.TakePopUps();
  dialog->OnSkip();
  EXPECT_TRUE(dialog->CloseRequested());
  EXPECT_EQ(Balance(), before + 100);
  // One save covers the whole close: the reward, the seen mark and the cleared selection together.
  EXPECT_EQ(profiles_.savesDone, saves + 1);
  EXPECT_FALSE(dialogs_.HasDialog(kiv::String("mission_start_2")));
  EXPECT_FALSE(dialogs_.HasSelection());

  const std::vector<testkit::ScreenHarness::PopUp> popUps = h_.PopUps();
  ASSERT_EQ(popUps.size(), 3u);
  ASSERT_EQ(popUps[0].screen->groupKind, GS_PopUpCharacterReveal::kPopUpKind);
  EXPECT_EQ(popUps[0].priority, RewardsManager::kRevealPriority);
  // Character 3 is Lissik, the card in story_pack. The card gets its own reveal and is left out of
  // the reward list, which therefore holds one entry, the 100 soft currency.
  EXPECT_EQ(std::static_pointer_cast<GS_PopUpCharacterReveal>(popUps[0].screen)->characterId, 3);
  ASSERT_EQ(popUps[1].screen->groupKind, GS_PopUpGachaReward::kPopUpKind);
  EXPECT_EQ(popUps[1].priority, RewardsManager::kRewardListPriority);
  const auto& list = std::static_pointer_cast<GS_PopUpGachaReward>(popUps[1].screen)->rewards;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].amount, 100);
  ASSERT_EQ(popUps[2].screen->groupKind, GS_PopUpMissionInfo::kKind);
  EXPECT_EQ(popUps[2].priority, GS_PopUpMissionInfo::kPriority);
  EXPECT_EQ(std::static_pointer_cast<GS_PopUpMissionInfo>(popUps[2].screen)->missionNumber, 2);
  // The reveal shows first, over the reward list and the mission's information.
  h_.Frame();
  EXPECT_EQ(popUps[0].screen->groupState, GS_PopUp::kOnScreen);
  EXPECT_EQ(popUps[1].screen->groupState, GS_PopUp::kNotOnScreen);
  EXPECT_EQ(popUps[2].screen->groupState, GS_PopUp::kNotOnScreen);
}

TEST_F(StoryDialogTest, AMissingFileAnUnknownKeyOrAPackWithoutRewardsCloseAtOnce) {
  StoryDialogMgr missing;  // the stage has no dialog file: nothing is read
  missing.Load();
  EXPECT_TRUE(missing.Dialogs().empty());
  struct Case {
    const char* what;
    const char* key;
    const char* pack;
    // Only the mission_start key leads on to the mission's information, even with no lines to
    // show; the fail and success keys open nothing after the close.
    bool missionInfo;
  } cases[] = {{"no dialog file", "mission_start_1", "", true},
               {"an unknown pack", "mission_fail_7", "no_such_pack", false},
               {"a pack that rolls nothing", "mission_success_3", "empty_pack", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = Balance();
    const auto dialog = Open(c.key, c.pack);
    EXPECT_TRUE(dialog->lines.empty());
    EXPECT_TRUE(dialog->CloseRequested()) << "closed as soon as it is entered";
    EXPECT_FALSE(missing.HasDialog(kiv::String(c.key)));
    EXPECT_EQ(Balance(), before);
    std::vector<std::int32_t> kinds;
    for (const auto& p : h_.TakePopUps()) kinds.push_back(p.screen->groupKind);
    EXPECT_EQ(kinds,
              c.missionInfo ? std::vector<std::int32_t>{GS_PopUpMissionInfo::kKind} : std::vector<std::int32_t>{});
    h_.Frame();
    EXPECT_TRUE(h_.Ids(0).empty());
    // Pop-ups live on layer 2. Flushing it keeps the information pop-up of the first case from
    // reaching the next one.
    h_.Screens().Layer(2).Flush();
  }
}

// Adds a music channel and a known result track to the dialog fixture. The sound names are global,
// so the old name is put back in the destructor, which runs even when a test fails; otherwise
// later tests would see the jingle.
class CharacterRevealTest : public StoryDialogTest {
 protected:
  CharacterRevealTest() {
    // kSoundKeys and SoundNames() run in parallel, so the key's position is also the index of its
    // track name. The key has to be in the table, as the index is used without a check.
    slot_ = std::find(GlobalSoundParams::kSoundKeys.begin(), GlobalSoundParams::kSoundKeys.end(),
                      std::string_view("resultScreen")) -
            GlobalSoundParams::kSoundKeys.begin();
    saved_ = GlobalSoundParams::SoundNames()[slot_];
    GlobalSoundParams::SoundNames()[slot_] = kiv::String("music_result_jingle");
  }
  ~CharacterRevealTest() override { GlobalSoundParams::SoundNames()[slot_] = saved_; }
  std::size_t slot_ = 0;
  kiv::String saved_;
  MusicChannel music_;
};

TEST_F(CharacterRevealTest, RevealingBruskNamesHimOverTheResultMusicWithABlackSilhouette) {
  // A track is playing before the reveal opens, so the test can see the jingle go on top (two
  // tracks) and the menu music return once it is taken off.
  music_.Play(kiv::String("music_menu"), 0.0f);
  auto reveal = std::make_shared<GS_PopUpCharacterReveal>(1);
  gate_.AddPopUp(reveal, RewardsManager::kRevealPriority, 2);
  h_.Frame();
  ASSERT_NE(reveal->messageLabel, nullptr);
  EXPECT_EQ(std::string(reveal->messageLabel->GetText().View()), "Brusk the Bold joins the team!");
  const auto picture = FindAs<TextureWidget>(reveal->Scene().get(), "prr_character");
  const auto fade = FindAs<TextureWidget>(reveal->Scene().get(), "prr_character_fade");
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(picture->vertexColour, 0xffffffffu);
  // Opaque black: full alpha with no colour. Both pictures share one texture, so the tint alone
  // turns the second into a silhouette.
  EXPECT_EQ(fade->vertexColour, 0xff000000u) << "the second picture is the silhouette";
  EXPECT_EQ(fade->GetTexture(), picture->GetTexture());
  // The track the scene's "resultScreen" parameter names plays over the menu's, and comes off.
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_result_jingle"));
  EXPECT_EQ(music_.GetTrackCount(), 2u);
  reveal->OnOk();
  h_.Frames(2);
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_menu"));
  EXPECT_EQ(music_.GetTrackCount(), 1u);
}

TEST_F(CharacterRevealTest, AReplacedResultTrackIsLeftAloneOnExit) {
  auto reveal = std::make_shared<GS_PopUpCharacterReveal>(1);
  gate_.AddPopUp(reveal, RewardsManager::kRevealPriority, 2);
  h_.Frame();
  // Another track takes over while the reveal is open. On exit the reveal may remove only its own
  // track, so it must compare the current one first; removing whatever plays would stop
  // music_level.
  music_.Play(kiv::String("music_level"), 0.0f);
  reveal->OnBack();
  h_.Frames(2);
  EXPECT_TRUE(reveal->Closed());
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_level"));
}

TEST_F(CharacterRevealTest, TwoCardsGiveTwoRevealsInOrderBeforeTheRewardList) {
  const auto dialog = Open("mission_success_1", "two_cards");
  // No dialog file is read here, so the dialog already closed itself in Open and this is a second
  // close. Exactly three pop-ups below show that the pack is not granted twice.
  dialog->OnSkip();
  std::vector<std::int32_t> revealed;
  std::vector<std::int32_t> kinds;
  for (const auto& p : h_.TakePopUps()) {
    kinds.push_back(p.screen->groupKind);
    if (p.screen->groupKind == GS_PopUpCharacterReveal::kPopUpKind)
      revealed.push_back(std::static_pointer_cast<GS_PopUpCharacterReveal>(p.screen)->characterId);
  }
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{GS_PopUpCharacterReveal::kPopUpKind, GS_PopUpCharacterReveal::kPopUpKind,
                                              GS_PopUpGachaReward::kPopUpKind}));
  // The ids follow the order of the cards in the pack: Brusk is 1 and Cressa is 7.
  EXPECT_EQ(revealed, (std::vector<std::int32_t>{1, 7}));
}

}  // namespace
