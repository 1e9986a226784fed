#include "text/TextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cps = std::vector<std::uint32_t>;

bool NotDigit(std::uint32_t c) { return c < '0' || c > '9'; }

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextInput::SetKeyboardHooks({[this] { ++shows_; }, [this] { ++hides_; }});
  }
  void TearDown() override { TextInput::SetKeyboardHooks({}); }
  int shows_ = 0;
  int hides_ = 0;
};

TEST_F(TextInputTest, CreationDefaultsAndCurrentPointer) {
  EXPECT_EQ(TextInput::Current(), nullptr);
  {
    TextInput input;
    EXPECT_EQ(TextInput::Current(), &input);
    EXPECT_FALSE(input.active);
    EXPECT_EQ(input.maxLength, 1024u);
    EXPECT_TRUE(input.codePoints.empty());
    EXPECT_FALSE(input.filter);
    EXPECT_FALSE(input.onReturn);
  }
  EXPECT_EQ(TextInput::Current(), nullptr);
}

TEST_F(TextInputTest, AppendRulesTable) {
  struct Case {
    const char* name;
    std::size_t stored;  // code points already in the buffer
    std::string text;
    bool digitFilter;
    Cps appended;
  };
  const Case cases[] = {
      {"empty text", 0, "", false, {}},
      {"plain", 0, "hi", false, {'h', 'i'}},
      {"filter drops rejected", 0, "ab12c", true, {'a', 'b', 'c'}},
      {"ill-formed cut at fault", 0, "ab\xFFzz", false, {'a', 'b'}},
      {"multibyte", 0, "\xC3\xA9!", false, {0xE9, '!'}},
      {"total reaches 65536", 65530, "0123456789", false, {}},
      {"total stays below 65536", 65525, "0123456789", false, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"total exactly 65536 refused", 65526, "0123456789", false, {}},
      {"text of 65534 bytes accepted", 0, std::string(65534, 'x'), false, Cps(65534, 'x')},
      {"text of 65535 bytes dropped", 0, std::string(65535, 'x'), false, {}},
  };
  for (const Case& c : cases) {
    TextInput input;
    input.codePoints.assign(c.stored, 'q');
    if (c.digitFilter) input.filter = NotDigit;
    input.AppendText(c.text.c_str());
    ASSERT_EQ(input.codePoints.size(), c.stored + c.appended.size()) << c.name;
    EXPECT_EQ(Cps(input.codePoints.begin() + static_cast<std::ptrdiff_t>(c.stored), input.codePoints.end()), c.appended)
        << c.name;
  }
}

TEST_F(TextInputTest, NullTextAppendsNothing) {
  TextInput input;
  input.AppendText("ab");
  input.AppendText(nullptr);
  EXPECT_EQ(input.codePoints, (Cps{'a', 'b'}));
}

TEST_F(TextInputTest, CloseEmptiesAndHidesEvenWhenInactive) {
  TextInput input;
  input.AppendText("abc");
  input.Close();
  EXPECT_TRUE(input.codePoints.empty());
  EXPECT_EQ(input.codePoints.capacity(), 0u);
  EXPECT_FALSE(input.active);
  EXPECT_EQ(hides_, 1);
}

TEST_F(TextInputTest, BeginActivatesShowsAndCloseEnds) {
  TextInput input;
  input.AppendText("old");
  int returns = 0;
  input.Begin(
      NotDigit, [&] { ++returns; }, 8);
  EXPECT_TRUE(input.active);
  EXPECT_EQ(shows_, 1);
  EXPECT_TRUE(input.codePoints.empty());
  EXPECT_EQ(input.maxLength, 8u);
  input.PressReturn();
  EXPECT_EQ(returns, 1);
  input.Close();
  EXPECT_FALSE(input.active);
  EXPECT_EQ(hides_, 1);
}

TEST_F(TextInputTest, FieldEditRefusedWholeByFilter) {
  TextInput input;
  input.filter = NotDigit;
  EXPECT_TRUE(input.OfferFieldText("ab"));
  EXPECT_FALSE(input.OfferFieldText("ab12c"));
  EXPECT_EQ(input.Text(), "ab");  // the refused edit left the buffer as it was
  EXPECT_TRUE(input.OfferFieldText("abc"));
  EXPECT_EQ(input.codePoints, (Cps{'a', 'b', 'c'}));
}

TEST_F(TextInputTest, FieldLengthInUtf16Units) {
  TextInput input;
  input.maxLength = 3;
  EXPECT_TRUE(input.OfferFieldText("abc"));
  EXPECT_FALSE(input.OfferFieldText("abcd"));
  EXPECT_EQ(input.Text(), "abc");
  // U+1F600 takes two UTF-16 units: "a" + emoji is 3 units, "ab" + emoji is 4.
  EXPECT_TRUE(input.OfferFieldText("a\xF0\x9F\x98\x80"));
  EXPECT_FALSE(input.OfferFieldText("ab\xF0\x9F\x98\x80"));
  EXPECT_EQ(input.codePoints, (Cps{'a', 0x1F600}));
}

TEST_F(TextInputTest, FieldTextReplacesWholeBuffer) {
  TextInput input;
  EXPECT_TRUE(input.OfferFieldText("hello"));
  EXPECT_TRUE(input.OfferFieldText("help"));
  EXPECT_EQ(input.Text(), "help");
  EXPECT_TRUE(input.OfferFieldText(""));
  EXPECT_TRUE(input.codePoints.empty());
}

TEST_F(TextInputTest, ReturnWithoutHandlerDoesNothing) {
  TextInput input;
  input.AppendText("x");
  input.PressReturn();
  EXPECT_EQ(input.Text(), "x");
}

}  // namespace
