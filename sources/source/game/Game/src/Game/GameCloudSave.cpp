// The cloud auto-save as the Game makes it: the internet flag, the game services' save-game
// library, the cloud-save pop-ups queued through the pop-up gate, and the counts of owned
// characters and buddies in a stored profile.
#include <memory>
#include <utility>

#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "Game/Game.h"
#include "GameModes/PopUpGate.h"
#include "GameServices/GameServices.h"
#include "GameStates/PopUps/GS_PopUpCloudSaveConflict.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/PopUps/GS_PopUpCustomerCareRestore.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Online/CloudAutoSave.h"
#include "Profile/SaveSummary.h"

namespace {

// A message pop-up of the cloud saves (the mandatory customer-care warning) and their other
// confirmations.
constexpr std::int32_t kCloudMessagePopUpKind = 43;
constexpr std::int32_t kCloudConfirmationPopUpKind = 42;
// The question whether to keep the local save, which its back key accepts (kind 0).
constexpr const char* kKeepLocalText = "$STR_POPUP_CONFLICT_KEEP_LOCAL_CLOUD_CONFIRMATION";
constexpr std::int32_t kKeepLocalPopUpKind = 0;

// Wraps a queued pop-up so that the cloud auto-save can wait for its closing and close it through
// CloudSavePopUp alone. The shared pointer keeps the pop-up alive for as long as the handle is
// held, even after it has left the screen.
class CloudPopUpHandle final : public CloudSavePopUp {
 public:
  explicit CloudPopUpHandle(std::shared_ptr<GS_PopUp> popUp) : popUp_(std::move(popUp)) {}
  kiv::ScopedConnection ConnectClosed(std::function<void()> handler) override {
    // The signal passes the closed pop-up, which the handler does not take, so the lambda drops
    // it.
    return popUp_->closedSignal.Connect([call = std::move(handler)](const std::shared_ptr<GS_PopUp>&) { call(); });
  }
  void Close() override { popUp_->Close(); }

 private:
  std::shared_ptr<GS_PopUp> popUp_;
};

// Each branch passes request.answer on to the pop-up it makes. An unknown kind falls to the
// confirmation, so the result is never null.
std::shared_ptr<GS_PopUp> MakeCloudPopUp(const CloudPopUpRequest& request) {
  switch (request.kind) {
    case CloudPopUpRequest::kConflict:
      return std::make_shared<GS_PopUpCloudSaveConflict>(request.answer);
    case CloudPopUpRequest::kCustomerCare:
      return std::make_shared<GS_PopUpCustomerCareRestore>(request.answer, request.optional, request.cloud);
    case CloudPopUpRequest::kMessage:
      return std::make_shared<GS_PopUpMessage>(
          PopUpMessageDesc(kiv::String(request.title.c_str()), kiv::String(request.text.c_str())), request.answer,
          kCloudMessagePopUpKind);
    case CloudPopUpRequest::kConfirmation:
    default: {
      PopUpConfirmationDesc desc(kiv::String(request.title.c_str()), kiv::String(request.text.c_str()));
      // An empty label keeps the description's default button text.
      if (!request.firstLabel.empty()) desc.message.buttonLabel = kiv::String(request.firstLabel.c_str());
      if (!request.secondLabel.empty()) desc.noLabel = kiv::String(request.secondLabel.c_str());
      // This question is recognised by its text key, not by a request kind: with any other key the
      // same request becomes a plain confirmation of kind 42.
      if (request.text == kKeepLocalText)
        return std::make_shared<GS_PopUpKeepLocalConfirmation>(desc, request.answer, kKeepLocalPopUpKind);
      return std::make_shared<GS_PopUpConfirmation>(desc, request.answer, kCloudConfirmationPopUpKind);
    }
  }
}

}  // namespace

void Game::MakeCloudAutoSave() {
  CloudAutoSave::Environment environment;
  // Without force the watcher's last known state is read, which avoids the slow refresh.
  environment.internet = [this] { return IsConnectionAvailable(kConnectionInternet, false); };
  // The services are looked up at every call, so they may appear or go after this point; without
  // them the library is an empty pointer.
  environment.library = [] {
    GameServices* services = GameServices::Instance();
    return services ? services->GetSaveGameManager() : std::shared_ptr<SaveGameManager>();
  };
  environment.openPopUp = [this](const CloudPopUpRequest& request) -> std::shared_ptr<CloudSavePopUp> {
    std::shared_ptr<GS_PopUp> popUp = MakeCloudPopUp(request);
    // Without a gate nothing is queued, and the null result tells the caller that no pop-up will
    // open.
    if (!popUpGate_) return nullptr;
    popUpGate_->AddPopUp(popUp, CloudPopUpRequest::kPriority, CloudPopUpRequest::kLayer);
    // The move comes after AddPopUp, which still needs the pointer.
    return std::make_shared<CloudPopUpHandle>(std::move(popUp));
  };
  cloudAutoSave_ = std::make_unique<CloudAutoSave>(std::move(environment));
  // Neither counter captures the Game. This one counts 0 while there is no characters manager.
  SaveSummary::CharacterCounter() = [](const RecordDB& profile) {
    const CharactersManager* characters = CharactersManager::Instance();
    return characters ? characters->CountOwnedInRecord(profile) : 0;
  };
  SaveSummary::BuddyCounter() = [](const RecordDB& profile) { return BuddiesManager::CountOwnedInProfile(profile); };
}
