// Frame execution on the render lane: pseudo-instanced batching of draw jobs, then one draw per
// remaining job with its viewport, program, uniforms, textures and render state.
#include <algorithm>
#include <cstring>

#include "core/FloatCompare.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "video/Driver/RenderLane.h"
#include "video/Driver/RenderTarget.h"
#include "video/Driver/SamplerSource.h"
#include "video/GLES20/FrameExecutor.h"

#include "video/GLES20/DrawJob.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {

// Indexed by the blend codes stored in RenderState, so the order is part of the material data's
// meaning: code 6 gives GL_SRC_ALPHA and code 7 GL_ONE_MINUS_SRC_ALPHA. Inserting an entry in the
// middle would change each code after it.
const std::uint32_t kBlendFactors[] = {GL_ZERO,
                                       GL_ONE,
                                       GL_SRC_COLOR,
                                       GL_ONE_MINUS_SRC_COLOR,
                                       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_SRC_ALPHA_SATURATE,
                                       GL_CONSTANT_COLOR};
// Used for both the depth and the stencil comparison. Entry 0, GL_LESS, is also what an
// out-of-range code turns into.
const std::uint32_t kComparisons[] = {GL_LESS,    GL_LEQUAL,   GL_EQUAL,  GL_GEQUAL,
                                      GL_GREATER, GL_NOTEQUAL, GL_ALWAYS, GL_NEVER};
// Shared by the front and back stencil operations; entry 0, GL_KEEP, doubles as the fallback.
const std::uint32_t kStencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE,   GL_INVERT,
                                     GL_INCR, GL_DECR, GL_INCR_WRAP, GL_DECR_WRAP};

// Maps a stored code to its GL constant. The array length is deduced, so a table can grow without
// a change here, and a code past the end reads entry 0: code 8 in the eight-entry comparison table
// yields GL_LESS.
template <std::size_t N>
std::uint32_t Code(const std::uint32_t (&table)[N], std::uint32_t code) {
  return table[code < N ? code : 0];
}

// Runs a channel-1 preparation job inline (once), or waits for one on another channel; either way
// the job's reference is dropped.
void FinishPreparation(DrawJob& job) {
  // A job without a preparation, or one already finished here, returns at once, so callers may
  // call this again for the same job.
  if (!job.preparation) return;
  if (job.preparation->DoneCount() == 0) {
    if (job.preparationChannel == thread::kChannelRender) {
      // The lane's recorded state is applied first, because the preparation is about to run on
      // this same lane.
      if (GLES20Interface* cache = GLES20Interface::Current()) cache->ApplyState();
      // Channel 1 runs on this lane: the post runs the job to its end and counts it done.
      PostToRenderLane(job.preparation);
    } else if (thread::JobManager* jobs = thread::JobManager::Instance()) {
      jobs->Wait(job.preparation->Id());
    }
  }
  // Dropping the reference is what makes the next call return early; it happens even when the job
  // had already been done on entry.
  job.preparation.reset();
}

// Returns null when the technique is missing or the pass index is past its end, so callers must
// check. The pointer belongs to the technique that job.material holds and must not be used after
// the material is reset.
RenderPass* JobPass(const DrawJob& job) {
  const Material& m = job.material;
  if (!m.technique || job.pass >= m.technique->passes.size()) return nullptr;
  return m.technique->passes[job.pass].get();
}

}  // namespace

// Compares names, not addresses: two texture objects with the same name count as the same pinned
// texture. Null entries in the list are skipped.
bool GLES20Driver::IsTexturePinned(const std::vector<TexturePtr>& pinned, const Texture& texture) {
  for (const TexturePtr& p : pinned) {
    if (p && p->GetName() == texture.GetName()) return true;
  }
  return false;
}

// Turns a sampler's target index into a render target. Two reserved indices mean the display's
// default target and the previous effect buffer, and both give null without a display; other
// indices go to the driver's own lookup. The effect buffer index comes from the job, not from the
// shared chain state, so it is the one recorded for this draw.
Driver::RenderTargetPtr FrameExecutor::GetTargetByTextureIndex(const DrawJob& job, std::int32_t index) {
  GLES20Driver& driver = driver_;
  Display* display = driver.GetDisplay();
  if (index == Driver::kDefaultTargetIndex) return display ? display->GetDefaultRenderTarget() : nullptr;
  if (index == Driver::kPreviousTargetIndex) {
    return display ? display->GetEffectTarget(job.previousEffectBufferIndex, driver.effectTargetSamples) : nullptr;
  }
  return driver.GetRenderTargetByIndex(index);
}

