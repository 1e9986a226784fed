// Drawing: material groups and draw records, vertex contents (corners, texture coordinates,
// colours), the depth window, the view's capacity, the fade parameters and the geometry pool.
#include <gtest/gtest.h>

#include <cstring>

#include "Particles/ParticleMaterial.h"
#include "Particles/ParticleMgr.h"
#include "ParticleTestSupport.h"
#include "testkit/FakeVideo.h"
#include "testkit/ParticleWriter.h"
#include "video/GLES20/GLES20Geometry.h"

namespace {

using particles_test::SimpleEmitter;
using testkit::ParticleEmitterSpec;
using testkit::ParticleWriter;

// Checks what a view produces when a camera is set on the particle manager: draw records, the
// vertices behind them and the geometries that hold both. The fixture tests write an effect, load
// it as an active instance, put particles in by hand, call SetCamera and then read records,
// counters or vertices. Manager, fake driver and camera frame belong to the fixture and keep their
// state between the SetCamera calls of one test. The last test builds its system by hand, so that
// it can follow the manager's registration with the driver from start to end.
struct Vertex {
  ps::Vec3 position;
  std::uint8_t colour[4];
  std::uint16_t uv[2];
  std::uint16_t frame;
};

class ParticleDrawing : public particles_test::ParticleFolderTest {
 protected:
  // The camera stands ten units back on -y and looks along +y, so a particle at y has depth y +
  // 10: one at the origin lies at depth 10. The technique has to be registered before an effect
  // that names it is loaded.
  ParticleDrawing() {
    Technique("fx_tech");
    frame_.position = {0, -10, 0};
    frame_.forward = {0, 1, 0};
    frame_.up = {0, 0, 1};
    frame_.right = {1, 0, 0};
  }

  // The far distance of 1000 keeps the depth window from dropping particles in tests that are
  // about something else.
  static ParticleEmitterSpec Drawn() {
    ParticleEmitterSpec e = SimpleEmitter();
    e.technique = "fx_tech";
    e.farDistance = 1000.0f;
    return e;
  }

  // An active instance of the effect with no particles of its own.
  std::shared_ptr<ps::ParticleSystem> Instance(const std::string& name, const ParticleWriter& writer) {
    // The bytes are stored under the same name that Load is then asked for, so each effect in a
    // test needs its own name.
    File(name, writer.Bytes());
    auto s = mgr_.Load(kiv::String(name.c_str()));
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    s->Stop();
    s->SetActive(true);
    // Marking the spawners finished leaves only particles placed with Add, which is what makes
    // exact counts possible. The loop dereferences every spawner, so effects used here need a
    // known shape letter; an unknown one loads with a null spawner.
    for (auto& e : s->emitters) e->spawner->finished = 1;
    return s;
  }
  static ps::Particle& Add(ps::Emitter& e, ps::Vec3 at) {
    ps::Particle p;
    // The lifetime comes from the emitter's definition, so the particle fits the key table of the
    // effect it is put into.
    p.lifetime = e.def->lifetime;
    p.position = at;
    e.particles.push_back(p);
    return e.particles.back();
  }

  // Reads back every vertex of the last view, not just those of one record: the record only
  // selects the geometry, and the count comes from the view's counters. The records of a view
  // share that geometry, so the vertices of a second record follow in the same result. An empty
  // result means no geometry or a stream that could not be mapped, which is why callers check the
  // size before indexing.
  std::vector<Vertex> Vertices(std::size_t record = 0) const {
    std::vector<Vertex> out;
    const auto& geometry = mgr_.DrawRecords().at(record).geometry;
    if (!geometry) return out;
    const char* names[4] = {"positions", "colors", "uv0", "uv1"};
    std::uint8_t* ptr[4];
    std::uint32_t stride[4];
    for (int i = 0; i < 4; ++i) {
      const std::int32_t at = geometry->FindStream(kiv::String(names[i]));
      ptr[i] = geometry->MapAttribute(at, false);
      stride[i] = geometry->GetStream(at).stride;
      if (!ptr[i]) {
        // Streams mapped in earlier rounds are still open at this point, so they are released
        // before leaving.
        geometry->UnmapAll();
        return out;
      }
    }
    for (std::uint32_t v = 0; v < mgr_.Counters().vertexCount; ++v) {
      Vertex x;
      // Each field is copied on its own with the stream's stride, because the four streams need
      // not be laid out like Vertex, which also carries padding after its 22 bytes of data.
      std::memcpy(&x.position, ptr[0] + v * stride[0], 12);
      std::memcpy(x.colour, ptr[1] + v * stride[1], 4);
      std::memcpy(x.uv, ptr[2] + v * stride[2], 4);
      std::memcpy(&x.frame, ptr[3] + v * stride[3], 2);
      out.push_back(x);
    }
    geometry->UnmapAll();
    return out;
  }

