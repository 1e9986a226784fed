// Collision mesh files and their per-level loader: the layout, the cache, and damaged files (run
// under AddressSanitizer, so a read past the data fails the test).
#include "Physics/CollisionMeshLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "stream/MemoryStream.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LittleEndian.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

namespace {

// Both suites lean on these exact values. The coordinates give each axis its own extent, so
// mixed-up axes show in the bounds. No triangle's material equals the triangle's own number (2, 0,
// 1, 1), so a loader that stored the position instead would be caught. The extra block has two
// entries, so files can also be cut inside it.
testkit::CollisionMeshSpec Tetrahedron() {
  testkit::CollisionMeshSpec spec;
  spec.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {-1, 0, 4}};
  spec.materials = {{"grass", 10}, {"mud", 20}, {"rock", 30}};
  spec.triangles = {{0, 1, 2, 2}, {0, 2, 3, 0}, {0, 3, 1, 1}, {1, 3, 2, 1}};
  spec.extraCount = 2;
  return spec;
}

// Loads bytes held in memory as a mesh of the given name.
std::unique_ptr<CollisionMesh> LoadBytes(const std::string& bytes, bool& ok) {
  auto mesh = std::make_unique<CollisionMesh>("mesh.col");
  // Callers pass temporaries, which live only until this call returns. Load therefore has to
  // finish in here, and the tests later ask the stream no more than whether it is open.
  mesh->AttachSource(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  // The result travels apart from the mesh, so a test can still look at what a refused load left
  // behind.
  ok = mesh->Load();
  return mesh;
}

TEST(CollisionMesh, ReadsEveryFieldAndSkipsTheExtraBlock) {
  bool ok = false;
  const auto mesh = LoadBytes(testkit::WriteCollisionMesh(Tetrahedron()), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_EQ(mesh->vertices[3], (Point3{-1, 0, 4}));
  ASSERT_EQ(mesh->materialNames.size(), 3u);
  EXPECT_EQ(mesh->materialNames[1], kiv::String("mud"));
  EXPECT_EQ(mesh->materialIds, (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(mesh->triangleCount, 4u);
  // Indices are flat, three to a triangle: triangle 3 is {1, 3, 2} and fills entries 9 to 11.
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}));
  EXPECT_EQ(mesh->triangleMaterials, (std::vector<std::uint8_t>{2, 0, 1, 1}));
  // The minimum x comes from the fourth vertex, the maxima 2, 3 and 4 from the second, third and
  // fourth.
  EXPECT_EQ(mesh->bounds, Aabb(-1, 0, 0, 2, 3, 4));
  // The stream is left closed.
  EXPECT_FALSE(mesh->source->IsOpen());
}

TEST(CollisionMesh, WithoutMaterialsTheTriangleCountFollowsTheMaterialCount) {
  testkit::CollisionMeshSpec spec;
  spec.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Without materials the per-triangle byte is never used, whatever it holds.
  spec.triangles = {{0, 1, 2, 7}};
  const std::string bytes = testkit::WriteCollisionMesh(spec);
  // The layout gives the byte offset of each field in the file written for this spec.
  const auto layout = testkit::CollisionMeshLayoutOf(spec);
  EXPECT_EQ(bytes[layout.materialCount], 0);
  // The material count takes a single byte, and with no materials nothing stands between it and
  // the triangle count.
  EXPECT_EQ(layout.triangleCount, layout.materialCount + 1);
  EXPECT_EQ(testkit::Get32(bytes, layout.triangleCount), 1u);
  bool ok = false;
  const auto mesh = LoadBytes(bytes, ok);
  // The 7 does not get the file refused, although with three materials an index of 3 already does.
  ASSERT_TRUE(ok);
  EXPECT_TRUE(mesh->materialIds.empty());
  EXPECT_TRUE(mesh->materialNames.empty());
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // A clone carries no material ids, so its shape is built without materials.
  EXPECT_TRUE(mesh->Clone()->materialIds.empty());
}

TEST(CollisionMesh, DamagedFilesAreRefusedWithALogLine) {
  const testkit::CollisionMeshSpec good = Tetrahedron();
  const std::string bytes = testkit::WriteCollisionMesh(good);
  const auto layout = testkit::CollisionMeshLayoutOf(good);
  // If layout and writer disagreed, the patches below would hit the wrong bytes and prove nothing.
  ASSERT_EQ(bytes.size(), layout.end);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Every cut short of the extra block's end (the version alone is a wrong-version file, silent).
  for (std::size_t size = 4; size < bytes.size(); ++size) cases.push_back({"cut", bytes.substr(0, size)});
  // Patches a copy and leaves the size alone, so the count promises data that the file does not
  // have.
  auto lying = [&](std::size_t at, std::uint32_t value) {
    std::string b = bytes;
    testkit::Set32(b, at, value);
    return b;
  };
  // 0x40000000 times 12, the size of three floats, is a multiple of 2^32, so a size computed in 32
  // bits would come out as 0 and seem to fit.
  cases.push_back({"vertex count past the end", lying(layout.vertexCount, 0x40000000)});
  cases.push_back({"vertex count of all ones", lying(layout.vertexCount, 0xFFFFFFFF)});
  cases.push_back({"triangle count past the end", lying(layout.triangleCount, 0x30000000)});
  // The block holds two entries, so 3 is the smallest count that lies.
  cases.push_back({"extra count past the end", lying(layout.extraCount, 3)});
  cases.push_back({"extra count of all ones", lying(layout.extraCount, 0xFFFFFFFF)});
  {
    std::string b = bytes;
    b[layout.materialCount] = 100;  // a hundred names that are not there
    cases.push_back({"material count past the end", b});
  }
  {
    testkit::CollisionMeshSpec spec = good;
    // Valid indices are 0 to 3, so 4 is the first one outside.
    spec.triangles[3].c = 4;  // V = 4
    cases.push_back({"vertex index of V", testkit::WriteCollisionMesh(spec)});
    spec.triangles[3].c = 0xFFFF;
    cases.push_back({"vertex index of 65535", testkit::WriteCollisionMesh(spec)});
  }
  {
    testkit::CollisionMeshSpec spec = good;
    // Valid materials are 0 to 2; the byte has to be below the material count.
    spec.triangles[1].material = 3;  // M = 3
    cases.push_back({"material index of M", testkit::WriteCollisionMesh(spec)});
  }
  for (const Case& c : cases) {
    // The cuts all share one name, so the byte count tells which of them failed.
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
    // Made anew for each case, so a line logged by an earlier case cannot satisfy this one.
    testkit::LogCapture log;
    bool ok = true;
    const auto mesh = LoadBytes(c.bytes, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains("ERROR: damaged collision mesh 'mesh.col'"));
    // Damage in the extra block comes to light late, yet the lists must be empty then too: a
    // refused mesh is never left half filled.
    EXPECT_TRUE(mesh->vertices.empty());
    EXPECT_TRUE(mesh->indices.empty());
    EXPECT_FALSE(mesh->source->IsOpen());
  }
}

TEST(CollisionMesh, RemapMaterialNeedsBothTheNameAndTheId) {
  bool ok = false;
  const auto mesh = LoadBytes(testkit::WriteCollisionMesh(Tetrahedron()), ok);
  ASSERT_TRUE(ok);
  // The name is there but the id 99 is not, so neither list may change.
  mesh->RemapMaterial("mud", 99, "swamp", 5);
  EXPECT_EQ(mesh->materialNames[1], kiv::String("mud"));
  EXPECT_EQ(mesh->materialIds, (std::vector<std::uint32_t>{10, 20, 30}));
  mesh->RemapMaterial("lava", 20, "swamp", 5);
  EXPECT_EQ(mesh->materialIds, (std::vector<std::uint32_t>{10, 20, 30}));
  // Name and id are found independently.
  mesh->RemapMaterial("mud", 30, "swamp", 5);
  // The name sat in slot 1 and the id in slot 2, so "swamp" now stands beside id 20, and "rock"
  // beside id 5.
  EXPECT_EQ(mesh->materialNames[1], kiv::String("swamp"));
  EXPECT_EQ(mesh->materialIds, (std::vector<std::uint32_t>{10, 20, 5}));
}

TEST(CollisionMesh, CloneCopiesTheListsWithTheBaseDefaults) {
  bool ok = false;
  const auto mesh = LoadBytes(testkit::WriteCollisionMesh(Tetrahedron()), ok);
  ASSERT_TRUE(ok);
  const auto clone = mesh->Clone();
  EXPECT_EQ(clone->GetKind(), ShapeDef::kMesh);
  // Name, rotation and scale do not come from the mesh: the clone has no name, the identity
  // rotation and a scale of one.
  EXPECT_TRUE(clone->name.IsEmpty());
  EXPECT_EQ(clone->rotation[3], 1.0f);
  EXPECT_EQ(clone->scale[0], 1.0f);
  EXPECT_EQ(clone->vertices, mesh->vertices);
  // The clone holds signed indices where the mesh has unsigned ones, so the two lists cannot be
  // compared directly.
  EXPECT_EQ(clone->indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}));
  EXPECT_EQ(clone->materialIds, mesh->materialIds);
  EXPECT_EQ(clone->triangleMaterials, mesh->triangleMaterials);
}