FrameExecutor::FrameExecutor(GLES20Driver& driver) : driver_(driver) {}

// Merging runs first and leaves null entries in the list for the jobs it folded into another. The
// rest are drawn in list order, except that a reorderable batch moves jobs with unfinished
// preparation to the end instead of stalling the lane. The result is true in each case.
bool FrameExecutor::ExecuteFrame(RenderBatch& batch) {
  MergeInstancedJobs(batch);
  // Execution in list order; in a reorderable batch, jobs still waiting for their preparation go
  // last.
  batch.postponed.clear();
  for (DrawJob* j : batch.jobs) {
    if (!j) continue;
    // A preparation on the render channel counts as ready, since ExecutePass runs it inline
    // through FinishPreparation. Waiting for it here would block the lane that has to run it.
    if (!j->preparation || j->preparationChannel == thread::kChannelRender || j->preparation->DoneCount() != 0) {
      ExecutePass(*j);
    } else if (batch.mayReorder) {
      batch.postponed.push_back(j);
    } else {
      // The order is fixed, so the lane waits here rather than letting later jobs overtake this
      // one.
      if (thread::JobManager* manager = thread::JobManager::Instance()) manager->Wait(j->preparation->Id());
      ExecutePass(*j);
    }
  }
  if (!batch.postponed.empty()) {
    KIV_LOG(kLogInfo72, "\npostponed: %d", static_cast<int>(batch.postponed.size()));
    for (DrawJob* j : batch.postponed) {
      // Checked again because the preparation may have finished while the other jobs were drawn.
      if (j->preparation && j->preparation->DoneCount() == 0) {
        if (thread::JobManager* manager = thread::JobManager::Instance()) manager->Wait(j->preparation->Id());
      }
      ExecutePass(*j);
    }
  }
  // Only the pointers go; the records belong to the blocks in DriverDrawState and are reused.
  batch.jobs.clear();
  if (GLES20Interface* lane = GLES20Interface::Current()) lane->ApplyState();
  return true;
}

