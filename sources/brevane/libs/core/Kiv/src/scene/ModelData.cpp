/*
 * Reads a model stream into tables that model instances share. Load checks the leading tag, clears
 * the old tables and reads nodes, level count, meshes, cameras and text pairs in the order they
 * are stored. Counts are checked against what the stream still holds before memory is taken, and a
 * damaged section ends the load through Fail. Materials have no section of their own:
 * ResolveMaterial collects them from the sub-meshes as they are read. Afterwards the name lookups
 * serve the instances, while ReleaseGpu and Trim give up geometry.
 */
#include "scene/ModelData.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "scene/CheckedReader.h"
#include "scene/SubMesh.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace kiv::scene {

namespace {

// Smallest sizes of the records, used to refuse counts the stream cannot hold before allocating.
constexpr std::uint64_t kMinNodeRecord = 4;  // a record whose tag is not 100 is only its tag
constexpr std::uint64_t kMinMeshRecord = 4;
constexpr std::uint64_t kMinSubMesh = 4;
constexpr std::uint64_t kMinCameraRecord = 4;

// A missing name gives -1, which callers must test before using the result as an index.
std::int32_t FindIn(StringMap& map, const String& key) {
  StringMapNode* node = map.Find(key);
  return node ? node->value : -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::uint32_t& BoneLimit() {
  static std::uint32_t limit = 37;
  return limit;
}

// Defined here, where SubMesh is a complete type, as destroying the body's owned sub-meshes
// requires.
MeshBody::MeshBody() = default;
MeshBody::~MeshBody() = default;

ModelData::~ModelData() = default;

bool ModelData::AttachSource(std::unique_ptr<IStream> stream) {
  source = std::move(stream);
  return source != nullptr;
}

std::int32_t ModelData::FindNode(const String& nodeName) { return FindIn(nodeIndex, nodeName); }
std::int32_t ModelData::FindMaterial(const String& materialName) { return FindIn(materialIndex, materialName); }
std::int32_t ModelData::FindCamera(const String& cameraName) { return FindIn(cameraIndex, cameraName); }

// "wheel12" splits into "wheel" and 12. A name without trailing digits gets suffix 0, so "wheel"
// and "wheel0" give the same pair, and "42" has an empty base name.
std::pair<String, std::uint32_t> ModelData::SplitSuffix(const String& nodeName) {
  const std::string_view text = nodeName.View();
  std::size_t digitsAt = text.size();
  while (digitsAt > 0 && IsDigit(text[digitsAt - 1])) --digitsAt;
  std::uint32_t suffix = 0;
  // The sum is unsigned, so a run of digits too long for 32 bits wraps around.
  for (std::size_t i = digitsAt; i < text.size(); ++i) suffix = suffix * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return {String(text.substr(0, digitsAt)), suffix};
}

bool ModelData::Fail(const char* what) {
  KIV_LOG(kLogError, "Model file \"%s\" is damaged: %s", name.CStr(), what);
  if (source && source->IsOpen()) source->Close();
  return false;
}

bool ModelData::ReadNode(ModelNode& record, IStream& stream) {
  CheckedReader in(stream);
  return ReadNodeRecord(in, record) && in.Ok();
}

// A foreign tag gives false while the reader is still in order; a truncated record gives false
// with the reader failed. Callers use in.Ok() to tell a record to be skipped from a damaged file.
bool ModelData::ReadNodeRecord(CheckedReader& in, ModelNode& record) {
  std::uint32_t tag = 0;
  if (!in.U32(tag) || tag != kTag) return false;
  std::int8_t flags = 0;
  std::int16_t parent = -1;
  in.Str(record.name);
  in.Bytes(&flags, 1);
  in.I16(parent);
  in.Floats(record.position, 3);
  in.Floats(record.rotation, 4);
  in.Floats(record.scale, 3);
  in.F32(record.radius);
  std::uint16_t propertyCount = 0;
  in.U16(propertyCount);
  // Each property is a pair of length-prefixed blocks; both are skipped, only to bring the stream
  // to the next record. The test of in.Ok() ends the loop early on a truncated stream.
  for (std::uint32_t i = 0; i < propertyCount && in.Ok(); ++i) {
    for (int half = 0; half < 2; ++half) {
      std::uint16_t n = 0;
      in.U16(n);
      in.Skip(n);
    }
  }
  if (!in.Ok()) return false;
  record.flags = flags;  // sign-extended
  if (StringEqualsNoCase(record.name.CStr(), "camera")) record.flags |= Node::kFlagCamera;
  record.parentIndex = parent;
  return true;
}

bool ModelData::ReadNodes(CheckedReader& in) {
  std::uint16_t count = 0;
  // A count of 65535 needs at least 262140 more bytes, so a damaged count is refused before the
  // table is allocated.
  if (!in.U16(count) || !in.Has(kMinNodeRecord * count)) return false;
  nodes.assign(count, ModelNode());
  for (std::uint32_t i = 0; i < count; ++i) {
    ModelNode& node = nodes[i];
    // The result is not used on purpose: a record with a foreign tag stays a default node, which
    // keeps the indices of the nodes after it unchanged.
    ReadNodeRecord(in, node);
    if (!in.Ok()) return false;
    // The limit is the table's size and not i, since a parent may be stored after its child.
    if (node.parentIndex < -1 || node.parentIndex >= static_cast<std::int32_t>(count)) {
      KIV_LOG(kLogWarning, "Model file \"%s\": node %u names parent %d outside the node table; it has none",
              name.CStr(), i, node.parentIndex);
      node.parentIndex = -1;
    }
    nodeIndex.Set(node.name, static_cast<std::int32_t>(i));
  }
  // Parent links that loop would make every walk up the hierarchy endless.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t at = nodes[i].parentIndex;
    for (std::uint32_t steps = 0; at >= 0; ++steps) {
      // A chain without a loop meets each node at most once, so a walk that reaches count steps
      // must be going round.
      if (steps >= count) return false;
      at = nodes[at].parentIndex;
    }
  }
  std::uint32_t meshNodeCount = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Runs after the range and loop checks, so the parent index can be used directly. Children end
    // up in table order.
    if (nodes[i].parentIndex >= 0) nodes[nodes[i].parentIndex].children.push_back(static_cast<std::int32_t>(i));
    if (nodes[i].flags & Node::kFlagMesh) ++meshNodeCount;
  }
  meshNodes.clear();
  meshNodes.reserve(meshNodeCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!(nodes[i].flags & Node::kFlagMesh)) continue;
    auto [base, suffix] = SplitSuffix(nodes[i].name);
    meshNodes.push_back(MeshNodeRecord{base, suffix, static_cast<std::int32_t>(i)});
  }
  // Nodes with one base name become neighbours ordered by number, so "wheel2" comes before
  // "wheel10", which a plain text sort would reverse. Equal pairs keep their table order.
  std::stable_sort(meshNodes.begin(), meshNodes.end(), [](const MeshNodeRecord& a, const MeshNodeRecord& b) {
    if (a.baseName != b.baseName) return a.baseName.View() < b.baseName.View();
    return a.suffix < b.suffix;
  });
  return true;
}

