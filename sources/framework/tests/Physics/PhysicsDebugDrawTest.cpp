// Debug drawing of the physics world through a sink.
#include "Physics/PhysicsDebugDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace {

using physics_test::PhysicsScene;

// Records what debug drawing hands to a sink and checks it along two paths: a whole world whose
// DebugDraw runs over its bodies, and a PhysicsDebugDrawer called directly with Bullet's types.
// The recording sink copies the values out of the raw float arrays, so the tests can compare them
// after the call has returned. Lines, texts and warnings pile up over calls, while the contact and
// the text position hold the latest request alone.
class RecordingSink : public PhysicsDebugSink {
 public:
  struct Line {
    Point3 from, to, colour;
  };
  void DrawLine(const float from[3], const float to[3], const float colour[3]) override {
    lines.push_back({{from[0], from[1], from[2]}, {to[0], to[1], to[2]}, {colour[0], colour[1], colour[2]}});
  }
  void DrawContactPoint(const float point[3], const float normal[3], float distance, std::int32_t lifetime,
                        const float colour[3]) override {
    // Flattened to eleven floats so that one vector comparison covers the whole request. The
    // lifetime needs the cast because braces refuse a narrowing from integer to float.
    contact = {point[0],  point[1],  point[2], normal[0], normal[1], normal[2], distance, static_cast<float>(lifetime),
               colour[0], colour[1], colour[2]};
  }
  void DrawText(const float position[3], const kiv::String& text) override {
    texts.push_back(text.CStr());
    textAt = {position[0], position[1], position[2]};
  }
  void ReportWarning(const kiv::String& text) override { warnings.push_back(text.CStr()); }

  std::vector<Line> lines;
  std::vector<float> contact;
  std::vector<std::string> texts, warnings;
  Point3 textAt{};
};

class PhysicsDebugDrawTest : public PhysicsScene {};

TEST_F(PhysicsDebugDrawTest, WithoutASinkNothingIsDrawn) {
  StaticBox(1, 1, 1, {0, 0, 0});
  EXPECT_EQ(world_->GetDebugDrawer(), nullptr);
  world_->DebugDraw();
  EXPECT_EQ(world_->GetDynamicsWorld()->getDebugDrawer(), nullptr);
}

TEST_F(PhysicsDebugDrawTest, OneBoxDrawsItsTwelveEdges) {
  StaticBox(2, 4, 6, {10, 0, 0});
  RecordingSink sink;
  world_->SetDebugDrawer(&sink);
  EXPECT_EQ(world_->GetDebugDrawer(), &sink);
  world_->DebugDraw();
  ASSERT_EQ(sink.lines.size(), 12u);
  // Every edge joins two corners of the box and runs along one axis.
  for (const auto& line : sink.lines) {
    int along = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const float half[3] = {1, 2, 3};
      // The box is centred on (10, 0, 0) with half sizes 1, 2 and 3, so a corner such as (11, -2,
      // 3) lies exactly those distances from the centre.
      EXPECT_NEAR(std::fabs(line.from[i] - (i == 0 ? 10.0f : 0.0f)), half[i], 1e-4f);
      EXPECT_NEAR(std::fabs(line.to[i] - (i == 0 ? 10.0f : 0.0f)), half[i], 1e-4f);
      // Adds one for each axis on which the ends differ: (9, -2, -3) to (11, -2, -3) gives 1, a
      // diagonal across a face would give 2.
      along += line.from[i] != line.to[i];
    }
    EXPECT_EQ(along, 1);
  }
}

TEST_F(PhysicsDebugDrawTest, ASecondSinkReplacesTheFirstAndNullRemovesDrawing) {
  StaticBox(1, 1, 1, {0, 0, 0});
  RecordingSink first, second;
  world_->SetDebugDrawer(&first);
  world_->SetDebugDrawer(&second);
  EXPECT_EQ(world_->GetDebugDrawer(), &second);
  world_->DebugDraw();
  EXPECT_TRUE(first.lines.empty());
  EXPECT_EQ(second.lines.size(), 12u);
  world_->SetDebugDrawer(nullptr);
  EXPECT_EQ(world_->GetDebugDrawer(), nullptr);
  EXPECT_EQ(world_->GetDynamicsWorld()->getDebugDrawer(), nullptr);
  world_->DebugDraw();
  // Lines accumulate in the sink, so a draw that still reached it would make this 24.
  EXPECT_EQ(second.lines.size(), 12u);
}

TEST(PhysicsDebugDrawer, ForwardsBulletsRequestsToTheSink) {
  RecordingSink sink;
  PhysicsDebugDrawer drawer(&sink);
  EXPECT_EQ(drawer.getDebugMode(), 2049);
  // The request leaves the mode at 2049: what is drawn does not depend on this setter.
  drawer.setDebugMode(btIDebugDraw::DBG_DrawAabb);
  EXPECT_EQ(drawer.getDebugMode(), 2049);
  drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 1, 0), 0.5f, 7, btVector3(1, 0, 0));
  EXPECT_EQ(sink.contact, (std::vector<float>{1, 2, 3, 0, 1, 0, 0.5f, 7, 1, 0, 0}));
  drawer.draw3dText(btVector3(4, 5, 6), "label");
  EXPECT_EQ(sink.texts, std::vector<std::string>{"label"});
  EXPECT_EQ(sink.textAt, (Point3{4, 5, 6}));
  drawer.reportErrorWarning("careful");
  EXPECT_EQ(sink.warnings, std::vector<std::string>{"careful"});
  // Two colours (Bullet's own entry): a line in the first.
  btIDebugDraw& bullet = drawer;
  // Called through the base reference because a drawLine declared in the derived class would hide
  // this overload.
  bullet.drawLine(btVector3(0, 0, 0), btVector3(1, 1, 1), btVector3(0, 1, 0), btVector3(0, 0, 1));
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].colour, (Point3{0, 1, 0}));
  EXPECT_EQ(sink.lines[0].to, (Point3{1, 1, 1}));
}

}  // namespace
