// Light entities: the record read into the light record (types by name, cones, the shadow camera),
// membership of the level's render list by activation and render bit, and the shadow camera
// following the main character.
#include <gtest/gtest.h>

#include <cmath>

#include "Entities/LightEntity.h"
#include "Lights/RenderList.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "video/Driver/ShaderParameter.h"

namespace {

using kiv::video::LightData;
using level_test::Record;

// A runner that is nowhere until the test places it at `at`.
class PlacedRunner : public testkit::NoRunner {
 public:
  // Leaves `position` untouched and returns false while `placed` is unset. Once it is set, the
  // three floats of `at` are copied on each call, so a test moves the runner between frames by
  // writing to `at`.
  bool Position(float position[3]) const override {
    if (!placed) return false;
    for (int i = 0; i < 3; ++i) position[i] = at[i];
    return true;
  }

  bool placed = false;
  float at[3] = {0, 0, 0};
};

class LightEntityTest : public testing::Test {
 protected:
  LightEntityTest() { harness_.UseRunner(runner_); }
  // The body of a destructor runs before the members go, so the level ends while `level_`,
  // `runner_` and the fakes still exist. Without it `level_`, declared last, would be gone before
  // the harness. One test ends its level itself, so this call must also cope with a level that is
  // already destroyed.
  ~LightEntityTest() override { harness_.DestroyLevel(); }

  bool Load() { return level_.Load(harness_); }
  LightEntity* Light(const char* name) { return harness_.Find<LightEntity>(name); }
  // Counts entries by address over the global and the local list together: 1 is the healthy listed
  // state, 2 would reveal a double insertion, and 0 also stands for a render list that does not
  // exist.
  static std::size_t Listed(const LightData* light) {
    RenderList* list = RenderList::Instance();
    if (!list) return 0;
    std::size_t n = 0;
    for (const auto* l : list->GlobalLights()) n += l == light;
    for (const auto* l : list->LocalLights()) n += l == light;
    return n;
  }