bool ModelData::ReadBody(CheckedReader& in, IStream& stream, MeshBody& body) {
  std::uint32_t tag = 0;
  if (!in.U32(tag)) return false;
  // A foreign tag means an empty body, which is accepted; only its tag has been consumed.
  if (tag != kTag) return true;
  std::uint8_t reserved = 0;
  std::uint16_t count = 0;
  in.U8(body.skinned);
  in.U8(reserved);
  in.Floats(body.boundsMin, 3);
  in.Floats(body.boundsMax, 3);
  if (!in.U16(count) || !in.Has(kMinSubMesh * count)) return false;
  body.subMeshes.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The sub-mesh is given the body's address, so the body must not move afterwards. ReadMesh
    // creates it on the heap and hands on only the pointer.
    auto sub = std::make_unique<SubMesh>(&body);
    const bool tagged = sub->ReadTagged(stream);
    // An invalid sub-mesh ends the whole load, while one that is valid but untagged is merely
    // empty.
    if (!sub->valid) return false;
    if (tagged) {
      triangleCount += sub->indexCount / 3;
      ++subMeshCount;
      ResolveMaterial(*sub);
    }
    // Untagged sub-meshes are stored too, so positions in the list match the file, but they add
    // nothing to the counts or materials.
    body.subMeshes.push_back(std::move(sub));
  }
  return in.Ok();
}

