// Entity parameters: block headers, the number read-out by storage code, storage kept on reload,
// the stream forms of every kind (embedded entities and long float groups included) and the value
// pools behind single values.
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "SceneFixture.h"
#include "mirel/ValuePool.h"

namespace {

using testkit::SceneWriter;

// The tests write a parameter block in memory with SceneWriter, load it with LoadParam for a type
// made by Type, and compare the read-out. Where the consumed count is compared with the block
// size, it shows that the loader took exactly the bytes of the block, so data following it would
// be read from the right place.
class EntityParamTest : public SceneTest {};

TEST_F(EntityParamTest, HeaderFormsGiveCountAndNames) {
  struct Case {
    const char* label;
    std::string header;
    std::uint32_t values;  // values written after the header
    bool named;
    std::uint32_t count;
  };
  // Bit 0x40 of the first byte announces names. Bit 0x80 moves the count into the next two bytes,
  // low byte first: 00 01 is 0x0100, or 256. 0xBF has 0x80 set and 0x40 clear, so its count is the
  // 2 that follows. Headers holding a zero byte are built with an explicit length, as a plain
  // literal would end at that byte.
  const Case cases[] = {
      {"0x05", "\x05", 5, false, 5},
      {"0x45", "\x45", 5, true, 5},
      {"0x80 256", std::string("\x80\x00\x01", 3), 256, false, 256},
      {"0xBF 2: low bits ignored", std::string("\xBF\x02\x00", 3), 2, false, 2},
      {"0x00: one default slot", std::string("\x00", 1), 0, false, 1},
  };
  const auto type = Type(kKindNumber, kStorageInt32);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneWriter block;
    block.Raw(c.header);
    for (std::uint32_t i = 0; i < c.values; ++i) {
      if (c.named) block.Name("v" + std::to_string(i));
      // The values are 1, 11, 21 and so on, none of them 0, so a slot left at its default can't
      // pass for one that was read. A name comes before its value in the block.
      block.Number(testkit::kStorageInt32, 10.0 * i + 1);
    }
    std::uint32_t consumed = 0;
    const auto param = LoadParam(type, block.bytes, &consumed);
    EXPECT_EQ(consumed, block.bytes.size());
    ASSERT_EQ(param->GetCount(), c.count);
    EXPECT_EQ(param->HasValueNames(), c.named);
    for (std::uint32_t i = 0; i < c.values; ++i) EXPECT_EQ(param->GetIntAt(i), static_cast<std::int32_t>(10 * i + 1));
    if (c.values == 0) {
      EXPECT_EQ(param->GetIntAt(0), 0);
    }
    if (c.named) {
      EXPECT_STREQ(param->GetValueName(4).CStr(), "v4");
    }
  }
}

// Writes one value per row under a storage code and reads it through five getters. Floating
// storage is truncated toward zero and clamped to the target range, so -3.7 gives -3 and 5e9 gives
// 2147483647 as int. A negative value reads as 0 through GetU32At, except under code 2, where the
// bits are passed on.
TEST_F(EntityParamTest, NumberReadOutByStorageCode) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::uint32_t storage;
    double stored;
    float asFloat;
    std::int32_t asInt;
    std::uint32_t asU32;
    // Filled from code 0 alone, where it is the stored byte itself (-1 gives 255). Under the other
    // codes it is 0 even for a value that would fit, such as 7.
    std::uint8_t asU8;
    // True in the rows whose integer read-out is not 0, so 0.5, -0.75 and 0.999 are false although
    // they aren't zero.
    bool asBool;
  };
  const Case cases[] = {
      {0, -1, -1.0f, -1, 0, 255, true},  // the byte 0xFF
      {0, 100, 100.0f, 100, 100, 100, true},
      {0, 0, 0.0f, 0, 0, 0, false},
      {1, -2, -2.0f, -2, 0, 0, true},
      {1, 300, 300.0f, 300, 300, 0, true},
      {2, -5, -5.0f, -5, 0xFFFFFFFBu, 0, true},  // u32 reads the 32 bits
      {2, 7, 7.0f, 7, 7, 0, true},
      {3, 0.5, 0.5f, 0, 0, 0, false},
      {3, -3.7, -3.7f, -3, 0, 0, true},
      {3, 2.9, 2.9f, 2, 2, 0, true},
      {3, 3e9, 3e9f, 2147483647, 3000000000u, 0, true},  // saturated int
      {3, 5e9, 5e9f, 2147483647, 0xFFFFFFFFu, 0, true},  // saturated both
      {3, -3e9, -3e9f, -2147483647 - 1, 0, 0, true},
      {3, nan, nan, 0, 0, 0, false},
      {4, -0.75, -0.75f, 0, 0, 0, false},
      {4, 123.9, 123.9f, 123, 123, 0, true},
      {4, 1e300, inf, 2147483647, 0xFFFFFFFFu, 0, true},
      {4, 0.999, 0.999f, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.storage << " value " << c.stored);
    SceneWriter block;
    block.Header(1).Number(c.storage, c.stored);
    std::uint32_t consumed = 0;
    const auto param = LoadParam(Type(kKindNumber, c.storage), block.bytes, &consumed);
    EXPECT_EQ(consumed, block.bytes.size());
    // NaN compares unequal to itself, so EXPECT_FLOAT_EQ would fail on the right answer.
    if (std::isnan(c.asFloat)) {
      EXPECT_TRUE(std::isnan(param->GetFloatAt(0)));
    } else {
      EXPECT_FLOAT_EQ(param->GetFloatAt(0), c.asFloat);
    }
    EXPECT_EQ(param->GetIntAt(0), c.asInt);
    EXPECT_EQ(param->GetU32At(0), c.asU32);
    EXPECT_EQ(param->GetU8At(0), c.asU8);
    EXPECT_EQ(param->GetBoolAt(0), c.asBool);
  }
}

