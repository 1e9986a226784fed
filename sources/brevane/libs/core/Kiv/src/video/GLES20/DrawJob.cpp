// Draw-job recording, the pass hash, sorting, flushing and the effect chain of the OpenGL ES
// driver.
#include "video/GLES20/DrawJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "video/Driver/RenderLane.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/FrameExecutor.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/GLES20/GlApi.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"

namespace kiv::video {

namespace {

std::uint64_t SignExtend(std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

}  // namespace

// SubmitJob records index 0 when there is no view, so an index past the list can occur; the static
// blank view keeps the returned reference valid.
const ViewRecord& JobView(const Driver& driver, const DrawJob& job) {
  static const ViewRecord kNone{};
  return job.viewIndex < driver.GetViewCount() ? driver.GetView(job.viewIndex) : kNone;
}

// Within one order, sortId brings jobs of the same technique and pass together.
bool StateOrderLess(const DrawJob* a, const DrawJob* b) {
  if (a->order != b->order) return a->order < b->order;
  return a->sortId < b->sortId;
}

bool FrontToBackLess(const DrawJob* a, const DrawJob* b) {
  if (a->order != b->order) return a->order < b->order;
  if (a->distance != b->distance) return a->distance < b->distance;
  return a->sortId < b->sortId;
}

// Far jobs come first, since blending needs what lies behind to be drawn already.
bool BackToFrontLess(const DrawJob* a, const DrawJob* b) {
  if (a->order != b->order) return a->order < b->order;
  if (a->distance != b->distance) return a->distance > b->distance;
  return a->sortId < b->sortId;
}

bool RenderBatch::Execute() { return driver->Executor().ExecuteFrame(*this); }

// Fingerprints what the pass draws with: technique, colour, order, render state, uniform values
// and textures. The result is cached in the pass, where 0 means not yet computed, so code that
// changes one of these must set stateHash back to 0 or the old hash stays. A null material or a
// pass out of range gives 0.
std::uint64_t GLES20Driver::HashJob(Material* material, std::uint32_t pass) {
  if (!material || pass >= material->passes.size()) return 0;
  MaterialPass& p = material->passes[pass];
  if (p.stateHash != 0) return p.stateHash;
  const RenderTechnique* technique = material->technique.get();
  std::uint64_t a = HashCombine(0, HashAddress(technique));
  a = HashCombine(a, material->color);
  a = HashCombine(a, SignExtend(material->renderOrder));
  const RenderState& rs = p.renderState;
  std::uint64_t b = HashCombine(0, rs.flags);
  b = HashCombine(b, rs.srcColor);
  b = HashCombine(b, rs.dstColor);
  b = HashCombine(b, rs.cullFace);
  b = HashCombine(b, rs.depthFunc);
  std::uint64_t h = HashCombine(a, b);
  if (technique && pass < technique->passes.size()) {
    const ParameterTable& table = technique->passes[pass]->materialTable;
    for (std::size_t j = 0; j < table.uniforms.size(); ++j) {
      const ShaderParameter& entry = table.uniforms[j];
      std::uint64_t v = 0;
      if (entry.type != 0 || entry.count != 0) {
        const std::size_t size = static_cast<std::size_t>(entry.count) * ShaderParameterTypeSize(entry.type);
        // Two vec3 at valueOffset 32 and uniform offset 16 are 24 bytes: six words, read from
        // bytes 48 to 71.
        const std::size_t offset = p.valueOffset + static_cast<std::size_t>(table.uniformOffsets[j]);
        const std::size_t words = entry.type == kParamInt ? entry.count : size / 4;
        for (std::size_t w = 0; w < words && size >= 4; ++w) {
          std::uint32_t word = 0;
          // A missing value block (or a value past its end) hashes as zeros.
          if (offset + (w + 1) * 4 <= material->values.size()) {
            std::memcpy(&word, material->values.data() + offset + w * 4, 4);
          }
          v = HashCombine(v, word);
        }
      }
      h = HashCombine(h, v);
    }
  }
  for (std::uint32_t k = 0; k < p.textureSlotCount; ++k) {
    const std::size_t index = p.firstTextureSlot + k;
    if (index >= material->textureSlots.size()) break;
    const TextureSlot& slot = material->textureSlots[index];
    std::uint64_t t = HashCombine(0, HashAddress(slot.texture.get()));
    if (slot.hasMatrix && slot.matrix) {
      for (int w : {0, 2, 4, 6}) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &(*slot.matrix)[static_cast<std::size_t>(w)], 4);
        t = HashCombine(t, SignExtend(bits));
      }
    }
    for (std::uint8_t byte : {slot.anisotropy, slot.wrapS, slot.wrapT, slot.filter, slot.mipmaps})
      t = HashCombine(t, byte);
    h = HashCombine(h, t);
  }
  p.stateHash = h;
  return h;
}

