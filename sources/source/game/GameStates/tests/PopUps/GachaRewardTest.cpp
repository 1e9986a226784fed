// The reward list pop-up on the harness's stack and GUI, built from the layout the writer makes:
// one, two and more rewards in their own containers, the kinds and counts of the item views, OK
// and back alike emptying the pending list and saving, and the result music coming off again.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Boosters/ConsumablesDB.h"
#include "Entities/GlobalParams.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/RewardItemView.h"
#include "GameStates/WidgetFind.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileManager.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

// The tests open a reward pop-up through the gate, run a frame, and then read its item views, the
// pending reward list, the save count and the current music track. The fixture prepares what the
// pop-up looks up for itself: the layout, the texts, one booster entry and a track name for the
// result screen. Each pop-up is answered with OK or back, and where another follows in the same
// test, two frames are run first so that the layer is empty again.
RewardData Reward(std::int32_t type, std::int32_t amount) {
  RewardData reward;
  reward.type = type;
  reward.amount = amount;
  return reward;
}

// A null widget counts as hidden, so the result of a failed lookup can be passed straight in.
bool Visible(const std::shared_ptr<Widget>& widget) { return widget && widget->IsVisible(); }

// The "(none)" result keeps a missing label apart from one whose text is empty, which some cases
// below expect.
std::string Text(const std::shared_ptr<LabelWidget>& label) {
  return label ? std::string(label->GetText().View()) : "(none)";
}

class GachaRewardTest : public ::testing::Test {
 protected:
  GachaRewardTest() {
    EXPECT_TRUE(h_.LoadGuiFile("gacha", testkit::GachaFile(testkit::PopUpLayoutStyle())));
    h_.AddTexts({{"STR_MENU_FORMAT_FREE_ITEMS_COUNT", "x%d"}, {"STR_B_SPRING", "Spring"}});
    // The position of the key in kSoundKeys is also the index into SoundNames, so the slot is
    // found by name and not by a fixed number.
    slot_ = std::find(GlobalSoundParams::kSoundKeys.begin(), GlobalSoundParams::kSoundKeys.end(),
                      std::string_view("resultScreen")) -
            GlobalSoundParams::kSoundKeys.begin();
    // The name table outlives the fixture, so the old entry is kept here and put back in the
    // destructor; otherwise later tests would see the jingle.
    saved_ = GlobalSoundParams::SoundNames()[slot_];
    GlobalSoundParams::SoundNames()[slot_] = kiv::String("music_result_jingle");
    pugi::xml_document boosters;
    // NameLocalization points to the STR_B_SPRING text added above, which is how a booster view
    // comes to show "Spring".
    EXPECT_TRUE(boosters.load_string(
        "<vexildb><Boosters><Booster Name='Spring' Activation='Auto' IconButton='Sprites/b/spring' "
        "NameLocalization='STR_B_SPRING'/></Boosters></vexildb>"));
    table_.Parse(boosters);
  }
  ~GachaRewardTest() override { GlobalSoundParams::SoundNames()[slot_] = saved_; }

  // The list is taken by value, so a caller's own list can be emptied later without touching the
  // one given to the pop-up.
  std::shared_ptr<GS_PopUpGachaReward> Open(std::vector<RewardData> rewards) {
    auto popUp = std::make_shared<GS_PopUpGachaReward>(std::move(rewards));
    gate_.AddPopUp(popUp, 14, GS_PopUp::kPopUpLayer);
    h_.Frame();
    return popUp;
  }

  testkit::ScreenHarness h_;
  PopUpGate gate_;
  ProfileManager profiles_;
  ConsumablesDB table_;
  MusicChannel music_;
  std::size_t slot_ = 0;
  kiv::String saved_;
};

TEST_F(GachaRewardTest, OneTwoAndMoreRewardsUseTheirOwnContainersWithItemsInRewardOrder) {
  // Three is the smallest count that uses the shared container, and five shows that it takes
  // longer lists too.
  const struct {
    std::size_t count;
    const char* shown;
  } cases[] = {{1, "mc_items_1"}, {2, "mc_items_2"}, {3, "gc_items"}, {5, "gc_items"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<RewardData> rewards;
    // Each amount is different and above one, so each label is shown and gives its place away: the
    // third reward must read "x102", and a swapped pair would fail.
    for (std::size_t i = 0; i < c.count; ++i) rewards.push_back(Reward(0, static_cast<std::int32_t>(100 + i)));
    const auto popUp = Open(rewards);
    const WidgetContainer* scene = popUp->Scene().get();
    ASSERT_NE(scene, nullptr);
    for (const char* box : {"mc_items_1", "mc_items_2", "gc_items"})
      EXPECT_EQ(Visible(FindAs<Widget>(scene, box)), std::string(box) == c.shown) << box;
    ASSERT_EQ(popUp->views.size(), c.count);
    const auto container = FindAs<WidgetContainer>(scene, c.shown);
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::string name = "item_" + std::to_string(i);
      // Compares the widget itself, not only its text: view i must be bound to item_i inside the
      // container that is shown, not to a child of the same name in a hidden one.
      EXPECT_EQ(popUp->views[i].root, container->FindChild(kiv::String(name))) << name;
      EXPECT_EQ(Text(popUp->views[i].countLabel), "x" + std::to_string(100 + i));
    }
    popUp->OnOk();
    h_.Frames(2);
  }
}

