/*
 * Checks String, a handle to text interned in the process-wide StringPool, and the search and
 * editing helpers built on it. Texts that differ only in case keep their own entries and spelling
 * but share a canonical entry, which makes them compare equal. Entries whose last handle is
 * dropped stay in the pool until a later lookup sweeps them. As the pool outlives each test, the
 * sweep tests use texts of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/KivString.h"

using kiv::String;
using kiv::StringPool;

TEST(String, NullAndEmpty) {
  String a(""), b(static_cast<const char*>(nullptr)), c;
  EXPECT_TRUE(a.IsNull());
  EXPECT_TRUE(b.IsNull());
  EXPECT_STREQ(c.CStr(), "");
  EXPECT_EQ(c.Length(), 0u);
  EXPECT_EQ(c.GetHash(), 0u);
  // An empty range interns a zero-length entry, which is not the null handle.
  String zero;
  StringPool::Instance().Intern("", "", zero);
  EXPECT_FALSE(zero.IsNull());
  EXPECT_NE(zero, c);
}

TEST(String, CaseVariantsShareCanonicalEntry) {
  String a("Texture"), b("TEXTURE");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.GetHash(), b.GetHash());
  // Equality ignores case, but the entries differ, so each handle gives back the spelling it was
  // made with.
  EXPECT_NE(a.Entry(), b.Entry());
  EXPECT_STREQ(a.CStr(), "Texture");
  EXPECT_STREQ(b.CStr(), "TEXTURE");
  String again("TEXTURE");
  EXPECT_EQ(again.Entry(), b.Entry());
  // Ordering ignores case as well: neither spelling comes before the other.
  EXPECT_FALSE(String("Texture") < String("tEXTURE"));
  EXPECT_TRUE(String("abc") < String("ABD"));
}

TEST(String, SameHashDifferentTextsStayDistinct) {
  String a("[a"), b("{a");
  // In ASCII '[' and '{' differ only in the bit that separates upper from lower case. Their hashes
  // agree, so lookup has to compare the texts too.
  EXPECT_EQ(StringPool::Hash("[a", 2), StringPool::Hash("{a", 2));
  EXPECT_EQ(a.GetHash(), b.GetHash());
  EXPECT_NE(a, b);
  EXPECT_STREQ(a.CStr(), "[a");
  EXPECT_STREQ(b.CStr(), "{a");
}

TEST(String, InlineAndHeapTexts) {
  std::string t30(30, 'x'), t31(31, 'y');
  String a(t30.c_str()), b(t31.c_str());
  // 30 characters still fit in the entry itself; 31 need separate storage.
  EXPECT_EQ(a.CStr(), a.Entry()->inlineText);
  EXPECT_NE(b.CStr(), b.Entry()->inlineText);
  EXPECT_EQ(b.View(), t31);
}

TEST(String, SweepReclaimsAfterThousandDrops) {
  StringPool& pool = StringPool::Instance();
  // 13 is the length of the text. The hash is taken before the entry exists, to compare with the
  // one interned after the sweep.
  const std::uint32_t hash = StringPool::Hash("sweep-me-once", 13);
  {
    String victim("sweep-me-once");
    String variantHolder("KEEP-variant"), canonical("keep-VARIANT");
    canonical = String();  // the canonical entry lives on through its variant
  }
  // 1000 more drops to zero trigger a sweep at the next lookup.
  for (int i = 0; i < 1100; ++i) String::Format("sweep-filler-%d", i);
  String trigger("sweep-trigger");
  EXPECT_GT(pool.FreeListSize(), 0u);
  String again("sweep-me-once");
  EXPECT_EQ(again.GetHash(), hash);
  EXPECT_STREQ(again.CStr(), "sweep-me-once");
}

TEST(String, VariantKeepsCanonicalAlive) {
  String upper;
  const kiv::StringEntry* canonicalEntry;
  {
    String lower("abc-alive");  // canonical
    // Kept as a plain pointer, which holds no reference: only the variant in upper can keep the
    // entry alive after this block.
    canonicalEntry = lower.Entry();
    upper = String("ABC-alive");  // its case variant
  }
  for (int i = 0; i < 1100; ++i) String::Format("alive-filler-%d", i);
  String probe("abc-alive");
  EXPECT_EQ(probe.Entry(), canonicalEntry);  // never reclaimed while the variant lives
  EXPECT_EQ(probe, upper);
  EXPECT_STREQ(upper.CStr(), "ABC-alive");
}

TEST(String, FormatSizes) {
  struct Case {
    std::size_t length;
    bool expectText;
  } cases[] = {{510, true}, {600, true}, {65534, true}, {70000, false}};
  for (const Case& c : cases) {
    std::string body(c.length, 'q');
    String s = String::Format("%s", body.c_str());
    if (c.expectText) {
      EXPECT_EQ(s.Length(), c.length) << c.length;
    } else {
      // A result that is too long gives the null handle, not a shortened text.
      EXPECT_TRUE(s.IsNull()) << c.length;
    }
  }
  EXPECT_STREQ(String::Format("%d-%s", 7, "x").CStr(), "7-x");
}

TEST(String, SplitSubstrFind) {
  // Empty pieces are dropped, so leading, doubled and trailing commas add nothing and a text of
  // commas alone gives an empty list.
  auto pieces = kiv::StringSplit(String(",,a,,bc,"), ',');
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_STREQ(pieces[0].CStr(), "a");
  EXPECT_STREQ(pieces[1].CStr(), "bc");
  EXPECT_TRUE(kiv::StringSplit(String(",,,"), ',').empty());
  EXPECT_TRUE(kiv::StringSplit(String(), ',').empty());

  struct Sub {
    const char* text;
    int start, length;
    const char* expected;  // null: the null handle
  } subs[] = {{"abcdef", 2, -1, "cdef"}, {"abc", 3, -1, nullptr}, {"abc", 1, 0, nullptr}, {"abcdef", 1, 3, "bcd"}};
  for (const Sub& s : subs) {
    // A length of -1 means up to the end. A start at the end of the text or a length of 0 gives
    // the null handle, not an empty entry.
    String r = kiv::StringSubstr(String(s.text), s.start, s.length);
    if (s.expected)
      EXPECT_STREQ(r.CStr(), s.expected);
    else
      EXPECT_TRUE(r.IsNull()) << s.text << " " << s.start;
  }

  String path("a.b.c");
  EXPECT_EQ(path.FindLastOf(".", -1), 3);
  // The search runs backwards from the given position: from 2 it meets the dot at 1, and -1 starts
  // at the end. A start of 5, the length of the text, finds nothing.
  EXPECT_EQ(path.FindLastOf(".", 2), 1);
  EXPECT_EQ(path.FindLastOf(".", 5), -1);
  // With an empty set both forward searches answer the start position itself, here 2 and below 3.
  EXPECT_EQ(path.FindFirstNotOf(String(), 2), 2);
  EXPECT_EQ(path.FindFirstOf(String("B."), 0), 1);
  EXPECT_EQ(path.FindFirstOf(String(), 3), 3);
  EXPECT_EQ(String("aaXb").FindFirstNotOf(String("A"), 0), 2);
  EXPECT_EQ(kiv::FindNoCase(String("Hello World"), "WORLD", 0), 6);
  // An empty needle is found at 0 even though the search starts at 3.
  EXPECT_EQ(kiv::FindNoCase(String("Hello"), "", 3), 0);
  EXPECT_EQ(kiv::FindNoCase(String("Hello"), "x", 9), -1);

  EXPECT_TRUE(kiv::StringEqualsNoCase(String(), ""));
  EXPECT_TRUE(kiv::StringEqualsNoCase(String(), nullptr));
  EXPECT_FALSE(kiv::StringEqualsNoCase(String("abc"), "ABD"));
  EXPECT_TRUE(kiv::StringEqualsNoCase(String("abc"), "ABC"));

  // Plain texts and enumeration tables: equal length is needed, a null text reads as "".
  EXPECT_TRUE(kiv::TextEqualsNoCase("Boss", "bOSS"));
  EXPECT_FALSE(kiv::TextEqualsNoCase("Boss", "Bos"));
  EXPECT_FALSE(kiv::TextEqualsNoCase("Bos", "Boss"));
  EXPECT_TRUE(kiv::TextEqualsNoCase(nullptr, ""));
  const char* const names[] = {"Speed", "Fly", "Power"};
  EXPECT_EQ(kiv::IndexOfNoCase(names, "FLY"), 1);
  // The whole name has to match; "Fly" being a prefix is not enough.
  EXPECT_EQ(kiv::IndexOfNoCase(names, "Flyer"), -1);
  EXPECT_EQ(kiv::IndexOfNoCase(names, ""), -1);
}

TEST(String, ConcatenationAndCase) {
  String s("Hero");
  s.AppendCStr("Run");
  EXPECT_STREQ(s.CStr(), "HeroRun");
  s.Append(String("X"));
  s.AppendChar('!');
  EXPECT_STREQ(s.CStr(), "HeroRunX!");
  String n;
  // Appending a zero character to a null handle changes nothing, whereas on "a" it counts as
  // content and makes the length 2.
  n.AppendChar(0);
  EXPECT_TRUE(n.IsNull());
  String k("a");
  k.AppendChar(0);
  EXPECT_EQ(k.Length(), 2u);
  EXPECT_STREQ(String::PrependCStr("pre/", String("x")).CStr(), "pre/x");
  EXPECT_STREQ(String("MiXeD").ToLower().CStr(), "mixed");
  EXPECT_STREQ(String("MiXeD").ToUpper().CStr(), "MIXED");
  std::string big(2000, 'z');
  String b(big.c_str());
  b.AppendCStr("!");
  EXPECT_EQ(b.Length(), 2001u);
}

TEST(StringConcurrency, EightThreadsInterning) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 4000; ++i) {
        // The threads meet on the same 500 numbers in both spellings, so they race to create and
        // share entries. The names below include the thread number and are dropped after one use,
        // which brings on sweeps while other threads look texts up.
        String a = String::Format("stress-%d", i % 500);
        String b = String::Format("STRESS-%d", i % 500);
        ASSERT_EQ(a, b);
        String c = String::Format("own-%d-%d", t, i);
        // A text damaged or reused while still held would no longer agree with its stored length.
        ASSERT_EQ(c.Length(), std::string(c.CStr()).size());
      }
    });
  for (auto& th : threads) th.join();
}
