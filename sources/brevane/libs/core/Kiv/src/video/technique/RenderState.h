#pragma once
// The blending, culling, depth, stencil, polygon-offset and line-width record of a render pass.
#include <cstdint>

namespace pugi {
class xml_node;
}

namespace kiv::video {

struct RenderState {
  // Applies a technique file's `renderstate` element to this state (normally a fresh one).
  void Read(const pugi::xml_node& element);

  static constexpr std::uint8_t kBlend = 0x01, kCull = 0x02, kDepthTest = 0x04, kDepthWrite = 0x08, kStencil = 0x20,
                                kPolygonOffset = 0x40, kBatching = 0x80;

  std::uint8_t flags = 0x8E;
  std::uint8_t cullFace = 0;  // 1 front faces, 0 back faces
  std::uint8_t winding = 1;   // 1 counter-clockwise front faces
  std::uint8_t depthFunc = 0;
  std::uint8_t stencilFunc = 1;
  std::uint8_t colorMask = 0x0F;  // bit 3 red, 2 green, 1 blue, 0 alpha
  std::uint8_t frontPass = 0, frontStencilFail = 0, frontDepthFail = 0;
  std::uint8_t backPass = 0, backStencilFail = 0, backDepthFail = 0;
  std::uint8_t srcColor = 1, srcAlpha = 1, dstColor = 0, dstAlpha = 0;
  std::uint8_t blendEquation = 0;  // 0 add, 1 subtract
  float blendColor[4] = {0, 0, 0, 0};
  std::int32_t stencilRef = 1;
  std::uint32_t stencilMask = 0xFFFFFFFFu;
  float polygonOffsetFactor = 0.0f;
  float polygonOffsetUnits = 0.0f;
  float lineWidth = 1.0f;
};

}  // namespace kiv::video