TEST_F(EntityParamTest, UnknownStorageCodeReadsNothingAndReadsAsZero) {
  SceneWriter block;
  block.Header(2, true).Name("a").Name("b").Raw("rest");
  std::uint32_t consumed = 0;
  // Code 7 lies outside the codes 0 to 4 read above. The width of its values is unknown, so the
  // four bytes of "rest" stay in the stream.
  const auto param = LoadParam(Type(kKindNumber, 7), block.bytes, &consumed);
  EXPECT_EQ(consumed, block.bytes.size() - 4);  // the header and the names only
  EXPECT_EQ(param->GetCount(), 2);
  EXPECT_STREQ(param->GetValueName(1).CStr(), "b");
  EXPECT_EQ(param->GetFloatAt(0), 0.0f);
  EXPECT_EQ(param->GetIntAt(1), 0);
  EXPECT_FALSE(param->GetBoolAt(0));
  // The count is 2 although there is no value storage, so the getters can't take a count above
  // zero as proof of a buffer.
  EXPECT_EQ(param->StorageAddress(), nullptr);
}

TEST_F(EntityParamTest, ReloadWithTheSameCountKeepsTheStorage) {
  const auto type = Type(kKindNumber, kStorageFloat);
  // NewValues takes a single value from a pool and several from elsewhere, as the pool test below
  // shows, so keeping the storage is checked for both sizes.
  for (std::uint32_t count : {1u, 3u}) {
    SCOPED_TRACE(count);
    SceneWriter first, second, named;
    first.Header(count);
    second.Header(count);
    named.Header(count, true);
    for (std::uint32_t i = 0; i < count; ++i) {
      first.Number(3, 1.0 + i);
      second.Number(3, 50.0 + i);
      named.Name("n").Number(3, 70.0 + i);
    }
    const auto param = LoadParam(type, first.bytes);
    const void* storage = param->StorageAddress();
    // The second load must run on the object that already holds values, so Load is called on it
    // directly with a reader of its own.
    kiv::MemoryStream stream(second.bytes.data(), static_cast<std::uint32_t>(second.bytes.size()));
    kiv::scene::CheckedReader reader(stream);
    ASSERT_TRUE(param->Load(reader, project_));
    EXPECT_EQ(param->StorageAddress(), storage);
    // An unchanged address would also be seen if nothing had been read. The last value shows that
    // the new data was written there: 52 for a count of 3.
    EXPECT_EQ(param->GetFloatAt(count - 1), 50.0f + (count - 1));
    // A block that adds names keeps the values in place and is read in step.
    kiv::MemoryStream stream2(named.bytes.data(), static_cast<std::uint32_t>(named.bytes.size()));
    kiv::scene::CheckedReader reader2(stream2);
    ASSERT_TRUE(param->Load(reader2, project_));
    EXPECT_EQ(param->StorageAddress(), storage);
    EXPECT_EQ(stream2.Tell(), named.bytes.size());
    EXPECT_EQ(param->GetFloatAt(count - 1), 70.0f + (count - 1));
    EXPECT_STREQ(param->GetValueName(0).CStr(), "n");
  }
}

