/*
 * Pins down two UTF-8 decoders with different rules, a legality check for one sequence, an
 * encoder, and the code point buffer that the lenient decoder fills. The strict decoder reads
 * zero-terminated text and fails at malformed input, while the lenient one turns bytes it cannot
 * combine into values of their own. The round trip feeds the encoder's bytes to the strict
 * decoder, with the test supplying the terminator in between.
 */
#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  bool ok;
  std::vector<std::uint32_t> codepoints;  // written before success or failure
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, StrictDecoderTable) {
  const DecodeCase& c = GetParam();
  // A sequence takes at least one byte per code point, so the byte count bounds the output; the
  // extra slot keeps the array non-empty for empty text. The count starts at 99 to show that the
  // decoder sets it rather than adding to it.
  std::vector<std::uint32_t> out(c.bytes.size() + 1, 0xDEADBEEF);
  std::uint32_t count = 99;
  EXPECT_EQ(Utf8ToUtf32(c.bytes.c_str(), out.data(), &count), c.ok);
  // This has to stop the test on a mismatch, because the resize below relies on the count.
  ASSERT_EQ(count, c.codepoints.size());
  out.resize(count);
  EXPECT_EQ(out, c.codepoints);

  // The vector form replaces old contents and, unlike the raw form, drops the decoded prefix on
  // failure. For the surrogate case the raw output holds 'x' with a count of 1, while the vector
  // ends up empty.
  std::vector<std::uint32_t> vec{1, 2, 3};
  EXPECT_EQ(Utf8ToCodepoints(c.bytes.c_str(), vec), c.ok);
  EXPECT_EQ(vec, c.ok ? c.codepoints : std::vector<std::uint32_t>{});
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode,
                         ::testing::Values(DecodeCase{"empty", "", true, {}},
                                           DecodeCase{"ascii", "Ab1", true, {'A', 'b', '1'}},
                                           DecodeCase{"two_byte", "\xC3\xA9", true, {0xE9}},
                                           DecodeCase{"three_byte", "\xE2\x82\xAC", true, {0x20AC}},
                                           DecodeCase{"four_byte", "\xF0\x9F\x98\x80", true, {0x1F600}},
                                           DecodeCase{"max_code_point", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
                                           DecodeCase{"overlong_three", "A\xE0\x80\x80", false, {'A'}},
                                           DecodeCase{"overlong_two", "A\xC0\xAF", false, {'A'}},
                                           DecodeCase{"overlong_c1", "\xC1\xBF", false, {}},
                                           DecodeCase{"overlong_four", "\xF0\x80\x80\x80", false, {}},
                                           DecodeCase{"surrogate", "x\xED\xA0\x80y", false, {'x'}},
                                           DecodeCase{"above_max", "\xF4\x90\x80\x80", false, {}},
                                           DecodeCase{"lead_f8", "ab\xF8\x88\x80\x80\x80", false, {'a', 'b'}},
                                           DecodeCase{"lead_ff", "\xFF", false, {}},
                                           DecodeCase{"truncated_at_end", "ok\xE2", false, {'o', 'k'}},
                                           DecodeCase{"truncated_two_of_three", "\xE2\x82", false, {}},
                                           DecodeCase{"truncated_four", "\xF0\x9F\x98", false, {}},
                                           DecodeCase{"stray_continuation", "a\x80", false, {'a'}},
                                           DecodeCase{"bad_continuation", "\xE2\x28\xA1", false, {}},
                                           DecodeCase{"lead_f5", "\xF5\x80\x80\x80", false, {}}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Null counts as empty text, not as an error: the count falls from 5 to 0 and the old vector
// element is removed.
TEST(Utf8, NullTextSucceedsEmpty) {
  std::uint32_t out[1] = {7};
  std::uint32_t count = 5;
  EXPECT_TRUE(Utf8ToUtf32(nullptr, out, &count));
  EXPECT_EQ(count, 0u);
  std::vector<std::uint32_t> vec{1};
  EXPECT_TRUE(Utf8ToCodepoints(nullptr, vec));
  EXPECT_TRUE(vec.empty());
}

TEST(Utf8, IsLegalUtf8Table) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool legal;
  };
  // The range allowed for the second byte depends on the first: E0 needs at least A0, ED at most
  // 9F, F0 at least 90 and F4 at most 8F. These limits exclude overlong forms, surrogates and
  // values above U+10FFFF. With length 1 a lead byte such as C2 passes, since no continuation is
  // examined.
  const Case cases[] = {
      {{0x41}, true},
      {{0x80}, false},
      {{0xC1}, false},
      {{0xC2}, true},
      {{0xF4}, true},
      {{0xF5}, false},
      {{0xC2, 0x80}, true},
      {{0xC2, 0x7F}, false},
      {{0xE0, 0x9F, 0x80}, false},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xED, 0x9F, 0xBF}, true},
      {{0xED, 0xA0, 0x80}, false},
      {{0xEF, 0xBF, 0xC0}, false},
      {{0xF0, 0x8F, 0x80, 0x80}, false},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true},
      {{0xF4, 0x90, 0x80, 0x80}, false},
      {{0xF1, 0x80, 0x80, 0x7F}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLegalUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.legal)
        << "first byte " << int(c.bytes[0]) << " length " << c.bytes.size();
  }
  // The first four bytes form a legal sequence, so the refusals here come from the lengths 5 and 0
  // alone.
  const std::uint8_t five[5] = {0xF0, 0x90, 0x80, 0x80, 0x80};
  EXPECT_FALSE(IsLegalUtf8(five, 5));
  EXPECT_FALSE(IsLegalUtf8(five, 0));
}

