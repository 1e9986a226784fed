/*
 * Does the whole work of a library inside the constructor: it aims the configuration's camera,
 * copies that view into a camera of its own, registers the light, sorts the components, packs them
 * onto pages and draws the pages. Layout has to run before DrawPages, which walks the icons the
 * pages recorded and finds their components again by name. The static camera is shared with the
 * configuration, so drawing turns it to one entity after another and then back. Afterwards
 * FindIcon only searches the finished pages.
 */
#include "PreRender/PreRenderLib.h"

#include <algorithm>
#include <cmath>

#include "Cameras/StaticCamera.h"
#include "Entities/Deco.h"
#include "Entities/PreRenderConfig.h"
#include "Lights/RenderList.h"
#include "PreRender/PreRenderRenderer.h"
#include "core/Log.h"
#include "mirel/CameraTarget.h"
#include "core/Truncate.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"

using kiv::String;

namespace {

// Sorts a component before every component it is larger than in both width and height (larger
// area first respects that, and std::stable_sort needs a strict weak order).
void OrderBySize(std::vector<Deco*>& components) {
  std::stable_sort(components.begin(), components.end(), [](const Deco* a, const Deco* b) {
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32. A 128 x 64
    // component (8192) goes before a 64 x 64 one (4096); equal areas keep their configuration
    // order.
    const std::uint64_t areaA = static_cast<std::uint64_t>(a->preRenderResolution[0]) * a->preRenderResolution[1];
    const std::uint64_t areaB = static_cast<std::uint64_t>(b->preRenderResolution[0]) * b->preRenderResolution[1];
    return areaA > areaB;
  });
}

// Turns the configuration's static camera towards the entity (none: the camera keeps its view).
void AimAt(StaticCamera& camera, Entity* target) {
  camera.target = target ? kiv::Cast<CameraTarget>(target) : nullptr;
  camera.Update(0);
}

}  // namespace

// For example 100.7 truncates to 100 and gives 128, 64 stays 64, and 1.9 gives 1. The result is at
// least 1, so Layout can divide by a page side computed here.
std::uint32_t PreRenderLib::RoundSize(float x) {
  const std::uint32_t t = kiv::TruncateToUint32(x);
  if (t < 2) return 1;
  // Held in 64 bits while doubling; the loop stops at 2^31 at the latest, so the cast back to 32
  // bits loses nothing.
  std::uint64_t p = 1;
  while (p < t && p < (1ull << 31)) p <<= 1;
  return static_cast<std::uint32_t>(p);
}

PreRenderLib::PreRenderLib(PreRenderConfig& source, const PreRenderSettings& settings, PreRenderRenderer* renderer,
                           RenderList* list)
    : name(source.GetName()), config(&source), settings_(settings) {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  // Without a driver featureId stays 0.
  if (driver)
    featureId = static_cast<std::int32_t>(driver->GetFeatureId(String::Format("PreRenderLib_%s", name.CStr())));
  StaticCamera* aim = source.camera ? source.camera->GetStaticCamera() : nullptr;
  // Must come before the position and rotation are copied below, so that the library's own camera
  // starts out facing the configured target.
  if (aim) AimAt(*aim, source.target);

  camera = std::make_unique<kiv::scene::Camera>();
  camera->SetNearPlane(0.5f);
  camera->SetFarPlane(10000.0f);
  camera->SetAspect(1.0f);
  if (aim) {
    camera->SetFieldOfView(aim->GetFov());
    float position[3], rotation[4];
    aim->GetPosition(position);
    aim->GetRotation(rotation);
    camera->SetTransform(position, rotation);
  } else {
    KIV_LOG(kiv::kLogError, "[PreRender] configuration '%s' names no camera: its icons are not drawn", name.CStr());
  }

  // The process-wide list can be null too, which is why later uses of list are still checked.
  if (!list) list = RenderList::Instance();
  if (source.light) {
    light = source.light->GetRenderObject();
    if (list) list->Add(light);
  }

  std::vector<Deco*> components;
  // Null entries are dropped here because sorting, layout and drawing dereference the pointers
  // unchecked. The components themselves are disabled: DrawPages renders temporary copies of them
  // instead.
  for (Deco* component : source.components) {
    if (!component) continue;
    component->Enable(false);
    components.push_back(component);
  }
  OrderBySize(components);
  Layout(components);
  // DrawPages dereferences the configuration's static camera without a check, so it may run only
  // when aim is set. Without a renderer the pages and icon rectangles still exist, but nothing is
  // drawn into them.
  if (renderer && aim) DrawPages(components, *renderer, list);
}

PreRenderLib::~PreRenderLib() = default;

