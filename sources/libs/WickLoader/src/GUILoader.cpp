#include "GUILoader.h"

namespace {
GUILoader::ImageRequest& Request() {
  static GUILoader::ImageRequest request;
  return request;
}
}  // namespace

void GUILoader::SetPreRenderImageRequest(ImageRequest request) { Request() = std::move(request); }

std::shared_ptr<TextureWidget> GUILoader::LoadPreRenderReference(const PreRenderReferenceNode& node) {
  auto image = std::make_shared<TextureWidget>();
  if (Request()) Request()(node.frameName, node.useFrameNameAsAlias, image.get());
  image->keepAspectRatio = node.keepAspectRatio ? 1 : 0;
  return image;
}
