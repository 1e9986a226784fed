// Collision definitions: the XML reader, local bounds, prefix extraction and the per-level cache.
#include "Physics/CollisionDef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsShape.h"
#include "stream/MemoryStream.h"
#include "testkit/CollisionMeshWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"

namespace {

// Bounds that went through a rotation or scale carry rounding errors, so the corners are compared
// within a tolerance instead of exactly.
void ExpectBox(const Aabb& box, Aabb expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(box.min[i], expected.min[i], tolerance) << "min " << i;
    EXPECT_NEAR(box.max[i], expected.max[i], tolerance) << "max " << i;
  }
}

// Reads XML text the way a file would be read.
bool ReadText(CollisionDef& def, const std::string& xml) {
  // The name given to Read is the one that log lines quote, which lets tests look for 'text.xml'.
  kiv::MemoryStream stream(xml.data(), static_cast<std::uint32_t>(xml.size()));
  return def.Read(stream, "text.xml");
}

class CollisionDefFiles : public testkit::MountedDirTest {};

// Without a shape there is nothing to enclose, so the bounds remain the box from -1 to 1 and the
// material id remains 0.
TEST_F(CollisionDefFiles, ADefWithoutShapesLoadsWithTheUnitBounds) {
  File("empty.xml", "<def/>");
  CollisionDef def;
  ASSERT_TRUE(def.Load("empty.xml"));
  EXPECT_TRUE(def.shapes.empty());
  EXPECT_EQ(def.bounds, Aabb::Unit());
  EXPECT_EQ(def.materialId, 0u);
}

TEST_F(CollisionDefFiles, ASphereOffCentreGivesItsBoundsAndTheMaterial) {
  File("ball.xml",
       "<?xml version=\"1.0\"?>\n<def materialId=\"7\">\n"
       "  <shape type=\"sphere\" name=\"ball\" radius=\"2\" position=\"1 0 0\" scale=\"1 1 1\"/>\n</def>\n");
  CollisionDef def;
  ASSERT_TRUE(def.Load("ball.xml"));
  ASSERT_EQ(def.shapes.size(), 1u);
  EXPECT_EQ(def.shapes[0]->GetKind(), ShapeDef::kSphere);
  EXPECT_EQ(def.shapes[0]->name, kiv::String("ball"));
  EXPECT_EQ(def.materialId, 7u);
  // A radius of 2 around (1, 0, 0) spans x from -1 to 3 and the other axes from -2 to 2.
  ExpectBox(def.bounds, Aabb(-1, -2, -2, 3, 2, 2));
}

// Four ways to fail: no file, malformed XML, a root element other than def, and an empty file. The
// cache is asked twice for each name, so a failure stored by the first call would show in the
// second or in the final size.
TEST_F(CollisionDefFiles, MissingUnparsableOrDeflessFilesFailAndAreNotCached) {
  File("broken.xml", "<def><shape type=\"box\"</def>");
  File("other.xml", "<defs><shape type=\"box\" width=\"1\"/></defs>");
  File("empty.xml", "");
  CollisionDefCache cache;
  for (const char* name : {"absent.xml", "broken.xml", "other.xml", "empty.xml"}) {
    CollisionDef def;
    EXPECT_FALSE(def.Load(name)) << name;
    EXPECT_EQ(cache.Get(name), nullptr) << name;
    EXPECT_EQ(cache.Get(name), nullptr) << name;
  }
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(CollisionDefFiles, TheCacheTriesAFailedNameAgainAndKeepsALoadedOne) {
  CollisionDefCache cache;
  EXPECT_EQ(CollisionDefCache::Instance(), &cache);
  EXPECT_EQ(cache.Get("late.xml"), nullptr);
  EXPECT_EQ(cache.Get("late.xml"), nullptr);
  // Both misses went to the file system: once the file exists the next call finds it.
  File("late.xml", "<def materialId=\"3\"/>");
  CollisionDef* def = cache.Get("late.xml");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->materialId, 3u);
  // Cached: a changed file is not read again.
  File("late.xml", "<def materialId=\"4\"/>");
  // Names are looked up without regard to case, so this finds the entry made for late.xml and
  // returns the same object.
  EXPECT_EQ(cache.Get("LATE.xml"), def);
  EXPECT_EQ(def->materialId, 3u);
}

