// Physics shapes: the Bullet shapes built from collision definitions, checked against what Bullet
// itself reports (bounds from getAabb, materials from the multimaterial mesh, contacts from a
// stepped world).
#include "Physics/PhysicsShape.h"

#include <gtest/gtest.h>

#include <LinearMath/btScalar.h>
#include <BulletCollision/CollisionShapes/btMaterial.h>
#include <BulletCollision/CollisionShapes/btMultimaterialTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "PhysicsFixture.h"
#include "testkit/LogCapture.h"

namespace {

using physics_test::Box;
using physics_test::DefOf;
using physics_test::Ground;
using physics_test::PhysicsScene;
using physics_test::Sphere;

// The box Bullet gives the shape at the identity transform.
void BulletBounds(const PhysicsShape& shape, btVector3& min, btVector3& max) {
  // A null shape ends just this helper and leaves min and max unwritten. ASSERT macros need a void
  // function, which is why the bounds come back through references.
  ASSERT_NE(shape.GetCollisionShape(), nullptr);
  shape.GetCollisionShape()->getAabb(btTransform::getIdentity(), min, max);
}

// Compares the bounds axis by axis with an absolute tolerance, so a failure names the corner and
// the axis that differ.
void ExpectBounds(const PhysicsShape& shape, btVector3 min, btVector3 max, float tolerance) {
  btVector3 gotMin, gotMax;
  BulletBounds(shape, gotMin, gotMax);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(gotMin[i], min[i], tolerance) << "min " << i;
    EXPECT_NEAR(gotMax[i], max[i], tolerance) << "max " << i;
  }
}

TEST(PhysicsShape, ABoxAtTheOriginIsTheRootAndElsewhereACompoundOfOne) {
  PhysicsShape centred(DefOf(*Box(2, 4, 6)));
  centred.BuildCollisionShape();
  btCollisionShape* root = centred.GetCollisionShape();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getShapeType(), BOX_SHAPE_PROXYTYPE);
  // The user pointer leads from a Bullet shape back to its PhysicsShape, so it has to sit on the
  // root, whether that is the bare box or the compound below.
  EXPECT_EQ(root->getUserPointer(), &centred);
  ExpectBounds(centred, btVector3(-1, -2, -3), btVector3(1, 2, 3), 1e-4f);

  // A bare box has no place for an offset, so the compound's child transform carries it. With a
  // half length of 2 around y = 1 the bounds run from -1 to 3.
  PhysicsShape moved(DefOf(*Box(2, 4, 6, {0, 1, 0})));
  moved.BuildCollisionShape();
  root = moved.GetCollisionShape();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
  EXPECT_EQ(static_cast<btCompoundShape*>(root)->getNumChildShapes(), 1);
  EXPECT_EQ(root->getUserPointer(), &moved);
  ExpectBounds(moved, btVector3(-1, -1, -3), btVector3(1, 3, 3), 1e-4f);

  // An unrotated child: a rotated one goes into a compound too, turned as the engine turns it.
  auto turned = Box(2, 4, 6);
  // Equal z and w parts make a quarter turn about z, which swaps the half sizes 1 and 2 on x and y
  // while z keeps 3. The box is still at the origin, so the rotation alone calls for the compound.
  turned->rotation[2] = std::sqrt(0.5f), turned->rotation[3] = std::sqrt(0.5f);
  PhysicsShape rotated(DefOf(*turned));
  rotated.BuildCollisionShape();
  ASSERT_EQ(rotated.GetCollisionShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
  ExpectBounds(rotated, btVector3(-2, -1, -3), btVector3(2, 1, 3), 1e-4f);
}

TEST(PhysicsShape, NoShapesGiveNoCollisionShape) {
  // The braces matter: with parentheses this line would declare a function instead of an object.
  PhysicsShape empty{CollisionDef()};
  empty.BuildCollisionShape();
  EXPECT_EQ(empty.GetCollisionShape(), nullptr);
}

