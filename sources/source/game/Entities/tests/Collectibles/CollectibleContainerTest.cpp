// Collectible containers: layouts read from plain lists and laid along curves (spacing, repeated
// components, shifts past the end, a linear path's ignored curve keys), a second reading that
// replaces the first, the children a container spawns at its offsets (unpaired or unknown
// components make none, with a line) and a pooled container's copy.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testkit/CollectiblesLevel.h"
#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/Collectibles/CollectibleContainerDef.h"

namespace collectibles_test {
namespace {

using Offsets = std::vector<std::array<float, 3>>;

Record Point(float x, float y, float z) { return Record("PathPoint").At(x, y, z); }

// A list of three-float values under the key.
Record& Groups(Record& record, const std::string& key, const Offsets& groups) {
  testkit::SceneWriter writer;
  writer.Header(static_cast<std::uint32_t>(groups.size()));
  for (const auto& group : groups) writer.Floats({group[0], group[1], group[2]});
  record.values.push_back(Record::Value{key, testkit::LevelHarness::kFloats, writer.bytes, {}});
  return record;
}

// A plain layout.
Record PlainDef(const std::string& name, const std::vector<std::string>& components, const Offsets& offsets) {
  Record record("CollectibleContainerDef", name);
  record.Paths("Components", components);
  return Groups(record, "Offsets", offsets);
}

class CollectibleContainerTest : public CollectiblesLevel {
 protected:
  // A path layout over the components along the points (interpolation 0 unless given).
  static Record PathDef(const std::string& name, const std::vector<std::string>& components, std::int32_t count,
                        float shiftStart, float shiftEnd, std::vector<Record> points, std::int32_t interp = 0) {
    Record record("CollectiblePathContainerDef", name);
    // "InterpType" is a byte.
    record.values.push_back(Record::Value{"InterpType",
                                          testkit::LevelHarness::kByte,
                                          testkit::SceneWriter().Header(1).Number(testkit::kStorageInt8, interp).bytes,
                                          {}});
    return record.Paths("Components", components)
        .Int("Count", count)
        .Float("ShiftStart", shiftStart)
        .Float("ShiftEnd", shiftEnd)
        .Entities("Points", std::move(points));
  }
  static std::vector<float> Xs(const CollectibleContainerDefAbstract& def) {
    std::vector<float> xs;
    for (const auto& offset : def.offsets) xs.push_back(offset[0]);
    return xs;
  }
  std::vector<CollectibleDef*> Defs(std::initializer_list<const char*> names) {
    std::vector<CollectibleDef*> defs;
    for (const char* name : names) defs.push_back(Def(name));
    return defs;
  }
};

TEST_F(CollectibleContainerTest, APathLayoutSpacesItsCollectiblesEvenlyAndRepeatsItsComponents) {
  Add(Ring("a"));
  Add(Ring("b"));
  Add(PathDef("line", {"a", "b"}, 5, 1, 1, {Point(0, 0, 0), Point(10, 0, 0)}));
  Add(PathDef("single", {"a"}, 1, 2.5f, 0, {Point(0, 0, 0), Point(10, 0, 0)}));
  Add(PathDef("none", {"a"}, 0, 0, 0, {Point(0, 0, 0), Point(10, 0, 0)}));
  Add(PathDef("crowded", {"a"}, 3, 6, 6, {Point(0, 0, 0), Point(10, 0, 0)}));
  Add(PathDef("beyond", {"a"}, 2, 12, 0, {Point(0, 0, 0), Point(10, 0, 0)}));
  Add(PathDef("bent", {"a"}, 3, 0, 0, {Point(0, 0, 0), Point(3, 4, 0), Point(3, 4, 5)}));
  Add(PathDef("greedy", {"a"}, 1000000, 0, 0, {Point(0, 0, 0), Point(10, 0, 0)}));
  ASSERT_TRUE(Load());
  auto* line = harness_.Find<CollectiblePathContainerDef>("line");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Xs(*line), (std::vector<float>{1, 3, 5, 7, 9}));
  EXPECT_EQ(line->components, Defs({"a", "b", "a", "b", "a"}));
  EXPECT_EQ(Xs(*harness_.Find<CollectiblePathContainerDef>("single")), (std::vector<float>{2.5f}));
  EXPECT_TRUE(harness_.Find<CollectiblePathContainerDef>("none")->offsets.empty());
  // Shifts longer than the path: every collectible at ShiftStart, clamped to the path.
  EXPECT_EQ(Xs(*harness_.Find<CollectiblePathContainerDef>("crowded")), (std::vector<float>{6, 6, 6}));
  EXPECT_EQ(Xs(*harness_.Find<CollectiblePathContainerDef>("beyond")), (std::vector<float>{10, 10}));
  // Along a bent path the distance is measured along it: 0, 5 (the corner) and 10.
  EXPECT_EQ(harness_.Find<CollectiblePathContainerDef>("bent")->offsets, (Offsets{{0, 0, 0}, {3, 4, 0}, {3, 4, 5}}));
  // A count from the record is capped, with a line.
  EXPECT_EQ(harness_.Find<CollectiblePathContainerDef>("greedy")->offsets.size(),
            CollectiblePathContainerDef::kMaxCount);
  EXPECT_TRUE(log_.Contains("'greedy' asks for 1000000 collectibles; it gets 4096"));
}

TEST_F(CollectibleContainerTest, ALinearPathIgnoresItsCurveKeysAndASecondReadingReplacesTheLayout) {
  Add(Ring("a"));
  const std::vector<Record> points = {Point(0, 0, 0), Point(4, 3, 0), Point(8, 0, 0)};
  Add(PathDef("plain", {"a"}, 4, 0.5f, 0.5f, points));
  Add(PathDef("keyed", {"a"}, 4, 0.5f, 0.5f, points).Int("NumSamples", 8).Float("Tension", 50).Float("Bias", 20));
  Add(PathDef("curved", {"a"}, 4, 0.5f, 0.5f, points, 2).Int("NumSamples", 8));
  ASSERT_TRUE(Load());
  auto* plain = harness_.Find<CollectiblePathContainerDef>("plain");
  auto* keyed = harness_.Find<CollectiblePathContainerDef>("keyed");
  auto* curved = harness_.Find<CollectiblePathContainerDef>("curved");
  ASSERT_EQ(plain->offsets.size(), 4u);
  EXPECT_EQ(keyed->offsets, plain->offsets);
  EXPECT_NE(curved->offsets, plain->offsets);  // the keys do count for a curve

  const Offsets before = keyed->offsets;
  keyed->SyncTransformFromNode();
  EXPECT_EQ(keyed->offsets, before);
  EXPECT_EQ(keyed->components.size(), 4u);
}

TEST_F(CollectibleContainerTest, AContainerSpawnsOneChildPerPairedComponentAtItsOffset) {
  Add(Ring("a"));
  Add(Ring("b"));
  Add(Ring("c"));
  const Offsets three = {{1, 0, 0}, {2, 0.5f, 0}, {3, 0, 1.25f}};
  Add(PlainDef("three", {"a", "b", "c"}, three));
  // Fewer offsets than components; a reference to no collectible definition (the deco).
  Add(PlainDef("unpaired", {"a", "b", "c"}, {{1, 0, 0}, {2, 0, 0}}));
  Add(PlainDef("unknown", {"a", "ringModel", "c"}, three));
  Add(Record("CollectibleContainer", "groupProto").Path("Template", "three").At(100, 0, 0));
  Add(Record("CollectiblePathContainer", "unpairedProto").Path("Template", "unpaired"));
  Add(Record("CollectibleContainer", "unknownProto").Path("Template", "unknown"));
  Add(Record("CollectibleContainer", "emptyProto"));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log_.Contains("[CollectibleContainerDef] 'unpaired' has 3 components for 2 places"));
  EXPECT_TRUE(log_.Contains("[CollectibleContainerDef] 'unknown': component 1 names no collectible definition"));