  // Declared before the manager, so it is built first and destroyed last: the manager signs on
  // with the driver when constructed and signs off when destroyed.
  testkit::FakeVideo video_;
  ps::ParticleMgr mgr_;
  ps::CameraFrame frame_;
};

TEST_F(ParticleDrawing, EqualMaterialsShareOneRecord) {
  ParticleEmitterSpec additive = Drawn();
  ParticleEmitterSpec blended = Drawn();
  // The blend mode is the only difference between the two specs, and it is enough to need a second
  // record.
  blended.blendMode = 1;
  auto s = Instance("fx_groups", ParticleWriter().Add(additive).Add(additive).Add(blended));
  ASSERT_NE(s, nullptr);
  Add(*s->emitters[0], {0, 0, 0});
  Add(*s->emitters[0], {1, 0, 0});
  Add(*s->emitters[1], {0, 0, 1});
  Add(*s->emitters[2], {0, 0, 2});
  mgr_.SetCamera(frame_);
  ASSERT_EQ(mgr_.RecordCount(), 2u);
  const auto& first = mgr_.DrawRecords()[0];
  EXPECT_EQ(first.firstIndex, 0);
  EXPECT_EQ(first.indexCount, 18) << "three particles of the two equal emitters";
  EXPECT_TRUE(first.IsReady());
  // A group draws with the material of its first emitter, by pointer into that emitter's
  // definition.
  EXPECT_EQ(first.material, &s->emitters[0]->def->material);
  const auto& second = mgr_.DrawRecords()[1];
  // Index ranges follow one another in one buffer: three quads of six indices fill 0 to 17, so the
  // next group starts at 18. The 16 vertices below are four particles of four corners.
  EXPECT_EQ(second.firstIndex, 18);
  EXPECT_EQ(second.indexCount, 6);
  EXPECT_EQ(video_.driver.submitted.size(), 2u);
  EXPECT_EQ(mgr_.Counters().submittedRecords, 2u);
  EXPECT_EQ(mgr_.Counters().drawnParticles, 4u);
  EXPECT_EQ(mgr_.Counters().vertexCount, 16u);
  // The index pattern: quads (0, 3, 1) and (0, 2, 3).
  ASSERT_GE(first.geometry->GetIndexCount(), 12u);
  const std::uint16_t* indices = first.geometry->MapIndices(false);
  ASSERT_NE(indices, nullptr);
  const std::uint16_t expected[12] = {0, 3, 1, 0, 2, 3, 4, 7, 5, 4, 6, 7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(indices[i], expected[i]);
  first.geometry->UnmapIndices();
  // A state hash the driver cached on one material (and the camera position written into the
  // group's first material) do not split the group in the next view.
  s->emitters[1]->def->material.stateHash = 0x1234;
  frame_.position = {1, -20, 3};
  mgr_.SetCamera(frame_);
  ASSERT_EQ(mgr_.RecordCount(), 2u);
  EXPECT_EQ(mgr_.DrawRecords()[0].indexCount, 18);
}

TEST_F(ParticleDrawing, CameraFacingQuadCornersAndTextureCoordinates) {
  ParticleEmitterSpec e = Drawn();
  // All keys get the same values, so the result does not depend on which key the particle's age
  // selects.
  for (auto& k : e.keys) {
    k.width = 2.0f, k.height = 4.0f;
    k.u0 = 100, k.v0 = 200, k.u1 = 300, k.v1 = 400, k.frame = 9;
  }
  auto s = Instance("fx_quad", ParticleWriter().Add(e));
  Add(*s->emitters[0], {0, 0, 0});
  mgr_.SetCamera(frame_);
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 4u);
  // Toward the camera D = (0, -1, 0); H = D x right = (0, 0, 1); W = D x H = (-1, 0, 0). The axes
  // come back from their byte cache within 1/64.
  const ps::Vec3 W{-1, 0, 0}, H{0, 0, 1};
  const ps::Vec3 base = W * -1.0f + H * -2.0f;
  const ps::Vec3 expected[4] = {base, base + W * 2.0f, base + H * 4.0f, base + W * 2.0f + H * 4.0f};
  // W points to -x, so corner 0 is the right one at (1, 0, -2) and takes u1 with v1, while corner
  // 3 at (-1, 0, 2) takes u0 with v0. The texture therefore stands upright and unmirrored for the
  // camera.
  const std::uint16_t uv[4][2] = {{300, 400}, {100, 400}, {300, 200}, {100, 200}};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    // A corner lies one W and two H from the centre, so axis errors of 1/64 add up to at most
    // 3/64, about 0.047. The tighter bound on y demands that zero components survive the byte
    // cache as zeros.
    EXPECT_NEAR(v[c].position.x, expected[c].x, 0.07f);
    EXPECT_NEAR(v[c].position.y, expected[c].y, 1e-6f);
    EXPECT_NEAR(v[c].position.z, expected[c].z, 0.07f);
    EXPECT_EQ(v[c].uv[0], uv[c][0]);
    EXPECT_EQ(v[c].uv[1], uv[c][1]);
    EXPECT_EQ(v[c].frame, 9);
  }
}