bool ModelData::ReadMesh(CheckedReader& in, IStream& stream, MeshRecord& mesh) {
  std::uint32_t tag = 0;
  if (!in.U32(tag)) return false;
  if (tag != kTag) return true;
  std::uint32_t node = 0;
  std::uint16_t entries = 0;
  in.U32(node);
  mesh.nodeIndex = static_cast<std::uint16_t>(node);
  // The smallest entry is a level byte and the four-byte tag of a body, hence 5.
  if (!in.U16(entries) || !in.Has(5ull * entries)) return false;
  for (std::uint32_t e = 0; e < entries; ++e) {
    std::uint8_t level = 0;
    if (!in.U8(level)) return false;
    auto body = std::make_shared<MeshBody>();
    body->data = this;
    if (!ReadBody(in, stream, *body)) return false;
    // Levels 1 to kMaxLevels have their own slots and any other number goes to slot 0. A later
    // entry for the same slot replaces the earlier body.
    const std::uint32_t slot = level >= 1 && level <= kMaxLevels ? level : 0;
    mesh.levels[slot] = std::move(body);
  }
  return true;
}

bool ModelData::ReadCameras(CheckedReader& in, IStream& stream) {
  (void)stream;
  std::uint16_t count = 0;
  if (!in.U16(count) || !in.Has(kMinCameraRecord * count)) return false;
  cameras.assign(count, CameraRecord());
  for (std::uint32_t j = 0; j < count; ++j) {
    CameraRecord& camera = cameras[j];
    // False means a foreign tag or a truncated record. Either way the camera gets a default node
    // under the root, and the check of in.Ok() below then rejects the truncated case.
    if (ReadNodeRecord(in, camera.node)) {
      float fov = 0, aspect = 0;
      in.Str(camera.target);
      in.F32(fov);
      in.F32(aspect);
      in.F32(camera.nearPlane);
      in.F32(camera.farPlane);
      in.U8(camera.orthographic);
      // The file holds the horizontal angle in degrees: 60 with an aspect of 4/3 gives 0.5774 /
      // 1.3333 = 0.433 and so about 0.817 radians, or 46.8 degrees, vertically.
      const double half = std::tan(static_cast<double>(fov) * M_PI / 180.0 / 2.0);
      camera.verticalFov = static_cast<float>(2.0 * std::atan(half / static_cast<double>(aspect)));
    } else {
      camera.node = ModelNode();
      camera.node.parentIndex = 0;
    }
    if (!in.Ok()) return false;
    cameraIndex.Set(camera.node.name, static_cast<std::int32_t>(j));
  }
  return true;
}

void ModelData::ResolveMaterial(const SubMesh& sub) {
  // The first sub-mesh that names a material decides its textures; later ones with the same name
  // add nothing.
  if (materialIndex.Find(sub.material)) return;
  materials.emplace_back();
  MaterialRecord& record = materials.back();
  record.name = sub.material;
  // The technique has to be set before the texture loop, which fills slots only where the material
  // has a pass.
  if (params.defaultTechnique) record.material.SetTechnique("_default3d");
  materialIndex.Set(sub.material, static_cast<std::int32_t>(materials.size() - 1));
  video::Driver* driver = video::Driver::Instance();
  const bool alpha = driver && driver->GetSeparateAlphaTextures();
  for (std::uint32_t m = 0; m < sub.textures.size(); ++m) {
    const String& textureName = sub.textures[m];
    // The name is recorded even when textures are not to be loaded or the pass has no slot for it.
    record.textures.push_back(textureName);
    video::Material& material = record.material;
    if (!params.loadTextures || material.PassCount() == 0 || m >= material.passes[0].textureSlotCount) continue;
    const std::uint32_t slot = material.passes[0].firstTextureSlot + m;
    if (slot >= material.textureSlots.size()) continue;
    video::TextureLoader& loader = video::TextureLoader::Instance();
    // A texture that cannot be had leaves the slot as the technique set it up.
    if (auto texture = loader.GetTexture(textureName)) material.textureSlots[slot].texture = texture;
    if (alpha) {
      if (auto texture = loader.GetTexture(String::Format("%s__alpha", textureName.CStr())))
        material.textureSlots[slot].alphaTexture = texture;
    }
    material.MarkStale();
  }
}

