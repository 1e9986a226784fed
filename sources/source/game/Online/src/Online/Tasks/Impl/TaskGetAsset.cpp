/*
 * Requests an asset by name and copies the answer's text to the owner at the end; the two tasks
 * differ in which ends count.
 */
#include "Online/Tasks/Impl/TaskGetAsset.h"

#include <utility>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Quen.h"

TaskGetAsset::TaskGetAsset(std::string assetName, std::string* output)
    : NyraRequestTask("GetAsset", 20), assetName_(std::move(assetName)), output_(output) {}

void TaskGetAsset::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = MakeRequest();
    request.State().params["asset_name"] = assetName_;
    return client.GetServices().Get<Nyra_Quen>()->HandleGetAsset(request);
  });
}

void TaskGetAsset::OnFinished() {
  if (output_ && state_ == kDone) *output_ = responseText_;
}

TaskGetOptionalAsset::TaskGetOptionalAsset(std::string assetName, std::string* output)
    : TaskGetAsset(std::move(assetName), output) {}

void TaskGetOptionalAsset::OnFinished() {
  // Needs no state check, as this task always counts as succeeded: an error answer's text is
  // copied too, and an answer without text empties the output.
  if (output_) *output_ = responseText_;
}
