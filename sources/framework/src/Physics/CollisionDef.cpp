/*
 * Turns an XML collision definition into a list of typed shapes with a bounding box around them,
 * and keeps loaded definitions by name. The cache's Get calls Load, which opens a stream and
 * passes it to Read. Read first weighs the declared list sizes against the bytes it received, then
 * creates, fills and checks one shape at a time through a DefReader. Finished shapes wait in a
 * local list until the whole file is accepted, so a refusal leaves the definition as it was. Code
 * that changes a shape list calls UpdateBounds afterwards, because the box is stored and not
 * computed on demand.
 */
#include "Physics/CollisionDef.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "Physics/CollisionMeshLoader.h"
#include "core/Log.h"
#include "stream/StreamManager.h"

namespace {

// The cache constructed last; the constructor sets this pointer without owning the object.
CollisionDefCache* g_cache = nullptr;

// Numbers separated by white space into a target of fixed length: reading stops at the end of the
// text, at a token that is not a number, or when the target is full; what is not read keeps its
// value.
template <class T, class Convert>
void ReadNumbers(const char* text, T* out, std::size_t count, Convert convert) {
  if (!text) return;
  const char* at = text;
  for (std::size_t i = 0; i < count; ++i) {
    char* end = nullptr;
    const T value = convert(at, &end);
    // The C conversions leave end at the start when they find no number, which also covers the end
    // of the text. For example "1 2 x 4" read into four floats sets the first two and leaves the
    // others alone.
    if (end == at) return;
    out[i] = value;
    at = end;
  }
}

// strtof also accepts "nan" and "inf" and returns infinity on overflow, so float results go
// through DefReader::Finite.
float ToFloat(const char* text, char** end) { return std::strtof(text, end); }
std::int32_t ToInt(const char* text, char** end) { return static_cast<std::int32_t>(std::strtol(text, end, 10)); }
// strtoul accepts a minus sign and wraps the value, so "-1" becomes 4294967295.
std::uint32_t ToUnsigned(const char* text, char** end) {
  return static_cast<std::uint32_t>(std::strtoul(text, end, 10));
}

// The match is exact, including case and the blank in "convex hull". No value means that the type
// is unknown, and Read then skips the element.
std::optional<ShapeDef::Kind> KindOf(std::string_view type) {
  if (type == "box") return ShapeDef::kBox;
  if (type == "sphere") return ShapeDef::kSphere;
  if (type == "capsule") return ShapeDef::kCapsule;
  if (type == "cylinder") return ShapeDef::kCylinder;
  if (type == "convex hull") return ShapeDef::kConvexHull;
  if (type == "mesh") return ShapeDef::kMesh;
  return std::nullopt;
}

// The concrete type made here must agree with the kind, since ReadKind casts by kind without a
// check.
std::unique_ptr<ShapeDef> NewShape(ShapeDef::Kind kind) {
  switch (kind) {
    case ShapeDef::kBox:
      return std::make_unique<BoxShapeDef>();
    case ShapeDef::kSphere:
      return std::make_unique<SphereShapeDef>();
    case ShapeDef::kCapsule:
      return std::make_unique<CapsuleShapeDef>();
    case ShapeDef::kCylinder:
      return std::make_unique<CylinderShapeDef>();
    case ShapeDef::kConvexHull:
      return std::make_unique<ConvexHullShapeDef>();
    case ShapeDef::kMesh:
      return std::make_unique<MeshShapeDef>();
  }
  return nullptr;
}

// The lists a shape element of that type reads, with the numbers in one entry of each; the mesh
// that names a file reads none of its children.
struct ListField {
  const char* element;
  std::uint64_t numbersPerEntry;
};
constexpr ListField kHullLists[] = {{"vertices", 3}};
// The lists named here must stay in step with those ReadKind loads, otherwise a list would be
// sized without having been counted by ListsFit.
constexpr ListField kMeshLists[] = {{"vertices", 3}, {"indices", 1}, {"materials", 1}, {"material_idxs", 1}};

// The spans refer to arrays of static lifetime, so they stay valid after the return. An element
// without a "type" has an empty type text and yields no lists.
std::span<const ListField> ListsOf(const pugi::xml_node& element) {
  const std::optional<ShapeDef::Kind> kind = KindOf(element.attribute("type").value());
  if (kind == ShapeDef::kConvexHull) return kHullLists;
  if (kind == ShapeDef::kMesh && !element.attribute("file")) return kMeshLists;
  return {};
}

// The "count" attribute of a list element, or 0 when either is absent.
std::uint32_t DeclaredCount(const pugi::xml_node& list) {
  if (!list) return 0;
  const pugi::xml_attribute attribute = list.attribute("count");
  // Text that does not start with a number also gives 0, which makes the list empty.
  return attribute ? static_cast<std::uint32_t>(std::strtoul(attribute.value(), nullptr, 10)) : 0;
}

// Reads the sizes, placements and lists of one definition file. A number that is not finite (a
// "nan", an "inf", or a value beyond the float range) would turn into positions of NaN or shapes
// that swallow their neighbours in the world; it refuses the file with a log line naming the field.
class DefReader {
 public:
  DefReader(const kiv::String& file, std::uint64_t fileSize) : file_(file), fileSize_(fileSize) {}
  bool Ok() const { return ok_; }
  void SetShape(std::size_t index) { shape_ = index; }

