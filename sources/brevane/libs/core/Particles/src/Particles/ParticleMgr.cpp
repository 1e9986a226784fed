/*
 * Moves effect instances through a cycle driven by reference counts: Load reuses or clones one,
 * the live list keeps a reference to it, and once no outside holder is left, Step, SetCamera or a
 * later Load stops it and files it under its name for reuse. SetCamera is also the per-view path:
 * it hands emitters of enabled systems to QueueEmitter, which sorts them into material groups, and
 * ends with BuildGeometry. The flags inDrawList, inStepList and inLiveList mirror the manager's
 * lists and feed the reference count test, so flag and list must change together.
 */
#include "Particles/ParticleMgr.h"

#include <algorithm>
#include <cmath>

#include "Particles/ParticleMaterial.h"
#include "core/Log.h"
#include "stream/StreamManager.h"

namespace ps {

namespace {
ParticleMgr* g_instance = nullptr;
// The driver the listener was added to, kept so the destructor can tell whether the current driver
// is still that one.
kiv::video::Driver* g_listenedDriver = nullptr;
}  // namespace

ParticleMgr* ParticleMgr::Instance() { return g_instance; }

const std::vector<kiv::String>& ParticleMgr::BlendModeNames() {
  static const std::vector<kiv::String> names = {"u",         "- None -",  "Blending", "Additive",     "Transparent",
                                                 "Multiply",  "ColorBurn", "Screen",   "Substractive", "Solid",
                                                 "DoubleFace"};
  return names;
}

ParticleMgr::ParticleMgr() {
  // Entry i is i/1024 of a turn, and SinCos picks it by the top 10 bits of a 32-bit angle:
  // 0x40000000 >> 22 is 256, a quarter turn, with sine 1 and cosine 0.
  for (int i = 0; i < 1024; ++i) {
    const double a = static_cast<double>(i) * 2.0 * 3.14159265358979323846 / 1024.0;
    sinCos_[i][0] = static_cast<float>(std::sin(a));
    sinCos_[i][1] = static_cast<float>(std::cos(a));
  }
  // Two divisors make both ends exact: 0 gives -1, 127 gives 0 and 255 gives 1.
  for (int k = 0; k < 256; ++k) signedByte_[k] = k <= 127 ? (k - 127) / 127.0f : (k - 127) / 128.0f;
  drawList_.reserve(100);
  stepList_.reserve(100);
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) {
    driver->AddInitListener(&listener_);
    g_listenedDriver = driver;
    listenerRegistered_ = true;
  }
  g_instance = this;
}

ParticleMgr::~ParticleMgr() {
  // A manager built later has taken over the pointer, which then must stay.
  if (g_instance == this) g_instance = nullptr;
  if (listenerRegistered_ && kiv::video::Driver::Instance() == g_listenedDriver && g_listenedDriver)
    g_listenedDriver->RemoveListener(&listener_);
  g_listenedDriver = nullptr;
  PurgeGeometry();
  // The systems leave the lists without calling back into a manager that is going away.
  for (auto& s : drawList_) s->inDrawList = 0;
  // A holder outside may keep a system longer than the manager lives, so its flags must not go on
  // claiming a place in a list.
  for (auto& s : stepList_) s->inStepList = 0;
  drawList_.clear();
  stepList_.clear();
  for (auto& s : live_) s->inLiveList = 0;
  live_.clear();
  freePools_.clear();
  library_.clear();
}

// --- Library and instances --------------------------------------------------------------------