TEST_F(CollisionDefFiles, RemoveDestroysOnlyWhatTheCacheHolds) {
  File("a.xml", "<def materialId=\"1\"/>");
  File("b.xml", "<def materialId=\"2\"/>");
  CollisionDefCache cache;
  CollisionDef* a = cache.Get("a.xml");
  ASSERT_NE(cache.Get("b.xml"), nullptr);
  // This definition lives on the stack. Remove must recognise that the cache does not hold it and
  // refuse, because destroying it would be an error.
  CollisionDef outside;
  EXPECT_FALSE(cache.Remove(nullptr));
  EXPECT_FALSE(cache.Remove(&outside));
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_TRUE(cache.Remove(a));
  // The definition is destroyed by now, so the pointer is good for nothing but an address
  // comparison; Remove must not read through it.
  EXPECT_FALSE(cache.Remove(a));
  EXPECT_EQ(cache.Size(), 1u);
  // A removed name is loaded anew.
  EXPECT_NE(cache.Get("a.xml"), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.Size(), 0u);
}

// Instance answers null once the cache is destroyed, so code that runs later can test for it
// instead of meeting a dangling pointer.
TEST(CollisionDefCache, TheInstanceGoesWithTheCache) {
  { CollisionDefCache cache; }
  EXPECT_EQ(CollisionDefCache::Instance(), nullptr);
}

TEST(CollisionDefReader, ReadsEveryKindWithItsSizesAndPlacement) {
  CollisionDef def;
  ASSERT_TRUE(ReadText(def,
                       "<def>"
                       "<shape type=\"box\" name=\"b\" width=\"1\" length=\"2\" height=\"3\" position=\"1 2 3\""
                       " rotation=\"0 0 0.7071068 0.7071068\" scale=\"2 3 4\"/>"
                       "<shape type=\"capsule\" radius=\"0.5\" height=\"1\"/>"
                       "<shape type=\"cylinder\" radius=\"1.5\" height=\"4\"/>"
                       "<shape type=\"convex hull\"><vertices count=\"3\">1 2 3 4 5 6 7 8</vertices></shape>"
                       "<shape type=\"mesh\">"
                       "<vertices count=\"3\">0 0 0 1 0 0 0 1 0</vertices>"
                       "<indices count=\"3\">0 1 2</indices>"
                       "<materials count=\"2\">11 4000000000</materials>"
                       "<material_idxs count=\"2\">1 257</material_idxs>"
                       "</shape>"
                       "</def>"));
  ASSERT_EQ(def.shapes.size(), 5u);

  // Shapes keep the order of the document, and the casts below depend on that: a static_cast to
  // the wrong kind is not checked.
  const auto& box = static_cast<const BoxShapeDef&>(*def.shapes[0]);
  EXPECT_EQ(box.name, kiv::String("b"));
  EXPECT_EQ(box.width, 1.0f);
  EXPECT_EQ(box.length, 2.0f);
  EXPECT_EQ(box.height, 3.0f);
  EXPECT_EQ(box.position[2], 3.0f);
  EXPECT_EQ(box.rotation[3], 0.7071068f);
  EXPECT_EQ(box.scale[1], 3.0f);

  const auto& capsule = static_cast<const CapsuleShapeDef&>(*def.shapes[1]);
  EXPECT_EQ(capsule.radius, 0.5f);
  EXPECT_EQ(capsule.height, 1.0f);
  const auto& cylinder = static_cast<const CylinderShapeDef&>(*def.shapes[2]);
  EXPECT_EQ(cylinder.radius, 1.5f);
  EXPECT_EQ(cylinder.height, 4.0f);

  // Three points sized by the count: eight numbers given, the ninth stays 0.
  const auto& hull = static_cast<const ConvexHullShapeDef&>(*def.shapes[3]);
  ASSERT_EQ(hull.points.size(), 3u);
  EXPECT_EQ(hull.points[2], (Point3{7, 8, 0}));
  // The document says nothing about simplifying, so true is the default.
  EXPECT_TRUE(hull.simplify);

  const auto& mesh = static_cast<const MeshShapeDef&>(*def.shapes[4]);
  EXPECT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.indices, (std::vector<std::int32_t>{0, 1, 2}));
  // The second id does not fit a signed 32-bit integer, so ids have to be parsed as unsigned.
  EXPECT_EQ(mesh.materialIds, (std::vector<std::uint32_t>{11, 4000000000u}));
  // Triangle material indices are stored in 8 bits.
  EXPECT_EQ(mesh.triangleMaterials, (std::vector<std::uint8_t>{1, 1}));
}

