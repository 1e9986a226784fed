#pragma once
// The GUI loader's side of pre-rendered images: a "PreRenderReference" node becomes an image
// widget that the pre-render library fills. The library registers how it answers image requests;
// the loader sits below it and only calls that function.
#include <functional>
#include <memory>

#include "Widgets/TextureWidget.h"
#include "core/KivString.h"

// The properties of a "PreRenderReference" node.
struct PreRenderReferenceNode {
  kiv::String frameName;             // "FrameName"
  bool useFrameNameAsAlias = false;  // "UseFrameNameAsAlias"
  bool keepAspectRatio = false;      // "KeepAspectRatio"
};

class GUILoader {
 public:
  // (frame name, use-alias flag, image): puts the pre-rendered image on the widget.
  using ImageRequest = std::function<void(const kiv::String&, bool, TextureWidget*)>;

  // Installs (or, with an empty function, removes) the answer to image requests.
  static void SetPreRenderImageRequest(ImageRequest request);
  // A new image widget for the node: the image is requested (when anything answers requests),
  // then the node's keep-aspect-ratio flag is stored on it.
  static std::shared_ptr<TextureWidget> LoadPreRenderReference(const PreRenderReferenceNode& node);
};
