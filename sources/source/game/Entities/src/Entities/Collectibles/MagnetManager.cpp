/*
 * Update hands the frame time to RunFrame, which walks collectors, then their magnets, and for
 * each magnet first takes new objects and then moves those it holds. Magnets come in through
 * AddCollector and leave through RemoveMagnet or when RunFrame finds them done with nothing left
 * to pull. Both ways end in RemoveFinishedCollectors, which closes the magnet time and uses up the
 * ability charge. The lists hold plain pointers that are read every frame, so objects, magnets and
 * collectors must outlive their entries.
 */
#include "Entities/Collectibles/MagnetManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Entities/Collectibles/Collector.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/Magnetizable.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"

namespace {
MagnetManager* g_instance = nullptr;

constexpr float kMinSmoothTime = 0.0001f;
constexpr float kArrivalTolerance = 0.01f;

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Compares axis by axis with a tolerance that grows with the coordinates: 0.01 near the origin,
// but 5 units where a coordinate is 500. The negated comparison makes a NaN count as not arrived.
bool Arrived(const float collector[3], const float position[3]) {
  for (int i = 0; i < 3; ++i) {
    const float scale = std::max({std::fabs(collector[i]), std::fabs(position[i]), 1.0f});
    if (!(std::fabs(collector[i] - position[i]) <= scale * kArrivalTolerance)) return false;
  }
  return true;
}

// From index `from` on, the first object that the magnet's mask admits and whose position (put in
// p) lies within farSquared of the point; the list's size when none does. The far test comes
// first, as most objects fail it. An object with a position source is read without a call, so the
// walk keeps the list, the mask, the point and the bound in registers; after asking an object
// without one, the list and the mask are read again, as a call may have changed them.
std::size_t NextNear(const std::vector<Magnetizable*>& list, std::size_t from, const MagnetDef& magnet,
                     const float point[3], float farSquared, float p[3]) {
  const float px = point[0], py = point[1], pz = point[2];
  Magnetizable* const* objects = list.data();
  std::size_t size = list.size();
  std::uint32_t mask = magnet.magnetMask;
  for (std::size_t i = from; i < size; ++i) {
    Magnetizable* object = objects[i];
    if (mask != 0 && mask != object->magnetMask) continue;
    float asked[3];
    const float* at = object->positionSource;
    if (!at) {
      object->GetPosition(asked);
      at = asked;
      objects = list.data();
      size = list.size();
      mask = magnet.magnetMask;
    }
    const float dx = px - at[0], dy = py - at[1], dz = pz - at[2];
    if (dx * dx + dy * dy + dz * dz > farSquared) continue;
    p[0] = at[0], p[1] = at[1], p[2] = at[2];
    return i;
  }
  return size;
}

// Takes out every occurrence and keeps the order of the rest; an item that is not listed changes
// nothing.
template <class T>
void EraseAll(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

// The manager built last becomes the one that Instance returns.
MagnetManager::MagnetManager() : LevelManagerBase(kFlags) {
  magnetizables_.reserve(kReservedMagnetizables);
  g_instance = this;
}

MagnetManager::~MagnetManager() {
  // A newer manager may already have taken the pointer, and it must stay reachable when the older
  // one goes.
  if (g_instance == this) g_instance = nullptr;
}

MagnetManager* MagnetManager::Instance() { return g_instance; }

std::int32_t& MagnetManager::MagnetIdCounter() {
  static std::int32_t counter = 0;
  return counter;
}

void MagnetManager::AddCollector(Collector* collector, MagnetDef* magnet) {
  if (!collector || !magnet) return;
  auto entry = std::find_if(collectors_.begin(), collectors_.end(),
                            [collector](const CollectorEntry& e) { return e.collector == collector; });
  // Only a collector without an entry starts a magnet time. A further magnet for a listed
  // collector joins the running one, so neither OnMagnetStart nor the ability lookup is repeated.
  if (entry == collectors_.end()) {
    collectors_.push_back(CollectorEntry{collector, {}});
    entry = collectors_.end() - 1;
    float bonus = 0.0f;
    std::function<void()> useCharge;
    GameLevel* level = GameLevel::Current();
    // There is one bonus for the whole manager: the latest new entry replaces it, or clears it
    // when no ability answers, and RunFrame applies it to the magnets of every collector.
    if (level && level->Buddies().MagnetRadiusAbility(bonus, useCharge)) {
      radiusAbility_ = std::move(useCharge);
      radiusBonus_ = bonus;
    } else {
      radiusAbility_ = nullptr;
      radiusBonus_ = 0.0f;
    }
    collector->OnMagnetStart();
  }
  // Ids are counted up before use, so the first is 1 and 0 stays free to mean not attached.
  magnet->magnetId = ++MagnetIdCounter();
  entry->magnets.push_back(MagnetEntry{magnet, {}, 0});
  std::sort(entry->magnets.begin(), entry->magnets.end(),
            [](const MagnetEntry& a, const MagnetEntry& b) { return a.magnet->radius > b.magnet->radius; });
}

void MagnetManager::RemoveMagnet(MagnetDef* magnet, bool immediate) {
  if (!magnet) return;
  // Entries are matched by id, not by pointer. The soft way only marks the entry, so that objects
  // already on their way still reach the collector, and RunFrame removes it later.
  const std::int32_t id = magnet->magnetId;
  if (!immediate) {
    for (CollectorEntry& entry : collectors_) {
      for (MagnetEntry& m : entry.magnets) {
        if (m.magnet->magnetId == id) {
          m.done = 1;
          return;
        }
      }
    }
    return;
  }
  bool anyEmpty = false;
  for (CollectorEntry& entry : collectors_) {
    std::erase_if(entry.magnets, [id](const MagnetEntry& m) { return m.magnet->magnetId == id; });
    anyEmpty = anyEmpty || entry.magnets.empty();
  }
  if (anyEmpty) RemoveFinishedCollectors();
  // The id is cleared last, because the erase above compares it with the id read through each
  // entry's definition.
  magnet->magnetId = 0;
}

void MagnetManager::AttachCollector(MagnetDef* magnet, Collector* collector) {
  MagnetManager* manager = Instance();
  if (!manager || !magnet) return;
  // Without this the same definition would sit in two entries that share one new id. The id can
  // outlast its entry, as RunFrame drops a finished magnet without clearing it; the removal then
  // simply matches nothing.
  if (magnet->magnetId != 0) manager->RemoveMagnet(magnet, true);
  manager->AddCollector(collector, magnet);
}

void MagnetManager::SetCollectorMagnet(MagnetDef* magnet, bool removeNow) {
  MagnetManager* manager = Instance();
  if (!manager || !magnet || magnet->magnetId == 0) return;
  manager->RemoveMagnet(magnet, removeNow);
}

void MagnetManager::RegisterMagnetizable(Magnetizable* object) {
  if (!object) return;
  if (std::find(magnetizables_.begin(), magnetizables_.end(), object) == magnetizables_.end()) {
    magnetizables_.push_back(object);
  }
}

// Has to run before the object is destroyed, since both the main list and the pulled lists are
// dereferenced in RunFrame.
void MagnetManager::UnregisterMagnetizable(Magnetizable* object) {
  if (!object) return;
  EraseAll(magnetizables_, object);
  DropFromMagnets(object);
}

void MagnetManager::DropFromMagnets(Magnetizable* object) {
  if (!object) return;
  for (CollectorEntry& entry : collectors_) {
    for (MagnetEntry& m : entry.magnets) EraseAll(m.pulled, object);
  }
  object->beingPulled = 0;
  object->magnetMask = 1;
  object->velocity[0] = object->velocity[1] = object->velocity[2] = 0.0f;
  object->pullTime = 0.0f;
}

void MagnetManager::RemoveFinishedCollectors() {
  // The collectors are gathered first and told only after the erase, so that OnMagnetEnd runs on a
  // settled list.
  std::vector<Collector*> finished;
  std::erase_if(collectors_, [&finished](const CollectorEntry& e) {
    if (!e.magnets.empty()) return false;
    finished.push_back(e.collector);
    return true;
  });
  for (Collector* collector : finished) collector->OnMagnetEnd();
  // The ability stays set: a later magnet time without a new entry uses it again.
  if (radiusAbility_ && collectors_.empty()) radiusAbility_();
}

void MagnetManager::Update(std::uint32_t elapsedMs) { RunFrame(elapsedMs, LevelFrameState::Instance().frameTimeS); }

void MagnetManager::RunFrame(std::uint32_t elapsedMs, float dt) {
  bool anyEmpty = false;
  // Indexes, not iterators: a collector's OnMagnet hooks and the magnetizables' operations may not
  // add entries, but the magnets of an entry are removed as they finish.
  for (std::size_t c = 0; c < collectors_.size(); ++c) {
    Collector* collector = collectors_[c].collector;
    std::size_t m = 0;
    while (m < collectors_[c].magnets.size()) {
      MagnetEntry& entry = collectors_[c].magnets[m];
      const MagnetDef& magnet = *entry.magnet;
      collector->TickMagnet(static_cast<std::int32_t>(elapsedMs));
      float c0[3];
      collector->GetPosition(0.0f, c0);

      // A sweeping magnet is not spent while nothing is registered; it waits for the first frame
      // that has objects to test.
      if (!entry.done && !magnetizables_.empty()) {
        // The bonus is a fraction of the radius: radius 8 with bonus 0.25 reaches 10.
        const float reach = magnet.radius * (1.0f + radiusBonus_);
        // A squared distance above this bound has a root above the reach whatever the rounding,
        // so only the pairs near the reach take the root; a reach that is not a positive finite
        // number always takes it.
        const bool bounded = reach > 0.0f && reach < 1e18f;
        // For a reach of 10 the bound is 100.01, slightly wide on purpose, as the exact test
        // follows below. The limit of 1e18 keeps the square within what a float can hold.
        const float farSquared = bounded ? reach * reach * 1.0001f : std::numeric_limits<float>::infinity();
        float p[3];
        for (std::size_t i = NextNear(magnetizables_, 0, magnet, c0, farSquared, p); i < magnetizables_.size();
             i = NextNear(magnetizables_, i + 1, magnet, c0, farSquared, p)) {
          Magnetizable* object = magnetizables_[i];
          // Asked only after the distance filter, so the virtual call is made for near objects
          // alone.
          if (!object->CanBeAttracted()) continue;
          if (Distance(c0, p) > reach) continue;
          // A durable magnet searches again every frame and meets the objects it already holds. A
          // second listing would move them twice per frame and call OnAttracted again.
          if (std::find(entry.pulled.begin(), entry.pulled.end(), object) != entry.pulled.end()) continue;
          object->OnAttracted();
          entry.pulled.push_back(object);
        }
        if (!magnet.durable) entry.done = 1;
      }

      // Objects taken just above are already moved in this same frame. The index advances only
      // when the object stays, as an erase shifts the next one into its place.
      for (std::size_t i = 0; i < entry.pulled.size();) {
        Magnetizable* object = entry.pulled[i];
        // The state may have changed since the object was taken, so it is asked again before each
        // move and let go if it refuses.
        if (!object->CanBeAttracted()) {
          object->beingPulled = 0;
          entry.pulled.erase(entry.pulled.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        object->pullTime += dt;
        float p[3];
        object->ReadPosition(p);
        // The smoothing time falls in a straight line to zero at collectTime: with startTime 0.4
        // and collectTime 2, a pull of 0.5 seconds gives 0.75 * 0.4 = 0.3. The floor below keeps
        // the division by it finite.
        float smooth = (1.0f - object->pullTime / magnet.collectTime) * magnet.startTime;
        if (!(smooth >= kMinSmoothTime)) smooth = kMinSmoothTime;  // also a NaN
        float g[3];
        // Aims at where the collector is expected after the smoothing time, so the object heads
        // for a moving collector instead of trailing it. The lead shrinks together with the
        // smoothing time.
        collector->GetPosition(smooth, g);
        const float omega = 2.0f / smooth;
        const float x = omega * dt;
        const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float next[3];
        float velocity[3];
        float overshoot = 0.0f;
        for (int a = 0; a < 3; ++a) {
          const float change = p[a] - g[a];
          const float temp = (object->velocity[a] + omega * change) * dt;
          velocity[a] = (object->velocity[a] - omega * temp) * k;
          next[a] = g[a] + (change + temp) * k;
        }
        // The sum is positive when the step ended beyond the target. On one axis from 0 to a
        // target of 10, landing on 11 gives 10 * 1 and snaps back to 10 at rest, while landing on
        // 9 gives -10 and stands.
        for (int a = 0; a < 3; ++a) overshoot += (g[a] - p[a]) * (next[a] - g[a]);
        if (overshoot > 0.0f) {
          for (int a = 0; a < 3; ++a) next[a] = g[a], velocity[a] = 0.0f;
        }
        for (int a = 0; a < 3; ++a) object->velocity[a] = velocity[a];
        object->SetPosition(next);
        // Arrival is measured against the collector's present position, not against the point
        // ahead that was aimed at.
        if (Arrived(c0, next)) {
          object->beingPulled = 0;
          entry.pulled.erase(entry.pulled.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        object->beingPulled = 1;
        ++i;
      }

      if (entry.done && entry.pulled.empty()) {
        // The next magnet slides into index m, so m is not advanced. The entry reference is dead
        // after this erase.
        collectors_[c].magnets.erase(collectors_[c].magnets.begin() + static_cast<std::ptrdiff_t>(m));
        continue;
      }
      ++m;
    }
    anyEmpty = anyEmpty || collectors_[c].magnets.empty();
  }
  // Left until the walk is over, because removing collector entries inside it would shift the
  // indexes.
  if (anyEmpty) RemoveFinishedCollectors();
}