// Folds jobs that differ only in placement into one draw of a geometry that already holds several
// copies of its mesh. Jobs are grouped by a hash key, compared in full within each group, and the
// first job of a group, the head, takes over the matrices of the others. Merged jobs are released
// and their list entries become null, so the head draws at its own place in the list.
void FrameExecutor::MergeInstancedJobs(RenderBatch& batch) {
  GLES20Driver& driver = driver_;
  DriverDrawState& s = state_;
  std::vector<DrawJob*>& jobs = batch.jobs;
  s.touched.clear();
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    DrawJob* j = jobs[i];
    // An instance count of 0 or 1 means the geometry has no spare copies to draw other jobs with.
    if (!j || j->item.instanceCount <= 1) continue;
    std::uint64_t seed = HashCombine(0, HashAddress(j->renderTarget));
    seed = HashCombine(seed, j->pass);
    seed = HashCombine(seed, HashAddress(j->item.geometry.get()));
    const auto h = static_cast<std::uint32_t>(GLES20Driver::HashJob(&j->material, j->pass));
    // The key is cut to 32 bits, so unrelated jobs can share a bucket. It only narrows the search;
    // the field-by-field test further down decides.
    const auto key = static_cast<std::uint32_t>(HashCombine(seed, h));
    // References to unordered_map values survive a rehash, so the bucket addresses kept in touched
    // stay valid while later keys are inserted.
    auto& bucket = s.batchTable[key];
    // Empty means first use in this batch, because the buckets are cleared at the end of each
    // merge. Each bucket therefore enters touched once.
    if (bucket.empty()) {
      if (bucket.capacity() < 128) bucket.reserve(128);
      s.touched.push_back(&bucket);
    }
    bucket.emplace_back(static_cast<std::uint32_t>(i), j);
  }
  driver.batchingPeak_ = std::max(driver.batchingPeak_, static_cast<std::uint32_t>(s.touched.size()));
  for (auto* bucket : s.touched) {
    if (bucket->size() < 2) continue;
    for (std::size_t k = 0; k < bucket->size(); ++k) {
      DrawJob* head = (*bucket)[k].second;
      // A null job was already taken by an earlier head in this bucket.
      if (!head) continue;
      const std::uint32_t h = (*bucket)[k].first;
      const MaterialPass* headPass =
          head->pass < head->material.passes.size() ? &head->material.passes[head->pass] : nullptr;
      // Never more jobs than the geometry holds copies: each copy draws one job.
      const std::uint32_t limit = std::min<std::uint32_t>(kBatchMax, head->item.instanceCount);
      std::vector<std::size_t>& collected = s.mergeGroup;
      // assign(1, k) makes a list holding the single value k, the head's own position, so the head
      // is always the first member of its group.
      collected.assign(1, k);
      for (std::size_t m = k + 1; m < bucket->size() && collected.size() < limit; ++m) {
        DrawJob* c = (*bucket)[m].second;
        if (!c) continue;
        if ((*bucket)[m].first != h + 1 && !batch.mayReorder) break;
        // Besides the key's parts, the recording time and copy count must agree, and the head's
        // pass must have the batching flag set.
        const bool merges = c->renderTarget == head->renderTarget && c->pass == head->pass &&
                            NearlyEqual(c->recordingTime, head->recordingTime) &&
                            c->item.geometry == head->item.geometry &&
                            c->item.instanceCount == head->item.instanceCount &&
                            Material::MatchesPass(head->material, c->material, head->pass) && headPass &&
                            (headPass->renderState.flags & RenderState::kBatching) != 0;
        if (!merges) {
          // In a fixed-order batch the first mismatch ends the search, as merging past it would
          // draw a later job too early. A reorderable batch skips the mismatch and looks on.
          if (!batch.mayReorder) break;
          continue;
        }
        collected.push_back(m);
      }
      const auto count = static_cast<std::uint32_t>(collected.size());
      if (count < 2) continue;
      for (std::size_t c = 1; c < collected.size(); ++c) {
        auto& pair = (*bucket)[collected[c]];
        // The first number of the pair is the position in the batch list; ExecuteFrame skips the
        // null left there.
        jobs[pair.first] = nullptr;
      }
      FrameStats::Counter(FrameStats::kMergedJobs) += static_cast<std::int32_t>(count - 1);
      const bool hadBones = !head->item.boneMatrices.empty();
      // Matrices per copy: the head's bone count, or 1 for a rigid item that contributes its world
      // matrix. Three jobs with 20 bones each need 60 matrices.
      const std::size_t n = std::max<std::size_t>(1, head->item.boneMatrices.size());
      std::vector<std::array<float, 16>>& matrices = s.mergeMatrices;
      matrices.resize(n * count);
      float centre[3] = {0, 0, 0};
      const float share = 1.0f / static_cast<float>(count);
      // Averages the translations, elements 12 to 14 of each world matrix. Two jobs at x = 2 and x
      // = 6 give a centre of 4, and their matrices are then stored with x reduced by 4, at -2 and
      // +2 for rigid items.
      for (std::size_t index : collected) {
        const DrawJob* j = (*bucket)[index].second;
        for (int a = 0; a < 3; ++a) centre[a] += j->item.world[static_cast<std::size_t>(12 + a)] * share;
      }
      std::size_t out = 0;
      // This reference keeps the geometry alive while the merged jobs give up theirs.
      std::shared_ptr<GLES20Geometry> geometry = head->item.geometry;
      for (std::size_t index : collected) {
        DrawJob* j = (*bucket)[index].second;
        FinishPreparation(*j);
        if (j != head) {
          // The matrices are read below, after the release. That works because ReleaseJob leaves
          // item.world and item.boneMatrices untouched; clearing them there would break merging.
          ReleaseJob(*j);
        } else if (geometry) {
          // Takes back the head's own use; AddUse(true) after SetGeometry puts it back, so the
          // head still counts once.
          geometry->AddUse(false);
        }
        // Matrices are laid out copy by copy, so bone b of copy c lands at c * n + b. A job with
        // fewer bones than the head is filled up with identity, which keeps the later copies at
        // their expected offsets.
        for (std::size_t b = 0; b < n; ++b) {
          std::array<float, 16> mtx =
              hadBones ? (b < j->item.boneMatrices.size() ? j->item.boneMatrices[b] : kIdentityMatrix) : j->item.world;
          for (int a = 0; a < 3; ++a) mtx[static_cast<std::size_t>(12 + a)] -= centre[a];
          matrices[out++] = mtx;
        }
        if (j != head) (*bucket)[index].second = nullptr;
      }
      (*bucket)[k].second = nullptr;
      // The head takes the matrices; its old storage becomes the next group's scratch.
      head->item.boneMatrices.swap(matrices);
      // The head's world matrix becomes a pure translation to the centre, which makes up for the
      // offset subtracted from each copy.
      head->item.world = kIdentityMatrix;
      for (int a = 0; a < 3; ++a) head->item.world[static_cast<std::size_t>(12 + a)] = centre[a];
      head->item.flags = static_cast<std::uint8_t>(head->item.flags & ~RenderItem::kFlagRefreshWorld);
      head->item.SetGeometry(geometry);
      if (geometry) geometry->AddUse(true);
      // The head now carries one matrix set per copy, so the variant chosen at recording is
      // replaced.
      if (RenderPass* pass = JobPass(*head); pass && pass->shaderProgram) {
        head->variant = pass->shaderProgram->GetVariant(1, &head->material, head->pass,
                                                        &driver.GetParameterLevelValues(head->parameterLevel));
      }
      head->item.firstIndex = 0;
      const std::uint32_t elements =
          geometry ? (geometry->GetIndexCount() ? geometry->GetIndexCount() : geometry->GetVertexCount()) : 0;
      // Draws only the copies in use. With 960 indices for 32 copies and 5 merged jobs, this is
      // 960 / 32 * 5 = 150. Geometry without indices counts vertices instead, and max keeps the
      // divisor from being zero.
      head->item.indexCount =
          static_cast<std::int32_t>(elements / std::max<std::uint32_t>(head->item.instanceCount, 1) * count);
    }
  }
  // Clearing keeps each bucket's memory and restores the empty state that the grouping loop relies
  // on to detect first use.
  for (auto* bucket : s.touched) bucket->clear();
}

