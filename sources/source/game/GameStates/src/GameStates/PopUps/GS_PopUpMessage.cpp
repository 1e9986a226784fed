/*
 * Turns a descriptor into a one-button message pop-up and carries its answer back. The constructor
 * takes the descriptor's fields, BuildUi writes them into the loaded scene, and OnActivate
 * connects the button that BuildUi found, so the build must come first. Button, back key and main
 * key all end in the virtual OnAccept, which lets a subclass change the outcome by overriding one
 * method. The space message does so to test the storage again, replacing itself with a copy that
 * shares its signal. The currency message composes its body before the base is constructed and
 * reports its screen to the tracking hub.
 */
#include "GameStates/PopUps/GS_PopUpMessage.h"

#include <utility>

#include "GameModes/PopUpGate.h"
#include "Profile/AppTrackingManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "ios/PlatformQueries.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {

// A root that is not a container gives null, so callers have a single result to test.
std::shared_ptr<Widget> FindIn(const Widget* root, const char* name) {
  const auto* container = kiv::Cast<WidgetContainer>(root);
  return container ? container->FindDescendant(kiv::String(name)) : nullptr;
}

// A missing name or a widget that is not a label is skipped, so a scene may leave texts out. The
// raw pointer is used after FindIn's temporary shared pointer is gone and relies on the widget
// tree still owning the label.
void SetLabel(const Widget* visual, const char* name, const kiv::String& text) {
  if (auto* label = kiv::Cast<LabelWidget>(FindIn(visual, name).get())) label->SetText(text);
}

// One state visual of the accept button: the label, and the second label or, without one, the
// label alone in the middle.
void FillVisual(const Widget* visual, const kiv::String& label, const kiv::String& second) {
  if (!kiv::IsKindOf<WidgetContainer>(visual)) return;
  SetLabel(visual, "txt_label", label);
  // With a second text such as "250" both labels are filled and the method ends here; with an
  // empty one it goes on to remove "txt_label2" and centre the first label.
  if (!second.IsEmpty()) {
    SetLabel(visual, "txt_label2", second);
    return;
  }
  // The local shared pointer keeps the label alive while its parent lets go of it. The removal
  // lasts as long as this scene, so a later call with a second text would find no label to fill.
  if (const std::shared_ptr<Widget> label2 = FindIn(visual, "txt_label2"))
    if (WidgetContainer* parent = label2->GetParentPointer()) parent->RemoveChild(label2);
  if (auto* main = kiv::Cast<LabelWidget>(FindIn(visual, "txt_label").get()))
    main->SetAlignment(LabelWidget::AlignCenter);
}

}  // namespace

// ---- descriptors

PopUpMessageDesc::PopUpMessageDesc(bool animated) { text = {kiv::String(kScene), {}, {}, animated}; }

PopUpMessageDesc::PopUpMessageDesc(kiv::String caption, kiv::String message, bool animated) {
  text = {kiv::String(kScene), std::move(caption), std::move(message), animated};
}

// Only the scene differs from the plain message; the default button label and click sound stay.
PopUpMessageDesc PopUpMessageDesc::WithScene(kiv::String scene, bool animated) {
  PopUpMessageDesc desc(animated);
  desc.text.scene = std::move(scene);
  return desc;
}

PopUpMessageDesc PopUpMessageDesc::WithText(kiv::String scene, kiv::String caption, kiv::String message,
                                            bool animated) {
  PopUpMessageDesc desc(std::move(caption), std::move(message), animated);
  desc.text.scene = std::move(scene);
  return desc;
}

PopUpMessageDesc PopUpMessageDesc::Extended(kiv::String scene, kiv::String caption, kiv::String message,
                                            kiv::String secondLabel, kiv::String extraText, bool animated) {
  PopUpMessageDesc desc = WithText(std::move(scene), std::move(caption), std::move(message), animated);
  desc.secondLabel = std::move(secondLabel);
  desc.extraText = std::move(extraText);
  return desc;
}

PopUpMessageDesc PopUpMessageDesc::ForError(kiv::String caption, kiv::String message, bool animated,
                                            const kiv::String& buttonLabel) {
  PopUpMessageDesc desc(std::move(caption), std::move(message), animated);
  if (!buttonLabel.IsEmpty()) desc.buttonLabel = buttonLabel;
  return desc;
}

// ---- GS_PopUpMessage

GS_PopUpMessage::GS_PopUpMessage(const PopUpMessageDesc& desc, std::shared_ptr<std::int32_t> answer, std::int32_t kind)
    : GS_PopUpText(desc.text, kind),
      buttonLabel_(desc.buttonLabel),
      clickSound_(desc.clickSound),
      secondLabel_(desc.secondLabel),
      extraText_(desc.extraText),
      picture_(desc.picture) {
  // Shared with the opener, who can still read it once the pop-up is gone. Until OnAccept passes 1
  // it reads 0, which tells an open question from an accepted one.
  answerSlot = std::move(answer);
  if (answerSlot) *answerSlot = 0;
}