std::shared_ptr<ParticleSystem> ParticleMgr::Load(const kiv::String& name) {
  // Done first, so that an instance dropped just before this call can already be reused by it.
  RecycleUnused();
  auto pool = freePools_.find(name);
  if (pool != freePools_.end() && !pool->second.empty()) {
    auto instance = std::move(pool->second.back());
    pool->second.pop_back();
    AddLive(instance);
    return instance;
  }
  auto known = library_.find(name);
  if (known != library_.end()) {
    // A null entry is the mark of a file that was not found earlier.
    if (!known->second) return nullptr;
    auto instance = Instantiate(*known->second);
    AddLive(instance);
    return instance;
  }
  auto& streams = kiv::StreamManager::Instance();
  std::unique_ptr<kiv::IStream> stream = streams.CreateStreamOrArchived(name);
  if (!stream) {
    // Remembered as absent: the file is never looked for again.
    library_.emplace(name, nullptr);
    return nullptr;
  }
  auto prototype = std::make_shared<ParticleSystem>();
  prototype->name = name;
  prototype->SetStream(std::move(stream));
  if (!prototype->Load()) return nullptr;  // not remembered: a later call reads the file again
  prototype->source.reset();
  KIV_LOG(kiv::kLogInfo72, "Particle manager loaded: '%s'", name.CStr());
  // The prototype stays in the library and never enters the live list; callers get a clone, so
  // playing one leaves the prototype untouched.
  library_.emplace(name, prototype);
  auto instance = Instantiate(*prototype);
  AddLive(instance);
  return instance;
}

std::shared_ptr<ParticleSystem> ParticleMgr::Instantiate(const ParticleSystem& prototype) {
  auto instance = std::make_shared<ParticleSystem>();
  for (const auto& e : prototype.emitters) instance->emitters.push_back(e->Clone(instance.get()));
  instance->SetTransform(prototype.position, prototype.rotation);
  instance->enabled = prototype.enabled;
  instance->source.reset();
  instance->name = prototype.name;
  return instance;
}

void ParticleMgr::AddLive(const std::shared_ptr<ParticleSystem>& system) {
  system->inLiveList = 1;
  live_.push_back(system);
}

std::size_t ParticleMgr::FreeCount(const kiv::String& name) const {
  auto it = freePools_.find(name);
  return it == freePools_.end() ? 0 : it->second.size();
}

// Compares the reference count with the entries the flags account for. A system in both the draw
// and the step list may have 3 references; a fourth means somebody outside still holds it. Passing
// a copy of the pointer would add one and hide an unheld system.
bool ParticleMgr::OnlyManagerHolds(const std::shared_ptr<ParticleSystem>& s) {
  // The live-list entry and one entry per manager list; `s` must be one of these entries itself.
  return s->inLiveList && s.use_count() <= 1 + (s->inDrawList ? 1 : 0) + (s->inStepList ? 1 : 0);
}

void ParticleMgr::RecycleUnused() {
  // Runs backwards, so erasing entry i does not shift the entries still to be visited.
  for (std::size_t i = live_.size(); i-- > 0;) {
    // A system that is also in the draw or step list has at least two references and is passed
    // over here; RetireIfUnheld takes it off those lists first.
    if (live_[i].use_count() != 1) continue;
    std::shared_ptr<ParticleSystem> system = std::move(live_[i]);
    live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    system->inLiveList = 0;
    system->Stop();
    auto& pool = freePools_[system->name];
    // With the pool full, the local pointer is the last owner and the system is destroyed at the
    // end of this pass.
    if (pool.size() < poolCap) pool.push_back(std::move(system));
  }
}

bool ParticleMgr::RetireIfUnheld(const std::shared_ptr<ParticleSystem>& s) {
  if (!OnlyManagerHolds(s)) return false;
  std::shared_ptr<ParticleSystem> held = s;  // keeps it while it leaves the lists
  // Stop erases the very list entry that s refers to, so from here on only held may be used.
  held->Stop();
  // Must come before RecycleUnused, which takes only systems whose count has fallen to 1.
  held.reset();
  RecycleUnused();
  return true;
}

