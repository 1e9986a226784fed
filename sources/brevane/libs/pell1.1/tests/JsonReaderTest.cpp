// The engine's JSON reader: a table of texts against the root's kind or the exact error, node
// values and unescaping, lookups, and the node pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pell_json.h"
#include "testkit/PellHooks.h"

namespace {

using pell::JsonBlockAllocator;
using pell::JsonParse;
using pell::JsonType;
using pell::JsonValue;

struct Parsed {
  std::vector<char> buffer;
  JsonBlockAllocator allocator{4096};
  JsonValue* root = nullptr;
  char* errorPosition = nullptr;
  const char* errorMessage = nullptr;
  std::int32_t errorLine = 0;

  explicit Parsed(const std::string& text) : buffer(text.begin(), text.end()) {
    buffer.push_back('\0');
    root = JsonParse(buffer.data(), &errorPosition, &errorMessage, &errorLine, &allocator);
  }
  std::ptrdiff_t Offset() const { return errorPosition ? errorPosition - buffer.data() : -1; }
};

struct Case {
  const char* text;
  JsonType rootType;        // when message is null
  const char* message;      // the exact error, or null for a good parse
  std::ptrdiff_t position;  // error offset into the text
  std::int32_t line;
};

TEST(JsonReaderTest, TextsGiveTheRootKindOrTheExactError) {
  const Case cases[] = {
      {"{}", JsonType::Object, nullptr, 0, 0},
      {"[]  \r\n\t", JsonType::Array, nullptr, 0, 0},
      {"{\"a\":[1,{\"b\":null}],\"c\":\"x\"}", JsonType::Object, nullptr, 0, 0},
      {" {}", JsonType::Null, "Unexpected character", 0, 1},
      {"{}{}", JsonType::Null, "Second root. Only one root allowed", 3, 1},
      {"{} 5", JsonType::Null, "Unexpected character", 3, 1},
      {"[12a]", JsonType::Null, "Bad integer number", 1, 1},
      {"[1.2.3]", JsonType::Null, "Bad float number", 1, 1},
      {"[nul]", JsonType::Null, "Unknown identifier", 1, 1},
      {"[1,\n2,\n{]", JsonType::Null, "Mismatch closing brace/bracket", 8, 3},
      {"}", JsonType::Null, "Mismatch closing brace/bracket", 0, 1},
      {"[1 :2]", JsonType::Null, "Unexpected character", 3, 1},
      {"\"a\"", JsonType::Null, "Unexpected character", 0, 1},
      {"5", JsonType::Null, "Unexpected character", 0, 1},
      {",", JsonType::Null, "Unexpected character", 0, 1},
      {"[x]", JsonType::Null, "Unexpected character", 1, 1},
      {"[\"ab\tc\"]", JsonType::Null, "Control characters not allowed in strings", 2, 1},
      {"[\"abc", JsonType::Null, "Control characters not allowed in strings", 2, 1},
      {"[\"a\\u12G4\"]", JsonType::Null, "Bad unicode codepoint", 3, 1},
      {"[\"a\\u12", JsonType::Null, "Bad unicode codepoint", 3, 1},
      {"[\"a\\q\"]", JsonType::Null, "Unrecognized escape sequence", 2, 1},
      {"[\"a\\", JsonType::Null, "Unrecognized escape sequence", 2, 1},
      {"[1,\n[2", JsonType::Null, "Not all objects/arrays have been properly closed", 6, 2},
      // A decoded newline escape becomes a real line feed; the line count takes it back out.
      {"[\"a\\nb\",\n x]", JsonType::Null, "Unexpected character", 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p(c.text);
    if (!c.message) {
      ASSERT_NE(p.root, nullptr) << p.errorMessage;
      EXPECT_EQ(p.root->type, c.rootType);
      EXPECT_EQ(p.errorMessage, nullptr);
      continue;
    }
    EXPECT_EQ(p.root, nullptr);
    ASSERT_NE(p.errorMessage, nullptr);
    EXPECT_STREQ(p.errorMessage, c.message);
    EXPECT_EQ(p.Offset(), c.position);
    EXPECT_EQ(p.errorLine, c.line);
  }
}

TEST(JsonReaderTest, EmptyTextGivesNoRootAndLeavesTheOutputsAlone) {
  Parsed p("");
  EXPECT_EQ(p.root, nullptr);
  EXPECT_EQ(p.errorPosition, nullptr);
  EXPECT_EQ(p.errorMessage, nullptr);
  EXPECT_EQ(p.errorLine, 0);
}

TEST(JsonReaderTest, ScalarsKeepTheirKindsAndValues) {
  Parsed p("[1, 2.5, -3e2, true, null, false, -, 4294967297, 1.5e-2, 7]");
  ASSERT_NE(p.root, nullptr);
  ASSERT_EQ(p.root->GetChildCount(), 10);
  const JsonValue* e = p.root->GetElement(0);
  EXPECT_EQ(e->type, JsonType::Int);
  EXPECT_EQ(e->value.integer, 1);
  EXPECT_EQ(p.root->GetElement(1)->type, JsonType::Float);
  EXPECT_FLOAT_EQ(p.root->GetElement(1)->value.number, 2.5f);
  EXPECT_EQ(p.root->GetElement(2)->type, JsonType::Float);
  EXPECT_FLOAT_EQ(p.root->GetElement(2)->value.number, -300.0f);
  EXPECT_EQ(p.root->GetElement(3)->type, JsonType::Bool);
  EXPECT_EQ(p.root->GetElement(3)->value.integer, 1);
  EXPECT_EQ(p.root->GetElement(4)->type, JsonType::Null);
  EXPECT_EQ(p.root->GetElement(5)->type, JsonType::Bool);
  EXPECT_EQ(p.root->GetElement(5)->value.integer, 0);
  EXPECT_EQ(p.root->GetElement(6)->type, JsonType::Int);  // a lone minus sign reads as 0
  EXPECT_EQ(p.root->GetElement(6)->value.integer, 0);
  EXPECT_EQ(p.root->GetElement(7)->value.integer, 1);  // 2^32 + 1 wraps to 1
  EXPECT_NEAR(p.root->GetElement(8)->value.number, 0.015f, 1e-7f);
  // The last number ends at the closing bracket; one at the very end of the text ends there.
  EXPECT_EQ(p.root->GetElement(9)->value.integer, 7);
  EXPECT_EQ(p.root->GetElement(10), nullptr);
  EXPECT_EQ(p.root->GetElement(-1), nullptr);

  Parsed huge("[1e99999999999]");  // the exponent wraps; the power saturates without a long loop
  ASSERT_NE(huge.root, nullptr);
  EXPECT_EQ(huge.root->GetElement(0)->type, JsonType::Float);
}

TEST(JsonReaderTest, StringsAreUnescapedInPlace) {
  Parsed p(R"(["\u00e9", "\uD83D", "a\"b\\c\/\b\f\n\r\t", "\u0041\u07FF"])");
  ASSERT_NE(p.root, nullptr);
  EXPECT_EQ(std::string(p.root->GetElement(0)->value.string), "\xC3\xA9");
  EXPECT_EQ(std::string(p.root->GetElement(1)->value.string), "\xED\xA0\xBD");
  EXPECT_EQ(std::string(p.root->GetElement(2)->value.string), "a\"b\\c/\b\f\n\r\t");
  EXPECT_EQ(std::string(p.root->GetElement(3)->value.string), "A\xDF\xBF");
  // The strings point into the caller's buffer.
  for (int i = 0; i < 4; ++i) {
    const char* s = p.root->GetElement(i)->value.string;
    EXPECT_TRUE(s >= p.buffer.data() && s < p.buffer.data() + p.buffer.size());
  }
}

TEST(JsonReaderTest, MembersAreFoundIgnoringCaseAndOnlyInObjects) {
  Parsed p(R"({"FileSize": 12, "Name" "x", "list": [3], "FILESIZE": 99, "inner": {"k": "v"}})");
  ASSERT_NE(p.root, nullptr);
  ASSERT_NE(p.root->GetMember("filesize"), nullptr);
  EXPECT_EQ(p.root->GetMember("filesize")->value.integer, 12);  // the first of equal names
  // A name followed directly by a value, without a colon, still makes the member.
  ASSERT_NE(p.root->GetMember("name"), nullptr);
  EXPECT_STREQ(p.root->GetMember("name")->value.string, "x");
  EXPECT_EQ(p.root->GetMember("missing"), nullptr);
  const JsonValue* list = p.root->GetMember("list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetMember("0"), nullptr);
  EXPECT_EQ(p.root->GetElement(0), nullptr);
  EXPECT_EQ(list->GetElement(0)->parent, list);
  EXPECT_EQ(p.root->GetMember("inner")->GetMember("K")->parent->parent, p.root);
  EXPECT_EQ(p.root->GetChildCount(), 5);
  EXPECT_EQ(p.root->GetMember("filesize")->GetChildCount(), 0);
}

TEST(JsonReaderTest, PoolChainsBlocksAndFreesThemAll) {
  testkit::CountingPellMemory memory;
  {
    // Many nodes over small blocks: several blocks on the chain, every one freed on release.
    std::string text = "[";
    for (int i = 0; i < 200; ++i) text += std::to_string(i) + ",";
    text += "0]";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    JsonBlockAllocator allocator(256);
    JsonValue* root = JsonParse(buffer.data(), nullptr, nullptr, nullptr, &allocator);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetChildCount(), 201);
    EXPECT_EQ(root->GetElement(199)->value.integer, 199);
    EXPECT_GT(memory.LiveBlocks(), 10u);
    allocator.Release();
    EXPECT_EQ(memory.LiveBlocks(), 0u);
    EXPECT_EQ(allocator.head, nullptr);
  }
  {
    // A block smaller than a node still gives room for one node per block.
    JsonBlockAllocator tiny(1);
    EXPECT_NE(tiny.Allocate(), nullptr);
    EXPECT_NE(tiny.Allocate(), nullptr);
    EXPECT_EQ(memory.LiveBlocks(), 2u);
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
  EXPECT_EQ(memory.BadFrees(), 0u);
}

TEST(JsonReaderTest, AFailedBlockFailsTheParseWithoutATree) {
  testkit::CountingPellMemory memory;
  std::string text = "{\"a\": [1, 2, 3]}";
  for (std::size_t failAt : {1u, 2u}) {
    SCOPED_TRACE(failAt);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    JsonBlockAllocator allocator(32 + 2 * sizeof(JsonValue));  // two nodes per block
    memory.FailNth(failAt);
    const char* message = nullptr;
    EXPECT_EQ(JsonParse(buffer.data(), nullptr, &message, nullptr, &allocator), nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "Out of memory");
    memory.FailNth(0);
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
}

}  // namespace
