#include "Physics/CollisionDef.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Physics/CollisionMeshLoader.h"
#include "core/Log.h"
#include "stream/StreamManager.h"

namespace {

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
    if (end == at) return;
    out[i] = value;
    at = end;
  }
}

float ToFloat(const char* text, char** end) { return std::strtof(text, end); }
std::int32_t ToInt(const char* text, char** end) { return static_cast<std::int32_t>(std::strtol(text, end, 10)); }
std::uint32_t ToUnsigned(const char* text, char** end) {
  return static_cast<std::uint32_t>(std::strtoul(text, end, 10));
}

void ReadFloats(const pugi::xml_attribute& attribute, float* out, std::size_t count) {
  if (attribute) ReadNumbers(attribute.value(), out, count, ToFloat);
}

// An attribute converted as the C library converts a decimal floating-point text; absent gives 0.
float AttributeFloat(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute attribute = node.attribute(name);
  return attribute ? std::strtof(attribute.value(), nullptr) : 0.0f;
}

// Reads the lists of one definition; a list count beyond what the file could hold refuses the file
// before anything is allocated for it.
class ListReader {
 public:
  explicit ListReader(std::uint64_t file_size) : fileSize_(file_size) {}
  bool Ok() const { return ok_; }

  // The "count" attribute of the child element, or 0 when either is absent. A count larger than the
  // file's size in bytes cannot come from real data; it fails the load.
  std::uint32_t Count(const pugi::xml_node& element) {
    if (!element) return 0;
    const pugi::xml_attribute attribute = element.attribute("count");
    if (!attribute) return 0;
    const std::uint32_t count = static_cast<std::uint32_t>(std::strtoul(attribute.value(), nullptr, 10));
    if (count > fileSize_) {
      KIV_LOG(kiv::kLogError, "[CollisionDef] list \"%s\" of %u entries in a file of %llu bytes", element.name(), count,
              static_cast<unsigned long long>(fileSize_));
      ok_ = false;
      return 0;
    }
    return count;
  }

  void Points(const pugi::xml_node& element, std::vector<Point3>& out) {
    const std::uint32_t count = Count(element);
    if (!ok_) return;
    out.assign(count, Point3{0, 0, 0});
    if (count != 0) ReadNumbers(element.text().get(), reinterpret_cast<float*>(out.data()), 3ull * count, ToFloat);
  }

  template <class T, class Convert>
  void Numbers(const pugi::xml_node& element, std::vector<T>& out, Convert convert) {
    const std::uint32_t count = Count(element);
    if (!ok_) return;
    out.assign(count, T{});
    if (count != 0) ReadNumbers(element.text().get(), out.data(), count, convert);
  }

 private:
  std::uint64_t fileSize_;
  bool ok_ = true;
};

std::unique_ptr<ShapeDef> NewShape(std::string_view type) {
  if (type == "box") return std::make_unique<BoxShapeDef>();
  if (type == "sphere") return std::make_unique<SphereShapeDef>();
  if (type == "capsule") return std::make_unique<CapsuleShapeDef>();
  if (type == "cylinder") return std::make_unique<CylinderShapeDef>();
  if (type == "convex hull") return std::make_unique<ConvexHullShapeDef>();
  if (type == "mesh") return std::make_unique<MeshShapeDef>();
  return nullptr;
}

// The mesh named by a "file" attribute, through the level's mesh loader; the shape stays empty when
// the mesh cannot be had.
void ReadMeshFile(const char* file, MeshShapeDef& mesh) {
  CollisionMeshLoader* loader = CollisionMeshLoader::Instance();
  if (!loader) return;
  CollisionMesh* loaded = loader->Load(kiv::String(file));
  if (!loaded) return;
  std::unique_ptr<MeshShapeDef> copy = loaded->Clone();
  mesh.vertices = std::move(copy->vertices);
  mesh.indices = std::move(copy->indices);
  mesh.materialIds = std::move(copy->materialIds);
  mesh.triangleMaterials = std::move(copy->triangleMaterials);
  loader->Release(loaded);
}

// The sizes and lists of one shape element by kind.
void ReadKind(const pugi::xml_node& element, ShapeDef& shape, ListReader& lists) {
  switch (shape.GetKind()) {
    case ShapeDef::kBox: {
      auto& box = static_cast<BoxShapeDef&>(shape);
      box.width = AttributeFloat(element, "width");
      box.length = AttributeFloat(element, "length");
      box.height = AttributeFloat(element, "height");
      break;
    }
    case ShapeDef::kSphere:
      static_cast<SphereShapeDef&>(shape).radius = AttributeFloat(element, "radius");
      break;
    case ShapeDef::kCapsule: {
      auto& capsule = static_cast<CapsuleShapeDef&>(shape);
      capsule.radius = AttributeFloat(element, "radius");
      capsule.height = AttributeFloat(element, "height");
      break;
    }
    case ShapeDef::kCylinder: {
      auto& cylinder = static_cast<CylinderShapeDef&>(shape);
      cylinder.radius = AttributeFloat(element, "radius");
      cylinder.height = AttributeFloat(element, "height");
      break;
    }
    case ShapeDef::kConvexHull: {
      auto& hull = static_cast<ConvexHullShapeDef&>(shape);
      lists.Points(element.child("vertices"), hull.points);
      hull.simplify = true;
      break;
    }
    case ShapeDef::kMesh: {
      auto& mesh = static_cast<MeshShapeDef&>(shape);
      if (const pugi::xml_attribute file = element.attribute("file")) {
        ReadMeshFile(file.value(), mesh);
        break;
      }
      lists.Points(element.child("vertices"), mesh.vertices);
      lists.Numbers(element.child("indices"), mesh.indices, ToInt);
      lists.Numbers(element.child("materials"), mesh.materialIds, ToUnsigned);
      std::vector<std::uint32_t> materials;
      lists.Numbers(element.child("material_idxs"), materials, ToUnsigned);
      mesh.triangleMaterials.resize(materials.size());
      for (std::size_t i = 0; i < materials.size(); ++i) {
        mesh.triangleMaterials[i] = static_cast<std::uint8_t>(materials[i]);
      }
      break;
    }
  }
}

}  // namespace

