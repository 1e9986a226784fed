// The level select's part in the cloud saves: the conflict check when the auto-save asks for it,
// and the customer-care resolver's next pop-up while the level select is the top screen.
#include "GameStates/GS_LevelSelect.h"
#include "Online/CloudAutoSave.h"
#include "Screens/ScreenManager.h"

bool GS_LevelSelect::IsTopScreen() const {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  for (std::int32_t layer = ScreenManager::kLayerCount - 1; layer >= 0; --layer) {
    const auto& stack = screens->Layer(layer).Stack();
    if (!stack.empty()) return stack.back()->id == kStateId;
  }
  return false;
}

void GS_LevelSelect::UpdateCloudSave() {
  CloudAutoSave* cloud = CloudAutoSave::Instance();
  if (!cloud) return;
  if (cloud->checkConflict) cloud->CheckConflict();
  CloudConflict* resolver = cloud->GetResolver();
  if (resolver && resolver->resolvePending && IsTopScreen()) resolver->Resolve();
}