TEST_F(EntityParamTest, EmbeddedValuesConsumeTheirBytes) {
  Template("plain");
  testkit::SceneBody body;
  body.name = "inner";
  const std::string inner = testkit::WriteEntityBody(body);
  const std::size_t valueHead = 1 + 1 + 2 + 5 + 4;  // present, 'e', template name "plain", body size
  struct Case {
    const char* label;
    SceneWriter value;
    bool entities;  // the factory makes Entity objects, not plain records
    // Size of the first value alone, worked out by hand. The closing 2 in the sums is the empty
    // children block that follows a body; "nowhere" takes 7 letters where "plain" takes 5.
    std::size_t bytes;
    const char* made;  // type name of the entity made, or null
  };
  Case cases[] = {
      {"absent", SceneWriter().NoEntity(), false, 1, nullptr},
      {"other node type", SceneWriter().OtherNode('f'), false, 2, nullptr},
      {"unknown template", SceneWriter().Embedded("nowhere", inner), false, 1 + 1 + 2 + 7 + 4 + inner.size() + 2,
       nullptr},
      {"plain record", SceneWriter().Embedded("plain", inner), false, valueHead + inner.size() + 2, "DataEntity"},
      {"entity", SceneWriter().Embedded("plain", inner), true, valueHead + inner.size() + 2, "Entity"},
  };
  const auto type = Type(kKindEntity);
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    project_.SetEntityFactory(c.entities ? &entityMaker_ : nullptr);
    SceneWriter block;
    block.Header(2).Raw(c.value.bytes).NoEntity();  // a second value shows the stream stays in step
    EXPECT_EQ(c.value.bytes.size(), c.bytes);
    std::uint32_t consumed = 0;
    const auto param = LoadParam(type, block.bytes, &consumed);
    EXPECT_EQ(consumed, block.bytes.size());
    // A value that makes no entity still takes its slot, so the count stays 2 and the second value
    // keeps index 1.
    ASSERT_EQ(param->GetCount(), 2);
    DataEntity* made = param->GetEntityAt(0);
    if (c.made) {
      ASSERT_NE(made, nullptr);
      EXPECT_STREQ(made->GetTypeName(), c.made);
      EXPECT_STREQ(made->GetName().CStr(), "inner");
    } else {
      EXPECT_EQ(made, nullptr);
    }
    EXPECT_EQ(param->GetEntityAt(1), nullptr);
  }
}

TEST_F(EntityParamTest, EmbeddedValuesStepOverTheirChildrenBlock) {
  // Every embedded body is followed by a children block, whether the value is made or not and
  // whatever reads it; the value after it must come back.
  TestFactory factory;
  project_.SetEntityFactory(&factory);
  // "refused" has a template but yields no entity with this factory, unlike "nowhere", which has
  // no template at all. Both must be stepped over in full.
  for (const char* name : {"plain", "refused", "lamp"}) Template(name);
  testkit::SceneBody first;
  first.name = "first";
  testkit::SceneBody second;
  second.name = "second";
  testkit::SceneBody child;
  child.name = "child";
  const testkit::SceneChildren empty;
  testkit::SceneChildren one;
  one.AddEntity("lamp", testkit::WriteEntityBody(child));
  struct Case {
    const char* label;
    const char* templateName;
    const char* made;  // type name of the first value, or null
  };
  const Case cases[] = {
      {"missing template", "nowhere", nullptr},
      {"refused", "refused", nullptr},
      {"plain record", "plain", "DataEntity"},
      {"entity", "lamp", "Entity"},
  };
  const auto type = Type(kKindEntity);
  for (const Case& c : cases) {
    const testkit::SceneChildren* const blocks[] = {&empty, &one};
    for (const testkit::SceneChildren* children : blocks) {
      SCOPED_TRACE(testing::Message() << c.label << (children == &one ? ", one child" : ", no children"));
      SceneWriter block;
      block.Header(2)
          .Embedded(c.templateName, testkit::WriteEntityBody(first), *children)
          .Embedded("lamp", testkit::WriteEntityBody(second));
      std::uint32_t consumed = 0;
      const auto param = LoadParam(type, block.bytes, &consumed);
      EXPECT_EQ(consumed, block.bytes.size());
      ASSERT_EQ(param->GetCount(), 2);
      if (c.made) {
        ASSERT_NE(param->GetEntityAt(0), nullptr);
        EXPECT_STREQ(param->GetEntityAt(0)->GetTypeName(), c.made);
      } else {
        EXPECT_EQ(param->GetEntityAt(0), nullptr);
      }
      const DataEntity* next = param->GetEntityAt(1);
      ASSERT_NE(next, nullptr);
      EXPECT_STREQ(next->GetTemplateName().CStr(), "lamp");
      // The child inside the first value uses the template "lamp" as well, so the name is what
      // tells the second value from a child read by mistake.
      EXPECT_STREQ(next->GetName().CStr(), "second");
    }
  }
}