// Records one DrawJob for each pass of the item that passes the tests below. Item, material and
// driver settings are copied into it, since the batch may run after they have changed. False means
// nothing was recorded, and then the preparation is not posted either.
bool GLES20Driver::SubmitJob(RenderItem* item, std::shared_ptr<thread::Job> preparation, std::uint32_t channel) {
  if (!recording_ || !item || !(item->flags & RenderItem::kFlagReady)) return false;
  Material* material = item->material;
  if (!material || !material->technique) return false;
  RenderTechnique& technique = *material->technique;
  const std::uint32_t n =
      std::min<std::uint32_t>(material->PassCount(), static_cast<std::uint32_t>(technique.passes.size()));
  if (n == 0) return false;
  if (material->stateHash == 0) {
    for (std::uint32_t i = 0; i < material->PassCount(); ++i) {
      const std::uint64_t h = HashJob(material, i);
      material->stateHash = HashCombine(material->stateHash, h);
    }
  }
  static const ViewRecord kNoView{};
  const std::uint32_t views = GetViewCount();
  const std::uint32_t viewIndex = views > 0 ? views - 1 : 0;
  const ViewRecord& view = views > 0 ? GetView(viewIndex) : kNoView;
  DriverDrawState& s = DrawState();
  std::uint32_t recorded = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    MaterialPass& p = material->passes[i];
    RenderPass* r = technique.passes[i].get();
    const RenderState& rs = p.renderState;
    // Source factors of 1 with destination factors of 0 put the job in the opaque list, whose
    // batch may be reordered; any other mix goes to the blended list, sorted far to near.
    const bool opaque = rs.srcColor == 1 && rs.srcAlpha == 1 && rs.dstColor == 0 && rs.dstAlpha == 0;
    if (!r || r->type == RenderPass::kTypeInvisible || (p.passBit & passMask) == 0 || !RecordsPass(i) ||
        !r->shaderProgram || !r->shaderProgram->IsReady() || r->renderTargetIndex == -1) {
      continue;
    }
    // Referred to, not copied: the job takes the one reference it keeps below.
    const RenderTargetPtr* target = &GetRenderTargetByIndex(r->renderTargetIndex);
    if (!*target) continue;
    if (r->type == RenderPass::kTypeRenderToTexture) {
      // Recorded only once flushCount_, raised by FlushJobs, has reached 2; a target whose colour
      // texture is pinned is left out.
      if (flushCount_ < 2) continue;
      const TexturePtr& colour = (*target)->GetColorTexture();
      if (colour && IsTexturePinned(GetPinnedTextures(), *colour)) continue;
    }
    Display* display = GetDisplay();
    // This is how the scene lands in the effect target: ResolveJobs makes that target current, and
    // passes aimed at the display's default target are sent there instead.
    if (display && *target == display->GetDefaultRenderTarget() && GetCurrentRenderTarget()) {
      target = &GetCurrentRenderTarget();
    }
    float distance = 0.0f;
    if (!(item->flags & RenderItem::kFlagIgnoreDistance)) {
      const float dx = item->sphereCentre[0] - view.position[0];
      const float dy = item->sphereCentre[1] - view.position[1];
      const float dz = item->sphereCentre[2] - view.position[2];
      distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // The lists hold pointers into fixed blocks, so growing the pool leaves jobs already recorded
    // where they are.
    if (jobPoolUsed_ == s.jobPool.size()) {
      s.recordBlocks.emplace_back(new DrawJob[DriverDrawState::kRecordBlock]);
      for (std::size_t k = 0; k < DriverDrawState::kRecordBlock; ++k) s.jobPool.push_back(&s.recordBlocks.back()[k]);
    }
    DrawJob& job = *s.jobPool[jobPoolUsed_++];
    // Taken before anything below can add render targets (and move the one referred to).
    job.renderTarget = target->get();
    job.renderTargetRef = *target;
    job.order = material->renderOrder;
    job.item = *item;
    if (job.item.geometry) job.item.geometry->AddUse(true);
    job.item.material = nullptr;
    job.item.flags = static_cast<std::uint8_t>(job.item.flags & ~RenderItem::kFlagReady);
    // Must come before the copy, so that job.material carries this pass's stateHash; the loop
    // above is skipped when the material's own hash is already set.
    HashJob(material, i);
    job.material = *material;
    // Distance to the surface of the bounding sphere: 10 away with radius 3 gives 7, and a view
    // inside the sphere gives 0.
    job.distanceBeyondBounds = std::max(0.0f, distance - item->sphereRadius);
    job.distance = distance;
    job.depthRange[0] = depthRangeNear;
    job.depthRange[1] = depthRangeFar;
    job.pass = i;
    job.variant =
        r->shaderProgram->GetVariant(item->variantFlags, material, i, &GetParameterLevelValues(GetParameterLevel()));
    job.recordingTime = totalTime;
    job.preparation = preparation;
    job.preparationChannel = static_cast<std::int32_t>(channel);
    job.viewIndex = viewIndex;
    // Effect state is stored per job because RunEffectChain changes it for the next effect,
    // possibly before this job's batch has run.
    job.effectChainPending = !s.effectChain.empty();
    job.effectPass = s.drawingEffect;
    job.lastEffectPass = s.lastEffect;
    job.effectBufferIndex = effectBufferIndex;
    job.previousEffectBufferIndex = s.previousEffectBufferIndex;
    // The low byte gives way to the pass index: a technique at 0x12345678 with pass 2 gives
    // 0x12345602.
    job.sortId = (static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&technique)) & ~0xFFu) + i;
    job.parameterLevel = GetParameterLevel();
    MarkParameterLevelUsed();
    (opaque ? s.opaque : s.blended).push_back(&job);
    ++recorded;
  }
  if (recorded == 0) return false;
  // Posted once, though all jobs of the item share it. One meant for the render channel is not
  // posted here; the jobs carry it along with its channel.
  if (preparation && channel != thread::kChannelRender) {
    if (thread::JobManager* jobs = thread::JobManager::Instance()) {
      jobs->Post(preparation, channel);
    }
  }
  return true;
}