TEST(CollisionDefReader, MissingValuesKeepTheirDefaults) {
  struct Case {
    const char* shape;
    float position[3];
    float rotation[4];
    float scale[3];
  };
  // Numbers are separated by white space alone: the comma in "2,3 4" ends the list after the 2,
  // and the other two scale components keep their 1. Numbers beyond the three of a position are
  // ignored.
  const Case cases[] = {
      {"<shape type=\"sphere\" radius=\"1\"/>", {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}},
      // A rotation of three numbers keeps w = 1; a short scale keeps the rest.
      {"<shape type=\"sphere\" rotation=\"0.1 0.2 0.3\" scale=\"5\"/>", {0, 0, 0}, {0.1f, 0.2f, 0.3f, 1}, {5, 1, 1}},
      // Reading stops at the first token that is not a number.
      {"<shape type=\"sphere\" position=\"1 x 3\" scale=\"2,3 4\"/>", {1, 0, 0}, {0, 0, 0, 1}, {2, 1, 1}},
      {"<shape type=\"sphere\" position=\"  4\t5\n6  7\"/>", {4, 5, 6}, {0, 0, 0, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    CollisionDef def;
    ASSERT_TRUE(ReadText(def, std::string("<def>") + c.shape + "</def>")) << c.shape;
    ASSERT_EQ(def.shapes.size(), 1u) << c.shape;
    const ShapeDef& s = *def.shapes[0];
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.position[i], c.position[i]) << c.shape;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s.rotation[i], c.rotation[i]) << c.shape;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.scale[i], c.scale[i]) << c.shape;
  }
  // Sizes that are not given stay 0, so this box is flat in two directions but still loads.
  CollisionDef box;
  ASSERT_TRUE(ReadText(box, "<def><shape type=\"box\" width=\"2\"/></def>"));
  const auto& b = static_cast<const BoxShapeDef&>(*box.shapes[0]);
  EXPECT_EQ(b.width, 2.0f);
  EXPECT_EQ(b.length, 0.0f);
  EXPECT_EQ(b.height, 0.0f);
}

TEST(CollisionDefReader, ShapesStartAtTheFirstShapeElementAndUnknownTypesAreSkipped) {
  CollisionDef def;
  ASSERT_TRUE(ReadText(def,
                       "<def><other type=\"box\" name=\"before\"/>"
                       "<shape type=\"sphere\" name=\"one\"/><!-- a comment -->text"
                       "<shape type=\"cone\" name=\"unknown\"/><shape name=\"untyped\"/>"
                       "<thing type=\"box\" name=\"two\"/></def>"));
  // The element before the first shape is passed over although its type is known. From there on
  // the type attribute decides, not the element's name, so the box in the thing element is read
  // while the cone and the untyped shape are dropped.
  ASSERT_EQ(def.shapes.size(), 2u);
  EXPECT_EQ(def.shapes[0]->name, kiv::String("one"));
  EXPECT_EQ(def.shapes[1]->name, kiv::String("two"));
}

