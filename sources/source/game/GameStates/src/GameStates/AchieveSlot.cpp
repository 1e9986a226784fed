/*
 * Works out which of a family's three levels can be claimed or is still open, and shows that on
 * the card. Bind must come first, as it finds the widgets that the other methods write to; Setup
 * then picks the family and builds its emblems, and ends in Refresh. Refresh derives claimable and
 * target afresh from the profile and the achievements database, and OnClaim acts on the claimable
 * it left behind, then refreshes again. Both pointers refer to definitions the database holds, so
 * they are good only while it keeps them.
 */
#include "GameStates/AchieveSlot.h"

#include <algorithm>
#include <utility>

#include "Achievements/AchievementsDB.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/WidgetFind.h"
#include "Profile/Achievement.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/Locale.h"
#include "text/SafeFormat.h"
#include "text/TextFormats.h"

namespace {

PlayerProfile* Profile() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetProfile() : nullptr;
}

// The profile's record of an achievement: -1 not completed, 0 completed, 1 completed and claimed.
int Recorded(const PlayerProfile* profile, const Achievement& definition) {
  // Without a profile each level reads as not completed.
  if (!profile) return -1;
  for (const auto& [name, claimed] : profile->achievements) {
    if (name == definition.name) return claimed ? 1 : 0;
  }
  return -1;
}

void Show(const std::shared_ptr<Widget>& widget, bool visible) {
  // Show and SetText skip null widgets, so a layout may leave out parts of the card.
  if (widget) widget->SetVisible(visible);
}

void SetText(const std::shared_ptr<LabelWidget>& label, const kiv::String& text) {
  if (label) label->SetText(text);
}

kiv::String FormatCount(std::int64_t value) {
  // The formatter is given 32 bits, so larger values stop at the limit: 3,000,000,000 becomes
  // 2,147,483,647.
  const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  if (!texts) return kiv::SafeFormat("%d", clamped);
  kiv::String out;
  texts->Formats().QuantityFormat().FormatInt(out, clamped);
  return out;
}

bool RightToLeft() {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Arabic is the only language that gets the mirrored layout.
  return texts && texts->CurrentLocale().language == kiv::Locale::Pack2("ar");
}

SpriteDesc Sprite(const kiv::String& path) {
  GUIManager* gui = GUIManager::Instance();
  // No GUI manager or an empty path gives a default sprite description.
  if (!gui || path.IsEmpty()) return SpriteDesc();
  const std::string_view text = path.View();
  mirel::Path parsed;
  parsed.Parse(text.data(), static_cast<std::uint32_t>(text.size()));
  return gui->loader.GetSprite(parsed);
}

}  // namespace

// The lookup goes through parent because grid has already been moved from; this relies on parent
// being declared before root in the class.
AchieveSlot::AchieveSlot(std::shared_ptr<GridContainer> grid)
    : parent(std::move(grid)), root(FindAs<WidgetContainer>(parent.get(), "gc_item")) {}

AchieveSlot::AchieveSlot(std::shared_ptr<GridContainer> grid, std::shared_ptr<WidgetContainer> root)
    : parent(std::move(grid)), root(std::move(root)) {}

void AchieveSlot::Bind() {
  WidgetContainer* card = root.get();
  glow = FindAs<Widget>(card, "m_glow");
  sparkles = FindAs<Widget>(card, "m_sparkles");
  titleNormal = FindAs<LabelWidget>(card, "txt_achievement_title_normal");
  titleAchieved = FindAs<LabelWidget>(card, "txt_achievement_title_achieved");
  logo = FindAs<MovieWidget>(card, "m_logo");
  for (std::int32_t level = 0; level < kLevels; ++level) {
    levelNormal[level] = FindAs<Widget>(card, kiv::SafeFormat("%s%d", "m_level_normal_", level).CStr());
    levelAchieved[level] = FindAs<Widget>(card, kiv::SafeFormat("%s%d", "m_level_achieved_", level).CStr());
  }
  body = FindAs<LabelWidget>(card, "txt_achievement_body");
  rewardInfo = FindAs<WidgetContainer>(card, "mc_reward_info");
  // Both rows hold a label named "txt_reward_count", so each is searched for inside its own row.
  // That fixes the order: the reward panel, then the rows, then their labels.
  rowLtr = FindAs<WidgetContainer>(rewardInfo.get(), "hc_ltr");
  rowRtl = FindAs<WidgetContainer>(rewardInfo.get(), "hc_rtl");
  rewardCountLtr = FindAs<LabelWidget>(rowLtr.get(), "txt_reward_count");
  rewardCountRtl = FindAs<LabelWidget>(rowRtl.get(), "txt_reward_count");
  progressText = FindAs<LabelWidget>(card, "txt_progress");
  progressPanel = FindAs<WidgetContainer>(card, "mc_progress");
  claimPanel = FindAs<WidgetContainer>(card, "mc_btn_claim");
  claimButton = FindAs<ButtonContainer>(card, "btn_claim");
  progressLeft = FindAs<Widget>(card, "progress_left");
  progressRight = FindAs<Widget>(card, "progress_right");
}

