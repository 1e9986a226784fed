// Path entities, waypoints, proxy and entity generators and markers, loaded from records in a level:
// the interpolation keys, the point transform and widths, waypoint links, and generator copies
// placed along the proxy's path, following the generator and shown only with a Spring booster.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Deco.h"
#include "Entities/EntityGenerator.h"
#include "Entities/Marker.h"
#include "Entities/PathEntity.h"
#include "Entities/ProxyGenerator.h"
#include "Entities/Waypoint.h"
#include "testkit/LevelRecords.h"
#include "Paths/Path.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;
using level_test::RecordLevel;

// Gives no "NodeWidth", so a path built from it has to get this point's width from elsewhere. The
// width cases below rely on that.
Record Point(float x, float y, float z) { return Record("PathPoint").At(x, y, z); }
Record WidePoint(float x, float y, float z, float width) { return Point(x, y, z).Float("NodeWidth", width); }

// A test may load several levels through the one harness, so entities are looked up again by name
// after each load and not kept from the one before.
class PathsAndGenerators : public testing::Test {
 protected:
  testkit::LevelHarness harness_;
};

// The keys are matched as whole words without regard to case: "catmullrom" and "CUBIC" are
// accepted, while a shorter or longer spelling falls back to linear with a log line. A missing key
// takes the same fallback and logs the same line.
TEST_F(PathsAndGenerators, InterpolationKeys) {
  struct Case {
    const char* type;  // null: no "InterpType"
    std::int32_t kind;
    // The value expected on the built path, not the one in the record. Each record gives 4, and
    // the linear rows expect 0 because that kind leaves the key unread.
    std::int32_t samples;
    float tension, bias;
    bool logged;
  } cases[] = {
      {"catmullrom", PathEntity::kCatmullRom, 4, 0, 0, false},
      {"Catmull", PathEntity::kLinear, 0, 0, 0, true},  // wrong length
      {"CatmullRomX", PathEntity::kLinear, 0, 0, 0, true},
      {"Linear", PathEntity::kLinear, 0, 0, 0, false},  // samples, tension and bias not read
      {"CUBIC", PathEntity::kCubic, 4, 0, 0, false},
      {"Spline", PathEntity::kSpline, 4, 0.5f, -0.2f, false},
      {nullptr, PathEntity::kLinear, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    RecordLevel level;
    Record path("Path", "p");
    if (c.type) path.Text("InterpType", c.type);
    // Tension and bias are given in percent: 50 becomes 0.5 and -20 becomes -0.2 in the "Spline"
    // row. The other rows give the same numbers but expect 0, which shows that only the spline
    // kind reads them.
    path.Int("numSamples", 4).Float("tension", 50).Float("bias", -20);
    path.Entities("Points", {Point(0, 0, 0), Point(10, 0, 0), Point(20, 5, 0)});
    level.Add(path);
    // Set up before the load, since the line it looks for is written while the path entity is
    // read.
    testkit::LogCapture log;
    ASSERT_TRUE(level.Load(harness_));
    auto* entity = harness_.Find<PathEntity>("p");
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(entity->GetPath(), nullptr);
    const Path& built = *entity->GetPath();
    const std::string what = c.type ? c.type : "(none)";
    EXPECT_EQ(built.interpKind, c.kind) << what;
    EXPECT_EQ(built.numSamples, c.samples) << what;
    EXPECT_FLOAT_EQ(built.tension, c.tension) << what;
    EXPECT_FLOAT_EQ(built.bias, c.bias) << what;
    EXPECT_EQ(log.Contains("[PathEntity] Unhandled 'interpType' parameter -'"), c.logged) << what;
  }
}

TEST_F(PathsAndGenerators, PointsFollowThePathEntitysTransform) {
  RecordLevel level;
  // A quarter turn about z: Quaternion::Rotate takes (1, 0, 0) to (0, -1, 0).
  const float h = std::sqrt(0.5f);
  // The entity's turn applies to the point first and its position is added after: (1, 0, 0) turns
  // to (0, -1, 0), then moves to (10, -1, 0). Adding the position before turning would give
  // another result.
  level.Add(Record("Path", "turned")
                .At(10, 0, 0)
                .Turned(0, 0, h, h)
                .Entities("Points", {Point(0, 0, 0), Point(1, 0, 0).Turned(0, 0, h, h)}));
  level.Add(Record("Path", "single").At(3, 4, 5).Entities("Points", {Point(1, 1, 1)}));
  level.Add(Record("Path", "unread"));
  ASSERT_TRUE(level.Load(harness_));

  const Path* turned = harness_.Find<PathEntity>("turned")->GetPath();
  ASSERT_NE(turned, nullptr);
  ASSERT_EQ(turned->PointCount(), 2);
  EXPECT_NEAR(turned->Point(1)[0], 10.0f, 1e-5f);
  EXPECT_NEAR(turned->Point(1)[1], -1.0f, 1e-5f);
  // The point's quarter turn composed with the entity's: a half turn about z.
  EXPECT_NEAR(std::fabs(turned->Rotation(1)[2]), 1.0f, 1e-5f);
  // Two quarter turns about z multiply to z = 2·h·h = 1 and w = h·h - h·h = 0. The z check above
  // takes the absolute value because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(turned->Rotation(1)[3], 0.0f, 1e-5f);

  // One point becomes two, the second one unit along -y.
  const Path* single = harness_.Find<PathEntity>("single")->GetPath();
  ASSERT_NE(single, nullptr);
  ASSERT_EQ(single->PointCount(), 2);
  // The entity's position is added to the point: (3, 4, 5) + (1, 1, 1) = (4, 5, 6). The added
  // second point is then (4, 4, 6).
  EXPECT_FLOAT_EQ(single->Point(0)[0], 4.0f);
  EXPECT_FLOAT_EQ(single->Point(0)[1], 5.0f);
  EXPECT_FLOAT_EQ(single->Point(1)[0], 4.0f);
  EXPECT_FLOAT_EQ(single->Point(1)[1], 4.0f);
  EXPECT_FLOAT_EQ(single->Point(1)[2], 6.0f);
  // The added point must have a rotation as well, not just a position.
  ASSERT_NE(single->Rotation(1), nullptr);

  // Without "Points" no path is built.
  EXPECT_EQ(harness_.Find<PathEntity>("unread")->GetPath(), nullptr);
}

// A point without "NodeWidth" takes the path's width, which is 1 when "PathWidth" is absent. In
// the "mixed" row the middle point therefore gets 2 between 3 and 5.
TEST_F(PathsAndGenerators, WidthTable) {
  struct Case {
    const char* what;
    // Negative marks absence because 0 is a real value with its own row: it is kept as the path's
    // width and gives no per-point list.
    float pathWidth;  // < 0: no "PathWidth"
    std::vector<Record> points;
    std::vector<float> widths;  // empty: the per-point list is dropped
  } cases[] = {
      {"no widths, PathWidth 2", 2, {Point(0, 0, 0), Point(1, 0, 0), Point(2, 0, 0)}, {2, 2, 2}},
      {"no widths, no PathWidth", -1, {Point(0, 0, 0), Point(1, 0, 0)}, {1, 1}},
      {"all 3", 2, {WidePoint(0, 0, 0, 3), WidePoint(1, 0, 0, 3), WidePoint(2, 0, 0, 3)}, {}},
      {"mixed", 2, {WidePoint(0, 0, 0, 3), Point(1, 0, 0), WidePoint(2, 0, 0, 5)}, {3, 2, 5}},
      {"PathWidth 0, none", 0, {Point(0, 0, 0), Point(1, 0, 0)}, {}},
  };
  for (Case& c : cases) {
    RecordLevel level;
    Record path("Path", "p");
    if (c.pathWidth >= 0) path.Float("PathWidth", c.pathWidth);
    path.Entities("Points", c.points);
    level.Add(path);
    ASSERT_TRUE(level.Load(harness_));
    const Path* built = harness_.Find<PathEntity>("p")->GetPath();
    ASSERT_NE(built, nullptr) << c.what;
    // Width(0) is null when the list was dropped, so the loop below ends at once and this stays
    // empty, matching the {} rows.
    std::vector<float> widths;
    for (std::int32_t i = 0; built->Width(i) && i < built->PointCount(); ++i) widths.push_back(*built->Width(i));
    EXPECT_EQ(widths, c.widths) << c.what;
    // The path's own width stays as the record gave it, even where the points disagree: the "all
    // 3" row still expects 2.
    EXPECT_FLOAT_EQ(built->pathWidth, c.pathWidth >= 0 ? c.pathWidth : 1.0f) << c.what;
  }
}

TEST_F(PathsAndGenerators, WaypointLinks) {
  RecordLevel level;
  level.Add(Record("Waypoint", "a"));
  level.Add(Record("Waypoint", "b"));
  level.Add(Record("deco", "lamp").At(7, 8, 9));
  level.Add(Record("Waypoint", "start")
                .Paths("Waypoints", {"b", "lamp", "missing", "a"})
                .Bool("HasLinkedDeco", true)
                .Path("LinkedDeco", "lamp")
                .Floats("AppearingInitialOffset", {0, 0, -2}));
  // Two ways for a link to fail with the flag set: here the path names a waypoint instead of a
  // decoration, and in the next record it is absent. Both leave linkedDeco null without failing
  // the load.
  level.Add(Record("Waypoint", "notDeco").Bool("HasLinkedDeco", true).Path("LinkedDeco", "a"));
  level.Add(Record("Waypoint", "noLink").Bool("HasLinkedDeco", true));
  testkit::LogCapture log;
  ASSERT_TRUE(level.Load(harness_));
  auto* start = harness_.Find<Waypoint>("start");
  ASSERT_NE(start, nullptr);
  // Links keep the order of the record, b before a. "lamp" is skipped because it is no waypoint
  // and "missing" because nothing has that name; neither leaves a null entry.
  EXPECT_EQ(start->links, (std::vector<Waypoint*>{harness_.Find<Waypoint>("b"), harness_.Find<Waypoint>("a")}));
  ASSERT_NE(start->linkedDeco, nullptr);
  EXPECT_EQ(start->linkedDeco->deco, harness_.Find<Deco>("lamp"));
  EXPECT_FLOAT_EQ(start->linkedDeco->position[2], 9.0f);
  // The offset is stored beside the decoration's position, not added to it: z stays 9 above, not
  // 7.
  EXPECT_FLOAT_EQ(start->linkedDeco->appearingOffset[2], -2.0f);
  EXPECT_EQ(harness_.Find<Waypoint>("notDeco")->linkedDeco, nullptr);
  EXPECT_EQ(harness_.Find<Waypoint>("noLink")->linkedDeco, nullptr);
  EXPECT_TRUE(log.Contains("[Waypoint] Didn't find param - 'LinkedDeco'"));
  EXPECT_TRUE(log.Contains("[Waypoint] Didn't find param - 'Waypoints'"));  // "a" has none
}

// A level with a proxy generator over a straight path along x of the given length and a
// generator prototype naming it; the copies are decorations (a kind the factory copies).
class Generators : public PathsAndGenerators {
 protected:
  // Boosters in which a Spring booster runs while the test's flag is set.
  class Boosters : public testkit::QuietBoosters {
   public:
    // Keeps a reference, not a copy, so a test can switch the booster on after the generator has
    // been made.
    explicit Boosters(const bool& spring) : spring_(spring) {}
    bool HasActiveBooster(std::int32_t type) const override { return type == kSpring && spring_; }

   private:
    const bool& spring_;
  };

  void SetUp() override { harness_.UseBoosters(boosters_); }

  // Loads a fresh level and returns a live generator created from the prototype in it, or null if
  // the load or the lookup fails. Tests call Destroy() on the result before they make the next
  // one. templatePath lets a test name something other than the proxy.
  EntityGenerator* Make(std::int32_t count, float shiftStart, float shiftEnd, std::vector<float> shiftPath = {0, 0, 0},
                        const char* templatePath = "proxy") {
    RecordLevel level;
    level.Add(Record("deco", "copy"));
    level.Add(Record("Marker", "marker"));
    // The points are unevenly spaced, 8 and then 12 apart, so placing copies by distance gives
    // other results than placing them by point.
    level.Add(Record("ProxyGenerator", "proxy")
                  .Path("Components", "copy")
                  .Int("Count", count)
                  .Float("ShiftStart", shiftStart)
                  .Float("ShiftEnd", shiftEnd)
                  .Floats("ShiftPath", shiftPath)
                  .Int("InterpType", 0)
                  .Entities("Points", {Point(0, 0, 0), Point(8, 0, 0), Point(20, 0, 0)}));
    // The prototype stands at x = 100 while the expected copies lie between 0 and 20, so a
    // position taken over from the prototype would show up in the checks.
    level.Add(Record("EntityGenerator", "generator").At(100, 0, 0).Path("Template", templatePath));
    if (!level.Load(harness_)) return nullptr;
    auto* prototype = harness_.Find<EntityGenerator>("generator");
    if (!prototype) return nullptr;
    return kiv::Cast<EntityGenerator>(GameEntityFactory::CreateFromTemplate(prototype));
  }
  static std::vector<float> Xs(const EntityGenerator& g) {
    std::vector<float> xs;
    for (const EntityGenerator::Placement& p : g.placements) xs.push_back(p.copy->GetPosition()[0]);
    return xs;
  }

  bool spring_ = false;
  Boosters boosters_{spring_};
};

TEST_F(Generators, CopiesAlongThePath) {
  EntityGenerator* one = Make(1, 5, 5);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->proxyTemplate, harness_.Find<ProxyGenerator>("proxy"));
  const ProxyGenerator* proxy = harness_.Find<ProxyGenerator>("proxy");
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->count, 1u);
  EXPECT_EQ(proxy->components, harness_.Find<Deco>("copy"));
  EXPECT_TRUE(kiv::IsKindOf<GameEntity>(harness_.Find<Marker>("marker")));
  ASSERT_NE(proxy->path, nullptr);
  EXPECT_EQ(proxy->path->PointCount(), 3);
  // A live generator starts at the origin (the factory's place for new entities).
  EXPECT_EQ(Xs(*one), (std::vector<float>{10}));  // the middle of 20, whatever the shifts
  one->Destroy();

  // The shifts are cut from both ends of the 20 long path: 20 - 2 - 2 = 16 remains, and three
  // copies split it into two steps of 8, giving 2, 10 and 18.
  EntityGenerator* three = Make(3, 2, 2);
  ASSERT_NE(three, nullptr);
  const std::vector<float> xs = Xs(*three);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_NEAR(xs[0], 2.0f, 1e-4f);
  EXPECT_NEAR(xs[1], 10.0f, 1e-4f);
  EXPECT_NEAR(xs[2], 18.0f, 1e-4f);
  for (const EntityGenerator::Placement& p : three->placements) {
    EXPECT_TRUE(kiv::IsKindOf<Deco>(p.copy));
    EXPECT_EQ(p.copy->parent, three);
    EXPECT_FLOAT_EQ(p.copy->GetPosition()[2], 0.0f);
  }
  EXPECT_EQ(three->activationOverride, 0);
  three->Destroy();

  // "ShiftPath" moves each copy off the path; on this straight path its third value is plain
  // height.
  EntityGenerator* raised = Make(3, 2, 2, {0, 0, 1});
  ASSERT_NE(raised, nullptr);
  for (const EntityGenerator::Placement& p : raised->placements) EXPECT_FLOAT_EQ(p.copy->GetPosition()[2], 1.0f);
  raised->Destroy();
}

