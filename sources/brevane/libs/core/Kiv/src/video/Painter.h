#pragma once
// The engine's immediate-mode drawing front end. Callers set a material, a camera, transforms and
// a colour multiplier and add lines, triangles and quads; the painter records them as compact
// commands in one byte stream, and at flush time turns each run of commands of one geometry
// family into one pooled dynamic geometry, split into render items wherever the material or the
// camera changes, submitted to the driver in recording order.
//
// Drawing operations take vertices in the caller's space, apply the transforms, clip against the
// top clip outline when clipping is on (2-D, with the engine's polygon clipper) and record.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/PolygonClipper.h"
#include "video/View.h"
#include "video/technique/Material.h"
#include "video/RenderItem.h"

namespace kiv::video {

class GLES20Geometry;
class DriverListener;

// A vertex as callers pass it. The flags byte is the caller's (3 painter helpers and text, 2 GUI
// colour quads, 1 light-map quads); the painter copies it into clipped vertices.
struct PainterVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  std::uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB
  std::uint8_t flags = 0;
};

// A 4x4 matrix (row vectors, translation in elements 12-14) with its active and affine flags.
struct PainterTransform {
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::uint8_t affine = 1;
  std::uint8_t active = 0;

  // Stores a matrix; active unless it is the identity within the epsilon, affine when its last
  // column is (0, 0, 0, 1).
  void Set(const float m[16]);
  void Apply(float& x, float& y, float& z) const;
};

// A stretch of recorded commands of one geometry family: kind 0 lines, 1 or 2 triangles/quads.
struct PainterRun {
  std::uint32_t kind = 0;
  std::uint32_t count = 0;
  std::uint32_t bytes = 0;
};

// Geometries of one kind for reuse: one is handed out again only when the driver no longer uses
// it and it was last drawn more than kReuseAfterFrames frames ago. A painter that draws a run of
// that kind every frame needs kReuseAfterFrames + 1 of them.
class GeometryPool {
 public:
  static constexpr std::uint32_t kReuseAfterFrames = 3;
  // A free geometry, or a new one while the pool holds fewer than maxCount; null when neither.
  std::shared_ptr<GLES20Geometry> Get();
  void Clear() { geometries.clear(); }

  std::function<std::shared_ptr<GLES20Geometry>()> factory;
  std::vector<std::shared_ptr<GLES20Geometry>> geometries;
  std::uint32_t maxCount = 1;
};

class Painter {
 public:
  static constexpr std::uint32_t kLineCommandBytes = 36;
  static constexpr std::uint32_t kQuadCommandBytes = 100;
  static constexpr std::uint32_t kTriangleCommandBytes = 76;
  static constexpr std::uint8_t kKindLine = 0, kKindQuad = 1, kKindTriangle = 2;
  static constexpr std::uint32_t kListLimit = 100;  // materials or cameras held before a flush
  static constexpr std::uint32_t kMaxQuadsPerRun = 16384;
  static constexpr std::uint32_t kMaxLinesPerRun = 32767;
  static constexpr std::uint32_t kArcTableSize = 2048;
  // The texture the default material samples (one white texel).

  Painter(std::uint16_t vertexCapacity, std::uint32_t triangleGeometries, std::uint32_t lineGeometries);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // One-time set-up on first use: the default "_primitive" material, the geometry factories and
  // the driver listeners.
  void Begin();
  void SetMaterial(const Material& material);
  // The view of a camera (scene::Camera::MakeView); null: no camera (items use whatever camera the
  // driver has).
  void SetCamera(const View* camera);
  void SetTransform(const float matrix[16]);
  void SetPostClipTransform(const float matrix[16]);
  // Both at once: the state SetTransform and then SetPostClipTransform leave, combined once.
  void SetTransforms(const float transform[16], const float postClip[16]);
  // Puts back transforms read before (Transform, PostClipTransform): the state SetTransform and
  // SetPostClipTransform of their matrices leave, without testing the matrices again.
  void RestoreTransforms(const PainterTransform& transform, const PainterTransform& postClip);
  // Turns everything recorded into driver jobs and keeps the current material and camera.
  void Flush();

  // Recorders: the inputs are already transformed and clipped.
  void AddLine(const PainterVertex& a, const PainterVertex& b);
  void AddTriangle(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c);
  void AddQuad(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c, const PainterVertex& d);

