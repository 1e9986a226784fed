// Sets read from pack data files through their target and registered by name: later sets replace
// earlier ones, a set labelled "sets" has no members, and a set without a label is not registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pell_sets.h"
#include "testkit/DescriptorPackWriter.h"

namespace {

using pell::DescriptorSheet;
using pell::DescriptorTarget;
using pell::SetDescription;

const DescriptorTarget kTargets[] = {{pell::ReadSetField, pell::kSetTargetFields, 2, nullptr}, {}};

// One pack: "set" items with members, then a note field after the member list.
std::string Pack(const std::vector<std::tuple<std::int32_t, const char*, std::vector<std::int32_t>>>& sets) {
  testkit::DescriptorPackWriter w;
  const int set = w.AddType(
      "set", {{"label", 12, "string", ""}, {"set_members", 9, "array link", ""}, {"#note", 12, "string", ""}});
  w.AddType("sound", {});
  w.AddItem(1, -1, 1, {});
  w.AddItem(2, -1, 1, {});
  for (const auto& [uid, label, members] : sets) {
    std::vector<std::pair<int, std::string>> fields = {{1, testkit::DescriptorPackWriter::Links(members)},
                                                       {2, testkit::DescriptorPackWriter::Text("after")}};
    if (label) fields.push_back({0, testkit::DescriptorPackWriter::Text(label)});
    w.AddItem(uid, -1, set, fields);
  }
  return w.Bytes();
}

// Registers every set item of the pack, in position order, as a pack load does.
void Register(pell::SetsRegistry& registry, const std::string& bytes, std::int32_t packUid) {
  DescriptorSheet sheet(kTargets);
  ASSERT_EQ(sheet.LoadBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  const pell::DescriptorType* type = sheet.FindType("set");
  ASSERT_NE(type, nullptr);
  for (std::int32_t p = type->firstPosition; p < type->firstPosition + type->itemCount; ++p) {
    SetDescription description;
    ASSERT_EQ(sheet.ReadItem(p, &description, 0), 0);
    pell::AddSet(registry, description, packUid);
    pell::ReleaseSetDescription(description);
  }
}

std::vector<std::int32_t> Members(const pell::Set* set) {
  return set ? std::vector<std::int32_t>(set->Members(), set->Members() + set->Count())
             : std::vector<std::int32_t>{-99};
}

TEST(DescriptorSets, RegisteredByNameLaterOnesReplacing) {
  pell::SetsRegistry registry;
  Register(registry, Pack({{10, "drums", {1, 2}}, {11, "Sets", {1, 2}}, {12, "empty", {}}, {13, nullptr, {1}}}), 500);
  EXPECT_EQ(registry.Size(), 3u);  // the set without a label is not registered
  EXPECT_EQ(Members(registry.Find("drums")), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(registry.Find("drums")->PackUid(), 500);
  EXPECT_EQ(registry.Find("Sets")->Count(), 0);  // "sets" in any case has no members
  EXPECT_EQ(registry.Find("empty")->Count(), 0);
  EXPECT_EQ(registry.Find("DRUMS"), nullptr);  // names compare byte by byte
  // A second pack's set of the same name replaces the first, tagged with that pack.
  Register(registry, Pack({{20, "drums", {2}}}), 600);
  EXPECT_EQ(registry.Size(), 3u);
  EXPECT_EQ(Members(registry.Find("drums")), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(registry.Find("drums")->PackUid(), 600);
}

}  // namespace