TEST_F(ParticleDrawing, ColoursAreMultipliedChannelByChannel) {
  ParticleEmitterSpec plain = Drawn();
  ParticleEmitterSpec tinted = Drawn();
  tinted.useSystemColour = 1;
  // A different render order keeps the two materials apart, giving two records whatever else they
  // have in common.
  tinted.renderOrder = 1;
  for (auto& k : tinted.keys) k.colour = 0x80FF4020u;  // file bytes 20 40 FF 80
  auto s = Instance("fx_colour", ParticleWriter().Add(plain).Add(tinted));
  s->colour = 0xFF00FF00u;  // opaque green
  Add(*s->emitters[0], {0, 0, 0});
  Add(*s->emitters[1], {0, 0, 0});
  mgr_.SetCamera(frame_);
  ASSERT_EQ(mgr_.RecordCount(), 2u);
  const auto v = Vertices();
  ASSERT_EQ(v.size(), 8u);
  // The product is shifted right by 8 instead of divided by 255, so full white loses one step: 255
  // * 255 = 65025, and 65025 >> 8 = 254. Here i walks the channels of the first vertex.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[0].colour[i], 254) << "white keys give 254";
  // Key R, G, B, A = FF, 40, 20, 80 times green (0, FF, 0, FF).
  EXPECT_EQ(v[4].colour[0], 0);
  // Worked out, green is 64 * 255 >> 8 = 63 and alpha is 128 * 255 >> 8 = 127.
  EXPECT_EQ(v[4].colour[1], (0x40 * 0xFF) >> 8);
  EXPECT_EQ(v[4].colour[2], 0);
  EXPECT_EQ(v[4].colour[3], (0x80 * 0xFF) >> 8);
}