TEST(PhysicsShape, SizesAndScalingAsBulletReportsThem) {
  auto scaled = Box(2, 2, 2);
  scaled->scale[0] = 2;
  auto capsule = std::make_unique<CapsuleShapeDef>();
  capsule->radius = 0.5f, capsule->height = 1;
  auto cylinder = std::make_unique<CylinderShapeDef>();
  cylinder->radius = 0.5f, cylinder->height = 3;
  auto sphere = Sphere(1.5f);
  struct Case {
    const char* what;
    // A reference, so the definitions above must outlive the table.
    const ShapeDef& shape;
    btVector3 half;
  };
  // Half sizes follow from the definitions: the box is 2 * 2 / 2 = 2 along x, and the capsule
  // reaches 1 / 2 + 0.5 = 1 along z because its height leaves out the round caps. Capsule and
  // cylinder both stand along z.
  const Case cases[] = {
      {"box 2 x 2 x 2 scaled (2, 1, 1)", *scaled, btVector3(2, 1, 1)},
      {"capsule radius 0.5 height 1", *capsule, btVector3(0.5f, 0.5f, 1)},
      {"cylinder radius 0.5 height 3", *cylinder, btVector3(0.5f, 0.5f, 1.5f)},
      {"sphere radius 1.5", *sphere, btVector3(1.5f, 1.5f, 1.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsShape shape(DefOf(c.shape));
    shape.BuildCollisionShape();
    ExpectBounds(shape, -c.half, c.half, 1e-4f);
  }
}

TEST(PhysicsShape, AConvexHullIsRebuiltByBulletsHullSimplifier) {
  auto hull = std::make_unique<ConvexHullShapeDef>();
  // A cube's corners plus points inside it and on its faces.
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) hull->points.push_back({x, y, z});
  hull->points.push_back({0, 0, 0});
  hull->points.push_back({0.5f, 0.2f, -0.3f});
  hull->points.push_back({1, 0, 0});
  PhysicsShape shape(DefOf(*hull));
  shape.BuildCollisionShape();
  ASSERT_EQ(shape.GetCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
  // The simplifier samples the support points with the hull's margin and the new hull adds its
  // own: the cube grows by a few margins at most.
  const float margin = shape.GetCollisionShape()->getMargin();
  btVector3 min, max;
  BulletBounds(shape, min, max);
  for (int i = 0; i < 3; ++i) {
    // The limits work as a pair: the hull may grow by up to three margins but must never shrink
    // inside the cube. A margin of 0.04 would allow a maximum from 1 to 1.12.
    EXPECT_LE(max[i], 1 + 3 * margin);
    EXPECT_GE(max[i], 1.0f);
    EXPECT_GE(min[i], -1 - 3 * margin);
    EXPECT_LE(min[i], -1.0f);
  }
}

TEST(PhysicsShape, HullsTheSimplifierCannotTakeStayAsGiven) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<Point3> points;
  };
  // Apart from the infinite coordinate, these sets enclose no volume. The turned plane is x - y +
  // z = 0, for instance 2 - 3 + 1, so no coordinate is constant and comparing extents per axis
  // would not reveal that it is flat.
  const Case cases[] = {
      {"a point that is not finite", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, inf}}},
      // Bullet's simplifier crashes on this flat quad.
      {"points in one plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 999, 0}}},
      {"points in a turned plane", {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {2, 3, 1}, {5, 5, 0}}},
      {"points on a line", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-3, -3, -3}}},
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hull = std::make_unique<ConvexHullShapeDef>();
    hull->points = c.points;
    PhysicsShape shape(DefOf(*hull));
    shape.BuildCollisionShape();
    ASSERT_NE(shape.GetCollisionShape(), nullptr);
    // An unchanged point count shows that the input points were used directly, even those a
    // simplified hull would drop, such as (1, 1, 1) between its neighbours on the line.
    EXPECT_EQ(static_cast<const btConvexHullShape*>(shape.GetCollisionShape())->getNumPoints(),
              static_cast<int>(c.points.size()));
  }
}