// ---- shape definitions ----

void ShapeDef::CopyBase(ShapeDef& other) const {
  other.name = name;
  std::memcpy(other.position, position, sizeof position);
  std::memcpy(other.rotation, rotation, sizeof rotation);
  std::memcpy(other.scale, scale, sizeof scale);
}

Aabb ShapeDef::GetLocalBounds() const {
  const float x = rotation[0], y = rotation[1], z = rotation[2], w = rotation[3];
  float m[16] = {};
  const float rows[3][3] = {
      {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
      {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
      {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y},
  };
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i * 4 + j] = rows[i][j] * scale[i];
    m[12 + i] = position[i];
  }
  m[15] = 1;
  return Aabb::Transform(m, GetKindBounds());
}

namespace {
template <class T>
std::unique_ptr<ShapeDef> CloneOf(const T& shape) {
  auto copy = std::make_unique<T>();
  shape.CopyBase(*copy);
  return copy;
}

Aabb PointBounds(const std::vector<Point3>& points) {
  if (points.empty()) return Aabb();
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
  const float half = height / 2 + radius;
  return Aabb(-radius, -radius, -half, radius, radius, half);
}

std::unique_ptr<ShapeDef> CylinderShapeDef::Clone() const {
  auto copy = CloneOf(*this);
  auto& cylinder = static_cast<CylinderShapeDef&>(*copy);
  cylinder.radius = radius, cylinder.height = height;
  return copy;
}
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
  return Read(*stream);
}

bool CollisionDef::Read(kiv::IStream& stream) {
  stream.Open();
  stream.Seek(0);
  const std::uint32_t size = stream.GetSize();
  std::vector<char> text(static_cast<std::size_t>(size) + 1, '\0');
  const std::uint32_t got = size != 0 ? stream.Read(text.data(), size) : 0;
  if (stream.IsOpen()) stream.Close();

  pugi::xml_document document;
  if (!document.load_buffer(text.data(), got, pugi::parse_default, pugi::encoding_utf8)) return false;
  const pugi::xml_node def = document.child("def");
  if (!def) return false;
  if (const pugi::xml_attribute id = def.attribute("materialId")) {
    materialId = static_cast<std::uint32_t>(std::strtoul(id.value(), nullptr, 10));
  }

  ListReader lists(got);
  // From the first "shape" on, every following element is read as a shape, whatever its name.
  for (pugi::xml_node element = def.child("shape"); element; element = element.next_sibling()) {
    if (element.type() != pugi::node_element) continue;
    std::unique_ptr<ShapeDef> shape = NewShape(element.attribute("type").value());
    if (!shape) continue;
    ReadKind(element, *shape, lists);
    if (!lists.Ok()) return false;
    if (const pugi::xml_attribute shape_name = element.attribute("name")) shape->name = kiv::String(shape_name.value());
    ReadFloats(element.attribute("position"), shape->position, 3);
    ReadFloats(element.attribute("rotation"), shape->rotation, 4);
    ReadFloats(element.attribute("scale"), shape->scale, 3);
    shapes.push_back(std::move(shape));
  }
  UpdateBounds();
  return true;
}

void CollisionDef::AddShape(const ShapeDef& shape) {
  shapes.push_back(shape.Clone());
  UpdateBounds();
}

std::shared_ptr<CollisionDef> CollisionDef::ExtractByPrefix(const kiv::String& prefix) const {
  auto extract = std::make_shared<CollisionDef>();
  extract->materialId = materialId;
  const std::string_view wanted = prefix.View();
  for (const auto& shape : shapes) {
    if (shape->name.View().substr(0, wanted.size()) == wanted) {
      extract->shapes.push_back(shape->Clone());
    }
  }
  extract->UpdateBounds();
  return extract;
}

void CollisionDef::UpdateBounds() {
  if (shapes.empty()) return;
  Aabb box = shapes[0]->GetLocalBounds();
  for (std::size_t i = 1; i < shapes.size(); ++i) box.Merge(shapes[i]->GetLocalBounds());
  bounds = box;
}

// ---- CollisionDefCache ----

CollisionDefCache::CollisionDefCache() { g_cache = this; }

CollisionDefCache::~CollisionDefCache() {
  Clear();
  if (g_cache == this) g_cache = nullptr;
}

CollisionDefCache* CollisionDefCache::Instance() { return g_cache; }

CollisionDef* CollisionDefCache::Get(const kiv::String& name) {
  const auto found = definitions_.find(name);
  if (found != definitions_.end()) return found->second.get();
  auto definition = std::make_unique<CollisionDef>();
  if (!definition->Load(name)) return nullptr;
  CollisionDef* result = definition.get();
  definitions_.emplace(name, std::move(definition));
  return result;
}

bool CollisionDefCache::Remove(const CollisionDef* definition) {
  if (!definition) return false;
  for (auto it = definitions_.begin(); it != definitions_.end(); ++it) {
    if (it->second.get() == definition) {
      definitions_.erase(it);
      return true;
    }
  }
  return false;
}

void CollisionDefCache::Clear() { definitions_.clear(); }