// Turns a rectangle given as left, top, right, bottom into the corners of a GL viewport for a
// target of this size and orientation o. A right or bottom of 0 means the full width or height.
// Returns false, with out all zero, when the rectangle starts at or beyond the target's right or
// bottom edge.
bool GLES20Driver::ComputeViewport(const std::int32_t rect[4], SizeU32 size, std::int32_t o, std::int32_t out[4]) {
  const auto w = static_cast<std::int32_t>(size.width), h = static_cast<std::int32_t>(size.height);
  const std::int32_t right = rect[2] != 0 ? rect[2] : w;
  const std::int32_t bottom = rect[3] != 0 ? rect[3] : h;
  auto umin = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b) ? a : b;
  };
  auto umax = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b) ? b : a;
  };
  // Corners given in reverse order are swapped, so that x0 <= x1 and y0 <= y1 for non-negative
  // input.
  std::int32_t x0 = umin(rect[0], right), x1 = umax(rect[0], right);
  std::int32_t y0 = umin(rect[1], bottom), y1 = umax(rect[1], bottom);
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!(x0 < w && y0 < h)) {
    KIV_LOG(kLogInfo, "Empty viewport. The camera VP is out of the RT size");
    return false;
  }
  // A zero-height rectangle has no aspect: clipping then keeps the height.
  const float aspect = y1 != y0 ? static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0) : 0.0f;
  // Clipping shrinks the other side too, to keep the aspect. For {0, 0, 200, 100} on a 100 x 100
  // target the aspect is 2, so y1 becomes 100 / 2 = 50 and x1 becomes 100.
  if (w < x1) {
    if (aspect != 0.0f) y1 = y0 + static_cast<std::int32_t>(static_cast<float>(w - x0) / aspect);
    x1 = w;
  }
  // Not reached by a zero-height rectangle: there y1 equals y0, which is already known to be below
  // h. The zero aspect therefore never collapses the width.
  if (h < y1) {
    x1 = x0 + static_cast<std::int32_t>(aspect * static_cast<float>(h - y0));
    y1 = h;
  }
  // GL counts y from the bottom, so orientation 0 flips it: the clipped {0, 0, 100, 50} on a 100 x
  // 100 target becomes {0, 50, 100, 100}. Orientations 1 and 3 exchange the axes, giving {0, 0,
  // 50, 100} and {50, 0, 100, 100}. Other values leave out at zero.
  switch (o) {
    case 0:
      out[0] = x0, out[1] = h - y1, out[2] = x1, out[3] = h - y0;
      break;
    case 1:
      out[0] = y0, out[1] = x0, out[2] = y1, out[3] = x1;
      break;
    case 2:
      out[0] = w - x1, out[1] = y0, out[2] = w - x0, out[3] = y1;
      break;
    case 3:
      out[0] = h - y1, out[1] = w - x1, out[2] = h - y0, out[3] = w - x0;
      break;
    default:
      break;
  }
  return true;
}