// Sorts the list, moves its pointers into a pooled batch and posts that to the render lane,
// leaving the list empty. A null compare keeps the recording order, and an empty list posts
// nothing.
void GLES20Driver::SortJobs(std::vector<DrawJob*>& list, JobCompare compare, bool mayReorder) {
  if (list.empty()) return;
  // The usual orders are sorted through their own types so that the comparison inlines; the order
  // that comes out is the same as through the pointer.
  if (compare == &StateOrderLess) {
    std::sort(list.begin(), list.end(), [](const DrawJob* a, const DrawJob* b) { return StateOrderLess(a, b); });
  } else if (compare == &BackToFrontLess) {
    std::sort(list.begin(), list.end(), [](const DrawJob* a, const DrawJob* b) { return BackToFrontLess(a, b); });
  } else if (compare) {
    std::sort(list.begin(), list.end(), compare);
  }
  DriverDrawState& s = DrawState();
  if (batchPoolUsed_ == s.batchPool.size()) s.batchPool.push_back(std::make_shared<RenderBatch>(this));
  std::shared_ptr<RenderBatch> batch = s.batchPool[batchPoolUsed_++];
  // The batch must be complete before it is posted, as PostToRenderLane may run it before
  // returning.
  batch->jobs.clear();
  batch->mayReorder = mayReorder;
  for (DrawJob* job : list) {
    if (job) batch->jobs.push_back(job);
  }
  list.clear();
  PostToRenderLane(batch);
}

// Opaque jobs go out first so that blended ones are drawn over them. A blended job recorded by a
// flush listener still joins this flush, while an opaque one waits for the next.
void GLES20Driver::FlushJobs() {
  DriverDrawState& s = DrawState();
  if (s.sortingEnabled) {
    SortJobs(s.opaque, opaqueSortMode == 1 ? &FrontToBackLess : &StateOrderLess, true);
  } else {
    SortJobs(s.opaque, nullptr, false);
  }
  NotifyFlushListeners();
  SortJobs(s.blended, &BackToFrontLess, false);
  ++flushCount_;
  worldKey_ = 0;
}

void GLES20Driver::BeginQuery(GLES20Query* query) {
  // Draws recorded earlier are posted before the query begins, so that they do not fall inside it;
  // EndQuery likewise posts those recorded since.
  FlushJobs();
  ++FrameStats::Counter(FrameStats::kQueries);
  Driver::BeginQuery(query);
}

void GLES20Driver::EndQuery() {
  FlushJobs();
  Driver::EndQuery();
}

