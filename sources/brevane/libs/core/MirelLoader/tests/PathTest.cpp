// Scene paths: parsing into interned components with the absolute flag, and slicing runs of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mirel/Path.h"

namespace {

// Checks how text is split into path components and how Slice cuts runs out of the result. Parsed
// passes the string's full size, so Parse gets an explicit length, and Names copies the components
// back into plain strings that can be compared with the expected lists. The table tests trace each
// case, so a failure shows its input.
mirel::Path Parsed(const std::string& text) {
  mirel::Path path;
  path.Parse(text.c_str(), static_cast<std::uint32_t>(text.size()));
  return path;
}

std::vector<std::string> Names(const mirel::Path& path) {
  std::vector<std::string> out;
  for (const kiv::String& name : path.components) out.emplace_back(name.CStr(), name.Length());
  return out;
}

TEST(Path, ParseTable) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    bool absolute;
  };
  // Both slash kinds separate, and empty pieces are dropped. A path is absolute when only ASCII
  // white space, or nothing, precedes its first separator, yet that white space remains a
  // component: " /a" gives " " and "a".
  const Case cases[] = {
      {"a/b\\c", {"a", "b", "c"}, false},
      {"/a//b/", {"a", "b"}, true},
      {"\\a", {"a"}, true},
      {" /a", {" ", "a"}, true},
      {"x /a", {"x ", "a"}, false},
      {"\t\r\n\v\f/a", {"\t\r\n\v\f", "a"}, true},
      {"\x80/a", {"\x80", "a"}, false},  // only ASCII white space counts
      {"///", {}, true},
      {"", {}, false},
      {"scene/folder/entity", {"scene", "folder", "entity"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const mirel::Path path = Parsed(c.text);
    EXPECT_EQ(Names(path), c.names);
    EXPECT_EQ(path.absolute, c.absolute);
    EXPECT_TRUE(path.text.IsNull());
  }
}

TEST(Path, NullTextAndLeadingZeroGiveTheEmptyPath) {
  mirel::Path path = Parsed("/old/path");
  // The path already holds components, so this also shows that a null text clears them and the
  // flag, whatever length is given.
  path.Parse(nullptr, 5);
  EXPECT_TRUE(path.components.Empty());
  EXPECT_FALSE(path.absolute);

  // The length passed is 5, so only the leading zero byte can end the scan before "/a/b".
  const char zeroFirst[] = "\0/a/b";
  path = Parsed("/old");
  path.Parse(zeroFirst, sizeof(zeroFirst) - 1);
  EXPECT_TRUE(path.components.Empty());
  EXPECT_FALSE(path.absolute);
}

TEST(Path, ScanStopsAtTheLengthAndAtAZeroByte) {
  // Bytes past the length are not part of the text, even without a terminator there.
  const char text[] = {'a', '/', 'b', '/', 'c'};
  mirel::Path path;
  path.Parse(text, 3);
  EXPECT_EQ(Names(path), (std::vector<std::string>{"a", "b"}));
  const char withZero[] = "a/b\0/c";
  // Parsing again into the same path replaces the earlier components instead of appending to them.
  path.Parse(withZero, sizeof(withZero) - 1);
  EXPECT_EQ(Names(path), (std::vector<std::string>{"a", "b"}));
}

TEST(Path, ComponentsAreInternedAndIgnoreCase) {
  const mirel::Path a = Parsed("Hero/Cape");
  const mirel::Path b = Parsed("/HERO/cape");
  EXPECT_TRUE(a.components[0] == b.components[0]);
  // Only the components are compared here, so b being absolute makes no difference.
  EXPECT_TRUE(a.components == b.components);
  EXPECT_FALSE(a.components == Parsed("Hero/Capes").components);
  // Each component keeps its own spelling.
  EXPECT_STREQ(b.components[0].CStr(), "HERO");
}

TEST(Path, SliceTable) {
  const mirel::Path five = Parsed("/p0/p1/p2/p3/p4");
  struct Case {
    std::uint32_t start;
    std::int32_t count;
    std::vector<std::string> names;
    bool absolute;
  };
  // A positive count takes that many components, zero runs to the end, and a negative one leaves
  // that many off the end: {1, -1} stops before p4. The result is absolute only if it starts at 0
  // and is not empty, hence false for {0, -5}.
  const Case cases[] = {
      {1, 0, {"p1", "p2", "p3", "p4"}, false},
      {1, -1, {"p1", "p2", "p3"}, false},
      {0, -2, {"p0", "p1", "p2"}, true},
      {0, 0, {"p0", "p1", "p2", "p3", "p4"}, true},
      {2, 0, {"p2", "p3", "p4"}, false},
      {5, 0, {}, false},
      {4, -1, {}, false},
      {9, 0, {}, false},
      {0, -5, {}, false},
      {0, 1, {"p0"}, true},
      {1, 1, {"p1"}, false},
      {3, 2, {"p3", "p4"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Slice(" << c.start << ", " << c.count << ")");
    const mirel::Path slice = StringArray::Slice(five, c.start, c.count);
    EXPECT_EQ(Names(slice), c.names);
    EXPECT_EQ(slice.absolute, c.absolute);
    EXPECT_TRUE(slice.text.IsNull());
  }
  // A relative path never slices into an absolute one.
  EXPECT_FALSE(StringArray::Slice(Parsed("a/b"), 0, 1).absolute);
}

TEST(Path, CopiesShareTheInternedComponents) {
  const mirel::Path original = Parsed("/a/b");
  mirel::Path copy = original;
  EXPECT_TRUE(copy.absolute);
  EXPECT_EQ(copy.components[1].Entry(), original.components[1].Entry());
  // Parsing into the copy must leave the original's components alone, although both refer to the
  // same interned entries.
  copy.Parse("c", 1);
  EXPECT_EQ(Names(original), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
