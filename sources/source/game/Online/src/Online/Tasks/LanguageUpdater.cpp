/*
 * Queues a device registration and uses pending_ as the gate that holds further ones back until
 * the queue's completion reopens it.
 */
#include "Online/Tasks/LanguageUpdater.h"

#include <memory>

#include "Online/Tasks/Impl/TaskUpdateDeviceInfo.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"

void LanguageUpdater::SendDeviceInfo() {
  if (pending_) return;
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  const std::shared_ptr<Nyra> client = Nyra::GetInstance().lock();
  // These checks must come before pending_ is set: without a queue no completion would clear it,
  // and later sends would be blocked.
  if (!jobs || !client || !client->GetPlatform().lock()) return;
  auto task = std::make_shared<TaskUpdateDeviceInfo>();
  pending_ = task.get();
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(task);
  queue->completion = [self = self_](bool success, std::int32_t code) {
    if (*self) (*self)->OnDeviceInfoSent(success, code);
  };
  jobs->AddTask(queue);
}

void LanguageUpdater::OnDeviceInfoSent(bool, int) { pending_ = nullptr; }