TEST(PhysicsShape, TrianglesAreCountedFromTheIndicesDividedByThree) {
  // All three counts give 3 triangles; the one or two indices left over at 10 and 11 are ignored.
  for (int count : {9, 10, 11}) {
    SCOPED_TRACE(count);
    auto mesh = std::make_unique<MeshShapeDef>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Cycling through four vertices gives (0, 1, 2), (3, 0, 1) and (2, 3, 0). Each has three
    // distinct corners that are not in line, so none is dropped for zero area and the count
    // depends on the division alone.
    for (int i = 0; i < count; ++i) mesh->indices.push_back(i % 4);
    PhysicsShape shape(DefOf(*mesh));
    shape.BuildCollisionShape();
    ASSERT_NE(shape.GetCollisionShape(), nullptr);
    // Without material tables the mesh is a plain triangle mesh, not the multimaterial kind.
    ASSERT_EQ(shape.GetCollisionShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
    auto* bvh = static_cast<btBvhTriangleMeshShape*>(shape.GetCollisionShape());
    auto* array = static_cast<btTriangleIndexVertexArray*>(bvh->getMeshInterface());
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_numTriangles, 3);
    EXPECT_NE(bvh->getTriangleInfoMap(), nullptr);
  }
}

TEST(PhysicsShape, MeshIndicesOutsideTheirArraysLeaveTheMeshOut) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> indices;
    std::vector<std::uint32_t> materialIds;
    std::vector<std::uint8_t> triangleMaterials;
  };
  // Three vertices allow indices 0 to 2, and two material ids allow entries 0 and 1, so 3 and 2
  // are the first values past the end. The last case has two triangles but a material entry for
  // just one.
  const Case cases[] = {
      {"vertex index of V", {0, 1, 3}, {}, {}},
      {"negative vertex index", {0, -1, 2}, {}, {}},
      {"material index of M", {0, 1, 2, 0, 2, 1}, {5, 6}, {1, 2}},
      {"fewer triangle materials than triangles", {0, 1, 2, 0, 2, 1}, {5, 6}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = std::make_unique<MeshShapeDef>();
    mesh->name = "bad";
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->indices = c.indices;
    mesh->materialIds = c.materialIds;
    mesh->triangleMaterials = c.triangleMaterials;
    testkit::LogCapture log;
    PhysicsShape alone(DefOf(*mesh));
    alone.BuildCollisionShape();
    // One bad index discards the whole mesh, including a valid triangle beside it, and with no
    // other shape nothing is left to build.
    EXPECT_EQ(alone.GetCollisionShape(), nullptr);
    EXPECT_TRUE(log.Contains("[PhysicsShape] mesh 'bad' left out"));

    // Beside a box the box alone remains (here the root itself).
    CollisionDef def = DefOf(*Box(1, 1, 1));
    def.AddShape(*mesh);
    PhysicsShape mixed(def);
    mixed.BuildCollisionShape();
    ASSERT_NE(mixed.GetCollisionShape(), nullptr);
    EXPECT_EQ(mixed.GetCollisionShape()->getShapeType(), BOX_SHAPE_PROXYTYPE);
  }
}

// The triangles of a multimaterial mesh as Bullet holds them: the count and each one's material id.
std::vector<int> MaterialsBulletHolds(const PhysicsShape& shape) {
  std::vector<int> ids;
  if (!shape.GetCollisionShape() ||
      shape.GetCollisionShape()->getShapeType() != MULTIMATERIAL_TRIANGLE_MESH_PROXYTYPE) {
    // ADD_FAILURE records the failure without returning, which ASSERT macros cannot do in a
    // function that returns a value. The empty list then fails the caller's comparison too.
    ADD_FAILURE() << "not a multimaterial mesh";
    return ids;
  }
  auto* multi = static_cast<btMultimaterialTriangleMeshShape*>(shape.GetCollisionShape());
  auto* array = static_cast<btTriangleIndexVertexArray*>(multi->getMeshInterface());
  for (int t = 0; t < array->getIndexedMeshArray()[0].m_numTriangles; ++t) {
    // The definition's material id travels in the first pad slot of the Bullet material. Part 0 is
    // the one part read here.
    ids.push_back(multi->getMaterialProperties(0, t)->pad[0]);
  }
  return ids;
}