// Draws one job: target, viewport, program, uniforms, textures, render state, then geometry. Most
// settings are only recorded in the lane's wanted state, with a changed flag where fields are
// written directly. Both ways out release the job, so its references and geometry use are given
// back even when nothing is drawn.
void FrameExecutor::ExecutePass(DrawJob& job) {
  GLES20Driver& driver = driver_;
  // Comes before any other read of the job, so the draw sees what the preparation produced.
  FinishPreparation(job);
  GLES20Interface* lanePtr = GLES20Interface::Current();
  RenderPass* r = JobPass(job);
  RenderTarget* target = job.renderTarget;
  ShaderVariant* v = job.variant;
  if (!lanePtr || !r || !target || !v || job.pass >= job.material.passes.size()) {
    ReleaseJob(job);
    return;
  }
  GLES20Interface& lane = *lanePtr;
  const MaterialPass& p = job.material.passes[job.pass];
  // Frames execute on the render lane, so the target binds without a hop to it.
  target->BindOnRenderLane();
  driver.RefreshJobParameters(job, job.pass);

  // Viewport.
  const SizeU32 size = target->GetSize();
  const auto w = static_cast<std::int32_t>(size.width), h = static_cast<std::int32_t>(size.height);
  std::int32_t rect[4];
  // The rectangle holds right and bottom edges rather than a size; with the origin at 0 the two
  // are the same.
  if (job.effectChainPending) {
    rect[0] = 0, rect[1] = 0, rect[2] = w, rect[3] = h;
  } else {
    std::copy(JobView(driver, job).viewport, JobView(driver, job).viewport + 4, rect);
  }
  // The last pass of the last effect goes back to the viewport saved in the shared state,
  // overriding either choice above.
  if (job.lastEffectPass && job.pass + 1 == job.material.PassCount())
    std::copy(state_.savedViewport, state_.savedViewport + 4, rect);
  Display* display = driver.GetDisplay();
  const bool onDisplay = display && display->GetDefaultRenderTarget().get() == target;
  // Only the display's default target follows the screen orientation; drawing into other targets
  // stays unrotated.
  const std::int32_t o = onDisplay ? display->GetOrientation() : 0;
  std::int32_t vp[4];
  GLES20Driver::ComputeViewport(rect, size, o, vp);
  // The corners become origin and size here. A rectangle outside the target leaves vp all zero and
  // so gives a 0 x 0 viewport.
  lane.SetViewport(vp[0], vp[1], vp[2] - vp[0], vp[3] - vp[1]);

  // Program and uniforms.
  if (lane.wanted.currentProgram.Get() != v->program) ++FrameStats::Counter(FrameStats::kProgramChanges);
  lane.SetProgram(v->program);
  UploadStandardUniforms(lane, job, *target);
  std::uint32_t bytes = 0;
  const ParameterTable& materials = r->materialTable;
  for (std::size_t k = 0; k < materials.uniforms.size(); ++k) {
    const ShaderParameter& entry = materials.uniforms[k];
    // auxValue is the uniform's index in the variant's table, and a negative one means there is no
    // entry to write. Semantic parameters are left out of this material upload.
    if ((entry.flags & ShaderParameter::kFlagSemantic) || !(entry.flags & 1u) || entry.auxValue < 0) continue;
    if (!v->IsUniformActive(static_cast<std::size_t>(entry.auxValue))) continue;
    // A value's place is the pass's start plus the uniform's offset within the pass: 64 + 16 = 80.
    // A 64-byte matrix there needs 144 bytes of values, and the check below skips the upload if
    // the material holds fewer.
    const std::size_t offset = p.valueOffset + static_cast<std::size_t>(materials.uniformOffsets[k]);
    ShaderParameter& record = v->uniformTable[static_cast<std::size_t>(entry.auxValue)];
    if (offset + record.ByteSize() > job.material.values.size()) continue;
    bytes += GLES20Driver::UploadUniform(lane, record, job.material.values.data() + offset);
  }
  FrameStats::Counter(FrameStats::kUniformBytes) += static_cast<std::int32_t>(bytes);
  BindJobTextures(lane, job, false);
  BindJobTextures(lane, job, true);

  // Render state.
  const RenderState& rs = p.renderState;
  const bool blend = (rs.flags & RenderState::kBlend) != 0;
  lane.SetEnabled(GL_BLEND, blend);
  if (blend) {
    lane.SetBlendFuncSeparate(Code(kBlendFactors, rs.srcColor), Code(kBlendFactors, rs.dstColor),
                              Code(kBlendFactors, rs.srcAlpha), Code(kBlendFactors, rs.dstAlpha));
    // The colour is written straight into the wanted state, so the changed flag must be set by
    // hand, and only on a real difference.
    if (std::memcmp(lane.wanted.blendColor, rs.blendColor, sizeof(rs.blendColor)) != 0) {
      std::memcpy(lane.wanted.blendColor, rs.blendColor, sizeof(rs.blendColor));
      lane.wanted.blendChanged = 1;
    }
  }
  const bool stencil = (rs.flags & RenderState::kStencil) != 0;
  lane.SetEnabled(GL_STENCIL_TEST, stencil);
  if (stencil) {
    lane.SetStencilFunc(Code(kComparisons, rs.stencilFunc), rs.stencilRef, rs.stencilMask);
    lane.SetStencilOpSeparate(GL_FRONT, Code(kStencilOps, rs.frontStencilFail), Code(kStencilOps, rs.frontDepthFail),
                              Code(kStencilOps, rs.frontPass));
    lane.SetStencilOpSeparate(GL_BACK, Code(kStencilOps, rs.backStencilFail), Code(kStencilOps, rs.backDepthFail),
                              Code(kStencilOps, rs.backPass));
  }
  const bool depthBuffer = target->HasDepth();
  // Without a depth buffer both the test and the writes are off, whatever the pass asks for.
  lane.SetEnabled(GL_DEPTH_TEST, depthBuffer && (rs.flags & RenderState::kDepthTest) != 0);
  lane.SetDepthMask(depthBuffer && (rs.flags & RenderState::kDepthWrite) != 0);
  // Records a raster setting and raises the shared changed flag only if the value differs, so
  // equal settings in consecutive draws cost nothing. Writing the fields directly would skip the
  // flag.
  auto raster = [&lane](std::uint32_t& field, std::uint32_t value) {
    if (field == value) return;
    field = value;
    lane.wanted.rasterChanged = 1;
  };
  raster(lane.wanted.depthFunc, Code(kComparisons, rs.depthFunc));
  // Bits 8, 4, 2 and 1 feed the four arguments from first to last: 15 enables them all, 14 all but
  // the last.
  lane.SetColorMask((rs.colorMask & 8) != 0, (rs.colorMask & 4) != 0, (rs.colorMask & 2) != 0, (rs.colorMask & 1) != 0);
  const bool cull = (rs.flags & RenderState::kCull) != 0;
  lane.SetEnabled(GL_CULL_FACE, cull);
  // Only the value 1 culls front faces; other values cull back faces. With culling off the
  // recorded mode stays as it was.
  if (cull) raster(lane.wanted.cullFaceMode, rs.cullFace == 1 ? GL_FRONT : GL_BACK);
  const bool offset = (rs.flags & RenderState::kPolygonOffset) != 0;
  lane.SetEnabled(GL_POLYGON_OFFSET_FILL, offset);
  auto rasterFloat = [&lane](float& field, float value) {
    if (field == value) return;
    field = value;
    lane.wanted.rasterChanged = 1;
  };
  if (offset) {
    rasterFloat(lane.wanted.polygonOffsetFactor, rs.polygonOffsetFactor);
    rasterFloat(lane.wanted.polygonOffsetUnits, rs.polygonOffsetUnits);
  }
  rasterFloat(lane.wanted.lineWidth, rs.lineWidth);
  rasterFloat(lane.wanted.depthRange[0], job.depthRange[0]);
  rasterFloat(lane.wanted.depthRange[1], job.depthRange[1]);

  // Geometry: full-screen passes on the display follow its orientation. The job holds its geometry
  // until it is released, so a plain pointer does here.
  GLES20Geometry* geometry = job.item.geometry.get();
  // A quad pass gets the built-in quad even when the job has no geometry of its own, and a job
  // that already uses that quad is switched in the same way.
  if (r->type == RenderPass::kTypeQuad || (geometry && geometry == driver.BuiltinQuad().get())) {
    geometry = (onDisplay ? driver.BuiltinQuadDynamic() : driver.BuiltinQuad()).get();
  } else if (geometry && geometry == driver.BuiltinTriangle().get() && onDisplay) {
    geometry = driver.BuiltinTriangleDynamic().get();
  }
  if (geometry) geometry->Draw(job.item, job.material, job.pass, *v, driver.enabledAttributeMask);
  driver.executedJob_ = true;
  // Has to come after Draw, since geometry is a plain pointer that may depend on the job's
  // reference.
  ReleaseJob(job);
}