// Whether the definition of that name gives a shape a world could take: the cache has it and it
// builds a Bullet shape.
bool BuildsACollisionShape(const char* name) {
  CollisionDefCache cache;
  // Not named again, but a mesh shape with a file attribute gets its lists through the loader, so
  // one has to exist before the cache reads the definition.
  CollisionMeshLoader loader;
  const CollisionDef* def = cache.Get(name);
  if (!def) return false;
  // Declared after the cache that owns def, so it is destroyed first.
  PhysicsShape shape(*def);
  shape.BuildCollisionShape();
  return shape.GetCollisionShape() != nullptr;
}

TEST_F(CollisionDefFiles, NumbersThatAreNotFiniteAreRefusedInEveryField) {
  // A field to put a number into. The text before and after the number completes a shape element;
  // when both are null, the number goes into a mesh file named by the shape.
  struct Field {
    const char* what;
    const char* before;  // the shape element up to the number
    const char* after;
    const char* logged;  // what the log line names
  };
  const Field fields[] = {
      {"radius", "<shape type=\"sphere\" radius=\"", "\"/>", "\"radius\""},
      {"box size", "<shape type=\"box\" width=\"1\" length=\"", "\" height=\"1\"/>", "\"length\""},
      {"position", "<shape type=\"sphere\" radius=\"1\" position=\"0 ", " 0\"/>", "\"position\""},
      {"rotation", "<shape type=\"sphere\" radius=\"1\" rotation=\"0 0 ", " 1\"/>", "\"rotation\""},
      {"scale", "<shape type=\"box\" width=\"1\" length=\"1\" height=\"1\" scale=\"1 1 ", "\"/>", "\"scale\""},
      {"hull vertex", "<shape type=\"convex hull\"><vertices count=\"4\">0 0 0 1 0 0 0 1 0 0 0 ", "</vertices></shape>",
       "\"vertices\""},
      {"inline mesh vertex", "<shape type=\"mesh\"><vertices count=\"3\">0 0 0 ",
       " 0 0 0 0 1</vertices><indices count=\"3\">0 1 2</indices></shape>", "\"vertices\""},
      // The mesh file's own loader refuses it; the shape naming it stays empty.
      {"mesh file vertex", nullptr, nullptr, "'rock.col': a vertex holds a number that is not finite"},
  };
  for (const Field& field : fields) {
    // "1e39" converts to infinity; "2" shows that the same file with a finite number loads.
    for (const char* number : {"nan", "inf", "-inf", "1e39", "2"}) {
      SCOPED_TRACE(std::string(field.what) + " of " + number);
      // The finite number is the control case: it shows that a refusal comes from the number and
      // not from the text around it.
      const bool finite = std::string(number) == "2";
      if (field.before) {
        File("shape.xml", std::string("<def>") + field.before + number + field.after + "</def>");
      } else {
        testkit::CollisionMeshSpec spec;
        // strtof turns the same text into the float stored in the binary file; 1e39 is above the
        // largest float and becomes infinity.
        spec.vertices = {{0, 0, 0}, {1, std::strtof(number, nullptr), 0}, {0, 0, 1}};
        spec.triangles = {{0, 1, 2, 0}};
        File("rock.col", testkit::WriteCollisionMesh(spec));
        File("shape.xml", "<def><shape type=\"mesh\" file=\"rock.col\"/></def>");
      }
      // Created anew for each number, so it holds the lines of this run alone.
      testkit::LogCapture log;
      EXPECT_EQ(BuildsACollisionShape("shape.xml"), finite);
      EXPECT_EQ(log.Contains(field.logged), !finite);
      // Only inline numbers make the definition itself fail. With a mesh file the definition still
      // loads and just the shape stays empty, so these checks do not apply to it.
      if (field.before) {
        EXPECT_EQ(log.Contains("[CollisionDef] 'shape.xml'"), !finite);
        CollisionDef def;
        EXPECT_EQ(def.Load("shape.xml"), finite);
        // A refused definition keeps no shapes.
        EXPECT_EQ(def.shapes.size(), finite ? 1u : 0u);
      }
    }
  }
}

