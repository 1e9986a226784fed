// The level's light registry: unique membership, global lights to the driver (ProjectiveGlobe
// lights only counted), local lights assigned nearest first to the lit objects they reach.
#include <gtest/gtest.h>

#include "Lights/RenderList.h"
#include "testkit/FakeVideo.h"

namespace {

using kiv::video::LightData;

// Checks how RenderList sorts lights by scope and what Rebuild does with them: enabled global
// lights go to the driver, local ones to the lit objects within reach. FakeVideo provides a driver
// that records the lights it receives. The lists work on the addresses of the caller's lights, so
// useCounter can be read from the light itself. Lights made by this helper differ only in x, which
// keeps the distances easy to work out.
LightData Light(std::int32_t type, bool global, float x, float reach = 0.0f) {
  LightData light;
  light.type = type;
  light.global = global ? 1 : 0;
  light.position[0] = x;
  light.activationRadius = reach;
  return light;
}

TEST(RenderList, InstallsItselfAndClearsThePointerWhenDestroyed) {
  {
    RenderList list;
    EXPECT_EQ(RenderList::Instance(), &list);
  }
  EXPECT_EQ(RenderList::Instance(), nullptr);
}

TEST(RenderList, LightsAreListedOnceByScope) {
  RenderList list;
  LightData global = Light(LightData::kPoint, true, 0), local = Light(LightData::kPoint, false, 0);
  list.Add(&global);
  list.Add(&global);
  EXPECT_EQ(list.dirty, 0);  // global lights do not dirty the local assignment
  list.Add(&local);
  list.Add(&local);
  EXPECT_EQ(list.GlobalLights().size(), 1u);
  EXPECT_EQ(list.LocalLights().size(), 1u);
  EXPECT_EQ(list.dirty, 1);
}

TEST(RenderList, ProjectiveGlobeLightsAreCountedButNeverReachTheDriver) {
  testkit::FakeVideo video;
  RenderList list;
  LightData point = Light(LightData::kPoint, true, 1), globe = Light(LightData::kProjectiveGlobe, true, 2);
  LightData off = Light(LightData::kPoint, true, 3);
  off.enabled = 0;
  list.Add(&point);
  list.Add(&globe);
  list.Add(&off);
  list.Rebuild();
  ASSERT_EQ(video.driver.lights.size(), 1u);
  EXPECT_FLOAT_EQ(video.driver.lights[0].position[0], 1.0f);
  // A light handed to the driver gains 2 in a rebuild, the globe, which is only counted, gains 1,
  // and a disabled light gains nothing.
  EXPECT_EQ(point.useCounter, 2);
  EXPECT_EQ(globe.useCounter, 1);
  EXPECT_EQ(off.useCounter, 0);
  EXPECT_EQ(list.changed, 0);
  // Global lights are handed over again on every rebuild.
  list.Rebuild();
  // Each rebuild clears the driver's lights before it sends them again, so there is still one
  // light after two clears, while the use counter adds up to 4.
  EXPECT_EQ(video.driver.lights.size(), 1u);
  EXPECT_EQ(video.driver.lightClears, 2u);
  EXPECT_EQ(point.useCounter, 4);
}

TEST(RenderList, LocalLightsReachObjectsNearestFirstAndStrictly) {
  RenderList list;
  LitObject object;
  object.radius = 1.0f;
  list.AddLitObject(&object);
  // The reach is the light's activation radius plus the object's radius, compared squared: 3 * 3 =
  // 9 is below (2.5 + 1) squared = 12.25.
  LightData far = Light(LightData::kPoint, false, 3.0f, 2.5f);   // 9 < 3.5^2
  LightData near = Light(LightData::kPoint, false, 1.0f, 0.5f);  // 1 < 1.5^2
  LightData edge = Light(LightData::kPoint, false, 2.0f, 1.0f);  // 4 == 2^2: not reached
  // The nearest light is added last, so its first place in the object's list comes from the
  // distance and not from the order of adding.
  list.Add(&far);
  list.Add(&edge);
  list.Add(&near);
  list.Rebuild();
  ASSERT_EQ(object.lights.size(), 2u);
  EXPECT_EQ(object.lights[0], &near);
  EXPECT_EQ(object.lights[1], &far);
  // A local light is counted even when it reaches no object.
  EXPECT_EQ(edge.useCounter, 2);
  // Removing one local light empties every object's list until the next rebuild.
  list.Remove(&far);
  EXPECT_TRUE(object.lights.empty());
  list.Rebuild();
  ASSERT_EQ(object.lights.size(), 1u);
  EXPECT_EQ(object.lights[0], &near);
}

TEST(RenderList, UsingAGlobalLightCountsAndMarksTheListChanged) {
  RenderList list;
  LightData globe = Light(LightData::kProjectiveGlobe, true, 0);
  list.Add(&globe);
  EXPECT_EQ(list.UseGlobalLight(0), &globe);
  // An index past the end gives null and counts nothing, so the counter below stays at 1.
  EXPECT_EQ(list.UseGlobalLight(1), nullptr);
  EXPECT_EQ(globe.useCounter, 1);
  EXPECT_EQ(list.changed, 1);
}

TEST(RenderList, FirstMarkedLightSearchesGlobalLightsFirst) {
  RenderList list;
  LightData local = Light(LightData::kPoint, false, 0), global = Light(LightData::kPoint, true, 0);
  local.useForShadows = 1;
  list.Add(&local);
  EXPECT_EQ(list.FindFirstMarked(), &local);
  global.useForShadows = 1;
  // The global light is added last and still wins over the marked local one.
  list.Add(&global);
  EXPECT_EQ(list.FindFirstMarked(), &global);
  list.Clear();
  EXPECT_EQ(list.FindFirstMarked(), nullptr);
}

}  // namespace