// Scans the whole database on each call and returns the first entry that matches both family and
// level, so the database order does not matter.
const Achievement* AchieveSlot::Definition(std::int32_t level) const {
  const AchievementsDB* database = AchievementsDB::Instance();
  if (!database) return nullptr;
  for (const std::shared_ptr<Achievement>& achievement : database->Achievements()) {
    if (achievement && achievement->kind == kind && achievement->level == level) return achievement.get();
  }
  return nullptr;
}

void AchieveSlot::Setup(std::int32_t family) {
  kind = family;
  levelIcons.clear();
  const Achievement* first = Definition(0);
  // Runs one step past the last level, giving four entries that Refresh indexes with the first
  // open level, 0 to 3.
  for (std::int32_t i = 0; i <= kLevels; ++i) {
    // The emblems of the open levels 0 to 2, then the plain icon of a finished family.
    const Achievement* definition = i < kLevels ? Definition(i) : first;
    // A level without a definition still adds an entry, so the later indexes stay in line.
    levelIcons.push_back(definition ? Sprite(AchievementsDB::FormatStarIcon(*definition, i)) : SpriteDesc());
  }
  // The root no longer carries the plain "gc_item" name that the one-argument constructor looks
  // up.
  if (root) root->SetName(kiv::SafeFormat("%s%d", "gc_item", kind));
  SetTitles();
  Refresh();
}

void AchieveSlot::SetTitles() {
  const Achievement* first = Definition(0);
  const kiv::String title = first ? AchievementsDB::FormatDescription(*first, true, true, false) : kiv::String();
  SetText(titleNormal, title);
  SetText(titleAchieved, title);
}