TEST_F(ParticleDrawing, DepthWindowIncludesItsEnds) {
  ParticleEmitterSpec e = Drawn();
  e.nearDistance = 5.0f;
  e.farDistance = 20.0f;
  auto s = Instance("fx_depth", ParticleWriter().Add(e));
  // The depths are 5, 20, 4.5, 20.5 and 10, so the first two sit exactly on the window's ends. The
  // sideways offset of x = 3 and z = 1 shows that depth is measured along the view direction: by
  // straight distance the particle at depth 20 would fall outside.
  for (float y : {-5.0f, 10.0f, -5.5f, 10.5f, 0.0f}) Add(*s->emitters[0], {3, y, 1});
  mgr_.SetCamera(frame_);
  // Queued particles are counted before the depth test, drawn ones after it.
  EXPECT_EQ(mgr_.Counters().queuedParticles, 5u);
  EXPECT_EQ(mgr_.Counters().drawnParticles, 3u);
  // The global window narrows the emitter's.
  mgr_.globalNear = 6.0f;
  mgr_.SetCamera(frame_);
  // The particle at depth 5 now falls out, leaving those at 10 and 20.
  EXPECT_EQ(mgr_.Counters().drawnParticles, 2u);
}

TEST_F(ParticleDrawing, FadeParametersAndCameraPosition) {
  ParticleEmitterSpec e = Drawn();
  e.nearDistance = 1.0f;
  e.farDistance = 30.0f;
  e.fadeRange = 2.0f;
  auto s = Instance("fx_fade", ParticleWriter().Add(e));
  Add(*s->emitters[0], {0, 0, 0});
  mgr_.SetCamera(frame_);
  const ps::EmitterDef& def = *s->emitters[0]->def;
  float window[2] = {0, 0}, camera[3] = {0, 0, 0};
  ASSERT_TRUE(ps::GetMaterialParameter(def.material, def.distancesParam, window, 2));
  EXPECT_EQ(window[0], 1.0f);
  // The second value is the near distance plus the fade range, 1 + 2, not the far distance.
  EXPECT_EQ(window[1], 3.0f);
  ASSERT_TRUE(ps::GetMaterialParameter(def.material, def.cameraPositionParam, camera, 3));
  // The camera position is only known once a view is drawn, so SetCamera writes it into the
  // material.
  EXPECT_EQ(camera[1], -10.0f);
}

TEST_F(ParticleDrawing, MaterialsWithoutTechniqueOrFadeStillWriteVertices) {
  // The extra argument gives a technique without the distances parameter.
  Technique("fx_plain", true);
  ParticleEmitterSpec missing = Drawn();
  missing.technique = "no_such_technique";
  ParticleEmitterSpec plain = Drawn();
  plain.technique = "fx_plain";
  auto s = Instance("fx_missing", ParticleWriter().Add(missing).Add(plain));
  Add(*s->emitters[0], {0, 0, 0});
  Add(*s->emitters[1], {0, 0, 0});
  mgr_.SetCamera(frame_);
  EXPECT_EQ(mgr_.Counters().vertexCount, 8u);
  ASSERT_EQ(mgr_.RecordCount(), 1u) << "no record for a material without technique";
  // The particle without technique has already taken four vertices and six indices, so the first
  // real record begins behind them at 6.
  EXPECT_EQ(mgr_.DrawRecords()[0].firstIndex, 6);
  EXPECT_EQ(mgr_.DrawRecords()[0].material, &s->emitters[1]->def->material);
}

TEST_F(ParticleDrawing, ViewStopsAtTheIndexLimit) {
  auto s = Instance("fx_many", ParticleWriter().Add(Drawn()));
  // With y from 0 to 99 the depths run from 10 to 109, well inside the window, so only the index
  // limit can drop particles.
  for (int i = 0; i < 12000; ++i) Add(*s->emitters[0], {0, static_cast<float>(i % 100), 0});
  mgr_.SetCamera(frame_);
  EXPECT_EQ(mgr_.Counters().drawnParticles, 10917u);
  // 10917 quads of six indices make 65502, which still fits the 16-bit index range.
  EXPECT_EQ(mgr_.Counters().indexCount, 65502u);
  EXPECT_EQ(mgr_.DrawRecords()[0].indexCount, 65502);
  // The geometry is sized for the 12000 queued particles, not for the 10917 that were drawn.
  EXPECT_EQ(mgr_.DrawRecords()[0].geometry->GetVertexCount(), 4u * 12000u);
}