// Counts are checked against the file's size before memory is spent on them, since a few bytes of
// text can declare a very long list. The check has to cover the sum of the lists as well as each
// one.
TEST(CollisionDefReader, ListsThatTogetherOutgrowTheFileAreRefused) {
  auto repeat = [](const std::string& element, int times) {
    std::string text = "<def>";
    for (int i = 0; i < times; ++i) text += element;
    return text + "</def>";
  };
  // The text is 16000 bytes long, so a count of 15000 looks harmless beside it, but the 271 hulls
  // together declare 271 * 15000 = 4065000 points.
  const std::string hulls = repeat("<shape type=\"convex hull\"><vertices count=\"15000\"/></shape>", 271);
  const std::string meshes = repeat(
      "<shape type=\"mesh\"><vertices count=\"15000\"/><indices count=\"15000\"/><materials count=\"15000\"/>"
      "<material_idxs count=\"15000\"/></shape>",
      122);
  for (const std::string* text : {&hulls, &meshes}) {
    // Each list alone is smaller than the file.
    ASSERT_GT(text->size(), 15000u);
    testkit::LogCapture log;
    CollisionDef def;
    EXPECT_FALSE(ReadText(def, *text));
    EXPECT_TRUE(def.shapes.empty());
    EXPECT_TRUE(log.Contains("[CollisionDef] 'text.xml': its lists declare numbers"));
  }

  // n numbers need 2n - 1 bytes: the most a file of this size can declare loads (as zeros past
  // the numbers given), one more is refused.
  auto indices = [](int count) {
    return "<def><shape type=\"mesh\"><indices count=\"" + std::to_string(count) + "\">1 2</indices></shape></def>";
  };
  // From 2n - 1 <= size follows n <= (size + 1) / 2. The text is 71 bytes long, so the limit is
  // 36: 36 numbers need 71 bytes and 37 need 73.
  const int most = static_cast<int>((indices(10).size() + 1) / 2);
  // The limit was worked out from a text with a two-digit count. It holds for the new count only
  // if that has two digits too and leaves the size unchanged.
  ASSERT_EQ(indices(most).size(), indices(10).size());
  CollisionDef fits;
  ASSERT_TRUE(ReadText(fits, indices(most)));
  const auto& mesh = static_cast<const MeshShapeDef&>(*fits.shapes[0]);
  EXPECT_EQ(mesh.indices.size(), static_cast<std::size_t>(most));
  EXPECT_EQ(mesh.indices[1], 2);
  CollisionDef over;
  EXPECT_FALSE(ReadText(over, indices(most + 1)));
  // Lists a file names by its "file" attribute are not read, so their counts do not count.
  CollisionDef named;
  EXPECT_TRUE(ReadText(named, "<def><shape type=\"mesh\" file=\"x.col\"><indices count=\"4000\"/></shape></def>"));
}

TEST(CollisionDefReader, AListCountBeyondTheFileIsRefused) {
  testkit::LogCapture log;
  CollisionDef def;
  // The count fits an unsigned 32-bit integer, so it parses; it must be refused by comparison with
  // the file and not by an attempt to allocate it.
  EXPECT_FALSE(ReadText(def, "<def><shape type=\"convex hull\"><vertices count=\"4000000000\"/></shape></def>"));
  EXPECT_TRUE(log.Contains("[CollisionDef]"));
  // A count the file can hold reads as zeros past the numbers given.
  CollisionDef small;
  ASSERT_TRUE(ReadText(small, "<def><shape type=\"mesh\"><indices count=\"6\">1 2</indices></shape></def>"));
  EXPECT_EQ(static_cast<const MeshShapeDef&>(*small.shapes[0]).indices, (std::vector<std::int32_t>{1, 2, 0, 0, 0, 0}));
}