bool ModelData::Load() {
  if (!source) return false;
  IStream& stream = *source;
  if (!stream.Open()) return false;
  stream.Seek(0);
  CheckedReader in(stream);
  std::uint32_t tag = 0;
  if (!in.U32(tag) || tag != kTag) {
    if (stream.IsOpen()) stream.Close();
    return false;
  }
  // The tables are cleared only once the tag has matched, so a missing or foreign stream leaves an
  // earlier load's tables intact.
  nodes.clear();
  nodeIndex.Clear();
  meshes.clear();
  materials.clear();
  materialIndex.Clear();
  cameras.clear();
  cameraIndex.Clear();
  pairs.clear();
  triangleCount = subMeshCount = 0;
  lodCount = 1;

  if (!ReadNodes(in)) return Fail(in.Ok() ? "node parents form a cycle" : "node table does not fit");
  // A file may end after its nodes or its meshes: the rest keeps its defaults.
  if (!in.AtEnd()) {
    if (!in.U8(lodCount)) return Fail("truncated");
    // A larger count is cut down, not refused, because a mesh has no slots beyond kMaxLevels.
    if (lodCount > kMaxLevels) lodCount = kMaxLevels;
  }
  if (!in.AtEnd()) {
    std::uint16_t count = 0;
    if (!in.U16(count) || !in.Has(kMinMeshRecord * count)) return Fail("mesh table does not fit");
    meshes.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!ReadMesh(in, stream, meshes[i])) return Fail("mesh record does not fit");
    }
  }
  if (!in.AtEnd() && !ReadCameras(in, stream)) return Fail("camera table does not fit");
  if (!in.AtEnd()) {
    std::uint16_t count = 0;
    if (!in.U16(count) || !in.Has(4ull * count)) return Fail("text pairs do not fit");
    pairs.resize(count);
    for (auto& [key, value] : pairs) {
      if (!in.Str(key) || !in.Str(value)) return Fail("text pairs do not fit");
    }
  }
  loaded = 1;
  if (stream.IsOpen()) stream.Close();
  // Destroys the object that stream refers to, so it has to come last. Later calls of Load then
  // return false until AttachSource supplies a new source.
  if (dropStream) source.reset();
  return true;
}

void ModelData::ReleaseGpu() {
  for (MeshRecord& mesh : meshes) {
    for (auto& body : mesh.levels) {
      if (!body) continue;
      for (auto& sub : body->subMeshes) {
        // Bindings are released for sub-meshes without geometry as well.
        sub->ReleaseBindings();
        if (sub->geometry) sub->ReleaseGeometry();
      }
    }
  }
}

bool ModelData::Trim(std::uint32_t age) {
  video::Driver* driver = video::Driver::Instance();
  // Without a driver the frame is 0, so geometry goes only if its last use was frame 0 and age is
  // 0.
  const std::uint32_t now = driver ? driver->GetFrameNumber() : 0;
  bool any = false;
  for (MeshRecord& mesh : meshes) {
    for (auto& body : mesh.levels) {
      if (!body) continue;
      for (auto& sub : body->subMeshes) {
        // The order of the tests matters, as the numbers are unsigned: with now at 10 and a last
        // use at 12 the difference would wrap to a huge age and release geometry still in use.
        if (sub->geometry && now >= sub->lastUsedFrame && now - sub->lastUsedFrame >= age) {
          sub->ReleaseGeometry();
          any = true;
        }
      }
    }
  }
  return any;
}

}  // namespace kiv::scene