TEST_F(EntityParamTest, FloatGroupsKeepFourAndStayInStep) {
  SceneWriter block;
  // A group keeps four floats: of six the last two are read and dropped, and a group of two is
  // filled up with zeros. If 5 and 6 were left in the stream, the next group would start in the
  // wrong place.
  block.Header(3).Floats({1, 2, 3, 4, 5, 6}).Floats({7, 8}).Floats({9, 10, 11});
  std::uint32_t consumed = 0;
  const auto param = LoadParam(Type(kKindFloats), block.bytes, &consumed);
  EXPECT_EQ(consumed, block.bytes.size());
  ASSERT_EQ(param->GetCount(), 3);
  const FloatGroup* six = param->GetFloatsAt(0);
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(std::vector<float>(six->v, six->v + 4), (std::vector<float>{1, 2, 3, 4}));
  const FloatGroup* two = param->GetFloatsAt(1);
  EXPECT_EQ(std::vector<float>(two->v, two->v + 4), (std::vector<float>{7, 8, 0, 0}));
  EXPECT_EQ(param->GetFloatsAt(2)->v[2], 11.0f);
}

TEST_F(EntityParamTest, EveryKindReadsItsStreamForm) {
  SceneWriter enums, path, longText, texts, pathNumber, text;
  enums.Header(2, true).Name("first").Enum(7, "seven").Name("second").Enum(0xFFFFFFFF, "");
  path.Header(1).Path("/scene/folder/ring");
  longText.Header(1).Text("print('hello')");
  texts.Header(1).Texts("a", "b", "c");
  // The escaped text is x\y: a backslash separates path components just as the slashes do above,
  // which gives two of them.
  pathNumber.Header(1).PathNumber("x\\y", 99);
  text.Header(2).Text("one").Text("two");
  for (std::uint32_t kind : {kKindEnum, kKindEnum2048}) {
    const auto p = LoadParam(Type(kind), enums.bytes);
    ASSERT_NE(p->GetEnumAt(1), nullptr);
    EXPECT_EQ(p->GetEnumAt(0)->number, 7u);
    EXPECT_STREQ(p->GetEnumAt(0)->name.CStr(), "seven");
    EXPECT_TRUE(p->GetEnumAt(1)->name.IsNull());
    EXPECT_STREQ(p->GetValueName(1).CStr(), "second");
    EXPECT_EQ(p->GetEnumAt(2), nullptr);  // past the count
    EXPECT_EQ(p->GetTextAt(0), nullptr);  // another kind
  }
  const auto p = LoadParam(Type(kKindPath), path.bytes);
  ASSERT_NE(p->GetPathAt(0), nullptr);
  EXPECT_TRUE(p->GetPathAt(0)->absolute);
  EXPECT_EQ(p->GetPathAt(0)->components.Count(), 3u);
  EXPECT_EQ(*LoadParam(Type(kKindLongText), longText.bytes)->GetLongTextAt(0), "print('hello')");
  for (std::uint32_t kind : {kKindTexts, kKindTexts512}) {
    EXPECT_STREQ(LoadParam(Type(kind), texts.bytes)->GetTextsAt(0)->text[2].CStr(), "c");
  }
  const auto pn = LoadParam(Type(kKindPathNumber), pathNumber.bytes);
  EXPECT_EQ(pn->GetPathNumberAt(0)->number, 99u);
  EXPECT_EQ(pn->GetPathNumberAt(0)->path.components.Count(), 2u);
  for (std::uint32_t kind : {kKindText, kKindText4096}) {
    std::uint32_t consumed = 0;
    EXPECT_STREQ(LoadParam(Type(kind), text.bytes, &consumed)->GetTextAt(1)->CStr(), "two");
    EXPECT_EQ(consumed, text.bytes.size());
  }
}