TEST_F(ParticleDrawing, AtMostOneHundredRecordsPerView) {
  ParticleWriter writer;
  for (int i = 0; i < 101; ++i) {
    ParticleEmitterSpec e = Drawn();
    e.renderOrder = i;  // each emitter its own material
    writer.Add(e);
  }
  auto s = Instance("fx_hundred", writer);
  for (auto& e : s->emitters) Add(*e, {0, 0, 0});
  mgr_.SetCamera(frame_);
  EXPECT_EQ(mgr_.RecordCount(), 100u);
  EXPECT_EQ(mgr_.DrawRecords().size(), 100u);
  EXPECT_EQ(video_.driver.submitted.size(), 100u);
  // The 101st particle still writes its four corners although no record is left to draw it: 101 *
  // 4 = 404.
  EXPECT_EQ(mgr_.Counters().vertexCount, 404u);
}

TEST_F(ParticleDrawing, CachedAxesAreReusedOnAlternatingParticles) {
  mgr_.axisCacheMask = 7;
  auto s = Instance("fx_axes", ParticleWriter().Add(Drawn()));
  Add(*s->emitters[0], {0, 0, 0});  // index 0: recomputes while its key index is 0 mod 8
  Add(*s->emitters[0], {0, 0, 0});  // index 1: keeps its cache during key 0
  // The flag lets particles keep their cached axes; with it cleared, as at the end of the test,
  // the cache is bypassed.
  s->transformChanged = 1;
  mgr_.SetCamera(frame_);
  const auto first = Vertices();
  // The forward vector stays as it was, so depths do not change and the tilt comes purely from the
  // direction between particle and camera, now 45 degrees upwards.
  frame_.position = {0, -10, 10};  // the camera moves up: computed axes tilt
  mgr_.SetCamera(frame_);
  const auto second = Vertices();
  ASSERT_EQ(first.size(), 8u);
  ASSERT_EQ(second.size(), 8u);
  // Largest corner movement of one particle between two views; particles are drawn from the last
  // to the first, so vertices 0-3 belong to particle 1.
  const auto moved = [](const std::vector<Vertex>& a, const std::vector<Vertex>& b, int particle) {
    float most = 0.0f;
    for (int c = 0; c < 4; ++c)
      most = std::max(most, ps::Length(a[particle * 4 + c].position - b[particle * 4 + c].position));
    return most;
  };
  EXPECT_EQ(moved(first, second, 0), 0.0f) << "particle 1 keeps its axes";
  EXPECT_GT(moved(first, second, 1), 0.2f) << "particle 0 turns to the camera";
  // Without the transform flag every particle recomputes.
  s->transformChanged = 0;
  // The camera has not moved since the second view, so particle 1 can differ from its first
  // corners only because it recomputes.
  mgr_.SetCamera(frame_);
  EXPECT_GT(moved(first, Vertices(), 0), 0.2f);
}

TEST_F(ParticleDrawing, GeometriesAreReusedAfterThreeFramesAndPurged) {
  auto s = Instance("fx_pool", ParticleWriter().Add(Drawn()));
  Add(*s->emitters[0], {0, 0, 0});
  ASSERT_TRUE(video_.driver.BeginFrame());
  mgr_.SetCamera(frame_);
  auto first = mgr_.DrawRecords()[0].geometry;
  mgr_.SetCamera(frame_);  // a second view of the same frame
  auto second = mgr_.DrawRecords()[0].geometry;
  // Views of one frame must not share a geometry, since the driver may still need the first view's
  // vertices when the second is written.
  EXPECT_NE(first, second);
  video_.driver.EndFrame();
  // The empty frames only let the driver's frame count advance, so that the first geometry becomes
  // old enough to reuse.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(video_.driver.BeginFrame());
    video_.driver.EndFrame();
  }
  ASSERT_TRUE(video_.driver.BeginFrame());
  mgr_.SetCamera(frame_);
  EXPECT_EQ(mgr_.DrawRecords()[0].geometry, first);
  video_.driver.EndFrame();
  EXPECT_EQ(video_.driver.geometriesMade, 2u);
  mgr_.PurgeGeometry();
  // Purging also empties the record list, as the records hold pointers to the geometries.
  EXPECT_TRUE(mgr_.DrawRecords().empty());
  first.reset();
  second.reset();
  mgr_.SetCamera(frame_);
  EXPECT_EQ(video_.driver.geometriesMade, 3u) << "purged geometries are made anew";
}

