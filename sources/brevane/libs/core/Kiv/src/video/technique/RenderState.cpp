/*
 * Overlays the attributes of a `renderstate` element on the state's present values. Keyword
 * helpers turn text into small codes, each with its own answer for unknown words, and the on/off
 * switches share one flags byte. What a missing attribute does depends on the element: some keep
 * the old value, while blending, stencil and polygonOffset reset certain fields as soon as the
 * element is present.
 */
#include "video/technique/RenderState.h"

#include <cstdlib>

#include <pugixml.hpp>

#include "video/technique/Keywords.h"

namespace kiv::video {

namespace {

// The callers pass 1 for sources and 0 for destinations, so an unknown word gives the factors of
// plain overwriting. pugixml reads a missing attribute as empty text, which ends in the fallback
// as well.
std::int32_t BlendFactor(const char* text, std::int32_t fallback) {
  return KeywordCode(text,
                     {{"zero", 0},
                      {"0", 0},
                      {"one", 1},
                      {"1", 1},
                      {"srcColor", 2},
                      {"invSrcColor", 3},
                      {"dstColor", 4},
                      {"invDstColor", 5},
                      {"srcAlpha", 6},
                      {"invSrcAlpha", 7},
                      {"dstAlpha", 8},
                      {"invDstAlpha", 9}},
                     fallback);
}

std::int32_t Comparison(const char* text) {
  // Unknown or missing text gives "less" (0), although a fresh state holds 1 in stencilFunc.
  return KeywordCode(text,
                     {{"less", 0},
                      {"lequal", 1},
                      {"equal", 2},
                      {"gequal", 3},
                      {"greater", 4},
                      {"notequal", 5},
                      {"different", 5},
                      {"always", 6},
                      {"never", 7}},
                     0);
}

// An unknown or missing operation is INCR (4), not KEEP.
std::uint8_t StencilOp(const pugi::xml_attribute& attribute) {
  if (!attribute) return 4;
  return static_cast<std::uint8_t>(KeywordCode(attribute.value(),
                                               {{"keep", 0},
                                                {"zero", 1},
                                                {"clear", 1},
                                                {"replace", 2},
                                                {"invert", 3},
                                                {"increment", 4},
                                                {"decrement", 5},
                                                {"incrementWrap", 6},
                                                {"decrementWrap", 7}},
                                               4));
}

// `val` of a switch child: "true" sets the bit, other text clears it, no `val` leaves it.
void Switch(const pugi::xml_node& child, std::uint8_t& flags, std::uint8_t bit) {
  const pugi::xml_attribute val = child.attribute("val");
  if (!val) return;
  if (KeywordEquals(val.value(), "true")) {
    flags = static_cast<std::uint8_t>(flags | bit);
  } else {
    // With the initial flags 0x8E, switching culling off gives 0x8C.
    flags = static_cast<std::uint8_t>(flags & ~bit);
  }
}

// Reads the front/back pair of one stencil operation: the shared attribute sets both faces.
void StencilPair(const pugi::xml_node& stencil, const char* both, const char* front, const char* back,
                 std::uint8_t& frontOp, std::uint8_t& backOp) {
  // The shared attribute wins even when the front and back ones are present too.
  if (const pugi::xml_attribute shared = stencil.attribute(both)) {
    frontOp = backOp = StencilOp(shared);
    return;
  }
  frontOp = StencilOp(stencil.attribute(front));
  backOp = StencilOp(stencil.attribute(back));
}

}  // namespace

void RenderState::Read(const pugi::xml_node& element) {
  if (!element) return;
  if (const pugi::xml_attribute version = element.attribute("version")) {
    // A version other than 100 leaves the whole state untouched; an element without a version is
    // read.
    if (std::atoi(version.value()) != 100) return;
  }
  if (const pugi::xml_node blending = element.child("blending")) {
    // Not done through Switch: a `blending` element without `val` turns blending off instead of
    // keeping the bit.
    const bool on = KeywordEquals(blending.attribute("val").value(), "true");
    flags = static_cast<std::uint8_t>(on ? (flags | kBlend) : (flags & ~kBlend));
    // `srcColor` selects the four-factor form, and `src` and `dst` are then ignored. The other
    // three factors take their fallbacks when missing: srcColor="srcAlpha" alone gives colour
    // factors 6 and 0 and alpha factors 1 and 0.
    if (blending.attribute("srcColor")) {
      srcColor = static_cast<std::uint8_t>(BlendFactor(blending.attribute("srcColor").value(), 1));
      dstColor = static_cast<std::uint8_t>(BlendFactor(blending.attribute("dstColor").value(), 0));
      srcAlpha = static_cast<std::uint8_t>(BlendFactor(blending.attribute("srcAlpha").value(), 1));
      dstAlpha = static_cast<std::uint8_t>(BlendFactor(blending.attribute("dstAlpha").value(), 0));
    } else {
      // In the short form one word sets both the colour and the alpha factor, and a missing
      // attribute keeps the old pair. src="srcAlpha" with dst="invSrcAlpha" gives 6 for both
      // sources and 7 for both destinations.
      if (const pugi::xml_attribute src = blending.attribute("src")) {
        srcColor = srcAlpha = static_cast<std::uint8_t>(BlendFactor(src.value(), 1));
      }
      if (const pugi::xml_attribute dst = blending.attribute("dst")) {
        dstColor = dstAlpha = static_cast<std::uint8_t>(BlendFactor(dst.value(), 0));
      }
    }
    if (const pugi::xml_attribute eq = blending.attribute("eq")) {
      // Only the file format's own spelling selects subtraction.
      if (KeywordEquals(eq.value(), "add")) blendEquation = 0;
      if (KeywordEquals(eq.value(), "substract")) blendEquation = 1;
    }
  }
  if (const pugi::xml_node node = element.child("winding")) {
    // Text other than "ccw" selects clockwise; without `val` the winding stays.
    if (const pugi::xml_attribute val = node.attribute("val")) winding = KeywordEquals(val.value(), "ccw") ? 1 : 0;
  }
  if (const pugi::xml_node node = element.child("culling")) {
    Switch(node, flags, kCull);
    // The face is read whether or not culling is on, and text other than "front" means back faces.
    if (const pugi::xml_attribute face = node.attribute("face"))
      cullFace = KeywordEquals(face.value(), "front") ? 1 : 0;
  }
  if (const pugi::xml_node node = element.child("depthTest")) Switch(node, flags, kDepthTest);
  if (const pugi::xml_node node = element.child("depthWrite")) Switch(node, flags, kDepthWrite);
  if (const pugi::xml_node node = element.child("batching")) Switch(node, flags, kBatching);
  if (const pugi::xml_node stencil = element.child("stencil")) {
    // As with blending, a missing `val` turns the test off, yet the fields below are still read
    // and replaced.
    const bool on = KeywordEquals(stencil.attribute("val").value(), "true");
    flags = static_cast<std::uint8_t>(on ? (flags | kStencil) : (flags & ~kStencil));
    stencilFunc = static_cast<std::uint8_t>(Comparison(stencil.attribute("func").value()));
    const pugi::xml_attribute ref = stencil.attribute("ref");
    // A missing reference gives 1, but one that is present without a number gives 0.
    stencilRef = ref ? static_cast<std::int32_t>(std::strtol(ref.value(), nullptr, 10)) : 1;
    const pugi::xml_attribute mask = stencil.attribute("mask");
    // The mask is read as decimal: "255" covers the low eight bits, while hexadecimal text such as
    // "0xFF" stops at the "x" and gives 0.
    stencilMask = mask ? static_cast<std::uint32_t>(std::strtoul(mask.value(), nullptr, 10)) : 0xFFFFFFFFu;
    // These three calls replace all six operations. A `stencil` element that names none of them
    // sets each to INCR, not to the KEEP a fresh state starts with.
    StencilPair(stencil, "SFail", "frontSFail", "backSFail", frontStencilFail, backStencilFail);
    StencilPair(stencil, "ZFail", "frontZFail", "backZFail", frontDepthFail, backDepthFail);
    StencilPair(stencil, "pass", "frontPass", "backPass", frontPass, backPass);
  }
  if (const pugi::xml_node offset = element.child("polygonOffset")) {
    Switch(offset, flags, kPolygonOffset);
    // Factor and units are rewritten whenever the element is present; a missing one becomes 0.
    polygonOffsetFactor = static_cast<float>(std::strtod(offset.attribute("factor").value(), nullptr));
    polygonOffsetUnits = static_cast<float>(std::strtod(offset.attribute("units").value(), nullptr));
  }
}

}  // namespace kiv::video