  struct Case {
    const char* prototype;
    std::vector<CollectibleDef*> children;
  };
  const Case cases[] = {
      {"groupProto", Defs({"a", "b", "c"})},
      {"unpairedProto", Defs({"a", "b"})},
      {"unknownProto", Defs({"a", "c"})},
      {"emptyProto", {}},
  };
  for (const Case& c : cases) {
    auto* prototype = harness_.Find<CollectibleContainer>(c.prototype);
    ASSERT_NE(prototype, nullptr) << c.prototype;
    EXPECT_TRUE(prototype->IsPoolable());
    auto* copy = kiv::Cast<CollectibleContainer>(GameEntityFactory::CreateFromTemplate(prototype));
    ASSERT_NE(copy, nullptr) << c.prototype;
    EXPECT_EQ(copy->templateDef, prototype->templateDef);
    // The machinery spawns from the last record, so the child list runs backwards.
    std::vector<CollectibleDef*> definitions;
    std::vector<CollectibleEntity*> children;
    copy->ForEachChild([&](GameEntity* child) {
      auto* collectible = kiv::Cast<CollectibleEntity>(child);
      ASSERT_NE(collectible, nullptr);
      definitions.insert(definitions.begin(), collectible->definition);
      children.insert(children.begin(), collectible);
    });
    EXPECT_EQ(definitions, c.children) << c.prototype;
    PooledCounts counts;
    copy->CountPooledEntities(counts);
    std::int32_t counted = 0;
    for (const auto& [definition, count] : counts) counted += count;
    EXPECT_EQ(counted, static_cast<std::int32_t>(c.children.size())) << c.prototype;

    if (std::string(c.prototype) == "groupProto") {
      // Three children at exactly their offsets from the container, unturned and unscaled.
      const float at[3] = {50, 0, 0};
      static_cast<Entity*>(copy)->SetPosition(at, 1);
      for (std::size_t i = 0; i < children.size(); ++i) {
        const float* p = static_cast<Entity*>(children[i])->GetPosition();
        EXPECT_FLOAT_EQ(p[0], 50 + three[i][0]);
        EXPECT_FLOAT_EQ(p[1], three[i][1]);
        EXPECT_FLOAT_EQ(p[2], three[i][2]);
        const float* r = static_cast<Entity*>(children[i])->GetRotation();
        EXPECT_EQ((std::array<float, 4>{r[0], r[1], r[2], r[3]}), (std::array<float, 4>{0, 0, 0, 1}));
        const float* s = static_cast<Entity*>(children[i])->GetScale();
        EXPECT_EQ((std::array<float, 3>{s[0], s[1], s[2]}), (std::array<float, 3>{1, 1, 1}));
      }
    }
    copy->Unlink();
  }
}

}  // namespace
}  // namespace collectibles_test