  // Whether every list the shapes declare could have its numbers in the file: n numbers take at
  // least 2n - 1 bytes (a digit each and a blank or sign between them). Checked over all lists
  // together before any is sized, so many lists cannot each claim the whole file.
  bool ListsFit(const pugi::xml_node& def) {
    std::uint64_t least = 0;
    for (pugi::xml_node element = def.child("shape"); element; element = element.next_sibling()) {
      if (element.type() != pugi::node_element) continue;
      for (const ListField& field : ListsOf(element)) {
        // The product is taken in 64 bits, so a 32-bit count times three cannot overflow. A hull
        // declaring 4 vertices needs 12 numbers, hence at least 2 * 12 - 1 = 23 bytes.
        const std::uint64_t numbers = DeclaredCount(element.child(field.element)) * field.numbersPerEntry;
        // The test for zero keeps the unsigned subtraction from wrapping on an empty or absent
        // list.
        if (numbers != 0) least += 2 * numbers - 1;
      }
    }
    if (least <= fileSize_) return true;
    KIV_LOG(kiv::kLogError, "[CollisionDef] '%s': its lists declare numbers for at least %llu bytes in a file of %llu",
            file_.CStr(), static_cast<unsigned long long>(least), static_cast<unsigned long long>(fileSize_));
    ok_ = false;
    return false;
  }

  // An attribute converted as the C library converts a decimal floating-point text; absent gives 0.
  float Float(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    const float value = attribute ? std::strtof(attribute.value(), nullptr) : 0.0f;
    // A bad value is still returned; the failure is only recorded, and Read checks Ok() once the
    // shape is complete.
    Finite(&value, 1, name);
    return value;
  }

  // Up to count numbers of an attribute; the members not read keep their values.
  void Floats(const pugi::xml_node& element, const char* name, float* out, std::size_t count) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return;
    ReadNumbers(attribute.value(), out, count, ToFloat);
    Finite(out, count, name);
  }

  void Points(const pugi::xml_node& list, std::vector<Point3>& out) {
    const std::uint32_t count = DeclaredCount(list);
    // The declared count sets the size, not the numbers present. With a count of 3 and the text "1
    // 2 3 4" the points are (1, 2, 3), (4, 0, 0) and (0, 0, 0).
    out.assign(count, Point3{0, 0, 0});
    if (count == 0) return;
    // The points are filled as one flat run of floats, which relies on Point3 being exactly three
    // floats without padding.
    float* numbers = reinterpret_cast<float*>(out.data());
    ReadNumbers(list.text().get(), numbers, 3ull * count, ToFloat);
    Finite(numbers, 3ull * count, list.name());
  }

  // Reads a list of integers, one per entry; entries the text does not reach stay 0. Integers need
  // no check for being finite.
  template <class T, class Convert>
  void Numbers(const pugi::xml_node& list, std::vector<T>& out, Convert convert) {
    const std::uint32_t count = DeclaredCount(list);
    out.assign(count, T{});
    if (count != 0) ReadNumbers(list.text().get(), out.data(), count, convert);
  }

 private:
  bool Finite(const float* values, std::size_t count, const char* field) {
    for (std::size_t i = 0; i < count; ++i) {
      if (std::isfinite(values[i])) continue;
      KIV_LOG(kiv::kLogError, "[CollisionDef] '%s': \"%s\" of shape %zu holds a number that is not finite",
              file_.CStr(), field, shape_);
      // Nothing sets this back to true, so one bad number refuses the file whatever is read after
      // it.
      ok_ = false;
      return false;
    }
    return true;
  }

