/*
 * Plays queued pop-ups one at a time: Enqueue only stores a description and its times, while
 * Update builds the front entry, puts its widget into the stack container and drops it when its
 * steps run out. Whether an entry is done is read from the widget tree, so the name Build gives
 * the steps container must be the one StepsOf looks for. The queue and the stack container share
 * ownership of a built widget: the entry leaves the queue first, and the sweep at the end of
 * Update removes the widget.
 */
#include "GameStates/PopUps/PopUpContainer.h"

#include <string>
#include <utility>

#include "GameStates/PopUps/GS_PopUp.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TransformContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/SafeFormat.h"

namespace {

std::int32_t g_nextEntryId = 0;

// The transform container of an entry's steps, or null.
TransformContainer* StepsOf(const Widget* widget) {
  const auto* container = kiv::Cast<WidgetContainer>(widget);
  if (!container) return nullptr;
  return kiv::Cast<TransformContainer>(container->FindDescendant(kiv::String(PopUpContainer::kStepsName)).get());
}

// A widget in which no steps container is found counts as unfinished, so the sweep leaves it in
// place.
bool Finished(const Widget* widget) {
  const TransformContainer* steps = StepsOf(widget);
  return steps && steps->GetStepCount() == 0;
}

}  // namespace

// The parameters run top to bottom, then left to right, unlike the fields. All six numbers are
// floats, so a swapped pair would still compile.
QueuedPopUpDesc::QueuedPopUpDesc(std::shared_ptr<Widget> popUpContent, float top, float transform, float bottom,
                                 float left, float horizontal, float right)
    : content(std::move(popUpContent)),
      topSpring(top),
      bottomSpring(bottom),
      transformStretch(transform),
      leftSpring(left),
      rightSpring(right),
      horizontalStretch(horizontal) {}

PopUpContainer::PopUpContainer() : container_(std::make_shared<StackContainer>()) {
  container_->SetName(kiv::String(kContainerName));
}

PopUpContainer::~PopUpContainer() { queue_.clear(); }

void PopUpContainer::Enqueue(const QueuedPopUpDesc& desc, std::int32_t holdMs, std::int32_t showMs,
                             std::int32_t hideMs) {
  // The widget stays null here; it is built, and the open sound played, only when the entry
  // reaches the front.
  queue_.push_back(std::make_unique<Entry>(Entry{g_nextEntryId++, desc, holdMs, showMs, hideMs, nullptr}));
}

// Nests four levels: the "POPUP_<id>" widget holds the template, whose "popup_container" holds the
// steps container, which holds the content. The entry's widget is set only at the end, so a failed
// build leaves it null and Update drops the entry.
bool PopUpContainer::Build(Entry& entry) {
  auto widget = std::make_shared<TransformContainer>();
  widget->SetName(kiv::SafeFormat("POPUP_%d", entry.id));
  std::shared_ptr<Widget> instance;
  if (GUIManager* gui = GUIManager::Instance()) {
    mirel::Path path;
    path.Parse(kTemplate, static_cast<std::uint32_t>(std::char_traits<char>::length(kTemplate)));
    instance = gui->loader.FindWidget(path);
  }
  auto* layout = kiv::Cast<WidgetContainer>(instance.get());
  const std::shared_ptr<Widget> slot = layout ? layout->FindDescendant(kiv::String("popup_container")) : nullptr;
  auto* slotContainer = kiv::Cast<WidgetContainer>(slot.get());
  if (!entry.desc.content || !slotContainer) {
    KIV_LOG(kiv::kLogWarning, "[PopUpContainer] entry %d dropped: %s", entry.id,
            entry.desc.content ? "the layout 'popups/pop_up_container' has no 'popup_container'" : "no content");
    return false;
  }
  widget->AddChild(instance);
  auto steps = std::make_shared<TransformContainer>();
  steps->SetName(kiv::String(kStepsName));
  const QueuedPopUpDesc& d = entry.desc;
  // The order of these three calls is the order of play. With showMs 300, holdMs 2000 and hideMs
  // 300 the value goes from 0 to 1, stays at 1, then returns to 0, 2600 ms in all. The times are
  // cast to unsigned, so a negative one would become huge.
  steps->AddTween(d.showDirection, static_cast<std::uint32_t>(d.showInterpolation),
                  static_cast<std::uint32_t>(entry.showMs), 0.0f, 1.0f);
  steps->AddUniformTween(d.showDirection, static_cast<std::uint32_t>(d.showInterpolation),
                         static_cast<std::uint32_t>(entry.holdMs), 1.0f);
  steps->AddTween(d.hideDirection, static_cast<std::uint32_t>(d.hideInterpolation),
                  static_cast<std::uint32_t>(entry.hideMs), 1.0f, 0.0f);
  steps->SetStretchFactor(d.transformStretch);
  // Empties the slot so that the steps container is its only child.
  slotContainer->RemoveAllChildren();
  slotContainer->AddChild(steps);
  steps->AddChild(d.content);
  const std::pair<const char*, float> springs[] = {{"generic_popup_top_spring", d.topSpring},
                                                   {"generic_popup_bottom_spring", d.bottomSpring},
                                                   {"generic_popup_left_spring", d.leftSpring},
                                                   {"generic_popup_right_spring", d.rightSpring}};
  for (const auto& [name, factor] : springs) {
    const std::shared_ptr<Widget> spring = layout->FindDescendant(kiv::String(name));
    // A spring the template lacks is skipped; the entry is still shown, without that factor.
    if (kiv::IsKindOf<SpringWidget>(spring.get())) spring->SetStretchFactor(factor);
  }
  const std::shared_ptr<Widget> horizontal = layout->FindDescendant(kiv::String("generic_popup_horizontal_container"));
  if (kiv::IsKindOf<WidgetContainer>(horizontal.get())) horizontal->SetStretchFactor(d.horizontalStretch);
  GS_PopUp::PlaySound(d.openSound);
  entry.widget = std::move(widget);
  return true;
}

void PopUpContainer::Update(std::uint32_t) {
  while (!queue_.empty()) {
    Entry& first = *queue_.front();
    // An entry that cannot be built costs no frame: it is dropped and the next one is tried at
    // once.
    if (!first.widget && !Build(first)) {
      queue_.pop_front();
      continue;
    }
    // The next entry is not built until the following Update, which is why the widget at the front
    // can be null below.
    if (Finished(first.widget.get())) queue_.pop_front();
    break;
  }
  if (!queue_.empty()) {
    const std::shared_ptr<TransformContainer>& shown = queue_.front()->widget;
    // The parent check adds the widget once, not again in each frame it is shown.
    if (shown && shown->GetParentPointer() != container_.get()) container_->AddChild(shown);
  }
  // A removal moves the next child into this index; it is looked at in the next frame.
  for (std::uint32_t i = 0; i < container_->GetChildCount(); ++i)
    if (Finished(container_->GetChildAt(i).get())) container_->RemoveChildAt(i);
}