// Called twice per draw, first for colour and then for alpha samplers. The colour call also binds
// the driver-resolved samplers, so those are handled once. Each sampler is skipped unless the
// variant has it active, and the unit number comes from the variant's table.
void FrameExecutor::BindJobTextures(GLES20Interface& lane, DrawJob& job, bool alpha) {
  GLES20Driver& driver = driver_;
  RenderPass* r = JobPass(job);
  ShaderVariant* v = job.variant;
  if (!r || !v || job.pass >= job.material.passes.size()) return;
  const MaterialPass& p = job.material.passes[job.pass];
  auto unbind = [&lane](std::int32_t unit) {
    if (unit < 0 || unit >= lane.wanted.unitCount) return;
    lane.SetTexture(unit, 0);
    lane.wanted.MarkUnit(unit);
  };
  auto bind = [&](const Driver::TexturePtr& texture, std::int32_t unit) {
    if (!texture) {
      unbind(unit);
      return;
    }
    // Every texture this driver makes is an OpenGL ES texture.
    auto* gles = static_cast<GLES20Texture*>(texture.get());
    // A texture with no GL object yet leaves the unit empty, but its use frame and age are still
    // updated, so it counts as wanted by this draw.
    if (gles->GetTextureId() == 0) {
      texture->useFrame = driver.GetFrameNumber();
      texture->age = std::min(texture->age, job.distanceBeyondBounds);
      unbind(unit);
      return;
    }
    // Binds on the unit and sends the texture's sampling settings that changed (use stamp included).
    gles->BindToUnit(lane, unit);
    // The age keeps the smallest distance among the jobs using the texture: 50, then jobs at 30
    // and 40, ends at 30.
    texture->age = std::min(texture->age, job.distanceBeyondBounds);
  };
  if (!alpha) {
    // Driver-resolved samplers (render targets, globals, pinned files).
    for (const ParameterTable* table : {&r->materialTable, &r->driverTable}) {
      for (const SamplerDesc& sampler : table->samplers) {
        if (!sampler.driverBound || !sampler.registered) continue;
        // The cast turns a negative index into a very large one, so the single bounds check below
        // rejects both cases.
        const auto index = static_cast<std::size_t>(sampler.programIndex);
        if (index >= v->samplerTable.size() || !v->samplerTable[index].active) continue;
        const std::int32_t unit = v->samplerTable[index].unit;
        const SamplerSource source = DecodeSamplerSource(sampler.sourceId);
        Driver::TexturePtr texture;
        switch (source.kind) {
          case SamplerSourceKind::kNotDriverBound:
            // These continue statements go on to the next sampler, past the bind below. This case
            // leaves the unit as it is, while kNone clears it.
            continue;
          case SamplerSourceKind::kNone:
            unbind(unit);
            continue;
          case SamplerSourceKind::kGlobalTexture:
            texture = driver.ResolveTexture(driver.GetGlobalTexture(source.index));
            break;
          case SamplerSourceKind::kPinnedTexture: {
            const auto n = static_cast<std::size_t>(source.index);
            const auto& pinned = driver.GetPinnedTextures();
            texture = driver.ResolveTexture(n < pinned.size() ? pinned[n] : nullptr);
            break;
          }
          case SamplerSourceKind::kDepthTarget: {
            Driver::RenderTargetPtr t = GetTargetByTextureIndex(job, source.index);
            if (t) texture = t->GetDepthTexture();
            break;
          }
          case SamplerSourceKind::kColorTarget: {
            Driver::RenderTargetPtr t = GetTargetByTextureIndex(job, source.index);
            texture = driver.ResolveTexture(t ? t->GetColorTexture() : nullptr);
            break;
          }
        }
        // Sampling settings live on the texture object, not on the sampler, and BindToUnit sends
        // them. They must be written before each bind, because another sampler may have left
        // different values there.
        if (texture) {
          texture->sampling.wrapS = sampler.wrapS;
          texture->sampling.wrapT = sampler.wrapT;
          texture->sampling.anisotropy = static_cast<std::uint32_t>(std::max(sampler.anisotropy, 0));
          texture->sampling.filter = sampler.filter;
        }
        bind(texture, unit);
      }
    }
  }
  // Material texture slots: entry k of the material's sampler list reads slot k of the pass.
  const std::vector<SamplerDesc>& list = alpha ? r->materialTable.alphaSamplers : r->materialTable.samplers;
  const std::vector<VariantSampler>& records = alpha ? v->alphaSamplerTable : v->samplerTable;
  for (std::uint32_t k = 0; k < p.textureSlotCount && k < list.size(); ++k) {
    const SamplerDesc& sampler = list[k];
    // The counterpart of the test above: samplers marked driver-bound were served there and must
    // not be overwritten from the material's slots.
    if (!sampler.registered || sampler.driverBound) continue;
    const auto index = static_cast<std::size_t>(sampler.programIndex);
    if (index >= records.size() || !records[index].active) continue;
    // Slots of all passes share one array, so a pass starting at slot 4 reads slot 6 for entry 2.
    const std::size_t slotIndex = p.firstTextureSlot + k;
    if (slotIndex >= job.material.textureSlots.size()) continue;
    const TextureSlot& slot = job.material.textureSlots[slotIndex];
    Driver::TexturePtr texture = alpha ? slot.alphaTexture : slot.texture;
    // A colour texture without a separate alpha texture gets a white one for its alpha sampler. It
    // is fetched on first need and kept in the shared state.
    if (alpha && !texture) {
      if (!state_.whiteTexture) {
        state_.whiteTexture = TextureLoader::Instance().GetTexture(String(TextureLoader::kWhiteTexture));
      }
      texture = state_.whiteTexture;
    }
    texture = driver.ResolveTexture(texture);
    if (texture) {
      texture->sampling.wrapS = slot.wrapS;
      texture->sampling.wrapT = slot.wrapT;
      texture->sampling.anisotropy = slot.anisotropy;
      texture->sampling.maxLevel = slot.maxMipLevel;
      texture->sampling.filter = slot.filter;
      texture->sampling.mipsAllowed = slot.mipmaps;
    }
    bind(texture, records[index].unit);
  }
}

