// Sampler source codes: every kind comes back from its code with its index, the ranges keep apart
// at their edges, and an index too large for its range gives no source rather than another kind's.
#include <gtest/gtest.h>

#include "video/Driver/SamplerSource.h"

namespace {

using kiv::video::DecodeSamplerSource;
using kiv::video::EncodeSamplerSource;
using kiv::video::SamplerSourceKind;

TEST(SamplerSource, EveryKindRoundTripsAtTheEdgesOfItsRange) {
  struct Case {
    SamplerSourceKind kind;
    std::int32_t index;
  };
  const Case cases[] = {
      {SamplerSourceKind::kNotDriverBound, 0}, {SamplerSourceKind::kNotDriverBound, 0xFFFF},
      {SamplerSourceKind::kColorTarget, 0},    {SamplerSourceKind::kColorTarget, 0x4FFF},
      {SamplerSourceKind::kDepthTarget, 0},    {SamplerSourceKind::kDepthTarget, 0xAFFF},
      {SamplerSourceKind::kPinnedTexture, 0},  {SamplerSourceKind::kPinnedTexture, 0xFFFF},
      {SamplerSourceKind::kGlobalTexture, 0},  {SamplerSourceKind::kGlobalTexture, 0xFFFF},
  };
  for (const Case& c : cases) {
    const auto source = DecodeSamplerSource(EncodeSamplerSource(c.kind, c.index));
    EXPECT_EQ(source.kind, c.kind) << static_cast<int>(c.kind) << " " << c.index;
    EXPECT_EQ(source.index, c.index) << static_cast<int>(c.kind);
  }
}

TEST(SamplerSource, CodesWrittenBeforeKeepTheirMeaning) {
  // Technique files' samplers were bound with these numbers; the frame reads them the same way.
  EXPECT_EQ(EncodeSamplerSource(SamplerSourceKind::kColorTarget, 3), 0x10003);
  EXPECT_EQ(EncodeSamplerSource(SamplerSourceKind::kDepthTarget, 3), 0x15003);
  EXPECT_EQ(EncodeSamplerSource(SamplerSourceKind::kPinnedTexture, 3), 0x20003);
  EXPECT_EQ(EncodeSamplerSource(SamplerSourceKind::kGlobalTexture, 3), 0x30003);
  EXPECT_EQ(EncodeSamplerSource(SamplerSourceKind::kNone, 3), 0x99999);
  EXPECT_EQ(DecodeSamplerSource(0x99999).kind, SamplerSourceKind::kNone);
}

TEST(SamplerSource, IndexesOutsideTheirRangeGiveNoSource) {
  for (SamplerSourceKind kind :
       {SamplerSourceKind::kNotDriverBound, SamplerSourceKind::kColorTarget, SamplerSourceKind::kDepthTarget,
        SamplerSourceKind::kPinnedTexture, SamplerSourceKind::kGlobalTexture}) {
    EXPECT_EQ(DecodeSamplerSource(EncodeSamplerSource(kind, -1)).kind, SamplerSourceKind::kNone)
        << static_cast<int>(kind);
    EXPECT_EQ(DecodeSamplerSource(EncodeSamplerSource(kind, 0x10000)).kind, SamplerSourceKind::kNone)
        << static_cast<int>(kind);
  }
  EXPECT_EQ(DecodeSamplerSource(0x40000).kind, SamplerSourceKind::kNone);
}

}  // namespace