// Each test gets a new loader with an empty cache. As a member of the derived class, it is
// destroyed before the mounted directory.
class CollisionMeshLoaderTest : public testkit::MountedDirTest {
 protected:
  CollisionMeshLoader loader_;
};

TEST_F(CollisionMeshLoaderTest, TwoLoadsShareOneMeshUntilBothAreReleased) {
  // Constructing a loader is enough to make it the instance.
  EXPECT_EQ(CollisionMeshLoader::Instance(), &loader_);
  File("ground.col", testkit::WriteCollisionMesh(Tetrahedron()));
  CollisionMesh* first = loader_.Load("ground.col");
  ASSERT_NE(first, nullptr);
  // Read once: a changed file does not change the cached mesh.
  File("ground.col", "");
  // Names match whatever their case, so this finds the cached mesh.
  CollisionMesh* second = loader_.Load("GROUND.col");
  EXPECT_EQ(second, first);
  EXPECT_EQ(loader_.OutstandingCount(), 2u);
  loader_.Release(first);
  EXPECT_EQ(loader_.OutstandingCount(), 1u);
  loader_.Release(second);
  EXPECT_EQ(loader_.OutstandingCount(), 0u);
  // A release too many must leave the count at zero, not wrap it round.
  loader_.Release(second);
  EXPECT_EQ(loader_.OutstandingCount(), 0u);
  // Cached after every release.
  EXPECT_EQ(loader_.Load("ground.col"), first);
  loader_.Release(first);
}