// Recomputes the whole card from the profile. For example, with level 0 claimed, level 1 completed
// and level 2 open, the records are 1, 0 and -1: completed is 2, claimable is level 1, and target
// is level 2. The card then offers the claim for level 1, shows emblem 2 and the sparkles, and
// leaves the glow off.
void AchieveSlot::Refresh() {
  const PlayerProfile* profile = Profile();
  claimable = nullptr;
  target = nullptr;
  std::int32_t completed = 0;
  std::int32_t firstOpen = kLevels;
  for (std::int32_t level = 0; level < kLevels; ++level) {
    const Achievement* definition = Definition(level);
    const int recorded = definition ? Recorded(profile, *definition) : -1;
    if (recorded >= 0) ++completed;
    // The lowest unclaimed level wins, so several waiting levels are claimed one after another.
    if (recorded == 0 && !claimable) claimable = definition;
    // firstOpen still at kLevels means no open level was met yet, so only the first one sets the
    // target.
    if (recorded < 0 && firstOpen == kLevels) {
      firstOpen = level;
      target = definition;
    }
    // The mark changes on the claim, not on completion: a completed but unclaimed level keeps its
    // normal mark.
    Show(levelNormal[level], recorded != 1);
    Show(levelAchieved[level], recorded == 1);
  }

  // A waiting claim goes before progress on the next level.
  const Achievement* shown = claimable ? claimable : target;
  if (body) {
    if (shown) {
      body->SetText(AchievementsDB::FormatDescription(*shown, false, true, true));
    } else {
      const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
      body->SetText(texts ? texts->Table().Lookup("STR_ACHIEVEMENTS_COMPLETED") : kiv::String());
    }
  }
  const bool rtl = RightToLeft();
  if (claimable) {
    Show(progressPanel, false);
    Show(claimPanel, true);
    if (claimButton) claimButton->SetEnabled(true);
  } else {
    Show(claimPanel, false);
    // The button is disabled as well as hidden with its panel, and enabled again only when a claim
    // waits.
    if (claimButton) claimButton->SetEnabled(false);
    Show(progressPanel, target != nullptr);
    if (target) {
      const auto [current, goal] = profile ? profile->GetAchievementProgress(*target) : std::pair{0, 0};
      const kiv::String currentText = FormatCount(current);
      const kiv::String goalText = FormatCount(goal);
      const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
      const kiv::String format = texts ? texts->Table().Lookup("STR_FORMAT_X_OUT_OF_Y_STRING") : kiv::String("%s/%s");
      // The translated format takes two strings in a fixed order, so the arguments are swapped for
      // Arabic: 30 of 120 reads "120/30" with the fallback format.
      SetText(progressText, rtl ? kiv::SafeFormat(format.View(), goalText.View(), currentText.View())
                                : kiv::SafeFormat(format.View(), currentText.View(), goalText.View()));
      // A goal of 0 or less is reached already: the bar is full.
      progressShare = goal <= 0 ? 1.0f : std::clamp(static_cast<float>(current) / static_cast<float>(goal), 0.0f, 1.0f);
      if (progressLeft && progressRight) {
        // The sum of both factors is kept and only split anew, so repeated refreshes do not change
        // the bar's length. With a total of 4 and 30 of 120 done, the share is 0.25 and the parts
        // become 1 and 3.
        const float total = progressLeft->GetStretchFactor() + progressRight->GetStretchFactor();
        progressLeft->SetStretchFactor(total * progressShare);
        progressRight->SetStretchFactor(total * (1.0f - progressShare));
      }
    }
  }
  Show(rewardInfo, shown != nullptr);
  if (shown) {
    const kiv::String reward = FormatCount(shown->reward);
    // Both rows get the number, and the text direction decides which one is seen.
    SetText(rewardCountLtr, reward);
    SetText(rewardCountRtl, reward);
    Show(rowLtr, !rtl);
    Show(rowRtl, rtl);
  }
  Show(titleNormal, claimable == nullptr);
  Show(titleAchieved, claimable != nullptr);
  shownIcon = firstOpen;
  // Before Setup has run the list is empty, and the size check leaves the logo as it is.
  if (logo && static_cast<std::size_t>(shownIcon) < levelIcons.size()) logo->SetMovie(levelIcons[shownIcon]);
  Show(sparkles, completed >= 2);
  Show(glow, target == nullptr);
}

void AchieveSlot::OnClaim() {
  // A second tap before the card refreshed finds nothing to claim.
  const Achievement* claimed = claimable;
  if (!claimed) return;
  PlayerProfile* profile = Profile();
  // The claim is recorded before anything is paid; if the profile refuses it, no reward is given
  // and the card stays as it was.
  if (!profile || !profile->SetAchievementClaimed(claimed->name, true)) return;
  // Capped at the same limit as FormatCount, so the amount paid matches the amount shown.
  const auto amount = static_cast<std::int32_t>(std::min<std::uint32_t>(claimed->reward, INT32_MAX));
  if (CurrencyManager* currencies = CurrencyManager::Instance()) currencies->Earn(kSoftCurrency, amount, kClaimReason);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) {
    RewardData reward;
    reward.type = RewardData::kSoftCurrencyKind;
    reward.amount = amount;
    hub->sigRewardIncome.Emit(claimed->kind, claimed->level, reward);
  }
  // The claim and its reward go to disk in the same write.
  profile->NotifyListeners();
  // Moves claimable on to the next waiting level or null before the listeners are told, so they
  // find the card up to date.
  Refresh();
  GS_PopUp::PlaySound(kiv::String("ui_select"));
  ForEach([](AchieveSlotListener* listener) { listener->OnAchieveSlotClaimed(); });
}
