/*
 * Runs work at once on a thread that serves the render channel, or when there is no job manager;
 * otherwise posts it to that channel and waits, so the caller finds it finished.
 */
#include "video/Driver/RenderLane.h"

#include "thread/Job.h"
#include "thread/Thread.h"

namespace kiv::video {

namespace {}

bool CallerServesRenderLane() {
  thread::JobManager* jobs = thread::JobManager::Instance();
  if (!jobs) return true;
  return jobs->LaneServesChannel(static_cast<std::uint32_t>(thread::CurrentLane().Get()), thread::kChannelRender);
}

void RunOnRenderLane(const std::function<void()>& work) {
  if (!work) return;
  if (CallerServesRenderLane()) {
    work();
    return;
  }
  // Not null here: without a manager CallerServesRenderLane has already answered true.
  thread::JobManager* jobs = thread::JobManager::Instance();
  jobs->Post(thread::FunctionJob::Once(work), thread::kChannelRender);
  jobs->WaitChannel(thread::kChannelRender);
}

void WaitRenderLane() {
  if (thread::JobManager* jobs = thread::JobManager::Instance()) jobs->WaitChannel(thread::kChannelRender);
}

void PostToRenderLane(const std::shared_ptr<thread::Job>& job) {
  if (thread::JobManager* jobs = thread::JobManager::Instance()) {
    jobs->Post(job, thread::kChannelRender);
    return;
  }
  job->ResetDone();
  // A job may need several turns; false asks for another.
  while (!job->Execute()) {
  }
}

}  // namespace kiv::video
