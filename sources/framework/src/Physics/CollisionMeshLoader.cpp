/*
 * Reads binary collision meshes and keeps them in a cache by name. CollisionMeshLoader::Load looks
 * in the cache first, and otherwise opens a stream, attaches it to a new mesh and lets the mesh
 * parse it through ReadBody. Parsing fills a separate MeshBody that is moved into the mesh only
 * once the whole body has passed its checks. Successful loads are also noted in the outstanding
 * list, which Release shortens by one entry and Unload clears of the mesh.
 */
#include "Physics/CollisionMeshLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "scene/CheckedReader.h"
#include "stream/StreamManager.h"

namespace {

CollisionMeshLoader* g_loader = nullptr;

// Both sizes are 64-bit so that a product with a u32 count from the file cannot wrap.
constexpr std::uint64_t kTriangleBytes = 7;  // three u16 vertex indices and a u8 material index
constexpr std::uint64_t kExtraBytes = 12;

// Everything after the version, read into a fresh mesh body; false with the reason on damage.
struct MeshBody {
  std::vector<Point3> vertices;
  std::vector<kiv::String> materialNames;
  // Stays empty when the file has no materials.
  std::vector<std::uint32_t> materialIds;
  std::uint32_t triangleCount = 0;
  // Widened from the file's u16 values, so none exceeds 65535.
  std::vector<std::uint32_t> indices;
  std::vector<std::uint8_t> triangleMaterials;
};

// Reads the fields strictly in file order. The vertex and triangle counts are tested against the
// bytes left before memory is sized by them, so a damaged count fails instead of causing a huge
// allocation.
bool ReadBody(kiv::scene::CheckedReader& in, MeshBody& body, const char*& reason) {
  // Stands for every failed read below; only the checks on content replace it.
  reason = "counts run past the end of the file";
  std::uint32_t vertexCount = 0;
  // The 64-bit factor matters: in 32 bits, 357913942 vertices x 12 would wrap to 8 bytes and pass.
  if (!in.U32(vertexCount) || !in.Has(12ull * vertexCount)) return false;
  body.vertices.resize(vertexCount);
  if (!in.Floats(reinterpret_cast<float*>(body.vertices.data()), 3 * vertexCount)) return false;
  // A vertex of NaN lets bodies fall through every triangle that uses it, an infinite one through
  // the whole mesh.
  for (const Point3& vertex : body.vertices) {
    if (!std::isfinite(vertex[0]) || !std::isfinite(vertex[1]) || !std::isfinite(vertex[2])) {
      reason = "a vertex holds a number that is not finite";
      return false;
    }
  }

  std::uint8_t materialCount = 0;
  if (!in.U8(materialCount)) return false;
  body.materialNames.resize(materialCount);
  for (kiv::String& name : body.materialNames) {
    if (!in.Str(name)) return false;
  }
  if (materialCount > 0) {
    body.materialIds.resize(materialCount);
    if (!in.Bytes(body.materialIds.data(), 4ull * materialCount)) return false;
  }

  if (!in.U32(body.triangleCount) || !in.Has(kTriangleBytes * body.triangleCount)) return false;
  std::vector<std::uint8_t> triangles(static_cast<std::size_t>(kTriangleBytes * body.triangleCount));
  if (!in.Bytes(triangles.data(), triangles.size())) return false;
  body.indices.resize(3ull * body.triangleCount);
  body.triangleMaterials.resize(body.triangleCount);
  for (std::uint32_t t = 0; t < body.triangleCount; ++t) {
    const std::uint8_t* record = triangles.data() + kTriangleBytes * t;
    for (int k = 0; k < 3; ++k) {
      // Low byte first: bytes 44 and 1 give 44 + 256 = 300.
      const std::uint32_t index = record[2 * k] | static_cast<std::uint32_t>(record[2 * k + 1]) << 8;
      if (index >= vertexCount) {
        reason = "a triangle indexes past the vertices";
        return false;
      }
      body.indices[3ull * t + static_cast<std::uint32_t>(k)] = index;
    }
    // Without materials the per-triangle byte is never used.
    if (materialCount > 0 && record[6] >= materialCount) {
      reason = "a triangle indexes past the materials";
      return false;
    }
    // Kept even without materials, when it may be any value, so check that there are material ids
    // before using it as an index.
    body.triangleMaterials[t] = record[6];
  }

  std::uint32_t extraCount = 0;
  if (!in.U32(extraCount) || !in.Skip(kExtraBytes * extraCount)) return false;
  return true;
}

}  // namespace

// ---- CollisionMesh ----

bool CollisionMesh::AttachSource(std::unique_ptr<kiv::IStream> stream) {
  source = std::move(stream);
  return true;
}