TEST(PhysicsShape, TrianglesOfZeroAreaNeverReachBullet) {
  // Coincident corners, as a list sized with zeros gives them, and corners on one line.
  auto flat = std::make_unique<MeshShapeDef>();
  flat->name = "flat";
  flat->vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  for (int t = 0; t < 20000; ++t) {
    const bool inLine = t % 2 != 0;
    // Even triangles are (0, 0, 0), a single point; odd ones are (0, 1, 2), three distinct corners
    // on the line x = y = z. Testing for repeated indices alone would miss the second kind.
    flat->indices.insert(flat->indices.end(), {0, inLine ? 1 : 0, inLine ? 2 : 0});
  }
  {
    testkit::LogCapture log;
    PhysicsShape shape(DefOf(*flat));
    shape.BuildCollisionShape();
    EXPECT_EQ(shape.GetCollisionShape(), nullptr);
    EXPECT_TRUE(log.Contains("[PhysicsShape] mesh 'flat': 20000 triangles of zero area left out"));
  }

  // Two real triangles among them keep their materials; the others take theirs with them.
  auto mixed = flat->Clone();
  auto& mesh = static_cast<MeshShapeDef&>(*mixed);
  mesh.vertices.insert(mesh.vertices.end(), {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  mesh.materialIds = {100, 200, 300};
  mesh.triangleMaterials.assign(20000, 1);
  // Three indices per triangle put the new one at position 7, and the material goes in at 7 as
  // well. The two lists run in parallel, so they must be changed together.
  mesh.indices.insert(mesh.indices.begin() + 3 * 7, {3, 4, 5});
  mesh.triangleMaterials.insert(mesh.triangleMaterials.begin() + 7, 2);
  mesh.indices.insert(mesh.indices.end(), {5, 4, 3});
  mesh.triangleMaterials.push_back(0);
  testkit::LogCapture log;
  PhysicsShape shape(DefOf(mesh));
  shape.BuildCollisionShape();
  // The real triangles have entries 2 and 0, hence 300 and 100. Every dropped triangle has entry
  // 1, so a 200 here would mean that materials had slipped against their triangles.
  EXPECT_EQ(MaterialsBulletHolds(shape), (std::vector<int>{300, 100}));
  EXPECT_TRUE(log.Contains("20000 triangles of zero area left out"));
  // The definition keeps every triangle.
  EXPECT_EQ(static_cast<const MeshShapeDef&>(*shape.GetDefinition().shapes[0]).indices.size(), 3u * 20002);
}

TEST(PhysicsShape, BulletReadsEachTrianglesMaterialFromTheTable) {
  auto mesh = std::make_unique<MeshShapeDef>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {2, 0, 1}};
  mesh->indices = {0, 2, 1, 1, 2, 3, 1, 3, 4, 4, 3, 5};
  mesh->materialIds = {100, 200, 300};
  // Each entry is a position in materialIds, not an id: 2, 0, 1, 2 reads as 300, 100, 200, 300.
  mesh->triangleMaterials = {2, 0, 1, 2};
  PhysicsShape shape(DefOf(*mesh, 77));
  shape.BuildCollisionShape();
  ASSERT_NE(shape.GetCollisionShape(), nullptr);
  ASSERT_EQ(shape.GetCollisionShape()->getShapeType(), MULTIMATERIAL_TRIANGLE_MESH_PROXYTYPE);
  auto* multi = static_cast<btMultimaterialTriangleMeshShape*>(shape.GetCollisionShape());
  const int expected[] = {300, 100, 200, 300};
  for (int t = 0; t < 4; ++t) {
    const btMaterial* material = multi->getMaterialProperties(0, t);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->pad[0], expected[t]) << "triangle " << t;
    EXPECT_EQ(material->m_friction, 0.0f);
    EXPECT_EQ(material->m_restitution, 0.0f);
  }
  // Contacts and rays report the definition's id, whatever the part and triangle.
  EXPECT_EQ(shape.GetMaterialId(5, 17), 77u);
  EXPECT_EQ(shape.GetMaterialId(-1, -1), 77u);
}

class PhysicsShapeWorld : public PhysicsScene {};