// Width runs along x, length along y and height along z, centred on the origin, so 2, 4, 6 gives
// half sizes 1, 2, 3. Scale, rotation and position are all part of the local bounds.
TEST(ShapeDefBounds, KindsRotationsAndScales) {
  struct Case {
    const char* what;
    std::unique_ptr<ShapeDef> shape;
    Aabb expected;
  };
  auto box = std::make_unique<BoxShapeDef>();
  box->width = 2, box->length = 4, box->height = 6;
  // The copies are changed and the box itself is not, so it can still serve as the plain case.
  auto turned = box->Clone();
  // The sine and cosine of 45 degrees, which make a quaternion for a 90 degree turn about z; the
  // box's x and y sizes change places.
  const float quarter = std::sqrt(0.5f);
  turned->rotation[2] = quarter, turned->rotation[3] = quarter;
  auto scaled = box->Clone();
  // The scale of 3 widens x from 1 to 3 on either side, and the move puts y between 10 - 2 and 10
  // + 2.
  scaled->scale[0] = 3, scaled->position[1] = 10;
  auto capsule = std::make_unique<CapsuleShapeDef>();
  // A capsule's height is the straight part without its caps, so it reaches 0.5 + 0.5 = 1 along z.
  // The cylinder of the same sizes stops at 0.5.
  capsule->radius = 0.5f, capsule->height = 1;
  auto cylinder = std::make_unique<CylinderShapeDef>();
  cylinder->radius = 0.5f, cylinder->height = 1;
  auto hull = std::make_unique<ConvexHullShapeDef>();
  hull->points = {{1, 2, 3}, {-1, 5, 0}, {0, 0, 7}};
  auto mesh = std::make_unique<MeshShapeDef>();
  mesh->vertices = {{0, 0, 0}, {2, -1, 0}};
  // The vertices all have z = 0, so the moved mesh has bounds of no thickness at z = 1.
  mesh->position[2] = 1;

  Case cases[] = {
      {"box", box->Clone(), Aabb(-1, -2, -3, 1, 2, 3)},
      {"box turned a quarter about z", std::move(turned), Aabb(-2, -1, -3, 2, 1, 3)},
      {"box scaled and moved", std::move(scaled), Aabb(-3, 8, -3, 3, 12, 3)},
      {"capsule", std::move(capsule), Aabb(-0.5f, -0.5f, -1, 0.5f, 0.5f, 1)},
      {"cylinder", std::move(cylinder), Aabb(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)},
      {"hull", std::move(hull), Aabb(-1, 0, 0, 1, 5, 7)},
      {"mesh", std::move(mesh), Aabb(0, -1, 1, 2, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectBox(c.shape->GetLocalBounds(), c.expected);
  }
}

// One box is renamed and moved between calls to make three shapes, which works because the
// definition stores its own copy each time.
TEST(CollisionDefShapes, AddingCloningAndExtractingByPrefix) {
  CollisionDef def;
  def.materialId = 9;
  auto part = std::make_unique<BoxShapeDef>();
  part->width = part->length = part->height = 2;
  part->name = "wall_left";
  part->position[0] = -5;
  def.AddShape(*part);
  part->name = "roof";
  part->position[0] = 0;
  part->position[2] = 5;
  def.AddShape(*part);
  part->name = "wall_right";
  part->position[0] = 5;
  part->position[2] = 0;
  def.AddShape(*part);
  // AddShape keeps a copy: the original can change.
  part->width = 100;
  EXPECT_EQ(static_cast<const BoxShapeDef&>(*def.shapes[0]).width, 2.0f);
  // The walls reach x = -6 and 6, and the roof, centred at z = 5, reaches 6. Adding a shape keeps
  // the bounds current without a further call.
  ExpectBox(def.bounds, Aabb(-6, -1, -1, 6, 1, 6));

  // The result is a new definition whose bounds are worked out from the shapes it took: without
  // the roof the top falls from 6 to 1. The material id is carried over.
  const auto walls = def.ExtractByPrefix("wall_");
  ASSERT_EQ(walls->shapes.size(), 2u);
  EXPECT_EQ(walls->shapes[0]->name, kiv::String("wall_left"));
  EXPECT_EQ(walls->shapes[1]->name, kiv::String("wall_right"));
  EXPECT_EQ(walls->materialId, 9u);
  ExpectBox(walls->bounds, Aabb(-6, -1, -1, 6, 1, 1));
  // An empty prefix matches every name.
  EXPECT_EQ(def.ExtractByPrefix("")->shapes.size(), 3u);
  // Bytes: the prefix is compared as written.
  EXPECT_TRUE(def.ExtractByPrefix("WALL")->shapes.empty());

  // A prefix that matches nothing still gives a definition, not null, with the unit bounds of one
  // that has no shapes.
  const auto none = def.ExtractByPrefix("door");
  EXPECT_TRUE(none->shapes.empty());
  EXPECT_EQ(none->bounds, Aabb::Unit());
  EXPECT_EQ(none->materialId, 9u);
}

class CollisionDefMeshFiles : public testkit::MountedDirTest {};

TEST_F(CollisionDefMeshFiles, AMeshFileIsCopiedAndReleasedAndAMissingOneLeavesTheShapeEmpty) {
  testkit::CollisionMeshSpec spec;
  spec.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  spec.materials = {{"stone", 21}, {"ice", 22}};
  // The fourth number of a triangle is an index into the materials, not an id: 1 selects the entry
  // with id 22.
  spec.triangles = {{0, 1, 2, 1}, {0, 2, 3, 0}};
  File("rock.col", testkit::WriteCollisionMesh(spec));
  File("rock.xml",
       "<def><shape type=\"mesh\" file=\"rock.col\" name=\"rock\" position=\"0 0 2\">"
       "<indices count=\"3\">9 9 9</indices></shape>"
       "<shape type=\"mesh\" file=\"nowhere.col\" name=\"lost\"/></def>");
  testkit::LogCapture log;
  // The loader has to exist before Load, since the mesh file is read while the definition is being
  // loaded.
  CollisionMeshLoader loader;
  CollisionDef def;
  ASSERT_TRUE(def.Load("rock.xml"));
  ASSERT_EQ(def.shapes.size(), 2u);
  const auto& rock = static_cast<const MeshShapeDef&>(*def.shapes[0]);
  EXPECT_EQ(rock.name, kiv::String("rock"));
  EXPECT_EQ(rock.position[2], 2.0f);
  EXPECT_EQ(rock.vertices.size(), 4u);
  // The file's lists, not the element's children.
  EXPECT_EQ(rock.indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(rock.materialIds, (std::vector<std::uint32_t>{21, 22}));
  EXPECT_EQ(rock.triangleMaterials, (std::vector<std::uint8_t>{1, 0}));
  // The shape copied the lists and handed the mesh back, so nothing is outstanding, although the
  // loader keeps the file cached for the next request.
  EXPECT_EQ(loader.OutstandingCount(), 0u);
  EXPECT_TRUE(loader.IsCached("rock.col"));

  // A mesh file that cannot be opened does not fail the whole definition: the shape keeps its
  // place and name, with empty lists, and the log tells of it.
  const auto& lost = static_cast<const MeshShapeDef&>(*def.shapes[1]);
  EXPECT_EQ(lost.name, kiv::String("lost"));
  EXPECT_TRUE(lost.vertices.empty());
  EXPECT_TRUE(lost.indices.empty());
  EXPECT_TRUE(log.Contains("ERROR: invalid stream"));
}

}  // namespace
