/*
 * Drives the result screen's counting rows from scene widgets. A constructor looks the widgets up
 * once by name, Start zeroes the counter and moves the content into the entry sequence, and Update
 * then leads the row through its states until the counter meets the value. Both classes share this
 * path and FormattedCounter; the reward row overrides RefreshText, so the same count lands in its
 * own three labels.
 */
#include "GameStates/ResultScreenItems.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "GameLevel/LevelFrameState.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/TextTable.h"
#include "text/SafeFormat.h"

namespace {

// Null for a missing parent, a missing child or a child of another type; the kind check is what
// makes the static cast valid.
template <typename W>
std::shared_ptr<W> ChildAs(const WidgetContainer* parent, const char* name) {
  if (!parent) return nullptr;
  const std::shared_ptr<Widget> found = parent->FindChild(kiv::String(name));
  return kiv::IsKindOf<W>(found.get()) ? std::static_pointer_cast<W>(found) : nullptr;
}

template <typename W>
std::shared_ptr<W> DescendantAs(const WidgetContainer* parent, const char* name) {
  if (!parent) return nullptr;
  const std::shared_ptr<Widget> found = parent->FindDescendant(kiv::String(name));
  return kiv::IsKindOf<W>(found.get()) ? std::static_pointer_cast<W>(found) : nullptr;
}

void SetShown(Widget* widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

void SetLabel(LabelWidget* label, const kiv::String& text) {
  if (label) label->SetText(text);
}

// A sequence at its end: the full duration played forward, none played backward.
bool AtEnd(const SequenceContainer& sequence) {
  return !sequence.IsCycled() && sequence.GetElapsed() == sequence.GetDuration();
}

}  // namespace

// ---- UResultScreenGrindItem

UResultScreenGrindItem::UResultScreenGrindItem(std::shared_ptr<WidgetContainer> row) : root(std::move(row)) {
  inSequence = ChildAs<SequenceContainer>(root.get(), "sc_in");
  idleSequence = ChildAs<SequenceContainer>(root.get(), "sc_idle");
  content = ChildAs<WidgetContainer>(root.get(), "mc_content");
  // The lookups stop here for a row without content, so the later pointers stay null and the text
  // methods return early.
  if (!content) return;
  selectedBackground = DescendantAs<WidgetContainer>(root.get(), "mc_bg_selected");
  iconBox = DescendantAs<WidgetContainer>(root.get(), "mc_icon");
  const std::shared_ptr<WidgetContainer> texts = TextBox();
  valueLabel = DescendantAs<LabelWidget>(texts.get(), "txt_value");
  selectedValueLabel = DescendantAs<LabelWidget>(texts.get(), "txt_value_selected");
}

UResultScreenGrindItem::~UResultScreenGrindItem() = default;

std::shared_ptr<WidgetContainer> UResultScreenGrindItem::TextBox() const {
  return content ? DescendantAs<WidgetContainer>(root.get(), "mc_txt") : nullptr;
}

void UResultScreenGrindItem::Start() {
  state = kEntering;
  counter = 0.0;
  RefreshText();
  PlaySequence(inSequence);
}

void UResultScreenGrindItem::PlaySequence(const std::shared_ptr<SequenceContainer>& sequence) {
  if (!content) return;
  // Held here while it changes parent.
  const std::shared_ptr<WidgetContainer> moving = content;
  // The content leaves its old parent before it joins the new one, so it hangs in one place of the
  // widget tree.
  if (WidgetContainer* parent = moving->GetParentPointer()) parent->RemoveChild(moving);
  if (sequence) {
    sequence->AddChild(moving);
    if (inSequence) inSequence->Play();
  } else if (root) {
    root->AddChild(moving);
  }
}

void UResultScreenGrindItem::Update(std::uint32_t) {
  if (state == kEntering) {
    // A missing entry sequence counts as ended, so the row goes on at the first update. Counting
    // begins with the next update, not this one.
    if (!inSequence || AtEnd(*inSequence)) {
      PlaySequence(idleSequence);
      state = kCounting;
    }
  } else if (state == kCounting) {
    const float seconds = LevelFrameState::Instance().frameTimeS;
    // With rate 100 and frames of 0.5 s the counter grows by 50: for value 120 it goes 50, 100,
    // then 150 cut back to 120, and the row is done. A value of 0 is done at the first counting
    // update.
    counter += static_cast<double>(seconds * static_cast<float>(rate));
    if (counter >= static_cast<double>(value)) counter = value;
    RefreshText();
    // The exact comparison works because the clamp assigned the value itself, and a double holds a
    // 32-bit integer exactly.
    if (counter == static_cast<double>(value)) state = kDone;
  }
}

kiv::String UResultScreenGrindItem::FormattedCounter() const {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  std::string format(texts ? texts->Table().Lookup(formatKey).View() : kiv::TextTable::MissingText().View());
  const std::size_t text = format.find("%s") != std::string::npos ? format.find("%s") : format.find("%S");
  // The fraction is cut, so 49.9 shows as 49 until the counter reaches 50.
  const auto whole = static_cast<std::uint32_t>(counter);
  if (text == std::string::npos) return kiv::SafeFormat(format, whole);
  // The text conversion in either case takes the grouped number.
  for (std::size_t at = format.find("%S"); at != std::string::npos; at = format.find("%S", at + 2))
    format[at + 1] = 's';
  kiv::String grouped;
  // The grouped number is written as a signed 32-bit integer, so counts above 2147483647 show as
  // 2147483647.
  const std::int32_t shown = whole > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                                 ? std::numeric_limits<std::int32_t>::max()
                                 : static_cast<std::int32_t>(whole);
  if (texts) {
    texts->Formats().QuantityFormat().FormatInt(grouped, shown);
  } else {
    grouped = kiv::SafeFormat("%d", shown);
  }
  return kiv::SafeFormat(format, grouped);
}

void UResultScreenGrindItem::RefreshText() {
  if (!content) return;
  const kiv::String text = FormattedCounter();
  SetLabel(valueLabel.get(), text);
  SetLabel(selectedValueLabel.get(), text);
}

// Only the sequence is moved: state stays kEntering, and the content changes parent in the next
// Update.
void UResultScreenGrindItem::FinishEntry() {
  if (!inSequence || AtEnd(*inSequence)) return;
  inSequence->SetElapsed(inSequence->IsReversed() ? 0 : inSequence->GetDuration());
  inSequence->SetPaused(false);
}

// ---- UResultScreenRewardItem

UResultScreenRewardItem::UResultScreenRewardItem(std::shared_ptr<WidgetContainer> row)
    : UResultScreenGrindItem(std::move(row)) {
  if (root && content) {
    icon = DescendantAs<MovieWidget>(iconBox.get(), "icon");
    const std::shared_ptr<WidgetContainer> texts = TextBox();
    whiteLabel = DescendantAs<LabelWidget>(texts.get(), "txt_value_white");
    orangeLabel = DescendantAs<LabelWidget>(texts.get(), "txt_value_orange");
    redLabel = DescendantAs<LabelWidget>(texts.get(), "txt_value_red");
  }
  formatKey = kiv::String(kFormatKey);
  SetRingValue(0, false);
}

UResultScreenRewardItem::~UResultScreenRewardItem() {
  redLabel.reset();
  orangeLabel.reset();
  whiteLabel.reset();
  icon.reset();
}

// Sets the target only: counter, state and label texts stay, so a row already in kDone does not
// count again until Start.
void UResultScreenRewardItem::SetRingValue(std::uint32_t ringValue, bool bonus) {
  value = ringValue;
  SetShown(whiteLabel.get(), false);
  SetShown(redLabel.get(), false);
  SetShown(orangeLabel.get(), true);
  // Value and labels are settled before this point, so a row without an icon still counts.
  if (!icon) return;
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const std::string path = bonus ? kRingBonusSprite : kRingSprite;
  mirel::Path parsed;
  parsed.Parse(path.c_str(), static_cast<std::uint32_t>(path.size()));
  icon->SetMovie(gui->loader.GetSprite(parsed));
}

// Replaces the base version, so valueLabel and selectedValueLabel are not written for a reward
// row; hidden labels get the text too.
void UResultScreenRewardItem::RefreshText() {
  if (!content) return;
  const kiv::String text = FormattedCounter();
  SetLabel(whiteLabel.get(), text);
  SetLabel(orangeLabel.get(), text);
  SetLabel(redLabel.get(), text);
}
