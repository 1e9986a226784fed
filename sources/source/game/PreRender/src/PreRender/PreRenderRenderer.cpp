/*
 * Draws icon models into a page by temporarily bending shared state: the render queue's cameras,
 * the driver's anti-aliasing values and the model's materials. The calls nest as BeginDrawing,
 * BeginPage, DrawIcon for the icons, EndPage, EndDrawing, and the closing calls put back what the
 * opening ones saved. inFrame_ links the page calls, so a page whose frame did not start is
 * neither drawn nor presented. PreRenderMaterialRedirect does the same kind of save and restore
 * around a single icon.
 */
#include "PreRender/PreRenderRenderer.h"

#include "Entities/Deco.h"
#include "PreRender/PreRenderLib.h"
#include "PreRender/PreRenderPage.h"
#include "core/Log.h"
#include "scene/Model.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"

using kiv::video::Driver;

// Points the materials' passes at the page's target and switches on the feature's bit, logging the
// old value of whatever it changes. The log holds indices into materials and raw pass pointers, so
// Undo needs the same vector, with the techniques still alive.
void PreRenderMaterialRedirect::Apply(std::vector<kiv::video::Material>& materials, std::int32_t& materialVersion,
                                      std::int32_t targetId, std::uint32_t featureId) {
  const std::uint32_t bit = PreRenderFeatureBit(featureId);
  for (std::size_t m = 0; m < materials.size(); ++m) {
    kiv::video::Material& material = materials[m];
    ++materialVersion;
    if (material.technique) {
      for (const auto& pass : material.technique->passes) {
        if (pass && pass->renderTargetIndex != targetId) {
          targets_.push_back({pass.get(), pass->renderTargetIndex});
          pass->SetRenderTarget(targetId);
        }
      }
    }
    bool changed = false;
    for (std::size_t p = 0; p < material.passes.size(); ++p) {
      // Only values that lack the bit are logged and changed: with a bit of 4, a passBit of 3
      // becomes 7, and Undo writes the 3 back.
      if ((material.passes[p].passBit & bit) == 0) {
        bits_.push_back({m, p, material.passes[p].passBit});
        material.passes[p].passBit |= bit;
        changed = true;
      }
    }
    if ((material.passMask & bit) == 0) {
      masks_.push_back({m, material.passMask});
      material.passMask |= bit;
      changed = true;
    }
    if (changed) material.MarkStale();
  }
}

void PreRenderMaterialRedirect::Undo(std::vector<kiv::video::Material>& materials, std::int32_t& materialVersion) {
  for (auto it = masks_.rbegin(); it != masks_.rend(); ++it) {
    // Entries are found by index, so those beyond the current size are skipped should the vector
    // have shrunk since Apply.
    if (it->material < materials.size()) {
      materials[it->material].passMask = it->previous;
      materials[it->material].MarkStale();
    }
    ++materialVersion;
  }
  for (auto it = bits_.rbegin(); it != bits_.rend(); ++it) {
    if (it->material < materials.size() && it->pass < materials[it->material].passes.size()) {
      materials[it->material].passes[it->pass].passBit = it->previous;
      materials[it->material].MarkStale();
    }
    ++materialVersion;
  }
  // Several materials may share a technique: restoring in reverse order leaves each pass with the
  // index it had before the first change.
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    it->pass->SetRenderTarget(it->previous);
    ++materialVersion;
  }
  masks_.clear();
  bits_.clear();
  targets_.clear();
}