  // Held by reference: the name given to the constructor must outlive the reader.
  const kiv::String& file_;
  std::uint64_t fileSize_;
  std::size_t shape_ = 0;
  bool ok_ = true;
};

// The mesh named by a "file" attribute, through the level's mesh loader; the shape stays empty when
// the mesh cannot be had.
void ReadMeshFile(const char* file, MeshShapeDef& mesh) {
  CollisionMeshLoader* loader = CollisionMeshLoader::Instance();
  if (!loader) return;
  CollisionMesh* loaded = loader->Load(kiv::String(file));
  if (!loaded) return;
  // The lists are moved out of a private copy, so the loader's mesh stays intact and can be
  // released below. Name and placement are not taken over; Read sets those from the element.
  std::unique_ptr<MeshShapeDef> copy = loaded->Clone();
  mesh.vertices = std::move(copy->vertices);
  mesh.indices = std::move(copy->indices);
  mesh.materialIds = std::move(copy->materialIds);
  mesh.triangleMaterials = std::move(copy->triangleMaterials);
  loader->Release(loaded);
}

// The sizes and lists of one shape element by kind.
void ReadKind(const pugi::xml_node& element, ShapeDef& shape, DefReader& in) {
  switch (shape.GetKind()) {
    case ShapeDef::kBox: {
      auto& box = static_cast<BoxShapeDef&>(shape);
      box.width = in.Float(element, "width");
      box.length = in.Float(element, "length");
      box.height = in.Float(element, "height");
      break;
    }
    case ShapeDef::kSphere:
      static_cast<SphereShapeDef&>(shape).radius = in.Float(element, "radius");
      break;
    case ShapeDef::kCapsule: {
      auto& capsule = static_cast<CapsuleShapeDef&>(shape);
      capsule.radius = in.Float(element, "radius");
      capsule.height = in.Float(element, "height");
      break;
    }
    case ShapeDef::kCylinder: {
      auto& cylinder = static_cast<CylinderShapeDef&>(shape);
      cylinder.radius = in.Float(element, "radius");
      cylinder.height = in.Float(element, "height");
      break;
    }
    case ShapeDef::kConvexHull: {
      auto& hull = static_cast<ConvexHullShapeDef&>(shape);
      in.Points(element.child("vertices"), hull.points);
      // Set for hulls read from a file and again in Clone, so both end up with the same setting.
      hull.simplify = true;
      break;
    }
    case ShapeDef::kMesh: {
      auto& mesh = static_cast<MeshShapeDef&>(shape);
      // The presence of the attribute decides: the inline lists are then ignored even if the mesh
      // fails to load. ListsOf makes the same choice when it counts.
      if (const pugi::xml_attribute file = element.attribute("file")) {
        ReadMeshFile(file.value(), mesh);
        break;
      }
      in.Points(element.child("vertices"), mesh.vertices);
      in.Numbers(element.child("indices"), mesh.indices, ToInt);
      in.Numbers(element.child("materials"), mesh.materialIds, ToUnsigned);
      std::vector<std::uint32_t> materials;
      in.Numbers(element.child("material_idxs"), materials, ToUnsigned);
      mesh.triangleMaterials.resize(materials.size());
      for (std::size_t i = 0; i < materials.size(); ++i) {
        // Only the low eight bits are kept, so 258 is stored as 2.
        mesh.triangleMaterials[i] = static_cast<std::uint8_t>(materials[i]);
      }
      break;
    }
  }
}

}  // namespace

// ---- shape definitions ----

void ShapeDef::CopyBase(ShapeDef& other) const {
  // Copies what all kinds share; the sizes and lists of a kind are added by its own Clone.
  other.name = name;
  std::memcpy(other.position, position, sizeof position);
  std::memcpy(other.rotation, rotation, sizeof rotation);
  std::memcpy(other.scale, scale, sizeof scale);
}

