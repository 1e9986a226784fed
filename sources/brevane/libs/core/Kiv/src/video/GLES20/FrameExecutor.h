#pragma once
// The render-lane side of the GLES20 driver: it executes a frame's recorded draw jobs. It owns the
// draw state (batching tables, lights, fog, the saved viewport, scratch lists) and does the
// batching of a frame (pseudo-instancing), each job's pass (viewport, program, uniform upload,
// texture binding, render state, the draw) and the release of executed jobs. The driver keeps
// recording, sorting and the frame protocol, and reaches the draw state through it.
#include <cstdint>
#include <memory>

#include "video/Driver/Driver.h"
#include "video/GLES20/DrawJob.h"

namespace kiv::video {

class GLES20Driver;
class GLES20Interface;
class RenderTarget;

class FrameExecutor {
 public:
  explicit FrameExecutor(GLES20Driver& driver);
  FrameExecutor(const FrameExecutor&) = delete;
  FrameExecutor& operator=(const FrameExecutor&) = delete;

  DriverDrawState& State() { return state_; }

  // Runs a batch of recorded jobs on the render lane: merges instanced jobs, then executes each
  // remaining job (in a reorderable batch, jobs still waiting for their preparation go last).
  bool ExecuteFrame(RenderBatch& batch);
  // Uploads one job's standard uniforms (matrices, lights, fog, time, global parameters and the
  // like) for its pass's shader variant.
  void UploadStandardUniforms(GLES20Interface& lane, DrawJob& job, RenderTarget& target);
  // Gives an executed (or dropped) job's resources back.
  void ReleaseJob(DrawJob& job);
  // The render target a job's sampler names by index (the frame's target list).
  Driver::RenderTargetPtr GetTargetByTextureIndex(const DrawJob& job, std::int32_t index);

 private:
  // Pseudo-instancing: jobs of one target, pass and geometry with equal material values become one
  // draw of several baked copies, each copy following its own matrix.
  void MergeInstancedJobs(RenderBatch& batch);
  void ExecutePass(DrawJob& job);
  void BindJobTextures(GLES20Interface& lane, DrawJob& job, bool alpha);

  GLES20Driver& driver_;
  DriverDrawState state_;
};

}  // namespace kiv::video