TEST_F(GachaRewardTest, AViewShowsOnlyItsKindAndACountAboveOne) {
  // One view is reused for all the cases, so each refresh must also hide what the case before it
  // had shown.
  const auto popUp = Open({Reward(0, 1)});
  RewardItemView& view = popUp->views.at(0);
  RewardData booster = Reward(RewardData::kBoosterKind, 2);
  booster.booster = 1;
  RewardData character = Reward(RewardData::kCharacterCardKind, 1);
  character.character = 9;
  // Amounts 0 and 1 hide the count, while 2 gives "x2" and 40 gives "x40".
  const struct {
    RewardData reward;
    std::string count;  // "" hidden
    std::string label;
  } cases[] = {
      {Reward(0, 1), "", ""},    {Reward(0, 2), "x2", ""}, {Reward(1, 0), "", ""},
      {booster, "x2", "Spring"}, {character, "", ""},      {Reward(7, 40), "x40", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reward.type);
    view.reward = c.reward;
    view.Refresh();
    for (std::int32_t kind = 0; kind < 8; ++kind) EXPECT_EQ(Visible(view.kinds[kind]), kind == c.reward.type) << kind;
    EXPECT_EQ(Visible(view.countLabel), !c.count.empty());
    if (!c.count.empty()) {
      EXPECT_EQ(Text(view.countLabel), c.count);
    }
    // The label is looked up inside the container of the reward's own kind, and only the booster's
    // carries a name.
    const auto label = FindAs<LabelWidget>(view.kinds[c.reward.type].get(), "txt_lbl");
    EXPECT_EQ(Text(label), c.label);
  }
  view.reward = booster;
  view.Refresh();
  const WidgetContainer* box = view.kinds[RewardData::kBoosterKind].get();
  EXPECT_FALSE(Visible(FindAs<Widget>(box, "m_active")));
  EXPECT_TRUE(Visible(FindAs<Widget>(box, "m_passive"))) << "Spring is passive";
  // A kind beyond 7 shows nothing; a view without a widget does nothing.
  view.reward = Reward(8, 3);
  // Type 8 has no container, so the refresh must not index with it, yet it still has to hide the
  // booster shown just before.
  view.Refresh();
  for (const auto& kind : view.kinds) EXPECT_FALSE(Visible(kind));
  RewardItemView unbound(nullptr);
  unbound.SetCount(5);
  unbound.Refresh();
  EXPECT_EQ(unbound.root, nullptr);
  popUp->OnOk();
}

TEST_F(GachaRewardTest, BackBehavesExactlyAsOk) {
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "back" : "ok");
    LocalSettings& local = *profiles_.GetLocalSettings();
    local.pendingGachaRewards = {Reward(0, 300), Reward(4, 1)};
    // Read before the pop-up opens, so the single save expected below covers both opening and
    // answering.
    const std::int32_t saves = profiles_.savesDone;
    std::int32_t closed = 0;
    const auto popUp = Open(local.pendingGachaRewards);
    kiv::ScopedConnectionList connection;
    connection += popUp->closedSignal.Connect([&closed](const std::shared_ptr<GS_PopUp>&) { ++closed; });
    // Read after opening, so only a sound made by the answer itself could change the number.
    const std::int32_t selects = h_.Emitters("sfx_ui_select");
    if (back)
      EXPECT_TRUE(h_.Back());
    else
      popUp->OnOk();
    EXPECT_TRUE(local.pendingGachaRewards.empty());
    EXPECT_EQ(profiles_.savesDone, saves + 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(h_.Emitters("sfx_ui_select"), selects) << "no sound";
    h_.Frames(2);
    // The signal is raised during the answer, but the stack is checked only after two more frames
    // have let the layer drop the pop-up.
    EXPECT_TRUE(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().empty());
  }
}

TEST_F(GachaRewardTest, TheEarlierMusicResumesUnlessReplaced) {
  // The menu track has to play before the pop-up opens, because that is the track to be brought
  // back.
  music_.Play(kiv::String("music_menu"), 0.0f);
  auto popUp = Open({Reward(0, 5)});
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_result_jingle"));
  popUp->OnOk();
  h_.Frames(2);
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_menu"));

  popUp = Open({Reward(0, 5)});
  // This track starts while the pop-up is up. On closing, the jingle is no longer the current
  // track, so music_menu must not be restored over it.
  music_.Play(kiv::String("music_level"), 0.0f);
  popUp->OnOk();
  h_.Frames(2);
  EXPECT_EQ(music_.GetCurrentTrack(), kiv::String("music_level"));
}

}  // namespace
