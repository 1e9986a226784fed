/*
 * Wires the GUI objects together and supplies the inputs that GUI tests need: touches, frames and
 * recognisable materials. GuiObjects takes its screen size from the installed driver's display, so
 * the driver comes first. GuiFixture then gives each GUI material its own key.
 */
#include "testkit/GuiFixture.h"

#include "WickLoader/Widgets/LayerStackContainer.h"
#include "ios/Display.h"
#include "video/Driver/Driver.h"
#include "video/technique/RenderTechnique.h"

namespace testkit {

GuiObjects::GuiObjects() : localization(std::make_unique<kiv::LocalizationManager>()) {
  const kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (const kiv::Display* display = driver ? driver->GetDisplay() : nullptr) {
    const kiv::SizeU32 pixels = display->GetSize();
    // Pixels become GUI units: 1024 pixels at a pixelScale of 2 would give a width of 512.
    gui.screenSize =
        Vec2{static_cast<float>(pixels.width), static_cast<float>(pixels.height)} * (1.0f / gui.pixelScale);
  }
  gui.visibleRect = {0.0f, 0.0f, gui.screenSize.x, gui.screenSize.y};
  layers.Init();
  gui.SetRoot(layers.GetRoot());
}

GuiObjects::~GuiObjects() = default;

void GuiObjects::SetLanguage(const kiv::Locale& locale) { localization->SetLocale(locale, false, true); }

PointerEvent Touch(std::uint32_t id, PointerPhase phase, Vec2 at) {
  PointerEvent e;
  e.id = id;
  e.phase = phase;
  e.Position() = at;
  return e;
}

void FakeGuiFrame(FakeVideo& video, GUIManager& gui, kiv::video::Painter& painter, std::uint32_t ms) {
  video.driver.BeginFrame();
  gui.Update(ms);
  gui.Render(painter, ms);
  painter.Flush();
  video.driver.EndFrame();
  // Dropped each frame, so submitted items do not pile up over a long run.
  video.driver.submitted.clear();
}

kiv::video::Material GuiTestMaterial(std::int32_t key) {
  // One pass, so the painter keeps the material as given rather than taking its own default.
  static const std::shared_ptr<kiv::video::RenderTechnique> technique = [] {
    auto t = std::make_shared<kiv::video::RenderTechnique>();
    t->passes.push_back(std::make_unique<kiv::video::RenderPass>(t.get()));
    return t;
  }();
  kiv::video::Material m;
  m.SetTechniqueObject(technique);
  m.variantKey = key;
  return m;
}

GuiFixture::GuiFixture() {
  gui_.primitiveMaterial = GuiTestMaterial(kPrimitiveKey);
  gui_.default2dMaterial = GuiTestMaterial(k2dKey);
  gui_.default2dColorMaterial = GuiTestMaterial(k2dColorKey);
  gui_.textMaterial = GuiTestMaterial(kTextKey);
}

}  // namespace testkit