void PreRenderLib::Layout(const std::vector<Deco*>& components) {
  const float s = settings_.SizeFactor();
  // Both page sizes are rounded and the larger one is used for both directions: at a size factor
  // of 1, 1000 x 500 rounds to 1024 and 512 and gives pages of 1024 x 1024.
  const std::uint32_t side = std::max(RoundSize(s * static_cast<float>(config->pageSize[0])),
                                      RoundSize(s * static_cast<float>(config->pageSize[1])));
  for (Deco* component : components) {
    std::uint32_t w = RoundSize(s * static_cast<float>(component->preRenderResolution[0]));
    std::uint32_t h = RoundSize(s * static_cast<float>(component->preRenderResolution[1]));
    if (w > side || h > side) {
      // Shrinks by the worse of the two ratios to keep the proportions: 2048 x 512 on a side of
      // 1024 has ratios 2 and 0.5, so it is halved to 1024 x 256.
      const float scale = 1.0f / std::max(static_cast<float>(w) / static_cast<float>(side),
                                          static_cast<float>(h) / static_cast<float>(side));
      w = kiv::TruncateToUint32(static_cast<float>(w) * scale);
      h = kiv::TruncateToUint32(static_cast<float>(h) * scale);
    }
    // A side scaled down to nothing would leave a degenerate viewport, which the camera reads as
    // the whole page: keep every icon at least one pixel.
    w = std::clamp<std::uint32_t>(w, 1, side);
    h = std::clamp<std::uint32_t>(h, 1, side);
    bool placed = false;
    // First fit in page order: a small icon may still land on an early page after later pages were
    // opened.
    for (const auto& page : pages) {
      if (page->TryPlace(component->GetName(), w, h)) {
        placed = true;
        break;
      }
    }
    if (placed) continue;
    // The number is the page count before the append, so the first page ends in 0. The page
    // derives its render target's name from this one, so it has to differ between pages.
    const String pageName = String::Format("pre_render_lib_%s_page_%d", name.CStr(), static_cast<int>(pages.size()));
    pages.push_back(std::make_unique<PreRenderPage>(pageName, side, settings_));
    pages.back()->TryPlace(component->GetName(), w, h);
  }
}

void PreRenderLib::DrawPages(const std::vector<Deco*>& components, PreRenderRenderer& renderer, RenderList* list) {
  StaticCamera& aim = *config->camera->GetStaticCamera();
  renderer.BeginDrawing(settings_);
  for (const auto& page : pages) {
    renderer.BeginPage(*page, settings_);
    for (const PreRenderIcon& icon : page->icons) {
      auto found =
          std::find_if(components.begin(), components.end(), [&](const Deco* d) { return d->GetName() == icon.name; });
      if (found == components.end()) continue;
      const Deco& component = **found;
      Deco entity(component.GetTemplate(), component.GetModelData());
      entity.SetupFrom(component);
      entity.Enable(true);
      if (kiv::scene::Model* model = entity.GetModel()) {
        // A negative frame leaves the player where the model has it.
        if (entity.preRenderAnimationFrame >= 0) model->PrimaryPlayer().SetFrame(entity.preRenderAnimationFrame);
        if (model->primary) model->Update();  // an animated model takes the pose of its frame
      }

      AimAt(aim, &entity);
      float rotation[4];
      aim.GetRotation(rotation);
      // The position stays the one copied in the constructor; only the rotation changes from icon
      // to icon.
      camera->SetTransform(camera->position, rotation);
      if (list) list->Rebuild();

      std::uint32_t rect[4] = {0, 0, 0, 0};
      if (icon.texture) {
        const kiv::SizeU32 t = icon.texture->GetSize();
        // Turns the stored texture coordinates back into pixels: 0.25 on a 1024-texel page gives
        // 256. Without a texture the rectangle stays all zero.
        rect[0] = kiv::TruncateToUint32(icon.uMin * static_cast<float>(t.width));
        rect[1] = kiv::TruncateToUint32(icon.vMin * static_cast<float>(t.height));
        rect[2] = kiv::TruncateToUint32(icon.uMax * static_cast<float>(t.width));
        rect[3] = kiv::TruncateToUint32(icon.vMax * static_cast<float>(t.height));
        if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
        if (rect[1] > rect[3]) std::swap(rect[1], rect[3]);
      }
      // The viewport has to be in place before UpdateMatrices, and both before DrawIcon, because
      // the one camera is reused and would otherwise still carry the previous icon's rectangle.
      camera->SetViewport(rect[0], rect[1], rect[2], rect[3]);
      camera->SetAspect(0.0f);
      camera->projectionStale = true;
      camera->ViewportChanged();
      camera->UpdateMatrices();
      renderer.DrawIcon(*this, *page, icon, entity, *camera);

      entity.Enable(false);
      // The temporary entity goes away now: the camera looks at the configuration's target again
      // instead of keeping a pointer to it.
      AimAt(aim, config->target);
    }
    renderer.EndPage(*page, settings_);
  }
  renderer.EndDrawing(settings_);
}

const PreRenderIcon& PreRenderLib::FindIcon(const String& iconName) const {
  for (const auto& page : pages) {
    const PreRenderIcon& icon = page->FindIcon(iconName);
    // A page reports a miss by returning its own emptyIcon, so comparing addresses is enough. The
    // reference returned points into the page or this library and must not outlive the library.
    if (&icon != &page->emptyIcon) return icon;
  }
  return emptyIcon;
}