TEST_F(EntityParamTest, CountsBeyondTheDataAreNotMade) {
  // 65535 values announced, two there: only what the data can hold is made and read.
  SceneWriter block;
  block.Header(0xFFFF).Number(testkit::kStorageInt32, 5).Number(testkit::kStorageInt32, 6);
  std::uint32_t consumed = 0;
  // Eight bytes follow the header and an int32 takes four, so room is made for 2 values and not
  // for 65535. GetCount reports what was made, not what was announced.
  const auto param = LoadParam(Type(kKindNumber, kStorageInt32), block.bytes, &consumed);
  EXPECT_EQ(param->GetCount(), 2);
  EXPECT_EQ(param->GetIntAt(1), 6);
  EXPECT_EQ(consumed, block.bytes.size());
  // Named values take at least their name's length field too.
  SceneWriter named;
  named.Header(1000, true).Name("").Number(testkit::kStorageInt32, 1).Raw("\x01");
  EXPECT_EQ(LoadParam(Type(kKindNumber, kStorageInt32), named.bytes)->GetCount(), 1);
}

TEST_F(EntityParamTest, AMissingHeaderLoadsNothing) {
  auto param = std::make_shared<EntityParam>();
  param->SetDef(Def("p", Type(kKindNumber, kStorageInt8)));
  kiv::MemoryStream stream;
  kiv::scene::CheckedReader reader(stream);
  // The stream is empty, so not even the header byte can be read. The count stays 0, in contrast
  // to a header byte of 0x00, which gives one slot.
  EXPECT_FALSE(param->Load(reader, project_));
  EXPECT_EQ(param->GetCount(), 0);
}

TEST(ValuePool, SlotsAreDistinctAlignedAndReused) {
  ValuePool pool(40);  // the size of a path value
  std::vector<void*> slots;
  for (int i = 0; i < 600; ++i) slots.push_back(pool.Take());
  EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), slots.size());
  for (void* slot : slots) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 8, 0u);
  // 600 slots fill more than one block but fit in two, so a block holds at least 300 and fewer
  // than 600.
  EXPECT_EQ(pool.BlockCount(), 2u);
  EXPECT_EQ(pool.UsedSlots(), 600u);
  // Give back every other slot, then all: blocks empty out, and their records are reused.
  for (std::size_t i = 0; i < slots.size(); i += 2) pool.Return(slots[i]);
  EXPECT_EQ(pool.UsedSlots(), 300u);
  void* again = pool.Take();
  EXPECT_TRUE(std::find(slots.begin(), slots.end(), again) != slots.end());
  // The slot goes back before the odd ones do, or one would still be in use when the count is
  // compared with 0.
  pool.Return(again);
  for (std::size_t i = 1; i < slots.size(); i += 2) pool.Return(slots[i]);
  EXPECT_EQ(pool.UsedSlots(), 0u);
  for (int i = 0; i < 600; ++i) pool.Take();
  // A second round of 600 makes do with the two blocks, so the pool doesn't grow with repeated
  // use.
  EXPECT_EQ(pool.BlockCount(), 2u);
}

TEST(ValuePool, SingleValuesComeFromThePoolOfTheirSize) {
  ValuePool& pool = ValuePool::ForSize(sizeof(FloatGroup));
  // ForSize hands out a pool shared by other users of that size, so the test compares with the
  // count found at the start and doesn't expect 0.
  const std::size_t before = pool.UsedSlots();
  FloatGroup* one = NewValues<FloatGroup>(1);
  EXPECT_EQ(pool.UsedSlots(), before + 1);
  EXPECT_EQ(one->v[3], 0.0f);
  FloatGroup* many = NewValues<FloatGroup>(3);
  // Three values at once leave the pool's count alone. DeleteValues is given the same number as
  // NewValues, since one value and three come from different places.
  EXPECT_EQ(pool.UsedSlots(), before + 1);
  DeleteValues(many, 3);
  DeleteValues(one, 1);
  EXPECT_EQ(pool.UsedSlots(), before);
  // Kinds of the same size share a pool.
  EXPECT_EQ(&ValuePool::ForSize(sizeof(EnumValue)), &pool);
}

}  // namespace