namespace {

TEST(RenderList, TheDriverGetsTheWholeLightWithTheDiffuseColourScaledByIntensity) {
  testkit::FakeVideo video;
  RenderList list;
  LightData spot = Light(LightData::kSpot, true, 2);
  for (int i = 0; i < 3; ++i) {
    spot.direction[i] = i == 2 ? -1.0f : 0.0f;
    spot.ambient[i] = 0.1f;
    spot.diffuse[i] = 0.5f;
    spot.specular[i] = 0.3f;
    spot.shadow[i] = 0.2f;
  }
  // Only the diffuse colour is scaled, 0.5 * 2 = 1.0; ambient and specular arrive as 0.1 and 0.3.
  spot.intensity = 2.0f;
  spot.maxShadow = 0.7f;
  spot.attenuationConstant = 1.0f, spot.attenuationLinear = 0.25f, spot.attenuationQuadratic = 0.125f;
  spot.coneHalfAngle = 30.0f, spot.innerConeHalfAngle = 22.5f;
  list.Add(&spot);
  list.Rebuild();
  ASSERT_EQ(video.driver.lights.size(), 1u);
  const kiv::video::Light& l = video.driver.lights[0];
  EXPECT_EQ(l.kind, kiv::video::Light::kSpot);
  EXPECT_EQ(l.position[0], 2.0f);
  EXPECT_EQ(l.direction[2], -1.0f);
  EXPECT_FLOAT_EQ(l.ambient[1], 0.1f);
  EXPECT_FLOAT_EQ(l.diffuse[0], 1.0f);
  EXPECT_FLOAT_EQ(l.specular[2], 0.3f);
  EXPECT_FLOAT_EQ(l.shadow[0], 0.2f);
  EXPECT_FLOAT_EQ(l.maxShadow, 0.7f);
  EXPECT_EQ(l.attenuationConstant, 1.0f);
  EXPECT_EQ(l.attenuationLinear, 0.25f);
  EXPECT_EQ(l.attenuationQuadratic, 0.125f);
  // The half angles are passed on unchanged: 30 stays 30 and is not doubled into a full cone
  // angle.
  EXPECT_EQ(l.coneAngle, 30.0f);
  EXPECT_EQ(l.smoothBeginAngle, 22.5f);
}

}  // namespace