  // Drawing operations.
  void DrawLine(const PainterVertex& a, const PainterVertex& b);
  void DrawTriangle(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c);
  void DrawQuad(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c, const PainterVertex& d);
  void DrawQuads(const PainterVertex* vertices, std::uint32_t unused, const std::uint32_t* indices,
                 std::uint32_t count);
  // Quads of four consecutive vertices each (DrawQuad's order): records exactly what DrawQuad on
  // each in turn records, but while nothing clips the quads are appended in one go.
  void DrawQuadList(const PainterVertex* vertices, std::uint32_t quadCount);
  void FillRect(const PainterVertex& a, const PainterVertex& b);
  void DrawRectOutline(const PainterVertex& a, const PainterVertex& b);
  void DrawQuadOutline(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c, const PainterVertex& d);
  // A filled circular sector (angles in radians) as a fan of clipped triangles.
  void DrawArc(const PainterVertex& centre, float startAngle, float endAngle, float radius);
  void FillScreen(std::uint32_t colour);

  // Indexed triangles: one DrawTriangle per group of three indices (indices past `vertexCount`
  // are skipped).
  void DrawTrianglesIndexed(const PainterVertex* vertices, std::uint32_t vertexCount, const std::uint32_t* indices,
                            std::uint32_t indexCount);

  // Whether drawing is clipped now: clipping on and an outline pushed.
  bool ClippingApplies() const { return clippingEnabled && clipStack.depth > 0; }
  // The process-wide (cos, sin) table of the arc primitive.
  static const float* ArcTable();

  // Read by tests and by clients that inspect the painter's state.
  std::uint32_t WriteLength() const { return writeLength_; }
  const std::vector<std::uint8_t>& Commands() const { return commands_; }
  const std::vector<PainterRun>& Runs() const { return runs_; }
  const std::vector<Material>& Materials() const { return materials_; }
  const std::vector<View>& Cameras() const { return cameras_; }
  std::uint8_t MaterialIndex() const { return materialIndex_; }
  std::int8_t CameraIndex() const { return cameraIndex_; }
  const PainterTransform& Transform() const { return transform_; }
  const PainterTransform& PostClipTransform() const { return postClipTransform_; }
  const PainterTransform& CombinedTransform() const { return combinedTransform_; }
  GeometryPool& TrianglePool() { return trianglePool_; }
  bool IsBegun() const { return begun_ != 0; }

  ClipRegionStack clipStack;
  PolygonClipper clipper;
  std::uint8_t clippingEnabled = 0;
  std::int32_t colourMultiplier = -1;  // 0xAARRGGBB, -1: none

 private:
  class Listener;

  std::uint8_t* Reserve(std::uint32_t bytes);
  // Appends one command: header, then x, y, z (u, v for triangles and quads) and colour a vertex.
  void Record(std::uint8_t kind, std::initializer_list<const PainterVertex*> vertices);
  void WriteHeader(std::uint8_t* at, std::uint8_t kind);
  std::uint32_t StoredColour(std::uint32_t colour) const;
  void OpenOrExtendRun(std::uint8_t kind, std::uint32_t bytes);
  // OpenOrExtendRun for `count` quads in a row.
  void ExtendQuadRuns(std::uint32_t count);
  void UpdateCombined();
  void KeepCurrentState();
  void OnReinit();
  void FlushTriangleRun(const PainterRun& run);
  void FlushLineRun(const PainterRun& run);
  // A run that found no geometry is not drawn; the first one is logged.
  void DropRun(const PainterRun& run, const GeometryPool& pool);
  // Gives the first `count` items the run's geometry and submits them.
  void SubmitItems(std::size_t count, const std::shared_ptr<GLES20Geometry>& geometry);
  // A pooled geometry: positions, uv0 and colours with 16-bit indices for triangles and quads;
  // positions and colours without indices for lines.
  std::shared_ptr<GLES20Geometry> MakePoolGeometry(bool triangles);
  // Clipping helpers: the clip vertex of a point after the transform, and its way back.
  void ToClipVertex(const PainterVertex& v, float out[8]) const;
  PainterVertex FromClipVertex(const float* clip, const PainterVertex& source) const;
  void ClipAgainstTop(const float* vertices, std::uint32_t count);

  std::unique_ptr<Listener> flushListener_;
  std::unique_ptr<Listener> reinitListener_;
  std::uint16_t vertexCapacity_ = 0;
  PainterTransform transform_;
  PainterTransform postClipTransform_;
  PainterTransform combinedTransform_;
  std::vector<View> cameras_;
  std::int8_t cameraIndex_ = -1;
  Material emptyMaterial_;
  std::vector<Material> materials_;
  std::uint8_t materialIndex_ = 255;
  // The current material was added to the list after the last command was recorded.
  bool currentUnused_ = false;
  std::vector<std::uint8_t> commands_;
  std::uint32_t readPosition_ = 0;
  std::uint32_t writeLength_ = 0;
  std::vector<PainterRun> runs_;
  std::uint32_t runIndex_ = 0;
  std::int32_t lastKind_ = -1;
  std::vector<RenderItem> items_;
  GeometryPool trianglePool_;
  GeometryPool linePool_;
  std::uint8_t begun_ = 0;
  bool droppedRunLogged_ = false;
};

}  // namespace kiv::video