TEST_F(PhysicsShapeWorld, ASphereComesToRestOnAMultimaterialMesh) {
  auto ground = Ground(10);
  ground->materialIds = {4, 5};
  ground->triangleMaterials = {1, 0};
  Body(manager_.CreateShape(DefOf(*ground)), PhysicsBody::kStatic, 0, {0, 0, 0});
  // The two ground triangles meet along x = z, so the ball lands right on their shared edge.
  // Checking x afterwards shows that the edge does not push it sideways.
  PhysicsBody* ball = DynamicSphere(0.5f, {1, 3, 1});
  // 240 steps of 1/60 are four seconds, enough to fall from 3 and settle with the centre one
  // radius above the ground.
  Run(240);
  const Point3 at = PositionOf(ball);
  EXPECT_NEAR(at[1], 0.5f, 0.05f);
  EXPECT_NEAR(at[0], 1.0f, 0.05f);
  float v[3];
  ball->GetLinearVelocity(v);
  EXPECT_NEAR(v[1], 0.0f, 0.05f);
}

TEST_F(PhysicsShapeWorld, AMeshWithTrianglesOfZeroAreaCollidesAsItsRealTrianglesAlone) {
  // A ball and a box dropped on the ground, positions after two seconds.
  auto run = [&](const MeshShapeDef& ground) {
    Body(manager_.CreateShape(DefOf(ground)), PhysicsBody::kStatic, 0, {0, 0, 0});
    PhysicsBody* ball = DynamicSphere(0.5f, {1, 3, 1});
    PhysicsBody* box = Body(Shape(*Box(1, 1, 1)), PhysicsBody::kDynamic, 1, {-2, 2, -1.5f});
    Run(120);
    const std::array<Point3, 2> at = {PositionOf(ball), PositionOf(box)};
    // The second run must start from an empty world, or the first ground and bodies would take
    // part in it. world_ has to be fetched again because Body and Run use it and the old world is
    // gone.
    manager_.DestroyAll();
    manager_.DestroyWorld();
    world_ = manager_.GetWorld();
    return at;
  };
  auto ground = Ground(10);
  const auto alone = run(*ground);
  // Degenerate triangles on the ground and standing up where both bodies fall.
  ground->vertices.insert(ground->vertices.end(), {{1, 0, 1}, {1, 2, 1}, {1, 4, 1}, {-2, 0, -1.5f}, {-2, 3, -1.5f}});
  // The new vertices are 4 to 8. The list holds upright lines through both landing places, a
  // repeated corner and a single point; the closing (0, 2, 4) lies flat along the ground's
  // diagonal. Inserting in front also moves the real triangles from positions 0 and 1 to 3 and 4.
  ground->indices.insert(ground->indices.begin(), {4, 5, 6, 7, 8, 7, 4, 4, 4});
  ground->indices.insert(ground->indices.end(), {6, 5, 4, 0, 2, 4});
  const auto mixed = run(*ground);
  EXPECT_NEAR(alone[0][1], 0.5f, 0.05f);
  EXPECT_NEAR(alone[1][1], 0.5f, 0.05f);
  for (int body = 0; body < 2; ++body) {
    // Exact equality is intended: once the flat triangles are gone, both runs give Bullet the same
    // triangles in the same order, so the same steps must produce identical floats.
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(mixed[body][axis], alone[body][axis]) << body << " " << axis;
  }
}

TEST_F(PhysicsShapeWorld, TheShapeKeepsItsOwnCopyOfTheDefinition) {
  CollisionDef def = DefOf(*Box(2, 2, 2), 12);
  PhysicsShape* shape = manager_.CreateShape(def);
  // Changes the caller's shape object in place before the list is cleared, so a copy that merely
  // shared its shapes would show a width of 50.
  static_cast<BoxShapeDef&>(*def.shapes[0]).width = 50;
  def.materialId = 13;
  def.shapes.clear();
  const CollisionDef& copy = shape->GetDefinition();
  ASSERT_EQ(copy.shapes.size(), 1u);
  EXPECT_EQ(static_cast<const BoxShapeDef&>(*copy.shapes[0]).width, 2.0f);
  EXPECT_EQ(copy.materialId, 12u);
  EXPECT_EQ(copy.bounds, Aabb(-1, -1, -1, 1, 1, 1));
  // CreateShape has already built the Bullet shape, so unlike the tests that construct a
  // PhysicsShape themselves, no BuildCollisionShape call is needed.
  EXPECT_EQ(shape->GetCollisionShape()->getUserPointer(), shape);
}

}  // namespace