bool CollisionMesh::Load() {
  if (!source) return false;
  kiv::IStream& stream = *source;
  stream.Open();
  stream.Seek(0);
  kiv::scene::CheckedReader in(stream);
  std::uint32_t version = 0;
  bool loaded = false;
  // Another version, or a file too short to hold one, fails without a log line.
  if (in.U32(version) && version == kVersion) {
    MeshBody body;
    const char* reason = "";
    if (ReadBody(in, body, reason)) {
      vertices = std::move(body.vertices);
      materialNames = std::move(body.materialNames);
      materialIds = std::move(body.materialIds);
      triangleCount = body.triangleCount;
      indices = std::move(body.indices);
      triangleMaterials = std::move(body.triangleMaterials);
      // The box starts at the first vertex so that the origin is not drawn in: x values 5 and 7
      // give 5 to 7, not 0 to 7. Without vertices the bounds keep their earlier value.
      if (!vertices.empty()) {
        const Point3& first = vertices[0];
        bounds = Aabb(first[0], first[1], first[2], first[0], first[1], first[2]);
        for (const Point3& p : vertices) bounds.AddPoint(p.data());
      }
      loaded = true;
    } else {
      KIV_LOG(kiv::kLogError, "ERROR: damaged collision mesh '%s': %s", name.CStr(), reason);
    }
  }
  // Reached on success and failure alike. The mesh still owns the closed stream, and a further
  // Load opens it again and rewinds.
  if (stream.IsOpen()) stream.Close();
  return loaded;
}

std::unique_ptr<MeshShapeDef> CollisionMesh::Clone() const {
  auto mesh = std::make_unique<MeshShapeDef>();
  mesh->vertices = vertices;
  mesh->indices.assign(indices.size(), 0);
  // Signed indices are what MeshShapeDef holds; values read from a file fit, being at most 65535.
  for (std::size_t i = 0; i < indices.size(); ++i) mesh->indices[i] = static_cast<std::int32_t>(indices[i]);
  mesh->materialIds = materialIds;
  mesh->triangleMaterials = triangleMaterials;
  return mesh;
}

// Both searches finish before anything is written, so a half match changes nothing. On a cached
// mesh the change is seen by later loads of the name until Unload.
void CollisionMesh::RemapMaterial(const kiv::String& oldName, std::uint32_t oldId, const kiv::String& newName,
                                  std::uint32_t newId) {
  const auto named = std::find(materialNames.begin(), materialNames.end(), oldName);
  const auto identified = std::find(materialIds.begin(), materialIds.end(), oldId);
  if (named == materialNames.end() || identified == materialIds.end()) return;
  *named = newName;
  *identified = newId;
}

// ---- CollisionMeshLoader ----

CollisionMeshLoader::CollisionMeshLoader() { g_loader = this; }

CollisionMeshLoader::~CollisionMeshLoader() {
  // A loader created later may have taken the pointer over, and then it must stay.
  if (g_loader == this) g_loader = nullptr;
}

CollisionMeshLoader* CollisionMeshLoader::Instance() { return g_loader; }

CollisionMesh* CollisionMeshLoader::Load(const kiv::String& name) {
  const auto found = cache_.find(name);
  if (found != cache_.end()) {
    CollisionMesh* mesh = found->second.get();
    // Every successful call adds an entry, so two loads of one mesh need two releases. A null
    // entry marks a missing file and is not counted.
    if (mesh) outstanding_.push_back(mesh);
    return mesh;
  }
  std::unique_ptr<kiv::IStream> stream = kiv::StreamManager::Instance().CreateStream(name);
  if (!stream) {
    KIV_LOG(kiv::kLogError, "ERROR: invalid stream");
    cache_.emplace(name, nullptr);
    return nullptr;
  }
  auto mesh = std::make_shared<CollisionMesh>(name);
  mesh->AttachSource(std::move(stream));
  if (!mesh->Load()) return nullptr;
  CollisionMesh* result = mesh.get();
  cache_.emplace(name, std::move(mesh));
  outstanding_.push_back(result);
  return result;
}

void CollisionMeshLoader::Release(const CollisionMesh* mesh) {
  const auto found = std::find(outstanding_.begin(), outstanding_.end(), mesh);
  if (found != outstanding_.end()) outstanding_.erase(found);
}

// The null test is needed because missing files are cached as null: without it, a null argument
// would match such an entry and erase it.
void CollisionMeshLoader::Unload(const CollisionMesh* mesh) {
  if (!mesh) return;
  outstanding_.erase(std::remove(outstanding_.begin(), outstanding_.end(), mesh), outstanding_.end());
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->second.get() == mesh) {
      cache_.erase(it);
      return;
    }
  }
}