// Redirects the scene into an effect target and remembers the materials that RunEffectChain draws
// afterwards. The chain holds plain pointers, so the materials must live until then. Without
// materials or a display nothing changes.
void GLES20Driver::ResolveJobs(const std::vector<Material*>& materials, std::int32_t mode) {
  if (materials.empty()) return;
  Display* display = GetDisplay();
  if (!display) return;
  DriverDrawState& s = DrawState();
  if (mode != 1) {
    for (const Material* m : materials) {
      if (m && m->technique && m->technique->readsPrevious) mode = 1;
    }
  }
  s.effectChain = materials;
  if (mode == 1) {
    effectBufferIndex = 0;
  } else if (mode == 2) {
    effectBufferIndex = effectTargetSamples != 0 ? 2 : 0;
  } else {
    // With 4 samples and a surface without antialiasing, mode 2 picks buffer 2 while this branch
    // picks 0.
    effectBufferIndex = (effectTargetSamples != 0 && display->GetSurfaceFormat().antialiasing != 0) ? 2 : 0;
  }
  s.previousEffectBufferIndex = 0;
  // Must be taken before the effect target becomes current below, or the chain would end in its
  // own buffer.
  s.finalTarget = GetCurrentRenderTarget() ? GetCurrentRenderTarget() : display->GetDefaultRenderTarget();
  RenderTargetPtr effect = display->GetEffectTarget(effectBufferIndex, effectTargetSamples);
  SetCurrentRenderTarget(effect);
  if (effect && s.finalTarget) {
    const float* c = s.finalTarget->GetClearColor();
    effect->SetClearColor(c[0], c[1], c[2], c[3]);
    effect->SetClearDepthEnabled(s.finalTarget->IsClearDepthEnabled());
    effect->SetClearColorEnabled(s.finalTarget->IsClearColorEnabled());
    effect->SetFrameClear(s.finalTarget->IsFrameClear());
  }
}

// Posts the scene recorded so far, then draws the built-in quad once per effect material, the last
// one into finalTarget. That target is still the current one on return.
void GLES20Driver::RunEffectChain(const float* transform) {
  FlushJobs();
  DriverDrawState& s = DrawState();
  if (s.effectChain.empty()) return;
  Display* display = GetDisplay();
  const std::uint32_t views = GetViewCount();
  static const ViewRecord kNoView{};
  const ViewRecord& view = views > 0 ? GetView(views - 1) : kNoView;
  std::copy(view.viewport, view.viewport + 4, s.savedViewport);
  const std::uint32_t savedMask = passMask;
  passMask = 1;
  s.drawingEffect = true;
  s.lastEffect = false;
  s.sortingEnabled = false;
  RenderItem item;
  item.instanceCount = 1;
  item.flags = 0x60;
  item.geometry = BuiltinQuad();
  for (std::size_t j = 0; j < s.effectChain.size(); ++j) {
    Material* m = s.effectChain[j];
    item.SetMaterial(m);
    if (transform) std::copy(transform, transform + 16, item.world.begin());
    std::copy(view.position, view.position + 3, item.sphereCentre);
    item.flags =
        static_cast<std::uint8_t>(item.flags & ~(RenderItem::kFlagRefreshWorld | RenderItem::kFlagIgnoreDistance));
    // Taken before the swap, so it names the buffer in use until now. With three pingPong effects
    // starting at buffer 0, the first has 0 as previous and draws into 1, the second has 1 and
    // draws into 0, the third has 0 and draws into finalTarget, provided none names its own
    // effectTarget.
    s.previousEffectBufferIndex = effectBufferIndex;
    if (m && m->pingPong) effectBufferIndex = effectBufferIndex == 0 ? 1 : 0;
    RenderTargetPtr target;
    if (j + 1 == s.effectChain.size()) {
      s.lastEffect = true;
      target = s.finalTarget;
    } else if (!m || m->effectTarget < 0) {
      if (display) target = display->GetEffectTarget(effectBufferIndex, effectTargetSamples);
    } else {
      target = GetRenderTargetByIndex(m->effectTarget);
    }
    SetCurrentRenderTarget(target);
    SubmitJob(&item, nullptr, thread::kChannelRender);
    // A batch per effect keeps the chain in order, since each step may read what the one before it
    // drew.
    FlushJobs();
  }
  // With the chain empty, another call is a plain flush until ResolveJobs fills it again.
  s.effectChain.clear();
  s.sortingEnabled = true;
  s.drawingEffect = s.lastEffect = false;
  passMask = savedMask;
}

}  // namespace kiv::video
