#pragma once
// kiv::scene::ModelData: one model file read once into the shared, read-only template of every
// model instance: the node hierarchy, the meshes with up to five levels of detail, the materials the
// sub-meshes name, the cameras and the file's trailing text pairs.
//
// The file is little-endian; every record that can change shape starts with the tag 100. Sub-mesh
// headers are read here; their vertex data stays in the stream and is read when a geometry is first
// asked for, so the data keeps its stream (closed between uses) for its whole life.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "KivSystem/Resource.h"
#include "core/KivString.h"
#include "core/StringMap.h"
#include "scene/Node.h"
#include "video/technique/Material.h"

namespace kiv::scene {

class CheckedReader;
class Model;
class ModelData;
class SubMesh;

// What the model loader hands the data before a load.
struct ModelLoadParams {
  std::uint8_t geometryTag = 0;       // handed to every geometry the sub-meshes create
  std::uint8_t defaultTechnique = 1;  // new materials get the "_default3d" technique
  std::uint8_t loadTextures = 1;      // texture names of sub-meshes are resolved to textures
  std::int32_t copies = 1;            // copies of an unskinned sub-mesh placed in one geometry
  std::uint8_t geometryFlag = 0;      // copied to every geometry's flag byte
};

// One node record of the file: the transform record nodes are bound to, plus what only the data
// keeps.
struct ModelNode : NodeRecord {
  String name;
  float radius = 0;  // bounding radius of the node when it serves as a bone
};

// One level of detail of a mesh: its sub-meshes and their common box.
struct MeshBody {
  ModelData* data = nullptr;
  std::uint8_t skinned = 0;
  float boundsMin[3] = {-1, -1, -1};
  float boundsMax[3] = {1, 1, 1};
  std::vector<std::unique_ptr<SubMesh>> subMeshes;

  MeshBody();
  ~MeshBody();
  MeshBody(const MeshBody&) = delete;
  MeshBody& operator=(const MeshBody&) = delete;
};

struct MeshRecord {
  static constexpr std::uint32_t kSlots = 6;
  std::shared_ptr<MeshBody> levels[kSlots];  // slot 0: valid at every level; 1-5: that level
  std::uint16_t nodeIndex = 0;
};

struct MaterialRecord {
  String name;
  video::Material material;
  std::vector<String> textures;
};

// A mesh node of the file split into the base name and its trailing decimal suffix.
struct MeshNodeRecord {
  String baseName;
  std::uint32_t suffix = 0;
  std::int32_t nodeIndex = 0;
};

struct CameraRecord {
  ModelNode node;
  String target;
  float verticalFov = 0;  // radians
  float nearPlane = 0;
  float farPlane = 0;
  std::uint8_t orthographic = 0;
};

class ModelData : public Resource, public std::enable_shared_from_this<ModelData> {
 public:
  static constexpr std::uint32_t kTag = 100;
  static constexpr std::uint32_t kMaxLevels = 5;

  ModelData() = default;
  explicit ModelData(String modelName) : Resource(std::move(modelName)) {}
  ~ModelData() override;

  // Stores the stream; true when it is not null.
  bool AttachSource(std::unique_ptr<IStream> stream) override;
  bool SetStream(std::unique_ptr<IStream> stream) { return AttachSource(std::move(stream)); }
  // Reads the file from the stored stream. False without a stream, when the first tag is not 100,
  // and for a file that is truncated inside a record or whose counts, sizes or parent links do not
  // fit (logged).
  bool Load() override;
  // Model data has no key data to drop; unloading gives back the GPU memory.
  void Unload() override { ReleaseGpu(); }
  // Drops the cached vertex bindings and geometries of every sub-mesh.
  virtual void ReleaseGpu();
  // Releases the geometry of every sub-mesh not used for at least age frames; true when any did.
  bool Trim(std::uint32_t age);

  // Reads one node record; true when its tag was 100 (a record with another tag stays default).
  bool ReadNode(ModelNode& record, IStream& stream);

  IStream* GetStream() const { return source.get(); }
  std::int32_t FindNode(const String& nodeName);
  std::int32_t FindMaterial(const String& materialName);
  std::int32_t FindCamera(const String& cameraName);

  // Splits a node name into its base and its trailing ASCII decimal digits (0 without digits).
  static std::pair<String, std::uint32_t> SplitSuffix(const String& nodeName);

  std::uint8_t loaded = 0;
  std::uint8_t dropStream = 0;
  std::vector<Model*> instances;
  ModelLoadParams params;
  std::vector<MaterialRecord> materials;
  StringMap materialIndex;
  std::vector<MeshNodeRecord> meshNodes;
  std::vector<ModelNode> nodes;
  StringMap nodeIndex;
  std::vector<MeshRecord> meshes;
  std::uint8_t lodCount = 1;
  std::vector<std::pair<String, String>> pairs;
  std::vector<CameraRecord> cameras;
  StringMap cameraIndex;
  // Indices of the nodes that billboards turn toward the camera. The file format carries no such
  // list; whoever knows the nodes fills it.
  std::vector<std::int32_t> billboardNodes;
  std::uint32_t triangleCount = 0;
  std::uint32_t subMeshCount = 0;

 private:
  bool ReadNodes(CheckedReader& in);
  bool ReadNodeRecord(CheckedReader& in, ModelNode& record);
  bool ReadMesh(CheckedReader& in, IStream& stream, MeshRecord& mesh);
  bool ReadBody(CheckedReader& in, IStream& stream, MeshBody& body);
  bool ReadCameras(CheckedReader& in, IStream& stream);
  void ResolveMaterial(const SubMesh& sub);
  bool Fail(const char* what);
};

// The process-wide number of bones below which a skinned sub-mesh is skinned on the GPU: 37 when
// hardware skinning is enabled (so at most 36 bones), 0 otherwise.
std::uint32_t& BoneLimit();

}  // namespace kiv::scene
