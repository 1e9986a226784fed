// The pop-ups of the cloud saves: the ordinary conflict's choice and confirmations
// (CloudSavePopups) and the customer-care resolver (CloudConflict).
#include <utility>

#include "Online/CloudAutoSave.h"
#include "Profile/ProfileManager.h"

namespace {

// The first label belongs to answer 1 and the second to answer 2, so yes is 1 and no is 2 in the
// handlers below.
CloudPopUpRequest Confirmation(const char* title, const char* text) {
  CloudPopUpRequest request;
  request.kind = CloudPopUpRequest::kConfirmation;
  request.title = title;
  request.text = text;
  request.firstLabel = "$STR_UI_YES";
  request.secondLabel = "$STR_UI_NO";
  return request;
}

}  // namespace

// The ordinary conflict.

CloudSavePopups::~CloudSavePopups() { closeConnection_.Disconnect(); }

// Replaces the pop-up being followed. The old handler is disconnected before the shared answer
// slot is set back to -1, so a late close of the old pop-up cannot run the new actions. If no
// pop-up opens, neither action is run.
void CloudSavePopups::Show(CloudPopUpRequest request, std::function<void()> first, std::function<void()> second) {
  closeConnection_.Disconnect();
  *answer_ = -1;
  request.answer = answer_;
  firstAction_ = std::move(first);
  secondAction_ = std::move(second);
  popUp_ = owner_.OpenPopUp(request);
  if (popUp_) closeConnection_ = popUp_->ConnectClosed([this] { OnClosed(); });
}

void CloudSavePopups::OnClosed() {
  closeConnection_.Disconnect();
  // Answer and actions are taken into locals first, because an action may call Show, which resets
  // the slot and stores new actions. An answer of -1 runs neither.
  const std::int32_t answer = *answer_;
  // The actions may show the next pop-up, which replaces these.
  std::function<void()> first = std::move(firstAction_);
  std::function<void()> second = std::move(secondAction_);
  popUp_.reset();
  if (answer == 1 && first) first();
  if (answer == 2 && second) second();
}

void CloudSavePopups::Close() {
  // Disconnected before closing, so that taking the pop-up away does not count as a choice.
  closeConnection_.Disconnect();
  if (popUp_) popUp_->Close();
  popUp_.reset();
}

// Nothing is applied here: either answer leads to a confirmation, and a no there comes back to
// this choice with freshly read summaries.
void CloudSavePopups::ShowChoice() {
  CloudPopUpRequest request;
  request.kind = CloudPopUpRequest::kConflict;
  request.firstLabel = "$STR_POPUP_CONFLICT_USE_LOCAL";
  request.secondLabel = "$STR_POPUP_CONFLICT_USE_CLOUD";
  if (ProfileManager* profiles = ProfileManager::Instance()) request.local = profiles->GetSaveSummary();
  request.cloud = SaveSummary::FromRecord(owner_.DownloadedRecord());
  Show(
      std::move(request), [this] { ShowKeepLocal(); }, [this] { ShowKeepCloud(); });
}

void CloudSavePopups::ShowKeepLocal() {
  Show(
      Confirmation("$STR_POPUP_CONFLICT_CONFIRMATION_TITLE", "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION"),
      [this] { owner_.AcceptLocalSave(); }, [this] { ShowChoice(); });
}

void CloudSavePopups::ShowKeepCloud() {
  Show(
      Confirmation("$STR_POPUP_CONFLICT_CONFIRMATION_TITLE", "$STR_POPUP_CONFLICT_KEEP_REMOTE_CLOUD_CONFIRMATION"),
      [this] { owner_.AcceptRemoteSave(); }, [this] { ShowChoice(); });
}

// The customer-care resolver.

CloudConflict::CloudConflict(CloudAutoSave& owner, Json::Value message, bool optional)
    : owner_(owner), message_(std::move(message)), optional_(optional) {}

// The handler captures this, so it must not outlive the resolver.
CloudConflict::~CloudConflict() { closeConnection_.Disconnect(); }