TEST_F(ParticleDrawing, GeometriesTheDriverStillUsesAreNotHandedOut) {
  auto s = Instance("fx_busy", ParticleWriter().Add(Drawn()));
  Add(*s->emitters[0], {0, 0, 0});
  // An ASSERT inside the lambda leaves only the lambda, not the test around it.
  auto frames = [this](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(video_.driver.BeginFrame());
      video_.driver.EndFrame();
    }
  };
  ASSERT_TRUE(video_.driver.BeginFrame());
  mgr_.SetCamera(frame_);
  auto first = mgr_.DrawRecords()[0].geometry;
  ASSERT_NE(first, nullptr);
  video_.driver.EndFrame();
  // A render lane of its own has not drawn that view's jobs yet: the driver still holds the
  // geometry however many frames have passed.
  first->AddUse(true);
  // Six frames are more than the pool test needs for reuse, so age cannot be what holds the
  // geometry back.
  frames(6);
  ASSERT_TRUE(video_.driver.BeginFrame());
  mgr_.SetCamera(frame_);
  EXPECT_NE(mgr_.DrawRecords()[0].geometry, first);
  video_.driver.EndFrame();
  EXPECT_EQ(video_.driver.geometriesMade, 2u);
  // Once the jobs are done it is handed out again.
  first->AddUse(false);
  frames(4);
  ASSERT_TRUE(video_.driver.BeginFrame());
  mgr_.SetCamera(frame_);
  EXPECT_EQ(mgr_.DrawRecords()[0].geometry, first);
  video_.driver.EndFrame();
  EXPECT_EQ(video_.driver.geometriesMade, 2u);
}

}  // namespace

namespace {

TEST(ParticleDriverListener, DriverResetPurgesTheGeometryAndTheManagerSignsOff) {
  testkit::FakeVideo video;
  {
    ps::ParticleMgr mgr;
    ASSERT_EQ(video.driver.GetInitListeners().size(), 1u);
    auto s = std::make_shared<ps::ParticleSystem>();
    auto def = std::make_shared<ps::EmitterDef>();
    // Keys and rectangles are parallel tables, and four keys of 64 ms each match the lifetime of
    // 256.
    def->keys.resize(4);
    def->rects.resize(4);
    def->lifetime = 256;
    def->farDistance = 100.0f;
    auto e = std::make_shared<ps::Emitter>(s.get(), def);
    e->SetSpawner(std::make_unique<ps::Box>());
    ps::Particle p;
    p.lifetime = 256;
    p.position = {0, 5, 0};
    e->particles.push_back(p);
    s->emitters.push_back(e);
    // The system was never loaded through the manager; activating it is enough to have it drawn.
    s->SetActive(true);
    ps::CameraFrame frame;
    frame.forward = {0, 1, 0};
    frame.right = {1, 0, 0};
    mgr.SetCamera(frame);
    EXPECT_EQ(mgr.Counters().drawnParticles, 1u);
    EXPECT_EQ(mgr.RecordCount(), 0u) << "a material without technique gets no record";
    // The list keeps its 100 slots whatever the view used, so RecordCount is the number to go by.
    EXPECT_EQ(mgr.DrawRecords().size(), 100u);
    // Initialising the driver's resources notifies its listeners, and the manager answers by
    // purging its geometries and records.
    video.driver.InitResources();
    EXPECT_TRUE(mgr.DrawRecords().empty());
    s->SetActive(false);
  }
  EXPECT_TRUE(video.driver.GetInitListeners().empty());
}

}  // namespace