void PreRenderDriverRenderer::BeginDrawing(const PreRenderSettings& settings) {
  // Saved before the early return below, because EndDrawing restores both cameras whether or not
  // anti-aliasing was touched.
  savedCamera_ = queue_->camera;
  savedCullCamera_ = queue_->cullCamera;
  Driver* driver = Driver::Instance();
  // Cleared first so that EndDrawing does not write back samples and scale left over from an
  // earlier drawing.
  savedAntialiasing_ = false;
  if (!driver || settings.preRenderAALevel < 1 || antialiasingForced) return;
  savedAntialiasing_ = true;
  savedSamples_ = driver->effectTargetSamples;
  savedScale_ = driver->antialiasingSizeFactor;
  driver->effectTargetSamples = static_cast<std::uint32_t>(settings.preRenderAALevel);
  driver->antialiasingSizeFactor = settings.preRenderAAScale;
}

void PreRenderDriverRenderer::EndDrawing(const PreRenderSettings&) {
  // DrawIcon leaves the library's camera and a null cull camera on the queue; both are replaced
  // here.
  queue_->SetCamera(savedCamera_);
  queue_->SetCullCamera(savedCullCamera_);
  Driver* driver = Driver::Instance();
  if (!driver || !savedAntialiasing_) return;
  driver->effectTargetSamples = savedSamples_;
  driver->antialiasingSizeFactor = savedScale_;
  savedAntialiasing_ = false;
}

void PreRenderDriverRenderer::BeginPage(PreRenderPage& page, const PreRenderSettings& settings) {
  Driver* driver = Driver::Instance();
  // Stays false when there is no driver, no target or no frame, which turns DrawIcon into a no-op
  // for this page.
  inFrame_ = false;
  if (!driver || !page.renderTarget) return;
  // The page's target becomes current and bound before the frame begins, so that the frame draws
  // into it.
  driver->SetCurrentRenderTarget(page.renderTarget);
  page.renderTarget->Bind();
  inFrame_ = driver->BeginFrame();
  if (!inFrame_) {
    KIV_LOG(kiv::kLogError, "[PreRender] no frame for page '%s': its icons stay empty", page.name.CStr());
    return;
  }
  // Anti-aliased pages draw the models' first passes in the driver's anti-aliased pass.
  if (settings.preRenderAALevel >= 1) driver->BeginAntiAliasedPass({0});
}

void PreRenderDriverRenderer::EndPage(PreRenderPage& page, const PreRenderSettings& settings) {
  Driver* driver = Driver::Instance();
  if (!driver || !page.renderTarget) return;
  if (inFrame_) {
    // The anti-aliased pass was opened inside the frame, so it is closed before the frame is
    // presented and ended.
    if (driver->IsAntiAliasedPassOpen()) driver->EndAntiAliasedPass();
    driver->Present();
    driver->EndFrame();
  }
  inFrame_ = false;
  // Runs even when the frame failed to start, because BeginPage had already made the page's target
  // current.
  driver->SetCurrentRenderTarget(nullptr);
  if (settings.removeDepthTexturePreRenderLib) page.renderTarget->SetDepthTexture(nullptr);
}

void PreRenderDriverRenderer::DrawIcon(PreRenderLib& library, PreRenderPage& page, const PreRenderIcon&, Deco& entity,
                                       kiv::scene::Camera& camera) {
  Driver* driver = Driver::Instance();
  kiv::scene::Model* model = entity.GetModel();
  if (!driver || !model || !inFrame_) return;
  const auto bucket = static_cast<std::uint32_t>(library.featureId);
  // Icons of one library share this bucket, so the model queued for the previous icon has to go
  // before the next is added.
  queue_->ClearBucket(bucket);
  model->RefreshTransforms();
  queue_->SetCamera(&camera);
  queue_->SetCullCamera(nullptr);
  PreRenderMaterialRedirect redirect;
  // The redirect must be in force before the model is queued and rendered, as it selects both the
  // target and the feature bit.
  redirect.Apply(model->materials, model->materialVersion, page.renderTargetId, library.featureId);
  queue_->Add(bucket, model);
  queue_->Render(bucket);
  // Flushing comes before Undo, so that pending jobs run while the materials still point at the
  // page.
  driver->FlushJobs();
  redirect.Undo(model->materials, model->materialVersion);
}