TEST(Utf8, EncoderTable) {
  // Above U+10FFFF becomes U+FFFD; a surrogate value is encoded as it is.
  const std::uint32_t cps[] = {0x110000, 0xD800, 0x41, 0x7FF, 0xFFFF, 0x10000};
  // Four bytes per code point is the worst case. These six take 3 + 3 + 1 + 2 + 3 + 4 = 16 bytes.
  std::uint8_t out[6 * 4];
  std::uint32_t n = 0;
  EXPECT_TRUE(Utf32ToUtf8(cps, 6, out, &n));
  const std::vector<std::uint8_t> expect = {0xEF, 0xBF, 0xBD, 0xED, 0xA0, 0x80, 0x41, 0xDF,
                                            0xBF, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80};
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + n), expect);
}

TEST(Utf8, EncoderAppendsAfterExistingBytes) {
  std::uint8_t out[8] = {'x', 'y'};
  // The count is both input and output: writing starts at index 2, and the two bytes for U+00E9
  // move it to 4. A caller must therefore set it to 0 for a fresh buffer.
  std::uint32_t n = 2;
  const std::uint32_t cp = 0xE9;
  Utf32ToUtf8(&cp, 1, out, &n);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(out[2], 0xC3);
  EXPECT_EQ(out[3], 0xA9);
}

TEST(Utf8, RoundTripThroughEncoderAndStrictDecoder) {
  // Surrogates are left out because the encoder writes them but the strict decoder rejects them,
  // so they could not survive the trip.
  const std::uint32_t cps[] = {0x24, 0xA2, 0x939, 0x20AC, 0xD55C, 0x10348, 0x10FFFF};
  std::uint8_t bytes[7 * 4 + 1] = {};
  std::uint32_t n = 0;
  Utf32ToUtf8(cps, 7, bytes, &n);
  bytes[n] = 0;
  std::vector<std::uint32_t> back;
  ASSERT_TRUE(Utf8ToCodepoints(reinterpret_cast<const char*>(bytes), back));
  EXPECT_EQ(back, std::vector<std::uint32_t>(cps, cps + 7));
}

TEST(Utf8, LenientDecoderTable) {
  struct Case {
    std::string bytes;
    std::vector<std::uint32_t> cps;
  };
  const Case cases[] = {
      {"\x80", {0x80}},  // stray continuation is its own value
      {"a\xC3\xA9", {'a', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3\x29", {(0x03u << 6) | 0x29}},  // continuation bits taken unchecked
      {"\xF8\x41", {0xF8, 'A'}},
      {"\xE2\x82", {0xE2, 0x82}},  // cut off by the end of the range
      {"x\xF0\x9F", {'x', 0xF0, 0x9F}},
  };
  // The end pointer bounds the decoding here, not a terminator. In C3 29 the second byte is no
  // continuation, yet it still gives (3 << 6) | 0x29 = 0xE9.
  for (const Case& c : cases) {
    CodepointBuffer buffer;
    DecodeUtf8Text(c.bytes.data(), c.bytes.data() + c.bytes.size(), buffer);
    std::vector<std::uint32_t> got(buffer.Data(), buffer.Data() + buffer.Count());
    EXPECT_EQ(got, c.cps);
  }
}

TEST(Utf8, LenientDecoderStopsAtTerminatorInsideSequence) {
  const char text[] = "\xE2\x82";  // then the terminator
  const char* cursor = text;
  // With no length to go by, the terminator is what shows that the three-byte sequence is
  // incomplete. The cursor then moves by one byte, so 0x82 is returned by the next call instead of
  // being skipped.
  EXPECT_EQ(DecodeUtf8Char(cursor), 0xE2u);
  EXPECT_EQ(cursor, text + 1);
  EXPECT_EQ(DecodeUtf8Char(cursor), 0x82u);
  EXPECT_EQ(cursor, text + 2);
}

TEST(Utf8, CodepointBufferMovesToHeapAt501) {
  CodepointBuffer buffer;
  for (std::uint32_t i = 0; i < 500; ++i) buffer.Append(i);
  EXPECT_FALSE(buffer.OnHeap());
  EXPECT_EQ(buffer.Capacity(), 500u);
  // The 501st value no longer fits the built-in 500 places, so the buffer moves to the heap with a
  // capacity of 2000 and must carry the earlier values along, which the last loop checks.
  buffer.Append(500);
  EXPECT_TRUE(buffer.OnHeap());
  EXPECT_EQ(buffer.Capacity(), 2000u);
  ASSERT_EQ(buffer.Count(), 501u);
  for (std::uint32_t i = 0; i < 501; ++i) ASSERT_EQ(buffer[i], i);
}

}  // namespace
