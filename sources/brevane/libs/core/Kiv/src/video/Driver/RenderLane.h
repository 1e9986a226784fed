#pragma once
// Runs OpenGL work on the lane that serves job channel 1 (the render lane).
//
// Channel 1 runs inline on the posting thread (lane 0), so from the main thread the work runs at
// once; from another lane it is posted to channel 1 and waited for.
#include <functional>
#include <memory>

namespace kiv::thread {
class Job;
}  // namespace kiv::thread

namespace kiv::video {

void RunOnRenderLane(const std::function<void()>& work);
// Whether the calling thread serves the render lane (then render work runs at once).
bool CallerServesRenderLane();
// Waits until everything posted to the render lane has run.
void WaitRenderLane();
// Posts a job to the render lane's channel; without a job manager the job runs here to its end.
void PostToRenderLane(const std::shared_ptr<thread::Job>& job);

}  // namespace kiv::video
