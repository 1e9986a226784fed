/*
 * Builds the connect screen from its scene, wires its three buttons and slides the caption and
 * content in. Entering does the work in order: the widgets are found, the content is handed to the
 * top bar with the caption, the clicks are bound, and the slide starts last. Showing is separate
 * and only adds a section report to what the top bar does.
 */
#include "GameStates/VtConnectPanel.h"

#include "GameStates/CustomerCare.h"
#include "GameStates/WidgetFind.h"
#include "Online/CRM/PointcutsMgr.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "promotion/XplBridge.h"

const char* const VtConnectPanel::kScene = "vt_connect/default";
const char* const VtConnectPanel::kCaption = "$STR_VANTOREL_CONNECT_TITLE";
const char* const VtConnectPanel::kSection = "vt_connect";

namespace {
constexpr std::uint32_t kEntryEasing = 5, kExitEasing = 4;
}  // namespace

VtConnectPanel::VtConnectPanel() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void VtConnectPanel::OnEnter(std::int32_t) {
  content = LoadScene(kiv::String(kScene));
  // A missing "buttons" container is harmless here: FindAs returns null for a null scene, so the
  // three buttons just stay empty.
  const auto buttons = FindAs<WidgetContainer>(content.get(), "buttons");
  forumButton = FindAs<ButtonContainer>(buttons.get(), "btn_forum");
  customerCareButton = FindAs<ButtonContainer>(buttons.get(), "btn_customer_care");
  moreGamesButton = FindAs<ButtonContainer>(buttons.get(), "btn_more_games");
  Setup setup;
  setup.caption = kiv::String(kCaption);
  SetupContent(content, setup);
  BindButtons();
  Refresh(captionLabel, content, nullptr, kSlideMs);
}

void VtConnectPanel::BindButtons() {
  // Dropping the old connections first lets this run again without a button keeping its earlier
  // handler; the base then binds its own buttons before the panel's are added.
  connections.DisconnectAll();
  GS_TopBar::BindButtons();
  // The forum lives outside the game: its button opens nothing here. More games is the promotion
  // portal, which opens where web views exist.
  ConnectClick(forumButton, [] {});
  ConnectClick(customerCareButton, [] { OpenCustomerCare(0); });
  ConnectClick(moreGamesButton, [] { XplBridge::Show(); });
}

void VtConnectPanel::Show() {
  GS_TopBar::Show();
  // Without a pointcuts manager the panel still shows and the section goes unreported.
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->EnterSection(kiv::String(kSection));
}

void VtConnectPanel::Refresh(const std::shared_ptr<Widget>& caption, const std::shared_ptr<Widget>& contentWidget,
                             const std::shared_ptr<Widget>& extra, std::int32_t durationMs) {
  // Slides a widget through the sequence AnimateSpring returns for it, with the same direction
  // value for entry and exit; when there is no sequence the widget is left as it is. The stop
  // handed to Start is then passed on to AnimateSequence.
  const auto slideWrapped = [this, durationMs](const std::shared_ptr<Widget>& widget, std::int32_t direction) {
    const std::shared_ptr<SequenceContainer> wrapper = AnimateSpring(widget);
    if (!wrapper) return;
    std::int32_t stop = 0;
    TransitionAnimator::Start(*wrapper, stop, durationMs, direction, direction, kEntryEasing, kExitEasing, 1.0f);
    AnimateSequence(widget, wrapper, stop);
  };
  if (caption) slideWrapped(caption, 0);
  if (extra) slideWrapped(extra, 3);
  if (contentWidget) {
    // The content gets a fresh sequence instead of one from AnimateSpring, and its two directions
    // differ (2 and 1), which is why it does not go through slideWrapped.
    auto sequence = std::make_shared<SequenceContainer>();
    std::int32_t stop = 0;
    TransitionAnimator::Start(*sequence, stop, durationMs, 2, 1, kEntryEasing, kExitEasing, 1.0f);
    AnimateSequence(contentWidget, sequence, stop);
  }
}
