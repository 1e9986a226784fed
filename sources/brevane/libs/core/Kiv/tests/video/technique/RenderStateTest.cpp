// Reading the `renderstate` element of technique files into a pass's render state.
#include <string>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "video/technique/RenderState.h"
#include "video/technique/Keywords.h"

namespace {

using kiv::video::RenderState;

// Feeds small `renderstate` elements to RenderState::Read and compares the resulting codes and
// flag bits. This helper parses the text, reads the element into a newly made state and returns it
// by value, so a test sees the defaults plus what its own XML changed and shares nothing with the
// next one. The tests go from the untouched defaults through blending, the on/off switches,
// stencil and the version check to the keyword lists, where the position of a word is its expected
// code.
RenderState Read(const std::string& xml) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  RenderState state;
  state.Read(doc.child("renderstate"));
  return state;
}

TEST(RenderStateRead, DefaultsOfANewPass) {
  const RenderState s = Read("<renderstate/>");
  // 0x8E is 0x80 + 0x08 + 0x04 + 0x02: batching, depth write, depth test and culling are on. The
  // Switches test below shows which element clears which bit.
  EXPECT_EQ(s.flags, 0x8E);
  EXPECT_EQ(s.cullFace, 0);
  EXPECT_EQ(s.winding, 1);
  EXPECT_EQ(s.stencilFunc, 1);
  EXPECT_EQ(s.colorMask, 0x0F);
  EXPECT_EQ(s.srcColor, 1);
  EXPECT_EQ(s.srcAlpha, 1);
  EXPECT_EQ(s.dstColor, 0);
  EXPECT_EQ(s.dstAlpha, 0);
  EXPECT_EQ(s.stencilRef, 1);
  EXPECT_EQ(s.stencilMask, 0xFFFFFFFFu);
  EXPECT_EQ(s.lineWidth, 1.0f);
}

TEST(RenderStateRead, Blending) {
  // In the two-factor form, src fills both the colour and alpha source and dst both destinations.
  // The switch value is read in any letter case.
  RenderState s = Read(R"(<renderstate><blending val="TRUE" src="srcAlpha" dst="invSrcAlpha"/></renderstate>)");
  EXPECT_TRUE(s.flags & RenderState::kBlend);
  EXPECT_EQ(s.srcColor, 6);
  EXPECT_EQ(s.srcAlpha, 6);
  EXPECT_EQ(s.dstColor, 7);
  EXPECT_EQ(s.dstAlpha, 7);

  // srcColor switches to the four-factor form; the missing factors take their defaults.
  s = Read(R"(<renderstate><blending val="true" srcColor="one" src="dstColor" dst="one"/></renderstate>)");
  // Had src="dstColor" and dst="one" still counted, the sources would be 4 and the destinations 1.
  // The results 1, 1, 0, 0 show that both are ignored once srcColor is present.
  EXPECT_EQ(s.srcColor, 1);
  EXPECT_EQ(s.srcAlpha, 1);
  EXPECT_EQ(s.dstColor, 0);
  EXPECT_EQ(s.dstAlpha, 0);

  s = Read(R"(<renderstate><blending val="true" srcColor="dstColor" dstColor="invDstColor" srcAlpha="ZERO"
             dstAlpha="dstAlpha" eq="substract"/></renderstate>)");
  EXPECT_EQ(s.srcColor, 4);
  EXPECT_EQ(s.dstColor, 5);
  EXPECT_EQ(s.srcAlpha, 0);
  EXPECT_EQ(s.dstAlpha, 8);
  EXPECT_EQ(s.blendEquation, 1);

  // Subtract spelled the usual way leaves "add"; a blending child without attributes turns off.
  s = Read(R"(<renderstate><blending val="true" eq="subtract"/></renderstate>)");
  EXPECT_EQ(s.blendEquation, 0);
  s = Read(R"(<renderstate><blending/></renderstate>)");
  EXPECT_FALSE(s.flags & RenderState::kBlend);
  // Unknown factors take the default of their position.
  s = Read(R"(<renderstate><blending val="true" src="bogus" dst="bogus"/></renderstate>)");
  EXPECT_EQ(s.srcColor, 1);
  EXPECT_EQ(s.dstColor, 0);
}

TEST(RenderStateRead, Switches) {
  struct Case {
    const char* xml;
    std::uint8_t flags;
  };
  // Every row starts from 0x8E and changes at most one bit: culling 0x02, depth test 0x04, depth
  // write 0x08, batching 0x80. Polygon offset starts off, so turning it on adds 0x40 and gives
  // 0xCE. The words "no" and "0" switch off just as "false" does.
  const Case cases[] = {
      {"<culling/>", 0x8E},  // no val leaves culling on
      {"<culling val='false'/>", 0x8C},
      {"<depthTest val='no'/>", 0x8A},
      {"<depthWrite val='False'/>", 0x86},
      {"<batching val='0'/>", 0x0E},
      {"<polygonOffset val='TRUE'/>", 0xCE},
      {"<depthTest/>", 0x8E},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(Read(std::string("<renderstate>") + c.xml + "</renderstate>").flags, c.flags);
  }
  RenderState s = Read("<renderstate><culling face='front'/><winding val='cw'/></renderstate>");
  EXPECT_EQ(s.cullFace, 1);
  EXPECT_EQ(s.winding, 0);
  // A winding element without val keeps the default of 1, while "cw" above gives 0.
  s = Read("<renderstate><winding/><polygonOffset val='true' factor='1.5' units='-2'/></renderstate>");
  EXPECT_EQ(s.winding, 1);
  EXPECT_EQ(s.polygonOffsetFactor, 1.5f);
  EXPECT_EQ(s.polygonOffsetUnits, -2.0f);
}