// Gives back what the job holds so that its pooled record can be reused. Before that, a finished
// render-to-texture pass connects its colour texture to the samplers of the next pass that ask for
// it by name. This must happen while job.material still holds the technique, since r and technique
// point into it.
void FrameExecutor::ReleaseJob(DrawJob& job) {
  GLES20Driver& driver = driver_;
  RenderPass* r = JobPass(job);
  RenderTechnique* technique = job.material.technique.get();
  if (r && r->type == RenderPass::kTypeRenderToTexture && job.renderTarget && technique) {
    const Driver::TexturePtr colour = job.renderTarget->GetColorTexture();
    // An already pinned name skips the whole step, so the tables are rewritten and the program
    // regenerated only the first time. The last pass has no successor to connect.
    if (colour && !GLES20Driver::IsTexturePinned(driver.GetPinnedTextures(), *colour) &&
        job.pass + 1 < technique->passes.size()) {
      RenderPass& next = *technique->passes[job.pass + 1];
      bool pinned = false;
      std::int32_t code = 0;
      for (ParameterTable* table : {&next.materialTable, &next.driverTable}) {
        for (std::size_t i = 0; i < table->samplers.size(); ++i) {
          if (table->samplers[i].textureName != colour->GetName()) continue;
          // The texture is pinned on the first match, and further matches in either table reuse
          // the same code.
          if (!pinned) {
            colour->fileBacked = false;
            code = EncodeSamplerSource(SamplerSourceKind::kPinnedTexture, driver.PinTexture(colour));
            pinned = true;
          }
          // From now on BindJobTextures resolves this sampler through the pinned list instead of
          // the material's slot.
          table->samplers[i].sourceId = code;
          table->samplers[i].driverBound = 1;
        }
      }
      // The tables changed, so the program receives them again before it is regenerated.
      if (pinned && next.shaderProgram) {
        next.shaderProgram->SetInterfaces(&next.driverTable, &next.materialTable);
        next.shaderProgram->Generate();
      }
    }
  }
  // The use count goes down before the reference is dropped, as the geometry may not outlive it.
  // The null test also covers jobs without geometry.
  if (job.item.geometry) job.item.geometry->AddUse(false);
  job.item.geometry.reset();
  job.item.material = nullptr;
  job.item.flags = static_cast<std::uint8_t>(job.item.flags & ~RenderItem::kFlagReady);
  job.material.Reset();
  job.renderTargetRef.reset();
  job.preparation.reset();
}

}  // namespace kiv::video
