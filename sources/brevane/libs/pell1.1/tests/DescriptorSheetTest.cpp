// The descriptor sheet: writer-made pack data files, their items sorted by type and UID, names,
// parents, links and fields read through targets; compact numbers; the load codes and the damaged
// files it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pell_descriptor_sheet.h"
#include "testkit/DescriptorPackWriter.h"
#include "testkit/LittleEndian.h"
#include "testkit/PellHooks.h"
#include "testkit/TempDir.h"

namespace {

using pell::DescriptorCursor;
using pell::DescriptorField;
using pell::DescriptorFieldMapping;
using pell::DescriptorSheet;
using pell::DescriptorTarget;
using pell::DescriptorValueName;
using testkit::DescriptorFieldSpec;
using testkit::DescriptorPackWriter;

// Each start value differs from what the pack below stores, so a field the sheet left alone can be
// told from one it read. The target starts at -2 because -1 is already the reading of a link to an
// unknown UID.
struct Probe {
  std::string label = "default";
  float gain = -1;
  std::int32_t count = -1;
  std::int32_t mode = -1;
  std::int32_t target = -2;
  std::vector<std::int32_t> friends;
  std::string custom;
  std::vector<std::int32_t> members;
};

// e.index is the field's place in kProbeFields, so the case numbers must follow that array's
// order. Friends and members are both a count followed by links, but friends go through ReadLink
// and become positions, while members are taken as raw 32-bit numbers and stay UIDs.
void ReadProbe(DescriptorCursor& c, void* destination, const DescriptorField&, const DescriptorFieldMapping& e) {
  auto* p = static_cast<Probe*>(destination);
  switch (e.index) {
    case 0:
      p->label = c.ReadString();
      break;
    case 1:
      p->gain = c.ReadFloat();
      break;
    case 2:
      p->count = c.ReadInteger();
      break;
    case 3:
      p->mode = c.ReadEnum(e);
      break;
    case 4:
      p->target = c.ReadLink(e);
      break;
    case 5: {
      const std::uint32_t n = c.ReadVarint();
      for (std::uint32_t i = 0; i < n; ++i) p->friends.push_back(c.ReadLink(e));
      break;
    }
    case 6: {
      const std::uint32_t n = c.ReadVarint();
      for (std::uint32_t i = 0; i < n; ++i) p->members.push_back(static_cast<std::int32_t>(c.ReadU32()));
      break;
    }
    default:
      break;
  }
}

// Appends instead of assigning, so a second field reaching this callback would show in the text.
// The name comes from the file's field, as this target has no field list to index.
void ReadCustom(DescriptorCursor& c, void* destination, const DescriptorField& field, const DescriptorFieldMapping&) {
  static_cast<Probe*>(destination)->custom += std::string(field.name) + "=" + c.ReadString() + ";";
}

const char* const kProbeFields[] = {"label", "gain", "count", "mode", "target", "friends", "set_members"};
// Two entries match "loud" when case is ignored, and the later one wins, giving 21. The null name
// ends the table, and its 99 is the value for a name the table lacks.
const DescriptorValueName kModes[] = {{"quiet", 10}, {"LOUD", 20}, {"loud", 21}, {nullptr, 99}};
// Runs parallel to kProbeFields: only index 3, mode, has a table that turns enumeration names into
// numbers.
const DescriptorValueName* const kProbeTables[] = {nullptr, nullptr, nullptr, kModes, nullptr, nullptr, nullptr};
// ReadItem's last argument picks an entry here: 0 reads the named fields, 1 the custom ones. The
// empty entry ends the list, so index 2 is refused as no target.
const DescriptorTarget kTargets[] = {{ReadProbe, kProbeFields, 7, kProbeTables}, {ReadCustom, nullptr, 0, nullptr}, {}};

// "sound": label, gain, count, mode (enum), junk (unknown to the target), target (link), friends
// (array link), #custom. "wave": no fields. "wide": nine flags, the last a string. "set": members.
testkit::DescriptorPackWriter Pack() {
  // Field numbers given to AddItem are places in the type's field list. Item positions follow the
  // order of the AddType calls, then the UIDs, so a type or item added here can shift the
  // positions the tests expect.
  testkit::DescriptorPackWriter w;
  const int sound =
      w.AddType("sound", {{"label", 12, "string", ""},
                          {"gain", 14, "num", ""},
                          {"count", 14, "num", ""},
                          {"mode", 2, "enum", testkit::DescriptorPackWriter::EnumValues({"Quiet", "loud", "odd"})},
                          {"junk", 5, "bytes", ""},
                          {"target", 8, "link", ""},
                          {"friends", 9, "array link", ""},
                          {"#custom", 12, "string", ""}});
  const int wave = w.AddType("wave", {});
  std::vector<DescriptorFieldSpec> nine;
  for (int i = 0; i < 8; ++i) nine.push_back({"flag" + std::to_string(i), 1, "flag", ""});
  nine.push_back({"label", 12, "string", ""});
  const int wide = w.AddType("wide", nine);
  const int set = w.AddType("set", {{"set_members", 9, "array link", ""}, {"label", 12, "string", ""}});
  // Out of order on purpose.
  w.AddItem(20, -1, wave, {});
  // Parent 777 and friend 4444 are no items. Junk is a length of 3 and three bytes; the target
  // does not name it, so the sheet has to pass over it without disturbing the fields around it.
  w.AddItem(30, 777, sound,
            {{0, testkit::DescriptorPackWriter::Text("boom")},
             {3, testkit::DescriptorPackWriter::Varint(1)},
             {4, testkit::DescriptorPackWriter::Varint(3) + "abc"},
             {5, testkit::DescriptorPackWriter::U32(20)},
             {6, testkit::DescriptorPackWriter::Links({10, 20, 4444})},
             {1, "\x25"},
             {2, std::string("\x85\x01", 2)},
             {7, testkit::DescriptorPackWriter::Text("x")}});
  // Mode 2 is "odd", a name kModes lacks, and 4444 is again no item. The label is left out to
  // check that an absent field leaves the destination alone.
  w.AddItem(10, 30, sound,
            {{3, testkit::DescriptorPackWriter::Varint(2)}, {5, testkit::DescriptorPackWriter::U32(4444)}});
  // Only three mode names exist, so index 7 has none. The negative UID checks that sorting is
  // signed: as an unsigned number -5 would come last among the sounds.
  w.AddItem(-5, -1, sound, {{3, testkit::DescriptorPackWriter::Varint(7)}});
  w.AddItem(7, -1, wave, {});
  // The flag is given no value bytes, only its presence. Eight flags use up the first byte of the
  // bitmap, which puts the label's bit in the second.
  w.AddItem(50, -1, wide, {{0, ""}, {8, testkit::DescriptorPackWriter::Text("ninth")}});
  // Both members are real items, at positions 2 and 3, so a reader that turned them into positions
  // would give {2, 3} and fail the check for {30, 7}.
  w.AddItem(
      60, -1, set,
      {{0, testkit::DescriptorPackWriter::Links({30, 7})}, {1, testkit::DescriptorPackWriter::Text("after members")}});
  // No item has UID 999, so a name can be in the table and still lead to no position.
  w.AddNameTable("sounds", {{"Boom", 30}, {"hiss", 10}, {"missing", 999}});
  w.AddNameTable("waves", {{"w7", 7}});
  return w;
}

// Callers pass temporary strings that are gone before the sheet is read, so the tests need a sheet
// that does not go on pointing into them.
std::int32_t Load(DescriptorSheet& sheet, const std::string& bytes) {
  return sheet.LoadBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(DescriptorSheet, ItemsSortedByTypeThenUidWithNamesAndParents) {
  DescriptorSheet sheet(kTargets);
  ASSERT_EQ(Load(sheet, Pack().Bytes()), 0);
  ASSERT_EQ(sheet.GetItemCount(), 7);
  // Types keep the order they were added in and UIDs rise within each: three sounds, two waves,
  // then the wide item and the set. The positions used by the field test come from this list too.
  const std::vector<std::int32_t> uids = {-5, 10, 30, 7, 20, 50, 60};
  for (std::int32_t p = 0; p < 7; ++p) EXPECT_EQ(sheet.GetUid(p), uids[static_cast<std::size_t>(p)]) << p;
  EXPECT_EQ(sheet.GetUid(7), -1);
  EXPECT_EQ(sheet.GetUid(-1), -1);
  const pell::DescriptorType* sound = sheet.FindType("SOUND");
  const pell::DescriptorType* wave = sheet.FindType("wave");
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(sheet.FindType("none"), nullptr);
  EXPECT_EQ(sound->firstPosition, 0);
  EXPECT_EQ(sound->itemCount, 3);
  EXPECT_EQ(wave->firstPosition, 3);
  EXPECT_EQ(sheet.GetItemType(4), wave);
  EXPECT_EQ(sheet.GetPosition(30, sound), 2);
  EXPECT_EQ(sheet.GetPosition(20, sound), 4);  // found in another type
  EXPECT_EQ(sheet.GetPosition(12345, sound), -1);
  EXPECT_EQ(sheet.GetItemParent(1), 2);   // 10's parent is 30
  EXPECT_EQ(sheet.GetItemParent(2), -1);  // 777 is no item
  const pell::DescriptorNameTable* sounds = sheet.FindNameTable("Sounds");
  ASSERT_NE(sounds, nullptr);
  EXPECT_EQ(sheet.FindPosition(sounds, "BOOM"), 2);
  EXPECT_EQ(sheet.FindPosition(sounds, "hiss"), 1);
  EXPECT_EQ(sheet.FindPosition(sounds, "missing"), -1);
  EXPECT_EQ(sheet.FindPosition(sounds, "never"), -1);
  EXPECT_EQ(sheet.FindPosition(sheet.FindNameTable("waves"), "W7"), 3);
  EXPECT_EQ(sheet.FindNameTable("config"), nullptr);
  EXPECT_EQ(sheet.GetSlot(2), 0u);
  // Slots belong to positions and start at 0. Position 9 is past the seven items, so the value
  // stored there is not kept and reads back as 0.
  sheet.SetSlot(2, 77);
  sheet.SetSlot(9, 5);
  EXPECT_EQ(sheet.GetSlot(2), 77u);
  EXPECT_EQ(sheet.GetSlot(9), 0u);
}

TEST(DescriptorSheet, FieldsReadThroughTargets) {
  DescriptorSheet sheet(kTargets);
  ASSERT_EQ(Load(sheet, Pack().Bytes()), 0);
  Probe boom;
  ASSERT_EQ(sheet.ReadItem(2, &boom, 0), 0);
  EXPECT_EQ(boom.label, "boom");
  EXPECT_FLOAT_EQ(boom.gain, 0.5f);
  // The bytes 0x85 0x01 give 5 from the low five bits of the first and 1 << 5 from the second: 5 +
  // 32 = 37.
  EXPECT_EQ(boom.count, 37);
  EXPECT_EQ(boom.mode, 21);   // "loud": the last matching name, ignoring case
  EXPECT_EQ(boom.target, 4);  // the link's position
  // These are UIDs 10, 20 and 4444 in file order. The unknown one keeps its place as -1, so the
  // list stays as long as the file's.
  EXPECT_EQ(boom.friends, (std::vector<std::int32_t>{1, 4, -1}));
  Probe hiss;
  ASSERT_EQ(sheet.ReadItem(1, &hiss, 0), 0);
  EXPECT_EQ(hiss.label, "default");  // absent: the destination keeps its value
  EXPECT_EQ(hiss.mode, 99);          // "odd" is not in the table: its default
  EXPECT_EQ(hiss.target, -1);        // a link to an unknown UID
  Probe low;
  ASSERT_EQ(sheet.ReadItem(0, &low, 0), 0);
  EXPECT_EQ(low.mode, 99);  // an index beyond the file's names
  Probe custom;
  // The same item also has a label, a gain and more, yet just #custom arrives at the target
  // without a field list.
  ASSERT_EQ(sheet.ReadItem(2, &custom, 1), 0);
  EXPECT_EQ(custom.custom, "#custom=x;");
  EXPECT_EQ(custom.label, "default");
  Probe wide;
  ASSERT_EQ(sheet.ReadItem(5, &wide, 0), 0);  // nine fields: a two-byte bitmap
  EXPECT_EQ(wide.label, "ninth");
  Probe set;
  ASSERT_EQ(sheet.ReadItem(6, &set, 0), 0);
  EXPECT_EQ(set.members, (std::vector<std::int32_t>{30, 7}));  // members stay UIDs
  EXPECT_EQ(set.label, "after members");
  EXPECT_EQ(sheet.ReadItem(7, &set, 0), pell::kDescriptorNoItem);
  // Position 0 exists, so this refusal is due to the target index alone.
  EXPECT_EQ(sheet.ReadItem(0, &set, 2), pell::kDescriptorNoTarget);
}

TEST(DescriptorSheet, CompactNumbers) {
  struct Case {
    std::string bytes;
    float asFloat;
    std::int32_t asInteger;
  };
  // The bytes 0x05, 0x25 and 0x45 share the low five bits, 5, and differ in the two above them,
  // which leave the value, divide it by ten or negate it. Compact's second argument selects the
  // scale: 8 turns 3 into 30000 and 4 turns 12 into 0.12. Integer reads cut toward zero, so 0.5
  // gives 0 and -7.75 gives -7.
  const Case cases[] = {
      {"\x05", 5.0f, 5},
      {"\x25", 0.5f, 0},
      {"\x45", -5.0f, -5},
      {std::string("\x85\x01", 2), 37.0f, 37},
      {testkit::DescriptorPackWriter::CompactFloat(2.5f), 2.5f, 2},
      {testkit::DescriptorPackWriter::CompactDouble(-7.75), -7.75f, -7},
      {testkit::DescriptorPackWriter::Compact(3, 8), 30000.0f, 30000},
      {testkit::DescriptorPackWriter::Compact(3, 13), 30.0f, 30},
      {testkit::DescriptorPackWriter::Compact(3, 15), -30.0f, -30},
      {testkit::DescriptorPackWriter::Compact(40000, 16), 40000 * 1e-8f, 0},
      {testkit::DescriptorPackWriter::Compact(65535, 0), 65535.0f, 65535},
      {testkit::DescriptorPackWriter::Compact(12, 4), 0.12f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asInteger);
    const auto* b = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // Reading moves a cursor on, so the float and integer reads each get their own. Stopping
    // exactly at the end shows that the number took all its bytes and no more.
    DescriptorCursor f(b, b + c.bytes.size());
    EXPECT_FLOAT_EQ(f.ReadFloat(), c.asFloat);
    EXPECT_TRUE(f.AtEnd());
    DescriptorCursor i(b, b + c.bytes.size());
    EXPECT_EQ(i.ReadInteger(), c.asInteger);
    EXPECT_FALSE(i.Failed());
  }
  // A number cut short reads what is there and fails, never beyond.
  const std::string cut = testkit::DescriptorPackWriter::CompactFloat(1.0f).substr(0, 3);
  DescriptorCursor c(reinterpret_cast<const std::uint8_t*>(cut.data()),
                     reinterpret_cast<const std::uint8_t*>(cut.data()) + cut.size());
  c.ReadFloat();
  EXPECT_TRUE(c.Failed());
}

TEST(DescriptorSheet, LoadCodes) {
  testkit::TempDir dir;
  testkit::FreshPellFileSystem fs;
  const std::string good = Pack().Bytes();
  // Returns the path, so the table below can make a file and name it in one expression.
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = dir.Str() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  std::string version = good;
  // The version follows the eight magic bytes. Changing it alone keeps the rest of the file good,
  // so no other check can cause the refusal.
  testkit::Set32(version, 8, 2);
  std::string truncated = good.substr(0, good.size() - 3);
  struct Case {
    std::string path;
    std::int32_t code;
  };
  // The 100-byte file still has its magic and version, so it must be refused as damaged rather
  // than for either of those.
  const Case cases[] = {
      {write("good.pelldata", good), 0},
      {write("v2.pelldata", version), pell::kDescriptorBadVersion},
      {write("magic.pelldata", "Pelpack2" + good.substr(8)), pell::kDescriptorBadMagic},
      {write("short.pelldata", truncated), pell::kDescriptorDamaged},
      {write("header.pelldata", good.substr(0, 100)), pell::kDescriptorDamaged},
      {dir.Str() + "/absent.pelldata", pell::kDescriptorNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DescriptorSheet sheet(kTargets);
    EXPECT_EQ(sheet.Load(c.path.c_str()), c.code);
    EXPECT_EQ(sheet.GetItemCount(), c.code == 0 ? 7 : 0);
  }
  DescriptorSheet sheet(kTargets);
  EXPECT_EQ(sheet.Load(nullptr), pell::kDescriptorNoPath);
}

TEST(DescriptorSheet, DamagedFilesAreRefused) {
  const std::string good = Pack().Bytes();
  // The file header holds the offset of each section from the start of the file, so the result can
  // be used directly as a place to edit.
  const auto header = [&](std::size_t section) { return testkit::Get32(good, section); };
  // Works on a fresh copy of the good file each time, so a case carries one wrong value and its
  // refusal can be traced to that value.
  const auto edit = [&](std::size_t at, std::uint32_t value) {
    std::string s = good;
    testkit::Set32(s, at, value);
    return s;
  };
  const std::size_t names = header(testkit::DescriptorPackWriter::kNamesHeaderAt),
                    index = header(testkit::DescriptorPackWriter::kIndexHeaderAt);
  const std::size_t schema = header(testkit::DescriptorPackWriter::kSchemaHeaderAt),
                    items = header(testkit::DescriptorPackWriter::kItemsHeaderAt);
  // The word at 16 in these sections is the file offset of the section's data.
  const std::size_t schemaBlock = testkit::Get32(good, schema + 16);
  const std::size_t itemBlock = testkit::Get32(good, items + 16);
  const std::size_t indexData = testkit::Get32(good, index + 16);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The wrong numbers are chosen against the pack above: a total of 3 fields when sound alone has
  // 8, and 6 items when the index lists 7. Changing the first item's UID to 12345 keeps the counts
  // equal, so only matching items against the index finds it. The last case starts the index
  // inside the file, but with four bytes left for seven entries.
  const Case cases[] = {
      {"name section past the file",
       edit(testkit::DescriptorPackWriter::kNamesHeaderAt, static_cast<std::uint32_t>(good.size() - 8))},
      {"name block past the file", edit(names + 16, static_cast<std::uint32_t>(good.size()))},
      {"more name tables than the block holds", edit(names + 8, 1000)},
      {"keys past the key block", edit(names + 4, 8)},
      {"schema block past the file", edit(schema, static_cast<std::uint32_t>(good.size()))},
      {"types with more fields than the total", edit(schema + 8, 3)},
      {"a field kind of 0", edit(schemaBlock + 6 + 4 + 6, 0)},
      {"a field kind of 17", edit(schemaBlock + 6 + 4 + 6, 17)},
      {"enum names beyond the extra bytes",
       [&] {
         std::string s = good;
         // Mode is the pack's one enumeration and has 3 names. The 5 passes the four letters and
         // the byte after them, the 4 the next four bytes.
         const std::size_t at = s.find("enum", schemaBlock) + 5 + 4;  // the value count
         testkit::Set32(s, at, 50);
         return s;
       }()},
      {"item block past the file", edit(items, static_cast<std::uint32_t>(good.size()))},
      {"items past the item block", edit(items, static_cast<std::uint32_t>(good.size() - itemBlock - 5))},
      {"item count other than the index", edit(items + 4, 6)},
      {"type index out of range",
       [&] {
         std::string s = good;
         // The pack has four types, so 9 names none. It still fits in one varint byte, so nothing
         // behind it moves.
         s[itemBlock + 8] = 9;  // the first item's type varint
         return s;
       }()},
      {"UID index unsorted", edit(indexData, 0x7FFFFFFF)},
      {"an item missing from the UID index", edit(itemBlock, 12345)},
      {"UID index past the file", edit(index + 16, static_cast<std::uint32_t>(good.size() - 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DescriptorSheet sheet(kTargets);
    EXPECT_EQ(Load(sheet, c.bytes), pell::kDescriptorDamaged);
    EXPECT_EQ(sheet.GetItemCount(), 0);
    // The names are gone even when the damage is in the items, so a refused file leaves nothing
    // half loaded.
    EXPECT_EQ(sheet.FindNameTable("sounds"), nullptr);
  }
}

}  // namespace
