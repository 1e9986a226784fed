// The model reader on arbitrary bytes: the reader stays inside the stream, a loaded model's parent
// links are in range and end at a root, and every sub-mesh's geometry, CPU skinning and binding can
// be asked for without reading past the vertex block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/ModelData.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "fuzz_check.h"

namespace {

// A driver that only makes CPU-side geometries.
class GeometryDriver final : public kiv::video::Driver {
 public:
  bool Init(kiv::Display*) override { return true; }
  void DetachDisplay(kiv::Display*) override {}
  std::shared_ptr<kiv::video::GLES20Geometry> CreateGeometry() override {
    return std::make_shared<kiv::video::GLES20Geometry>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The initialiser runs on the first input only, so all later runs share this one registered
  // driver, which this function never deletes.
  static GeometryDriver* driver = [] {
    auto* d = new GeometryDriver();
    kiv::video::Driver::SetInstance(d);
    return d;
  }();
  (void)driver;
  // The limit is assigned through a reference and outlives the run, so it is set again for each
  // input before loading. Both settings come from the size, which keeps a run repeatable: 101
  // bytes give limit 37 and 1 copy, 102 bytes give limit 0 and 2 copies.
  kiv::scene::BoneLimit() = size % 2 ? 37 : 0;
  kiv::scene::ModelLoadParams params;
  params.defaultTechnique = 0;
  params.loadTextures = 0;
  params.copies = static_cast<std::int32_t>(size % 4);
  auto model = std::make_shared<kiv::scene::ModelData>(kiv::String("fuzz"));
  model->params = params;
  model->SetStream(std::make_unique<kiv::MemoryStream>(data, static_cast<std::uint32_t>(size)));
  if (!model->Load()) return 0;

  const auto count = static_cast<std::int32_t>(model->nodes.size());
  for (const auto& node : model->nodes) {
    fuzz::Check(node.parentIndex >= -1 && node.parentIndex < count);
    std::int32_t at = node.parentIndex;
    // A chain without a cycle has fewer links than there are nodes. With two nodes that name each
    // other as parent, steps reaches 2 and the check fails instead of looping forever.
    for (std::int32_t steps = 0; at >= 0; ++steps) {
      fuzz::Check(steps < count);
      at = model->nodes[static_cast<std::size_t>(at)].parentIndex;
    }
  }
  int owner = 0;
  for (auto& mesh : model->meshes) {
    for (auto& body : mesh.levels) {
      if (!body) continue;
      for (auto& sub : body->subMeshes) {
        // The sum is made in 64 bits, since in 32 bits an offset of 0xFFFFFFF0 plus 0x20 would
        // wrap to 0x10 and pass.
        fuzz::Check(static_cast<std::uint64_t>(sub->dataOffset) + (sub->packedSize ? sub->packedSize : sub->dataSize) <=
                    size);
        sub->SetAttributeMask(kiv::scene::SubMesh::kAllAttributes);
        auto geometry = sub->GetGeometry();
        // A sub-mesh may give no geometry; otherwise 36 indices with 2 copies must give 72.
        if (geometry)
          fuzz::Check(geometry->GetIndexCount() == static_cast<std::uint64_t>(sub->indexCount) * sub->copies);
        if (!sub->SkinBuffer().empty()) {
          static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
          std::vector<const float*> matrices(sub->boneCount, identity);
          std::vector<float> out(static_cast<std::size_t>(sub->vertexCount) * 12);
          // The three outputs are interleaved, 12 floats or 48 bytes per vertex, so vertex 1
          // starts at floats 12, 16 and 20.
          kiv::scene::SkinTarget target{out.data(), out.data() + 4, out.data() + 8, 48, 48, 48};
          sub->SkinVertices(target, sub->vertexCount, matrices.data());
        }
        sub->GetBinding(&owner);
      }
    }
  }
  model->ReleaseGpu();
  return 0;
}
