// The typed shader value and its copy rules.
#include <gtest/gtest.h>

#include "video/Driver/ShaderParameter.h"

namespace {

using kiv::video::CopyShaderParameter;
using kiv::video::ShaderParameter;

TEST(ShaderParameter, TypeSizes) {
  // The table is indexed by type code, so entry t is the byte size of one element of type t, and
  // entry 0, for no type, is 0.
  const std::uint32_t sizes[] = {0, 4, 4, 36, 64, 8, 12, 16, 48, 24};
  for (std::uint8_t t = 0; t < 10; ++t) EXPECT_EQ(kiv::video::ShaderParameterTypeSize(t), sizes[t]);
  // Code 10 is one past the last entry and must answer size 0.
  EXPECT_EQ(kiv::video::ShaderParameterTypeSize(10), 0u);
  ShaderParameter p(kiv::video::kParamVec4, 3);
  // Size is element size times count: 16 bytes for a vec4, times 3, is 48.
  EXPECT_EQ(p.ByteSize(), 48u);
}

TEST(ShaderParameter, CopyTakesFlagsTypeAndBytes) {
  ShaderParameter source(kiv::video::kParamVec3, 1);
  source.As<float>()[2] = 7.0f;
  source.flags = ShaderParameter::kFlagSemantic;
  source.semanticId = 42;
  ShaderParameter destination;
  // A non-zero start value makes an unwanted overwrite by the copy visible.
  destination.auxValue = 5;
  CopyShaderParameter(destination, source);
  EXPECT_EQ(destination.type, kiv::video::kParamVec3);
  EXPECT_EQ(destination.count, 1);
  EXPECT_EQ(destination.semanticId, 42);
  EXPECT_EQ(destination.flags, ShaderParameter::kFlagSemantic);
  EXPECT_EQ(destination.auxValue, 5);  // flag bit 0 not set in the source: untouched
  EXPECT_FLOAT_EQ(destination.As<float>()[2], 7.0f);
  EXPECT_EQ(destination.changeCounter, 1);
  EXPECT_NE(destination.value, source.value);
}

TEST(ShaderParameter, LargerDestinationCountIsLowered) {
  ShaderParameter destination(kiv::video::kParamFloat, 4);
  ShaderParameter source(kiv::video::kParamFloat, 2);
  source.As<float>()[1] = 3.0f;
  // Going from four floats to two needs no new block, so the pointer taken here must survive the
  // copy while the count drops.
  void* storage = destination.value;
  CopyShaderParameter(destination, source);
  EXPECT_EQ(destination.count, 2);
  EXPECT_EQ(destination.value, storage);
  EXPECT_FLOAT_EQ(destination.As<float>()[1], 3.0f);
}

TEST(ShaderParameter, GrowsBeyondInlineStorage) {
  ShaderParameter source(kiv::video::kParamMat4, 3);
  // Three 64-byte matrices are 192 bytes, or 48 floats. Each float holds its own index, so a lost
  // tail shows at 47.
  for (int i = 0; i < 48; ++i) source.As<float>()[i] = static_cast<float>(i);
  ShaderParameter destination(kiv::video::kParamFloat, 1);
  CopyShaderParameter(destination, source);
  EXPECT_EQ(destination.ByteSize(), 192u);
  EXPECT_FLOAT_EQ(destination.As<float>()[47], 47.0f);
  ShaderParameter copy(destination);
  // A copy-constructed parameter starts its own change count at 0, whereas copying into an
  // existing one raises that one's count.
  EXPECT_EQ(copy.changeCounter, 0);
  EXPECT_FLOAT_EQ(copy.As<float>()[40], 40.0f);
  ShaderParameter empty;
  CopyShaderParameter(copy, empty);
  // Copying an empty parameter also empties the destination, storage pointer included.
  EXPECT_EQ(copy.value, nullptr);
  EXPECT_EQ(copy.ByteSize(), 0u);
}

TEST(ShaderParameter, ViewWritesThroughButNeverPastItsOwnBytes) {
  // The fourth float is a guard: a vec3 view covers 12 bytes, which is floats 0 to 2, so -1 must
  // survive both copies.
  float owner[4] = {0, 0, 0, -1};
  ShaderParameter view;
  view.type = kiv::video::kParamVec3;
  view.count = 1;
  view.View(owner);
  ShaderParameter source(kiv::video::kParamVec3, 1);
  source.As<float>()[0] = 9.0f;
  CopyShaderParameter(view, source);
  EXPECT_FLOAT_EQ(owner[0], 9.0f);
  // A larger value of another type is cut to the view's own 12 bytes.
  ShaderParameter big(kiv::video::kParamVec4, 1);
  big.As<float>()[3] = 5.0f;
  CopyShaderParameter(view, big);
  EXPECT_FLOAT_EQ(owner[3], -1.0f);
  EXPECT_EQ(view.type, kiv::video::kParamVec3);
}

}  // namespace
