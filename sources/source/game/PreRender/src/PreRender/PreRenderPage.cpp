/*
 * Creates the render target behind a page and records where icons sit on it. TryPlace asks the
 * packer for a free rectangle in pixels, converts it to texture coordinates and stores an icon
 * that shares the page's texture. With no driver or no target the texture stays null, yet packing
 * and lookup by name still work.
 */
#include "PreRender/PreRenderPage.h"

#include <string>

#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/texture/Texture.h"

using kiv::String;

PreRenderPage::PreRenderPage(const String& pageName, std::uint32_t size, const PreRenderSettings& settings)
    : name(pageName), width(size), height(size) {
  // The packer starts with the whole page as one free rectangle; this has to be set before the
  // first TryPlace.
  packer.rect = PreRenderRect{0, 0, size, size};
  packer.freeA = packer.rect;
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  const String targetName = String::Format("%s_RT", name.CStr());
  if (const auto& existing = driver->GetRenderTarget(targetName)) {
    // A shared pointer of its own keeps the old target alive through the removal, where a
    // reference into the driver's registry could go stale.
    const std::shared_ptr<kiv::video::RenderTarget> old = existing;
    driver->RemoveRenderTarget(old);
  }
  renderTarget = driver->CreateRenderTarget();
  if (!renderTarget) return;
  renderTarget->Create(targetName, TargetDescription(settings), kiv::SizeU32{size, size});
  // This id is what the renderer later writes into the material passes to send them to this page.
  renderTargetId = driver->SetRenderTarget(renderTarget, true);
  texture = renderTarget->GetColorTexture();
}

// The driver's registry keeps the target under its name until a page of the same name replaces it.
PreRenderPage::~PreRenderPage() { PreRenderTree_Free(packer); }

String PreRenderPage::TargetDescription(const PreRenderSettings& settings) {
  // Half depth with level 4 and no 5551 mode gives "T8888 D16 A4"; a level such as 1 or 3 adds no
  // suffix.
  std::string text = settings.use5551TextureModePreRenderLib ? "T5551" : "T8888";
  text += settings.useDepthHalfPreRenderLib ? " D16" : " D32";
  switch (settings.preRenderAALevel) {
    case 2:
      text += " A2";
      break;
    case 4:
      text += " A4";
      break;
    case 8:
      text += " A8";
      break;
    case 16:
      text += " A16";
      break;
    default:
      break;
  }
  return String(text.c_str());
}

bool PreRenderPage::TryPlace(const String& iconName, std::uint32_t w, std::uint32_t h) {
  const std::optional<PreRenderRect> placed = PreRenderTree_Insert(packer, w, h);
  if (!placed) return false;
  PreRenderIcon icon;
  icon.name = iconName;
  icon.texture = texture;
  const kiv::SizeU32 t = texture ? texture->GetSize() : kiv::SizeU32{};
  // Divides by the texture's real size: pixels 256 to 512 on a 1024-texel texture become 0.25 to
  // 0.5. The check also prevents a division by zero; without a sized texture the icon spans the
  // full 0 to 1 range.
  if (t.width != 0 && t.height != 0) {
    const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
    icon.uMin = static_cast<float>(placed->x0) / tw;
    icon.vMin = static_cast<float>(placed->y0) / th;
    icon.uMax = static_cast<float>(placed->x1) / tw;
    icon.vMax = static_cast<float>(placed->y1) / th;
  } else {
    icon.uMin = icon.vMin = 0.0f;
    icon.uMax = icon.vMax = 1.0f;
  }
  icons.push_back(icon);
  return true;
}

const PreRenderIcon& PreRenderPage::FindIcon(const String& iconName) const {
  for (const PreRenderIcon& icon : icons) {
    if (icon.name == iconName) return icon;
  }
  return emptyIcon;
}