void GS_PopUpMessage::BuildUi() {
  GS_PopUpText::BuildUi();
  // The placeholder goes even when there is no picture. A second build no longer finds it, so the
  // picture is not added twice.
  if (const std::shared_ptr<Widget> placeholder = scene_->FindDescendant(kiv::String("mov_image"))) {
    if (WidgetContainer* parent = placeholder->GetParentPointer()) {
      parent->RemoveChild(placeholder);
      if (picture_) parent->AddChild(picture_);
    }
  }
  const std::shared_ptr<Widget> accept = scene_->FindDescendant(kiv::String("btn_accept"));
  // Without a usable button acceptButton_ stays unset and PressMainButton refuses, but the back
  // key still accepts.
  if (!kiv::IsKindOf<ButtonContainer>(accept.get())) return;
  acceptButton_ = std::static_pointer_cast<ButtonContainer>(accept);
  // Each button state has its own visual with its own labels; filling just one would change the
  // text when the button is pressed.
  FillVisual(acceptButton_->GetStateChild(ButtonContainer::Default).get(), buttonLabel_, secondLabel_);
  FillVisual(acceptButton_->GetStateChild(ButtonContainer::Pressed).get(), buttonLabel_, secondLabel_);
  // The disabled look is the template's unless there is a second label to show in it.
  if (!secondLabel_.IsEmpty())
    FillVisual(acceptButton_->GetStateChild(ButtonContainer::Disabled).get(), buttonLabel_, secondLabel_);
}

void GS_PopUpMessage::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  // The call is virtual, so an overriding OnAccept is reached through this same connection.
  ConnectClick(acceptButton_, [this] { OnAccept(); });
}

void GS_PopUpMessage::OnBack() { OnAccept(); }

bool GS_PopUpMessage::PressMainButton() {
  if (!acceptButton_ || Closed()) return false;
  OnAccept();
  return true;
}

void GS_PopUpMessage::OnAccept() {
  // A second click or key press after closing must neither play the sound nor answer again.
  if (Closed()) return;
  PlaySound(clickSound_);
  Answer(1);
}

// ---- GS_PopUpNotEnoughSpace

namespace {
PopUpMessageDesc NotEnoughSpaceDesc() {
  PopUpMessageDesc desc(kiv::String("$STR_POPUP_NOT_ENOUGH_SPACE_TITLE"),
                        kiv::String("$STR_POPUP_NOT_ENOUGH_SPACE_BODY_1"), true);
  desc.buttonLabel = kiv::String("$STR_MENU_RESULTS_RETRY");
  desc.clickSound = kiv::String(PopUpMessageDesc::kClickSound);
  return desc;
}
}  // namespace

// There is no answer slot: the outcome is told through the signal, and a null argument gets a
// fresh one so that spaceFreed_ is never null.
GS_PopUpNotEnoughSpace::GS_PopUpNotEnoughSpace(std::shared_ptr<SpaceFreedSignal> freed)
    : GS_PopUpMessage(NotEnoughSpaceDesc(), nullptr, kKind),
      spaceFreed_(freed ? std::move(freed) : std::make_shared<SpaceFreedSignal>()) {
  closeOnBackgroundTap = false;
}

void GS_PopUpNotEnoughSpace::OnAccept() {
  if (Closed()) return;
  // Listeners may drop the last other holder.
  const std::shared_ptr<GS_PopUp> keep = Self();
  // The comparison is strict: exactly 10485760 free still counts as too little, 10485761 is
  // enough.
  if (ios::GetFreeDiskSpace() > kMinFreeSpace) {
    // Accepting comes before the signal, so listeners run when this message has already been
    // answered.
    GS_PopUpMessage::OnAccept();
    spaceFreed_->Emit();
    return;
  }
  // Handing on the same signal keeps listeners of the first message connected, however many
  // retries it takes. Without a gate the message closes and no new one opens.
  auto again = std::make_shared<GS_PopUpNotEnoughSpace>(spaceFreed_);
  Close();
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(again, kRetryPriority, kPopUpLayer);
}

// ---- GS_PopUpNotEnoughCurrency

kiv::String GS_PopUpNotEnoughCurrency::Body(const kiv::String& currencyName) {
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // Without the text manager the body is empty and the pop-up has its title alone.
  if (!texts) return kiv::String();
  const kiv::String format = texts->Table().Lookup("STR_POPUP_NOT_ENOUGH_CURRENCY_COUNT_BODY");
  // The name is a text key or a text of its own.
  const std::string_view name = currencyName.View();
  // "$STR_GOLD" is looked up as "STR_GOLD", while "Gold" is shown as it is. The empty test must
  // come first, because front() on an empty view is undefined.
  const kiv::String shown = !name.empty() && name.front() == '$' ? texts->Table().Lookup(name.substr(1)) : currencyName;
  return kiv::SafeFormat(format, shown.View());
}

// Body is static because it runs before the object exists. Its result is finished text, fixed at
// this moment, whereas the title is passed on as a key.
GS_PopUpNotEnoughCurrency::GS_PopUpNotEnoughCurrency(const kiv::String& currencyName)
    : GS_PopUpMessage(PopUpMessageDesc(kiv::String("$STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE"), Body(currencyName), true),
                      nullptr, kKind) {}

void GS_PopUpNotEnoughCurrency::OnEnter(std::int32_t covered) {
  GS_PopUpMessage::OnEnter(covered);
  // The hub is fetched at each event and may be null, in which case nothing is reported.
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
}

void GS_PopUpNotEnoughCurrency::OnExit() {
  GS_PopUpMessage::OnExit();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
}

void GS_PopUpNotEnoughCurrency::OnActivate(std::int32_t uncovered) {
  GS_PopUpMessage::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}