Aabb ShapeDef::GetLocalBounds() const {
  // The quaternion is stored as x, y, z, w, and the matrix below is a pure rotation only if it has
  // unit length.
  const float x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
  float m[16] = {};
  const float rows[3][3] = {
      {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
      {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
      {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y},
  };
  for (int i = 0; i < 3; ++i) {
    // With the position in elements 12 to 14, row i is the image of local axis i, so scaling a row
    // scales the shape along its own axis before it is turned. A quaternion with z = w = 0.7071
    // gives the first row (0, -1, 0): local x goes to -y. That is the sense of rotation which
    // ToBulletRotation conjugates for Bullet.
    for (int j = 0; j < 3; ++j) m[i * 4 + j] = rows[i][j] * scale[i];
    m[12 + i] = position[i];
  }
  m[15] = 1;
  // The result encloses the turned box of the kind, so it can be larger than the tightest box
  // around the shape itself.
  return Aabb::Transform(m, GetKindBounds());
}

namespace {
// Starts from a default T and copies the shared part only. A field added to a kind must therefore
// also be copied in that kind's Clone, or copies silently keep its default.
template <class T>
std::unique_ptr<ShapeDef> CloneOf(const T& shape) {
  auto copy = std::make_unique<T>();
  shape.CopyBase(*copy);
  return copy;
}

Aabb PointBounds(const std::vector<Point3>& points) {
  if (points.empty()) return Aabb();
  // Starting from the first point, not from a default box, keeps the origin from being counted as
  // a point.
  Aabb box(points[0][0], points[0][1], points[0][2], points[0][0], points[0][1], points[0][2]);
  for (const Point3& p : points) box.AddPoint(p.data());
  return box;
}
}  // namespace

std::unique_ptr<ShapeDef> BoxShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& box = static_cast<BoxShapeDef&>(*copy);
  box.width = width, box.length = length, box.height = height;
  return copy;
}
Aabb BoxShapeDef::GetKindBounds() const {
  // Width runs along x, length along y and height along z, centred on the origin: 2, 4 and 6 give
  // (-1, -2, -3) to (1, 2, 3).
  return Aabb(-width / 2, -length / 2, -height / 2, width / 2, length / 2, height / 2);
}

std::unique_ptr<ShapeDef> SphereShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  static_cast<SphereShapeDef&>(*copy).radius = radius;
  return copy;
}
Aabb SphereShapeDef::GetKindBounds() const { return Aabb(-radius, -radius, -radius, radius, radius, radius); }

std::unique_ptr<ShapeDef> CapsuleShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& capsule = static_cast<CapsuleShapeDef&>(*copy);
  capsule.radius = radius, capsule.height = height;
  return copy;
}
Aabb CapsuleShapeDef::GetKindBounds() const {
  // The height excludes the round caps, so each end adds one radius along z. Height 2 and radius
  // 0.5 reach from -1.5 to 1.5.
  const float half = height / 2 + radius;
  return Aabb(-radius, -radius, -half, radius, radius, half);
}

std::unique_ptr<ShapeDef> CylinderShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& cylinder = static_cast<CylinderShapeDef&>(*copy);
  cylinder.radius = radius, cylinder.height = height;
  return copy;
}
// Unlike the capsule's, this height is the full extent along z.
Aabb CylinderShapeDef::GetKindBounds() const { return Aabb(-radius, -radius, -height / 2, radius, radius, height / 2); }

std::unique_ptr<ShapeDef> ConvexHullShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& hull = static_cast<ConvexHullShapeDef&>(*copy);
  hull.points = points;
  hull.simplify = true;
  return copy;
}
Aabb ConvexHullShapeDef::GetKindBounds() const { return PointBounds(points); }

std::unique_ptr<ShapeDef> MeshShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& mesh = static_cast<MeshShapeDef&>(*copy);
  mesh.vertices = vertices;
  mesh.indices = indices;
  mesh.materialIds = materialIds;
  mesh.triangleMaterials = triangleMaterials;
  return copy;
}
Aabb MeshShapeDef::GetKindBounds() const { return PointBounds(vertices); }

// ---- CollisionDef ----

bool CollisionDef::Load(const kiv::String& name) {
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(name);
  if (!stream) return false;
  return Read(*stream, name);
}