TEST_F(Generators, CopiesFollowAMovedGenerator) {
  EntityGenerator* g = Make(3, 2, 2);
  ASSERT_NE(g, nullptr);
  const float to[3] = {200, 5, 1};
  // Moving the generator must move its copies within this call, as no update runs before the
  // checks. The first copy goes to 200 + 2 and the last to 200 + 18.
  g->SetPosition(to);
  const std::vector<float> xs = Xs(*g);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_NEAR(xs[0], 202.0f, 1e-4f);
  EXPECT_NEAR(xs[2], 218.0f, 1e-4f);
  for (const EntityGenerator::Placement& p : g->placements) {
    EXPECT_FLOAT_EQ(p.copy->GetPosition()[1], 5.0f);
    EXPECT_FLOAT_EQ(p.copy->GetPosition()[2], 1.0f);
  }
  // A copy that leaves the generator takes its placement along.
  GameEntity* first = g->placements.front().copy;
  // The pointer is fetched beforehand because unlinking erases the placement that held it.
  first->Unlink();
  EXPECT_EQ(g->placements.size(), 2u);
  // Moves the generator again to run the repositioning over the two placements left.
  g->SetPosition(to);
  g->Destroy();
}

TEST_F(Generators, ShownOnlyWithASpringBooster) {
  EntityGenerator* g = Make(2, 0, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->Activate());
  EXPECT_FALSE(g->activated);
  // The same generator is asked again after the flag changes, so the booster has to be looked up
  // on each Activate() and not remembered from creation.
  spring_ = true;
  EXPECT_TRUE(g->Activate());
  EXPECT_TRUE(g->activated);
  for (const EntityGenerator::Placement& p : g->placements) EXPECT_TRUE(p.copy->activated);
  g->Destroy();
}

TEST_F(Generators, WithoutATemplateThereAreNoCopies) {
  // The path leads to a marker that exists but has the wrong kind. The generator is still created,
  // with a null proxyTemplate and no copies despite the count of 3.
  EntityGenerator* g = Make(3, 0, 0, {0, 0, 0}, "marker");  // not a proxy generator
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->proxyTemplate, nullptr);
  EXPECT_TRUE(g->placements.empty());
  g->Destroy();
  // A count beyond the cap is cut to it, with a line.
  testkit::LogCapture log;
  // Asks for ten more than the cap, 4106, and must get exactly 4096.
  EntityGenerator* many = Make(EntityGenerator::kMaxCopies + 10, 0, 0);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->placements.size(), EntityGenerator::kMaxCopies);
  EXPECT_TRUE(log.Contains("copies; 4096 are made"));
  many->Destroy();
  // A count of zero is valid even with a proper proxy: the generator exists and has no placements.
  EntityGenerator* none = Make(0, 0, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->placements.empty());
  none->Destroy();
}

}  // namespace
