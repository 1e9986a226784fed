#pragma once
// The process-wide particle manager: loads effects by name into a library of prototypes, hands out
// playable instances and pools the ones nobody holds any more, steps the systems of its step list,
// and once per rendered view gathers the visible emitters, groups them by material and builds one
// shared geometry and one draw record per group.
#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Particles/ParticleSystem.h"
#include "core/KivString.h"
#include "video/Driver/Driver.h"
#include "video/RenderItem.h"

namespace kiv::video {
class GLES20Geometry;
}

namespace ps {

// The camera of one view, copied whole by SetCamera. The axes are the camera's orientation applied
// to (0, -1, 0), (0, 0, 1) and (-1, 0, 0).
struct CameraFrame {
  Vec3 position;
  Vec3 forward;
  Vec3 up;
  Vec3 right;
  float reserved[2] = {0.0f, 0.0f};
  float depthRange[2] = {0.0f, 1.0f};
  std::int32_t viewportWidth = 0, viewportHeight = 0;
  float fieldOfView = 0.0f;
  std::uint8_t forwardAxis = 0;  // set for orthographic views: the view direction is the forward axis
};

// Counters of the last view.
struct ViewCounters {
  std::uint32_t queuedParticles = 0;
  std::uint32_t drawnParticles = 0;
  std::uint32_t visitedSystems = 0;
  std::uint32_t drawnSystems = 0;
  std::uint32_t submittedRecords = 0;
  std::uint32_t vertexCount = 0;
  std::uint32_t indexCount = 0;
};

// Where the geometry of a view comes from (the driver's geometry pool in the program; tests may
// give their own).
class GeometrySource {
 public:
  virtual ~GeometrySource() = default;
  // A geometry free for this view, or null.
  virtual std::shared_ptr<kiv::video::GLES20Geometry> Get() = 0;
  // Releases every pooled geometry.
  virtual void Clear() = 0;
};

class ParticleMgr {
 public:
  static constexpr std::uint32_t kMaxQuads = 16000;
  static constexpr std::uint32_t kVertexCapacity = 64000;
  static constexpr std::uint32_t kIndexCapacity = 96000;
  static constexpr std::uint32_t kIndexLimit = 65499;
  static constexpr std::uint32_t kDrawRecords = 100;
  static constexpr std::uint32_t kVertexBytes = 24;
  static constexpr std::uint32_t kMaxPooledGeometries = 70;

  ParticleMgr();
  ~ParticleMgr();
  ParticleMgr(const ParticleMgr&) = delete;
  ParticleMgr& operator=(const ParticleMgr&) = delete;

  // The instance, or null when none exists.
  static ParticleMgr* Instance();

  // Effect library and instances.
  std::shared_ptr<ParticleSystem> Load(const kiv::String& name);
  void RecycleUnused();
  void ClearFreePools() { freePools_.clear(); }
  void Step(std::uint32_t ms);

  // Views.
  void SetCamera(const CameraFrame& frame);
  void QueueEmitter(Emitter& emitter);
  void BuildGeometry();
  void PurgeGeometry();
  std::shared_ptr<kiv::video::GLES20Geometry> CreateGeometry();

  // Lists (used by the systems' SetActive and SetStepped).
  void AddToDrawList(std::shared_ptr<ParticleSystem> system);
  void RemoveFromDrawList(ParticleSystem* system);
  void AddToStepList(std::shared_ptr<ParticleSystem> system);
  void RemoveFromStepList(ParticleSystem* system);

  // "u", "- None -", "Blending", ...: the first two mark a texture entry without texture.
  static const std::vector<kiv::String>& BlendModeNames();

  // Sine and cosine of angle i x 2pi / 1024.
  const float* SinCos(std::uint32_t angle) const { return sinCos_[angle >> 22]; }
  float SignedByte(std::uint8_t b) const { return signedByte_[b]; }

  const CameraFrame& Camera() const { return camera_; }
  const ViewCounters& Counters() const { return counters_; }
  const std::vector<kiv::video::RenderItem>& DrawRecords() const { return drawRecords_; }
  // Records made in the last view (the first entries of DrawRecords).
  std::uint32_t RecordCount() const { return recordCount_; }
  std::size_t LiveCount() const { return live_.size(); }
  std::size_t FreeCount(const kiv::String& name) const;
  std::size_t LibrarySize() const { return library_.size(); }
  const std::vector<std::shared_ptr<ParticleSystem>>& DrawList() const { return drawList_; }
  const std::vector<std::shared_ptr<ParticleSystem>>& StepList() const { return stepList_; }

  // Set by the owner: the game sets the mask to 7 and the near distance to 0.3.
  std::uint32_t axisCacheMask = 1;
  float globalNear = 0.0f;
  float globalFar = FLT_MAX;
  // The most reusable instances kept per effect name.
  std::uint32_t poolCap = 0xFFFFFFFFu;

 private:
  class PurgeListener : public kiv::video::DriverListener {
   public:
    explicit PurgeListener(ParticleMgr* owner) : owner_(owner) {}
    void Notify() override { owner_->PurgeGeometry(); }

   private:
    ParticleMgr* owner_;
  };

  struct Group {
    std::vector<Emitter*> emitters;
  };

  std::shared_ptr<ParticleSystem> Instantiate(const ParticleSystem& prototype);
  void AddLive(const std::shared_ptr<ParticleSystem>& system);
  // Whether only the manager holds a system (its live-list entry and its list entries).
  static bool OnlyManagerHolds(const std::shared_ptr<ParticleSystem>& system);
  // A system only the manager holds is stopped (it leaves the lists) and goes back to its pool;
  // true when that happened. `system` must be one of the list entries itself.
  bool RetireIfUnheld(const std::shared_ptr<ParticleSystem>& system);
  // Writes the quads of one emitter; sets full once the view's geometry has no more room.
  void WriteEmitter(Emitter& emitter, bool& full);

  float sinCos_[1024][2];
  float signedByte_[256];

  std::vector<std::shared_ptr<ParticleSystem>> drawList_;
  std::vector<std::shared_ptr<ParticleSystem>> stepList_;
  std::vector<std::shared_ptr<ParticleSystem>> live_;
  std::map<kiv::String, std::vector<std::shared_ptr<ParticleSystem>>> freePools_;
  std::unordered_map<kiv::String, std::shared_ptr<ParticleSystem>> library_;

  CameraFrame camera_;
  ViewCounters counters_;
  std::map<std::uint32_t, Group> groups_;
  std::vector<std::pair<std::uint64_t, kiv::video::Material*>> materials_;
  std::vector<kiv::video::RenderItem> drawRecords_;
  std::uint32_t recordCount_ = 0;
  std::unique_ptr<GeometrySource> geometrySource_;
  void* vertices_ = nullptr;  // the mapped streams while a view is built
  std::uint32_t vertexLimit_ = 0;
  PurgeListener listener_{this};
  bool listenerRegistered_ = false;
};

}  // namespace ps