bool CollisionDef::Read(kiv::IStream& stream, const kiv::String& name) {
  stream.Open();
  // Reading starts at the beginning wherever the stream stood before.
  stream.Seek(0);
  const std::uint32_t size = stream.GetSize();
  // The extra byte keeps the buffer from being empty when the stream has size 0.
  std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
  const std::uint32_t got = size != 0 ? stream.Read(text.data(), size) : 0;
  if (stream.IsOpen()) stream.Close();

  pugi::xml_document document;
  if (!document.load_buffer(text.data(), got, pugi::parse_default, pugi::encoding_utf8)) return false;
  const pugi::xml_node def = document.child("def");
  if (!def) return false;
  // The reader gets the number of bytes actually read, so after a short read the lists are
  // measured against what was parsed.
  DefReader in(name, got);
  if (!in.ListsFit(def)) return false;

  // Shapes are kept only once the whole file has been read: a refused file adds none.
  std::vector<std::unique_ptr<ShapeDef>> read;
  // From the first "shape" on, every following element is read as a shape, whatever its name.
  for (pugi::xml_node element = def.child("shape"); element; element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    const std::optional<ShapeDef::Kind> kind = KindOf(element.attribute("type").value());
    if (!kind) continue;
    std::unique_ptr<ShapeDef> shape = NewShape(*kind);
    // The index in log lines counts the shapes kept so far, not the elements: after a box and an
    // element of unknown type, a sphere is shape 1.
    in.SetShape(read.size());
    ReadKind(element, *shape, in);
    if (const pugi::xml_attribute shapeName = element.attribute("name")) shape->name = kiv::String(shapeName.value());
    // An absent attribute keeps the value the new shape was constructed with, and so do the
    // trailing numbers of a short one.
    in.Floats(element, "position", shape->position, 3);
    in.Floats(element, "rotation", shape->rotation, 4);
    in.Floats(element, "scale", shape->scale, 3);
    if (!in.Ok()) return false;
    read.push_back(std::move(shape));
  }
  // Assigned after the last point of refusal, so a rejected file does not change the material
  // either.
  if (const pugi::xml_attribute id = def.attribute("materialId")) {
    materialId = static_cast<std::uint32_t>(std::strtoul(id.value(), nullptr, 10));
  }
  // Appends, so reading a second file into the same definition adds to the shapes already there.
  for (auto& shape : read) shapes.push_back(std::move(shape));
  UpdateBounds();
  return true;
}

void CollisionDef::AddShape(const ShapeDef& shape) {
  // Stores a copy; the caller keeps its own shape and may change or destroy it.
  shapes.push_back(shape.Clone());
  UpdateBounds();
}

std::shared_ptr<CollisionDef> CollisionDef::ExtractByPrefix(const kiv::String& prefix) const {
  auto extract = std::make_shared<CollisionDef>();
  extract->materialId = materialId;
  const std::string_view wanted = prefix.View();
  for (const auto& shape : shapes) {
    // A name shorter than the prefix yields a shorter piece and does not match: "door" takes
    // "door_1" but not "do". An empty prefix takes every shape.
    if (shape->name.View().substr(0, wanted.size()) == wanted) {
      extract->shapes.push_back(shape->Clone());
    }
  }
  // The shapes were pushed directly, without AddShape, so the box is computed once here. If
  // nothing matched, the result is still an object, one without shapes.
  extract->UpdateBounds();
  return extract;
}

void CollisionDef::UpdateBounds() {
  // Without shapes the box keeps its previous value.
  if (shapes.empty()) return;
  Aabb box = shapes[0]->GetLocalBounds();
  for (std::size_t i = 1; i < shapes.size(); ++i) box.Merge(shapes[i]->GetLocalBounds());
  bounds = box;
}

// ---- CollisionDefCache ----

CollisionDefCache::CollisionDefCache() { g_cache = this; }

CollisionDefCache::~CollisionDefCache() {
  Clear();
  // A cache constructed later may have taken over the pointer, and destroying this one must not
  // clear it.
  if (g_cache == this) g_cache = nullptr;
}

CollisionDefCache* CollisionDefCache::Instance() { return g_cache; }

// The returned definition stays in the cache's hands: callers must not delete it, nor use it after
// Remove, Clear or the end of the cache.
CollisionDef* CollisionDefCache::Get(const kiv::String& name) {
  const auto found = definitions_.find(name);
  if (found != definitions_.end()) return found->second.get();
  auto definition = std::make_unique<CollisionDef>();
  // A failed load is not remembered, so the next request for the name tries the file again.
  if (!definition->Load(name)) return nullptr;
  // Taken before the move below empties the local pointer.
  CollisionDef* result = definition.get();
  definitions_.emplace(name, std::move(definition));
  return result;
}

// The map is keyed by name, so finding a definition by address takes a walk over the entries. The
// argument is compared but not dereferenced.
bool CollisionDefCache::Remove(const CollisionDef* definition) {
  if (!definition) return false;
  for (auto it = definitions_.begin(); it != definitions_.end(); ++it) {
    if (it->second.get() == definition) {
      definitions_.erase(it);
      // Returning at once matters, because the erase has invalidated the iterator.
      return true;
    }
  }
  return false;
}

void CollisionDefCache::Clear() { definitions_.clear(); }