void CloudConflict::Show(CloudPopUpRequest request) {
  closeConnection_.Disconnect();
  *answer_ = -1;
  request.answer = answer_;
  request.optional = optional_;
  popUp_ = owner_.OpenPopUp(request);
  if (popUp_) closeConnection_ = popUp_->ConnectClosed([this] { OnPopUpClosed(); });
}

// An optional order may be declined at this point; a mandatory one shows a message with a single
// button.
void CloudConflict::ShowFirst() {
  if (optional_) {
    Show(Confirmation("$STR_CONFIRMATION", "$STR_POPUP_RESTORE_VIEW_CONFIRMATION"));
    return;
  }
  CloudPopUpRequest request;
  request.kind = CloudPopUpRequest::kMessage;
  request.title = "$STR_MENU_WARNING";
  request.text = "$STR_POPUP_CONFLICT_CCRESTORE_MANDATORY_TEXT";
  request.firstLabel = "$STR_CAPITAL_OK";
  Show(std::move(request));
}

void CloudConflict::ShowCustomerCareSave() {
  CloudPopUpRequest request;
  request.kind = CloudPopUpRequest::kCustomerCare;
  // A mandatory save is applied already: the pop-up shows what the profile now holds.
  request.cloud = SaveSummary::FromRecord(owner_.DownloadedRecord());
  if (ProfileManager* profiles = ProfileManager::Instance()) request.local = profiles->GetSaveSummary();
  // AcceptCustomerCareSave cleared the downloaded record when it applied the mandatory save, so
  // the summary has to come from the profile.
  if (!optional_) request.cloud = request.local;
  Show(std::move(request));
}

void CloudConflict::ShowKeepCustomerCare() {
  Show(Confirmation("$STR_POPUP_CONFLICT_CONFIRMATION_TITLE", "$STR_POPUP_CONFLICT_KEEP_REMOTE_CONFIRMATION"));
}

void CloudConflict::ShowKeepLocal() {
  Show(Confirmation("$STR_POPUP_CONFLICT_CONFIRMATION_TITLE", "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION"));
}

// Shows the pop-up that follows the current step and moves on: step 1 shows the first and becomes
// 2, step 2 shows the customer-care save and becomes 3, step 3 asks for confirmation and becomes
// 4. Other steps show nothing.
void CloudConflict::Resolve() {
  resolvePending = false;
  switch (step) {
    case 1:
      ShowFirst();
      step = 2;
      return;
    case 2:
      ShowCustomerCareSave();
      step = 3;
      return;
    case 3:
      ShowKeepCustomerCare();
      step = 4;
      return;
    default:
      return;
  }
}

// Chooses the next step from the current one and the answer. Accepting an optional order passes
// through steps 2, 3, 4 and 7; declining at step 2 goes to 5, and a yes there ends at 7.
void CloudConflict::OnPopUpClosed() {
  closeConnection_.Disconnect();
  popUp_.reset();
  const std::int32_t answer = *answer_;
  if (answer != 1 && answer != 2) return;
  switch (step) {
    case 2:
      if (answer == 1) {
        Resolve();  // the customer-care save pop-up, step 3
      } else {
        ShowKeepLocal();
        step = 5;
      }
      return;
    case 3:
      if (answer == 1) {
        if (optional_) {
          Resolve();  // the keep-customer-care confirmation, step 4
        } else {
          // Nothing is left to accept, since Update applied the mandatory save before the first
          // pop-up.
          step = 7;
        }
      } else {
        ShowKeepLocal();
        step = 6;
      }
      return;
    case 4:
      if (answer == 1) {
        if (optional_) {
          owner_.AcceptCustomerCareSave();
          // Step 7 only marks the end; CloudAutoSave::Update destroys the resolver on a later
          // frame.
          step = 7;
        }
      } else {
        // Going back to 2 makes Resolve show the customer-care save again and return to step 3.
        step = 2;
        Resolve();
      }
      return;
    case 5:
    case 6:
      if (answer == 1) {
        if (optional_) owner_.KeepLocalAgainstCustomerCare();
        step = 7;
      } else {
        // A no returns to the pop-up that led here: 5 goes to 1 and shows the first pop-up, 6 goes
        // to 2 and shows the customer-care save.
        step = step == 5 ? 1 : 2;
        Resolve();
      }
      return;
    default:
      return;
  }
}
