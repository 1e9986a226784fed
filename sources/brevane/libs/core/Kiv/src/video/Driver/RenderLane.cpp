#include "video/Driver/RenderLane.h"

#include "thread/Job.h"
#include "thread/Thread.h"
#include "video/GLES20/GlApi.h"

namespace kiv::video {

namespace {
constexpr std::uint32_t kRenderChannel = 1;
}

bool CallerServesRenderLane() {
  thread::JobManager* jobs = thread::JobManager::Instance();
  if (!jobs) return true;
  return jobs->LaneServesChannel(static_cast<std::uint32_t>(thread::CurrentLane().Get()), kRenderChannel);
}

void RunOnRenderLane(const std::function<void()>& work) {
  if (!work) return;
  if (CallerServesRenderLane()) {
    work();
    return;
  }
  thread::JobManager* jobs = thread::JobManager::Instance();
  jobs->Post(thread::FunctionJob::Once(work), kRenderChannel);
  jobs->WaitChannel(kRenderChannel);
}

void WaitRenderLane() {
  if (thread::JobManager* jobs = thread::JobManager::Instance()) jobs->WaitChannel(kRenderChannel);
}

void PostToRenderLane(const std::shared_ptr<thread::Job>& job) {
  if (thread::JobManager* jobs = thread::JobManager::Instance()) {
    jobs->Post(job, kRenderChannel);
    return;
  }
  job->ResetDone();
  while (!job->Execute()) {
  }
}

}  // namespace kiv::video

namespace kiv::video {

void FinishLaneWork() {
  if (!CallerServesRenderLane() && gl.Flush) gl.Flush();
}

}  // namespace kiv::video