// A user that renamed a mesh's materials unloads it: its outstanding loads go with it, and the next
// load reads the file as it is now.
TEST_F(CollisionMeshLoaderTest, AnUnloadedMeshIsReadAfreshByTheNextLoad) {
  File("ground.col", testkit::WriteCollisionMesh(Tetrahedron()));
  CollisionMesh* mesh = loader_.Load("ground.col");
  ASSERT_NE(mesh, nullptr);
  // A second outstanding load, so that the single Unload below has two to drop.
  ASSERT_NE(loader_.Load("ground.col"), nullptr);
  mesh->RemapMaterial("grass", 10, "lawn", 11);
  loader_.Unload(mesh);
  EXPECT_FALSE(loader_.IsCached("ground.col"));
  EXPECT_EQ(loader_.OutstandingCount(), 0u);
  CollisionMesh* fresh = loader_.Load("ground.col");
  ASSERT_NE(fresh, nullptr);
  // The contents are compared, not the pointers, because a new mesh may land at the old one's
  // address.
  EXPECT_EQ(fresh->materialNames[0], kiv::String("grass"));
  EXPECT_EQ(fresh->materialIds[0], 10u);
  loader_.Release(fresh);
  // Null and meshes the loader does not hold change nothing.
  loader_.Unload(nullptr);
  // This mesh lives on the stack, so Unload must check that it holds a mesh before it frees
  // anything.
  CollisionMesh stranger("stranger.col");
  loader_.Unload(&stranger);
  EXPECT_TRUE(loader_.IsCached("ground.col"));
}

TEST_F(CollisionMeshLoaderTest, AWrongVersionIsNotCachedAndIsReadAgain) {
  testkit::CollisionMeshSpec spec = Tetrahedron();
  spec.version = 101;
  File("cave.col", testkit::WriteCollisionMesh(spec));
  testkit::LogCapture log;
  EXPECT_EQ(loader_.Load("cave.col"), nullptr);
  EXPECT_FALSE(loader_.IsCached("cave.col"));
  EXPECT_EQ(loader_.OutstandingCount(), 0u);
  // A wrong version fails silently, unlike damage.
  EXPECT_TRUE(log.Lines().empty());
  File("cave.col", testkit::WriteCollisionMesh(Tetrahedron()));
  CollisionMesh* mesh = loader_.Load("cave.col");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->triangleCount, 4u);
  loader_.Release(mesh);
}

TEST_F(CollisionMeshLoaderTest, AMissingFileIsLoggedOnceAndRememberedAsMissing) {
  testkit::LogCapture log;
  EXPECT_EQ(loader_.Load("nowhere.col"), nullptr);
  // Cached here means that the name is remembered; there is no mesh behind it.
  EXPECT_TRUE(loader_.IsCached("nowhere.col"));
  // Remembered for the rest of the level load, even once the file appears.
  File("nowhere.col", testkit::WriteCollisionMesh(Tetrahedron()));
  EXPECT_EQ(loader_.Load("nowhere.col"), nullptr);
  // One line for two loads: the second did not try the file again.
  EXPECT_EQ(log.Count("ERROR: invalid stream"), 1u);
  EXPECT_EQ(loader_.OutstandingCount(), 0u);
}

TEST_F(CollisionMeshLoaderTest, ADamagedFileIsNotCached) {
  std::string bytes = testkit::WriteCollisionMesh(Tetrahedron());
  // Only the last byte of the extra block is gone, which the mesh does not even keep, and still
  // the file is refused.
  File("bad.col", bytes.substr(0, bytes.size() - 1));
  testkit::LogCapture log;
  EXPECT_EQ(loader_.Load("bad.col"), nullptr);
  EXPECT_FALSE(loader_.IsCached("bad.col"));
  EXPECT_TRUE(log.Contains("damaged collision mesh 'bad.col'"));
}

TEST(CollisionMeshLoader, TheInstanceGoesWithTheLoader) {
  { CollisionMeshLoader loader; }
  // The destructor has to clear the pointer, or Instance would hand out a dead loader.
  EXPECT_EQ(CollisionMeshLoader::Instance(), nullptr);
}

}  // namespace