void ParticleMgr::Step(std::uint32_t ms) {
  for (std::size_t i = 0; i < stepList_.size();) {
    // Retiring erased entry i and moved the next one into its place, so the index stays.
    if (RetireIfUnheld(stepList_[i])) continue;
    const std::shared_ptr<ParticleSystem>& s = stepList_[i];
    if (s->enabled) s->Advance(ms);
    ++i;
  }
}

namespace {
using SystemList = std::vector<std::shared_ptr<ParticleSystem>>;

void Join(SystemList& list, std::uint8_t ParticleSystem::*member, std::shared_ptr<ParticleSystem> system) {
  // The flag answers the membership question without a search and keeps a system from being listed
  // twice.
  if (!system || (*system).*member) return;
  (*system).*member = 1;
  list.push_back(std::move(system));
}

void Leave(SystemList& list, std::uint8_t ParticleSystem::*member, ParticleSystem* system) {
  if (!system || !((*system).*member)) return;
  (*system).*member = 0;
  auto it = std::find_if(list.begin(), list.end(), [system](const auto& p) { return p.get() == system; });
  // Erasing may release the last reference, so system is not touched after this.
  if (it != list.end()) list.erase(it);
}
}  // namespace

void ParticleMgr::AddToDrawList(std::shared_ptr<ParticleSystem> system) {
  Join(drawList_, &ParticleSystem::inDrawList, std::move(system));
}
void ParticleMgr::RemoveFromDrawList(ParticleSystem* system) { Leave(drawList_, &ParticleSystem::inDrawList, system); }
void ParticleMgr::AddToStepList(std::shared_ptr<ParticleSystem> system) {
  Join(stepList_, &ParticleSystem::inStepList, std::move(system));
}
void ParticleMgr::RemoveFromStepList(ParticleSystem* system) { Leave(stepList_, &ParticleSystem::inStepList, system); }

// --- Views ------------------------------------------------------------------------------------

void ParticleMgr::SetCamera(const CameraFrame& frame) {
  camera_ = frame;
  counters_ = ViewCounters{};
  for (std::size_t i = 0; i < drawList_.size();) {
    // Counts retired and disabled systems too; drawnSystems counts just the enabled ones.
    ++counters_.visitedSystems;
    if (RetireIfUnheld(drawList_[i])) continue;
    const std::shared_ptr<ParticleSystem>& s = drawList_[i];
    if (s->enabled) {
      ++counters_.drawnSystems;
      for (auto& e : s->emitters)
        if (e->emitting && e->spawner) QueueEmitter(*e);
    }
    ++i;
  }
  BuildGeometry();
}

void ParticleMgr::QueueEmitter(Emitter& emitter) {
  kiv::video::Material& material = emitter.def->material;
  const std::uint64_t hash = MaterialHash(material);
  std::uint32_t index = 0;
  for (; index < materials_.size(); ++index) {
    const auto& entry = materials_[index];
    // The hash rejects most entries cheaply; the address or full comparison then guards against
    // two different materials with one hash.
    if (entry.first == hash && (entry.second == &material || MaterialsEqual(*entry.second, material))) break;
  }
  if (index == materials_.size()) materials_.emplace_back(hash, &material);
  // The group's key is the material's index in materials_, so the two containers must stay in
  // step.
  groups_[index].emitters.push_back(&emitter);

  Shape& shape = *emitter.spawner;
  // The distance below needs a world centre that matches the system's present transform.
  shape.Refresh();
  const float distance = camera_.forwardAxis ? 0.0f : Length(shape.worldCentre - camera_.position);
  emitter.cameraDistance = distance;
  // Emit multiplies the spawn rate by this: with a reference distance of 20, an emitter 80 away
  // gets 0.25. A distance of 0, as in orthographic views, takes the first branch and is never
  // divided by.
  emitter.thinning = distance <= emitter.referenceDistance ? 1.0f : emitter.referenceDistance / distance;
  counters_.queuedParticles += static_cast<std::uint32_t>(emitter.particles.size());
}

}  // namespace ps