  testkit::FakeVideo video_;
  testkit::LogCapture log_;
  PlacedRunner runner_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

// "Spotlight" and "Spo" are one name that runs past "spot" and one that stops short of it, so a
// comparison by prefix would fail here. A name without a match falls back to a point light and is
// logged with the spelling it was given.
TEST_F(LightEntityTest, TypeNamesIgnoreLetterCaseButNotLength) {
  const struct {
    const char* name;
    std::int32_t type;
    bool logged;
  } cases[] = {
      {"spot", LightData::kSpot, false},
      {"POINT", LightData::kPoint, false},
      {"Directional", LightData::kDirectional, false},
      {"projectiveglobe", LightData::kProjectiveGlobe, false},
      {"Ambient", LightData::kAmbient, false},
      {"Spotlight", LightData::kPoint, true},
      {"Spo", LightData::kPoint, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::LogCapture log;
    EXPECT_EQ(LightEntity::LightTypeOf(kiv::String(c.name)), c.type);
    // Built for the accepted names as well, so for them the check below proves that the message is
    // absent.
    const std::string line =
        std::string("[LightTypeDef] Name of value is wrong or unhandled. Value - '") + c.name + "'.";
    EXPECT_EQ(log.Contains(line.c_str()), c.logged);
  }
}

// Most records also carry keys that their type must pass over, such as "Radius" on the spot or
// "ConeAngle" on the ambient light. The checks therefore cover both what is read and what stays at
// the value of a new light record.
TEST_F(LightEntityTest, EachTypeReadsItsOwnKeys) {
  // The quaternion's z and w are the sine and cosine of half the angle, and both are 0.7071 for 45
  // degrees.
  const float turn = 0.70710677f;  // a quarter turn about z: (1, 0, 0) becomes (0, 1, 0) or (0, -1, 0)
  level_.Add(Record("Light", "spot")
                 .At(1, 2, 3)
                 .Turned(0, 0, turn, turn)
                 .Text("LightType", "spot")
                 .Floats("DiffuseColor", {0.5f, 0.25f, 1.0f})
                 .Floats("AmbientColor", {0.1f, 0.2f, 0.3f})
                 .Float("ConeAngle", 60.0f)
                 .Float("SmoothCoeff", 0.25f)
                 .Float("ActivationRadius", 7.0f)
                 .Float("Radius", 9.0f));
  level_.Add(Record("Light", "point")
                 .At(4, 5, 6)
                 .Text("LightType", "Point")
                 .Float("AttenuationConstant", 1.0f)
                 .Float("AttenuationQuadratic", 0.5f));
  level_.Add(Record("Light", "sun").At(9, 9, 9).Text("LightType", "Directional").Bool("GlobalLight", true));
  level_.Add(Record("Light", "globe")
                 .At(7, 8, 9)
                 .Text("LightType", "ProjectiveGlobe")
                 .Float("Radius", 3.0f)
                 .Float("Power", 4.0f)
                 .Float("Intensity", 0.5f)
                 .Floats("SpecularColor", {1, 1, 1}));
  level_.Add(Record("Light", "ambient").At(1, 1, 1).Text("LightType", "Ambient").Float("ConeAngle", 90.0f));
  level_.Add(Record("Light", "odd").At(2, 2, 2).Text("LightType", "Spotlight").Float("ConeAngle", 90.0f));
  ASSERT_TRUE(Load());

  const LightData& spot = Light("spot")->light;
  EXPECT_EQ(spot.type, LightData::kSpot);
  // "ConeAngle" is the full angle, so 60 gives a half angle of 30. The inner cone is that half
  // angle reduced by "SmoothCoeff": 30 * (1 - 0.25) = 22.5.
  EXPECT_FLOAT_EQ(spot.coneHalfAngle, 30.0f);
  EXPECT_FLOAT_EQ(spot.innerConeHalfAngle, 22.5f);
  EXPECT_EQ(spot.position[2], 3.0f);
  EXPECT_FLOAT_EQ(spot.diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(spot.ambient[2], 0.3f);
  EXPECT_EQ(spot.activationRadius, 7.0f);
  EXPECT_EQ(spot.radius, 1.0f);  // not a Spot key
  // The expected direction comes from the entity's own rotation, so the test does not depend on
  // which way a positive angle turns. The `fabs` check after the loop then makes sure that the
  // light really ended up along y and was not left at (1, 0, 0).
  float expected[3];
  const float x[3] = {1, 0, 0};
  kiv::Quaternion::Rotate(Light("spot")->GetRotation(), x, expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(spot.direction[i], expected[i], 1e-6f) << i;
  EXPECT_NEAR(std::fabs(spot.direction[1]), 1.0f, 1e-6f);

  const LightData& point = Light("point")->light;
  EXPECT_EQ(point.type, LightData::kPoint);
  EXPECT_EQ(point.attenuationConstant, 1.0f);
  EXPECT_EQ(point.attenuationLinear, LightData::kTiny);  // missing: the new record's value
  EXPECT_EQ(point.attenuationQuadratic, 0.5f);
  EXPECT_EQ(point.direction[2], 1.0f);  // a point light has no direction
  EXPECT_EQ(point.position[0], 4.0f);

  const LightData& sun = Light("sun")->light;
  EXPECT_EQ(sun.global, 1);
  EXPECT_EQ(sun.position[0], 0.0f);  // a directional light has no position
  EXPECT_EQ(sun.activationRadius, 0.0f);

  const LightData& globe = Light("globe")->light;
  EXPECT_EQ(globe.radius, 3.0f);
  EXPECT_EQ(globe.power, 4.0f);
  EXPECT_EQ(globe.intensity, 0.5f);
  EXPECT_EQ(globe.specular[0], 0.0f);  // not a ProjectiveGlobe key
  EXPECT_EQ(globe.position[1], 8.0f);

  const LightData& ambient = Light("ambient")->light;
  EXPECT_EQ(ambient.type, LightData::kAmbient);
  // The ambient type is kept although the entity logs it as unsupported, but its keys are not
  // applied: the 90 degree cone and the position (1, 1, 1) leave no trace.
  EXPECT_EQ(ambient.coneHalfAngle, LightData::kTiny);
  EXPECT_EQ(ambient.position[0], 0.0f);
  EXPECT_TRUE(log_.Contains("[LightEntity] Unsupported light type - 'Ambient'"));

  const LightData& odd = Light("odd")->light;
  // An unknown type name is then read as a full point light: its position is taken, its cone angle
  // is not.
  EXPECT_EQ(odd.type, LightData::kPoint);
  EXPECT_EQ(odd.coneHalfAngle, LightData::kTiny);
  EXPECT_EQ(odd.position[0], 2.0f);
  EXPECT_TRUE(log_.Contains("[LightTypeDef] Name of value is wrong or unhandled. Value - 'Spotlight'."));
}

TEST_F(LightEntityTest, AShadowLightMakesItsCameraAndPublishesItsShadowColour) {
  // Turned so that (1, 0, 0) points straight down.
  const float h = 0.70710677f;
  level_.Add(Record("Light", "zoomed")
                 .Turned(0, h, 0, h)
                 .Text("LightType", "Directional")
                 .Bool("UseForShadows", true)
                 .Floats("ShadowColor", {0.2f, 0.3f, 0.4f})
                 .Float("MaxShadow", 0.6f)
                 .Bool("Orthogonal", true)
                 .Float("OrthogonalZoom", 0.2f)
                 .Float("FovDegree", 90.0f)
                 .Float("NearDistance", 1.0f)
                 .Float("FarDistance", 80.0f));
  level_.Add(Record("Light", "wide")
                 .Text("LightType", "Directional")
                 .Bool("UseForShadows", true)
                 .Bool("Orthogonal", true)
                 .Float("OrthogonalZoom", 12.0f));
  level_.Add(Record("Light", "perspective").Text("LightType", "Point").Bool("UseForShadows", true));
  level_.Add(Record("Light", "plain").Text("LightType", "Point").Float("OrthogonalZoom", 12.0f));
  // Along y, opposite the camera's own forward axis: a half turn, still a rotation.
  level_.Add(Record("Light", "sideways")
                 .Turned(0, 0, -0.70710677f, 0.70710677f)
                 .Text("LightType", "Directional")
                 .Bool("UseForShadows", true));
  ASSERT_TRUE(Load());
  const kiv::scene::Camera& sideways = *Light("sideways")->light.shadowCamera;
  float sidewaysForward[3];
  const float down[3] = {0, -1, 0};
  // The light's direction and the camera's unrotated forward axis (0, -1, 0) are exactly opposite
  // here. Their cross product is zero and yields no axis to turn about, so the camera's rotation
  // needs an axis from elsewhere to stay valid.
  kiv::Quaternion::Rotate(sideways.rotation, down, sidewaysForward);
  ASSERT_NEAR(Light("sideways")->light.direction[1], 1.0f, 1e-6f);
  EXPECT_NEAR(sidewaysForward[1], 1.0f, 1e-5f);

  const LightData& zoomed = Light("zoomed")->light;
  ASSERT_TRUE(zoomed.shadowCamera);
  kiv::scene::Camera& camera = *zoomed.shadowCamera;
  EXPECT_TRUE(camera.orthographic);
  // A zoom of 0.2 comes out as 0.5, while the 12 of "wide" is kept further down: small zooms are
  // raised to a floor, larger ones pass through.
  EXPECT_EQ(camera.orthoHalfHeight, 0.5f);
  // "FovDegree" is in degrees and the camera's field in radians: 90 * pi / 180 = pi / 2.
  EXPECT_FLOAT_EQ(camera.fieldOfView, 3.1415927f / 2);
  EXPECT_EQ(camera.nearPlane, 1.0f);
  EXPECT_EQ(camera.farPlane, 80.0f);
  EXPECT_FLOAT_EQ(zoomed.maxShadow, 0.6f);
  EXPECT_FLOAT_EQ(zoomed.shadow[2], 0.4f);
  // The camera looks along the light.
  ASSERT_NEAR(std::fabs(zoomed.direction[2]), 1.0f, 1e-6f);
  const float* forward = camera.GetForward();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(forward[i], zoomed.direction[i], 1e-5f) << i;

  // The last shadow light read published its colour: "wide" has none, so black.
  kiv::video::Driver& driver = video_.driver;
  // The shadow colour is one global shader parameter shared by all lights. The red of "zoomed" is
  // 0.2, so reading 0 shows that a light read after it has overwritten the value.
  const std::int32_t index = driver.GetGlobalParameterIndex(kiv::String("ShadowColor"));
  ASSERT_GE(index, 0);
  EXPECT_EQ(driver.GetGlobalParameter(driver.GetParameterLevel(), index).As<float>()[0], 0.0f);

  EXPECT_EQ(Light("wide")->light.shadowCamera->orthoHalfHeight, 12.0f);
  // Missing camera values count as 0; a perspective camera keeps its projection.
  const kiv::scene::Camera& perspective = *Light("perspective")->light.shadowCamera;
  EXPECT_FALSE(perspective.orthographic);
  EXPECT_EQ(perspective.fieldOfView, 0.0f);
  EXPECT_EQ(perspective.farPlane, 0.0f);
  // A zoom alone makes no camera; "UseForShadows" decides.
  EXPECT_FALSE(Light("plain")->light.shadowCamera);
  EXPECT_EQ(Light("plain")->light.useForShadows, 0);
}

// `changeCounter` is followed alongside the list: it must rise by one for each real entry or exit
// and stay put for calls that change nothing. The four moves here are render bit off, render bit
// on, deactivation and activation.
TEST_F(LightEntityTest, TheRenderListHoldsTheLightExactlyWhileActivatedWithTheRenderBit) {
  level_.Add(Record("Light", "lamp").Text("LightType", "Point"));
  level_.Add(Record("Light", "sun").Text("LightType", "Directional").Bool("GlobalLight", true));
  ASSERT_TRUE(Load());
  LightEntity* lamp = Light("lamp");
  LightData* data = lamp->GetRenderObject();
  // Lights start active, outside the activity window, as updatables of order 500.
  EXPECT_EQ(lamp->activated, 1);
  EXPECT_EQ(lamp->rangeControlled, 0);
  // The cast starts from `Entity*`, so it has to find the updatable base through the class's type
  // identity. With several bases the address may shift, hence the comparison with the compiler's
  // own conversion.
  BaseUpdatable* updatable = kiv::Cast<BaseUpdatable>(static_cast<Entity*>(lamp));
  ASSERT_EQ(updatable, static_cast<BaseUpdatable*>(lamp));
  EXPECT_EQ(updatable->updateOrder, 500);
  EXPECT_EQ(Listed(data), 1u);
  EXPECT_EQ(Listed(&Light("sun")->light), 1u);
  // Two lights are listed once each but only one entry is global, so the other sits in the local
  // list.
  EXPECT_EQ(RenderList::Instance()->GlobalLights().size(), 1u);
  const std::int32_t counter = data->changeCounter;

  lamp->SetRenderFlag(false);
  EXPECT_EQ(Listed(data), 0u);
  EXPECT_EQ(data->changeCounter, counter + 1);
  lamp->SetRenderFlag(true);
  // Repeating the call must neither add a second entry nor move the counter.
  lamp->SetRenderFlag(true);
  EXPECT_EQ(Listed(data), 1u);
  EXPECT_EQ(data->changeCounter, counter + 2);

  // The return value tells whether the call changed anything: true here, false for the second
  // deactivation below.
  EXPECT_TRUE(lamp->Deactivate());
  EXPECT_EQ(Listed(data), 0u);
  EXPECT_EQ(lamp->active, 0);
  // Not activated: the render bit changes nothing in the list.
  lamp->SetRenderFlag(false);
  // Leaves the render bit set, so the later `Activate` alone is enough to list the light again.
  lamp->SetRenderFlag(true);
  EXPECT_EQ(Listed(data), 0u);
  EXPECT_EQ(data->changeCounter, counter + 3);
  EXPECT_FALSE(lamp->Deactivate());

  EXPECT_TRUE(lamp->Activate());
  EXPECT_EQ(Listed(data), 1u);
  lamp->SetRenderFlag(true);
  EXPECT_EQ(Listed(data), 1u);
  EXPECT_EQ(data->changeCounter, counter + 4);

  // Reading the record again while listed keeps one entry; a light going away leaves the list.
  lamp->SyncTransformFromNode();
  EXPECT_EQ(Listed(data), 1u);
  harness_.DestroyLevel();
}

// The camera belongs at the runner's position plus the light's: (10, 0, 1) + (0, 20, 5) = (10, 20,
// 6).
TEST_F(LightEntityTest, AShadowCameraKeepsTheLightsOffsetFromTheRunnerEveryFrame) {
  level_.Add(Record("Light", "shadow").At(0, 20, 5).Text("LightType", "Directional").Bool("UseForShadows", true));
  ASSERT_TRUE(Load());
  const kiv::scene::Camera& camera = *Light("shadow")->light.shadowCamera;
  harness_.Frames(1);  // no main character: the camera stays
  // Would be 20 if the light's own position were applied without a runner.
  EXPECT_EQ(camera.position[1], 0.0f);

  float* runner = runner_.at;
  runner[0] = 10;
  runner[2] = 1;
  runner_.placed = true;
  // Several frames show that the offset is not accumulated: adding it to the camera's last
  // position would give y = 40 in the second frame. The runner's x goes 10, 17.5, 25 and the
  // camera's x must match it each time.
  for (int frame = 0; frame < 3; ++frame) {
    harness_.Frames(1);
    EXPECT_FLOAT_EQ(camera.position[0], runner[0]);
    EXPECT_FLOAT_EQ(camera.position[1], 20.0f);
    EXPECT_FLOAT_EQ(camera.position[2], 6.0f);
    runner[0] += 7.5f;
  }
}

}  // namespace