TEST(RenderStateRead, Stencil) {
  RenderState s = Read(R"(<renderstate><stencil val="true"/></renderstate>)");
  EXPECT_TRUE(s.flags & RenderState::kStencil);
  // A stencil element without func gives 0, although a pass with no stencil element at all holds
  // 1. The two defaults differ and must be kept apart.
  EXPECT_EQ(s.stencilFunc, 0);
  EXPECT_EQ(s.stencilRef, 1);
  EXPECT_EQ(s.stencilMask, 0xFFFFFFFFu);
  for (std::uint8_t op :
       {s.frontPass, s.frontStencilFail, s.frontDepthFail, s.backPass, s.backStencilFail, s.backDepthFail}) {
    // 4 is the code of "increment", the value an operation takes when its attribute is missing.
    EXPECT_EQ(op, 4);
  }
  // SFail sets both faces, while frontZFail sets the front alone and leaves the back at 4.
  // "different" reads as 5, the same code as "notequal".
  s = Read(R"(<renderstate><stencil val="true" func="different" SFail="keep" frontZFail="replace"/></renderstate>)");
  EXPECT_EQ(s.stencilFunc, 5);
  EXPECT_EQ(s.frontStencilFail, 0);
  EXPECT_EQ(s.backStencilFail, 0);
  EXPECT_EQ(s.frontDepthFail, 2);
  EXPECT_EQ(s.backDepthFail, 4);
  EXPECT_EQ(s.frontPass, 4);
  EXPECT_EQ(s.backPass, 4);
  // "yes" does not count as true, so the stencil flag stays off, yet the other attributes are
  // still read. An empty ref gives 0, not the default of 1 that a missing ref gives.
  s = Read(R"(<renderstate><stencil val="yes" ref="" mask="255" func="never" frontPass="clear"
             backPass="decrementWrap" ZFail="INVERT"/></renderstate>)");
  EXPECT_FALSE(s.flags & RenderState::kStencil);
  EXPECT_EQ(s.stencilRef, 0);
  EXPECT_EQ(s.stencilMask, 255u);
  EXPECT_EQ(s.stencilFunc, 7);
  EXPECT_EQ(s.frontPass, 1);
  EXPECT_EQ(s.backPass, 7);
  EXPECT_EQ(s.frontDepthFail, 3);
  EXPECT_EQ(s.backDepthFail, 3);
}

TEST(RenderStateRead, WrongVersionKeepsDefaults) {
  // A version other than 100 makes the whole element be skipped, so neither child has an effect.
  // The other tests show that leaving the version out is accepted.
  const RenderState s =
      Read(R"(<renderstate version="101"><blending val="true"/><culling val="false"/></renderstate>)");
  EXPECT_EQ(s.flags, 0x8E);
  EXPECT_EQ(Read(R"(<renderstate version="100"><culling val="false"/></renderstate>)").flags, 0x8C);
}

TEST(RenderStateRead, KeywordTables) {
  using kiv::video::KeywordCode;
  struct Case {
    const char* keyword;
    const char* other;  // the same keyword in another letter case
  };
  // Each comparison keyword reads its code whatever its letter case.
  const char* functions[] = {"less", "lequal", "equal", "gequal", "greater", "notequal", "always", "never"};
  for (int code = 0; code < 8; ++code) {
    std::string upper = functions[code];
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const RenderState s = Read("<renderstate><stencil val='true' func='" + upper + "'/></renderstate>");
    EXPECT_EQ(s.stencilFunc, code) << upper;
  }
  const char* ops[] = {"keep", "zero", "replace", "invert", "increment", "decrement", "incrementWrap", "decrementWrap"};
  for (int code = 0; code < 8; ++code) {
    // There is no val here, and the operation is read all the same. "increment" has code 4, which
    // is also the default, so that one round cannot tell a match from an unknown word.
    const RenderState s = Read(std::string("<renderstate><stencil SFail='") + ops[code] + "'/></renderstate>");
    EXPECT_EQ(s.frontStencilFail, code) << ops[code];
  }
  // The whole word has to match: "keepx" is not taken for "keep" and falls back to 4.
  EXPECT_EQ(Read("<renderstate><stencil SFail='keepx'/></renderstate>").frontStencilFail, 4);
  const char* factors[] = {"zero",        "one",      "srcColor",    "invSrcColor", "dstColor",
                           "invDstColor", "srcAlpha", "invSrcAlpha", "dstAlpha",    "invDstAlpha"};
  for (int code = 0; code < 10; ++code) {
    // "one" has code 1, which is also what an unknown source factor gives, so the other nine words
    // carry the proof that the table is read.
    const RenderState s =
        Read(std::string("<renderstate><blending val='true' src='") + factors[code] + "'/></renderstate>");
    EXPECT_EQ(s.srcColor, code) << factors[code];
  }
}

}  // namespace
