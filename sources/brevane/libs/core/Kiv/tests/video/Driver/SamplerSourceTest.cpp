// Sampler source codes: every kind comes back from its code with its index, the ranges keep apart
// at their edges, and an index too large for its range gives no source rather than another kind's.
#include <gtest/gtest.h>

#include "video/Driver/SamplerSource.h"

namespace {

using kiv::video::DecodeSamplerSource;
using kiv::video::EncodeSamplerSource;
using kiv::video::SamplerSourceKind;
using Kind = SamplerSourceKind;

TEST(SamplerSource, EveryKindRoundTripsAtTheEdgesOfItsRange) {
  struct Case {
    Kind kind;
    std::int32_t index;
  };
  const Case cases[] = {
      {Kind::kNotDriverBound, 0},     {Kind::kNotDriverBound, 0xFFFF}, {Kind::kColorTarget, 0},
      {Kind::kColorTarget, 0x4FFF},   {Kind::kDepthTarget, 0},         {Kind::kDepthTarget, 0xAFFF},
      {Kind::kPinnedTexture, 0},      {Kind::kPinnedTexture, 0xFFFF},  {Kind::kGlobalTexture, 0},
      {Kind::kGlobalTexture, 0xFFFF},
  };
  for (const Case& c : cases) {
    const auto source = DecodeSamplerSource(EncodeSamplerSource(c.kind, c.index));
    EXPECT_EQ(source.kind, c.kind) << static_cast<int>(c.kind) << " " << c.index;
    EXPECT_EQ(source.index, c.index) << static_cast<int>(c.kind);
  }
}

TEST(SamplerSource, CodesWrittenBeforeKeepTheirMeaning) {
  // Technique files' samplers were bound with these numbers; the frame reads them the same way.
  EXPECT_EQ(EncodeSamplerSource(Kind::kColorTarget, 3), 0x10003);
  EXPECT_EQ(EncodeSamplerSource(Kind::kDepthTarget, 3), 0x15003);
  EXPECT_EQ(EncodeSamplerSource(Kind::kPinnedTexture, 3), 0x20003);
  EXPECT_EQ(EncodeSamplerSource(Kind::kGlobalTexture, 3), 0x30003);
  EXPECT_EQ(EncodeSamplerSource(Kind::kNone, 3), 0x99999);
  EXPECT_EQ(DecodeSamplerSource(0x99999).kind, Kind::kNone);
}

TEST(SamplerSource, IndexesOutsideTheirRangeGiveNoSource) {
  for (Kind kind :
       {Kind::kNotDriverBound, Kind::kColorTarget, Kind::kDepthTarget, Kind::kPinnedTexture, Kind::kGlobalTexture}) {
    EXPECT_EQ(DecodeSamplerSource(EncodeSamplerSource(kind, -1)).kind, Kind::kNone) << static_cast<int>(kind);
    EXPECT_EQ(DecodeSamplerSource(EncodeSamplerSource(kind, 0x10000)).kind, Kind::kNone) << static_cast<int>(kind);
  }
  EXPECT_EQ(DecodeSamplerSource(0x40000).kind, Kind::kNone);
}

}  // namespace
