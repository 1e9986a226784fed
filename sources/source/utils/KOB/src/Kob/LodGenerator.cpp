/*
 * Reduces a sub-mesh by collapsing vertices into neighbours, choosing each time the cheapest of a
 * few random draws. GenerateSubMeshLods drives one LODMesh in a fixed order: AddVertices copies
 * the vertex data, BuildEdges links faces and neighbours and picks the removable vertices, Reduce
 * collapses, and Apply writes the survivors back. Vertices and faces are marked dead instead of
 * being erased, so indices stay valid until Apply renumbers them. Each level of detail is cut from
 * the level before it.
 */
#include "Kob/LodGenerator.h"

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Log.h"

namespace {

// Below this length a normal is kept as it is instead of being divided by its length.
constexpr float kNormalEpsilon = 1.1920929e-7f;
// Cost of a vertex without neighbours: it is always the cheapest to remove.
constexpr float kLonelyVertexCost = -0.01f;
// Starting cost of a collapse search; a collapse must cost less to get a target.
constexpr float kNoCollapseCost = 1000000.0f;
// Vertices drawn for each collapse.
constexpr int kDrawsPerCollapse = 6;

// Appends value unless it equals the last entry.
void AddToList(std::vector<std::int32_t>& list, std::int32_t value) {
  // Only the last entry is compared, so a list may still hold repeats: adding 4 to {4, 7} gives
  // {4, 7, 4}. RemoveFromList therefore erases all matches, and ComputeCost shares its work
  // between repeats.
  if (list.empty() || list.back() != value) list.push_back(value);
}

// Removes every entry equal to value.
void RemoveFromList(std::vector<std::int32_t>& list, std::int32_t value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool Contains(const std::vector<std::int32_t>& list, std::int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void NormalizeIfLong(KobFloat3& v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Normals that cancel out sum to nearly zero; leaving such a vector alone avoids a division by
  // zero.
  if (length > kNormalEpsilon) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

float Dot(const KobFloat3& a, const KobFloat3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Copies the entries of the surviving vertices (order = survivors) of a stream that covers every old
// vertex; a stream that does not is left as it is.
template <typename T>
void KeepSurvivors(std::vector<T>& stream, const std::vector<std::int32_t>& survivors, std::size_t oldCount) {
  // This also covers streams the sub-mesh does not use: an empty one stays empty.
  if (stream.size() < oldCount) return;
  std::vector<T> kept;
  kept.reserve(survivors.size());
  for (std::int32_t source : survivors) kept.push_back(stream[static_cast<std::size_t>(source)]);
  stream.swap(kept);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Settings

int LodGeneratorSettings::Random() const { return random ? random() : std::rand(); }

std::int64_t LodGeneratorSettings::NowMicros() const {
  // A clock set by the caller replaces the system time. Without one, 2 seconds and 5 microseconds
  // come back as 2000005.
  if (clockMicros) return clockMicros();
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

// One shared object, handed out by reference: a change made through it applies to later calls that
// use the current settings.
LodGeneratorSettings& CurrentLodGeneratorSettings() {
  static LodGeneratorSettings settings;
  return settings;
}

// ---------------------------------------------------------------------------------------------
// Candidates: the removable vertices in ascending source index, with the k-th one found in
// logarithmic time (a Fenwick tree over the source indices), so that removing a vertex keeps the
// order of the others.

class LODMesh::CandidateSet {
 public:
  // Vertices on a border are left out, so they are never drawn for removal, though a collapse may
  // still move faces onto them. Must run after the border flags are set.
  void Build(const std::vector<LODVertex>& vertices) {
    const std::size_t n = vertices.size();
    member_.assign(n, 0);
    tree_.assign(n + 1, 0);
    count_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (vertices[i].alive && !vertices[i].border) {
        member_[i] = 1;
        tree_[i + 1] = 1;
        ++count_;
      }
    }
    // Builds the tree in linear time: each slot adds its finished sum to the slot that covers it.
    // The expression isolates the lowest set bit, so slot 6 (lowest bit 2) adds to slot 8.
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t parent = i + (i & (~i + 1));
      if (parent <= n) tree_[parent] += tree_[i];
    }
    // Becomes the largest power of two not above n, the first step of the search in Kth: 8 for n =
    // 10. For n = 0 it stays 1, and the bounds test in Kth skips that step.
    top_ = 1;
    while (top_ * 2 <= n) top_ *= 2;
  }

  void Remove(std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    // RemoveVertex calls this for any vertex; one that is no member leaves count and tree
    // unchanged.
    if (i >= member_.size() || !member_[i]) return;
    member_[i] = 0;
    --count_;
    // Lowers every slot whose range covers the vertex. In a tree of 8, source index 2 touches
    // slots 3, 4 and 8.
    for (std::size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) --tree_[j];
  }

  // Source index of the k-th member, 0 <= k < Count().
  std::int32_t Kth(std::int32_t k) const {
    // Skips ranges that hold no more than rest members. With members 1, 3, 4 of five vertices and
    // k = 1, step 4 is refused (2 members), step 2 is taken (1 member, rest 0) and step 1 is taken
    // (none), so the answer is 3. The bounds of k are the caller's duty.
    std::size_t pos = 0;
    std::int32_t rest = k;
    for (std::size_t step = top_; step > 0; step >>= 1) {
      if (pos + step < tree_.size() && tree_[pos + step] <= rest) {
        pos += step;
        rest -= tree_[pos];
      }
    }
    return static_cast<std::int32_t>(pos);
  }

  std::int32_t Count() const { return count_; }

 private:
  // One flag per source index, which lets Remove tell a member from a vertex already gone.
  std::vector<std::uint8_t> member_;
  // Counted from 1: slot j holds the number of members in the stretch that ends at j and is as
  // long as the lowest set bit of j. Slot 0 is unused.
  std::vector<std::int32_t> tree_;
  std::size_t top_ = 0;
  std::int32_t count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// LODMesh

LODMesh::LODMesh(std::function<int()> random) : random_(std::move(random)), candidates_(new CandidateSet) {}

LODMesh::~LODMesh() = default;

int LODMesh::Random() { return random_ ? random_() : std::rand(); }

// Answers null for a dead vertex as well as for a bad index, so Collapse and RemoveVertex use it
// as their test for life. The pointer holds until AddVertices or Apply empties the list.
const LODVertex* LODMesh::Vertex(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= vertices_.size()) return nullptr;
  const LODVertex& v = vertices_[static_cast<std::size_t>(index)];
  return v.alive ? &v : nullptr;
}

std::int32_t LODMesh::CandidateCount() const { return candidates_->Count(); }

std::int32_t LODMesh::Candidate(std::int32_t k) const {
  if (k < 0 || k >= candidates_->Count()) return -1;
  return candidates_->Kth(k);
}

// Starts a new graph and drops the old one. The candidates are not rebuilt here, so BuildEdges
// must follow before Reduce. On false the graph is empty and the sub-mesh unchanged.
bool LODMesh::AddVertices(const KobSubMesh& subMesh) {
  const std::size_t count = subMesh.vertexCount;
  vertices_.clear();
  faces_.clear();
  liveVertices_ = liveFaces_ = borderCount_ = 0;
  // Vertex indices are kept as signed 32-bit numbers with -1 for none, which limits the count.
  if (subMesh.positions.size() < count || count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    KIV_LOG(kiv::kLogError, "[LODsGenerator] material '%s': %zu positions for %zu vertices, not reduced",
            subMesh.material.c_str(), subMesh.positions.size(), count);
    return false;
  }
  vertices_.resize(count);
  // ComputeCost expects -1 in every entry when it starts and restores that before it returns.
  slot_.assign(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    LODVertex& v = vertices_[i];
    v.position = subMesh.positions[i];
    // Streams other than positions may be short or empty; vertices beyond their end keep the
    // default value.
    if (i < subMesh.normals.size()) v.normal = subMesh.normals[i];
    if (i < subMesh.tangents[0].size()) v.tangent = subMesh.tangents[0][i];
    if (i < subMesh.colors.size()) v.color = subMesh.colors[i];
    if (i < subMesh.uv[0].size()) v.uv = subMesh.uv[0][i];
    v.index = static_cast<std::int32_t>(i);
    v.alive = true;
  }
  liveVertices_ = static_cast<std::int32_t>(count);
  return true;
}

// The normal is the average of the corner normals, not the geometric one, so costs follow the
// shading. Corners (1,0,0), (1,0,0) and (0,1,0) give about (0.89, 0.45, 0). It must be recomputed
// when a corner is replaced.
void LODMesh::UpdateFaceNormal(LODFace& face) {
  KobFloat3 sum{};
  for (std::int32_t vi : face.vertices) {
    const KobFloat3& n = vertices_[static_cast<std::size_t>(vi)].normal;
    sum[0] += n[0];
    sum[1] += n[1];
    sum[2] += n[2];
  }
  face.normal = {sum[0] / 3.0f, sum[1] / 3.0f, sum[2] / 3.0f};
  NormalizeIfLong(face.normal);
}

void LODMesh::BuildEdges(const KobSubMesh& subMesh) {
  const std::size_t vertexCount = vertices_.size();
  const std::size_t triangleCount = std::min<std::size_t>(subMesh.triangles.size(), subMesh.triangleCount);
  faces_.reserve(triangleCount);
  std::size_t outOfRange = 0;
  for (std::size_t j = 0; j < triangleCount; ++j) {
    const KobTriangle& t = subMesh.triangles[j];
    // Dropped triangles are counted for a single warning after the loop instead of one message
    // each.
    if (t[0] >= vertexCount || t[1] >= vertexCount || t[2] >= vertexCount) {
      ++outOfRange;
      continue;
    }
    // A triangle with a repeated corner has no area and would make a vertex its own neighbour.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    LODFace face;
    for (int k = 0; k < 3; ++k) face.vertices[k] = static_cast<std::int32_t>(t[static_cast<std::size_t>(k)]);
    face.alive = true;
    UpdateFaceNormal(face);
    // The index the face gets from push_back below; skipped triangles use none, so the lists refer
    // to positions in faces_, not in the source triangles.
    const auto f = static_cast<std::int32_t>(faces_.size());
    for (int k = 0; k < 3; ++k) {
      LODVertex& v = vertices_[static_cast<std::size_t>(face.vertices[k])];
      AddToList(v.faces, f);
      for (int other = 0; other < 3; ++other) {
        // Neighbours can repeat. For the triangles 0-1-2 and 0-2-3, vertex 2 ends up with {0, 1,
        // 0, 3}.
        if (other != k) AddToList(v.neighbours, face.vertices[other]);
      }
    }
    faces_.push_back(face);
  }
  liveFaces_ = static_cast<std::int32_t>(faces_.size());
  if (outOfRange != 0) {
    KIV_LOG(kiv::kLogWarning, "[LODsGenerator] material '%s': %zu triangles use vertices beyond %zu, dropped",
            subMesh.material.c_str(), outOfRange, vertexCount);
  }

  // Edges keyed by (smaller, larger) source index; an edge that only one face uses is a border.
  std::vector<std::uint64_t> edges;
  edges.reserve(faces_.size() * 3);
  for (const LODFace& face : faces_) {
    for (int k = 0; k < 3; ++k) {
      KIV_LOG(kiv::kLogInfo72, "bad edge hash size");
      const auto a = static_cast<std::uint32_t>(face.vertices[k]);
      const auto b = static_cast<std::uint32_t>(face.vertices[(k + 1) % 3]);
      // Ordering the two ends gives both directions of an edge one key, so 5-2 and 2-5 meet after
      // sorting.
      const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
      edges.push_back(static_cast<std::uint64_t>(lo) << 32 | hi);
    }
  }
  std::sort(edges.begin(), edges.end());
  // Equal keys now lie side by side and the run length is the number of faces on the edge. In a
  // quad of the triangles 0-1-2 and 0-2-3 only the edge 0-2 occurs twice, so all four corners
  // become border and nothing can be removed.
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t end = i + 1;
    while (end < edges.size() && edges[end] == edges[i]) ++end;
    if (end - i < 2) {
      vertices_[static_cast<std::size_t>(edges[i] >> 32)].border = true;
      vertices_[static_cast<std::size_t>(edges[i] & 0xFFFFFFFFu)].border = true;
    }
    i = end;
  }
  borderCount_ = 0;
  for (const LODVertex& v : vertices_) borderCount_ += v.border ? 1 : 0;
  const double share = vertexCount ? static_cast<double>(borderCount_) / static_cast<double>(vertexCount) : 0.0;
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] statistics on borders: %f", share);

  candidates_->Build(vertices_);
}

// Unlinks one direction only, and only when no face left in a's list contains b; callers run it
// both ways. The face lists must be up to date first.
void LODMesh::PruneNeighbour(std::int32_t a, std::int32_t b) {
  LODVertex& va = vertices_[static_cast<std::size_t>(a)];
  if (!Contains(va.neighbours, b)) return;
  for (std::int32_t f : va.faces) {
    const LODFace& face = faces_[static_cast<std::size_t>(f)];
    if (face.vertices[0] == b || face.vertices[1] == b || face.vertices[2] == b) return;
  }
  RemoveFromList(va.neighbours, b);
}

void LODMesh::DestroyFace(std::int32_t f) {
  LODFace& face = faces_[static_cast<std::size_t>(f)];
  // Makes a second call harmless, so the live count drops once per face.
  if (!face.alive) return;
  face.alive = false;
  --liveFaces_;
  // Must come before the pruning, which looks for shared faces in these lists; the dying face
  // would otherwise keep its corners linked.
  for (std::int32_t vi : face.vertices) RemoveFromList(vertices_[static_cast<std::size_t>(vi)].faces, f);
  for (int k = 0; k < 3; ++k) {
    const std::int32_t a = face.vertices[k];
    const std::int32_t b = face.vertices[(k + 1) % 3];
    PruneNeighbour(a, b);
    PruneNeighbour(b, a);
  }
}

void LODMesh::RemoveVertex(std::int32_t u) {
  if (!Vertex(u)) return;
  LODVertex& vu = vertices_[static_cast<std::size_t>(u)];
  vu.alive = false;
  --liveVertices_;
  candidates_->Remove(u);
  // The neighbours take over the removed normal, so the shading changes gradually, and forget u.
  // This has to happen before the face removal that follows, which prunes the very list walked
  // here.
  for (std::int32_t q : vu.neighbours) {
    LODVertex& vq = vertices_[static_cast<std::size_t>(q)];
    for (int c = 0; c < 3; ++c) vq.normal[static_cast<std::size_t>(c)] += vu.normal[static_cast<std::size_t>(c)];
    NormalizeIfLong(vq.normal);
    RemoveFromList(vq.neighbours, u);
  }
  // A vertex that still has faces (one that found no collapse) takes them along, so that no face is
  // left pointing at a removed vertex.
  while (!vu.faces.empty()) DestroyFace(vu.faces.front());
  // Swapping with an empty vector also gives the memory back, which clear would not do.
  std::vector<std::int32_t>().swap(vu.neighbours);
  std::vector<std::int32_t>().swap(vu.faces);
}

// Sets the cost and target of u: for each neighbour, edge length times curvature, the lowest one
// winning. Small details and flat areas thus go first. The work buffers are members, so repeated
// calls reuse their memory.
void LODMesh::ComputeCost(std::int32_t u) {
  LODVertex& vu = vertices_[static_cast<std::size_t>(u)];
  vu.target = -1;
  if (vu.neighbours.empty()) {
    vu.cost = kLonelyVertexCost;
    return;
  }
  vu.cost = kNoCollapseCost;

  // (1 - f.normal . s.normal) / 2 for every pair of faces of u, row f, column s.
  const std::size_t faceCount = vu.faces.size();
  bend_.resize(faceCount * faceCount);
  for (std::size_t a = 0; a < faceCount; ++a) {
    const KobFloat3& fn = faces_[static_cast<std::size_t>(vu.faces[a])].normal;
    for (std::size_t b = 0; b < faceCount; ++b) {
      // Runs from 0 for equal directions through 0.5 for a right angle to 1 for opposite ones.
      bend_[a * faceCount + b] = (1.0f - Dot(fn, faces_[static_cast<std::size_t>(vu.faces[b])].normal)) / 2.0f;
    }
  }
  // The sides of each vertex that shares a face with u: the places (in u's face list, ascending)
  // of the faces of u that contain it. Repeated neighbours share one slot and its curvature.
  std::size_t slots = 0;
  // Maps a vertex to its small slot number in this call, which spares a search per neighbour; -1
  // means no face is shared with u.
  auto slotOf = [&](std::int32_t w) -> std::int32_t& { return slot_[static_cast<std::size_t>(w)]; };
  for (std::size_t k = 0; k < faceCount; ++k) {
    for (std::int32_t w : faces_[static_cast<std::size_t>(vu.faces[k])].vertices) {
      if (w == u) continue;
      if (slotOf(w) < 0) {
        // sides_ only grows, so entries from slots upward are leftovers of earlier calls.
        if (slots == sides_.size()) sides_.emplace_back();
        sides_[slots].clear();
        slotOf(w) = static_cast<std::int32_t>(slots++);
      }
      sides_[static_cast<std::size_t>(slotOf(w))].push_back(static_cast<std::int32_t>(k));
    }
  }
  // -1 marks a curvature not worked out yet.
  slotCurvature_.assign(slots, -1.0f);

  for (std::int32_t v : vu.neighbours) {
    const LODVertex& vv = vertices_[static_cast<std::size_t>(v)];
    const std::int32_t slot = slotOf(v);
    float curvature = 0;
    if (slot >= 0 && slotCurvature_[static_cast<std::size_t>(slot)] >= 0.0f) {
      curvature = slotCurvature_[static_cast<std::size_t>(slot)];
    } else {
      // The largest, over the faces f of u, of the smallest bend between f and a side (1 without
      // sides); 0 when u has no faces.
      bool first = true;
      // Say u has two faces facing up that contain v, and a third at a right angle that does not.
      // The smallest bends are 0, 0 and 0.5, so the curvature is 0.5, and an edge of length 2
      // costs 1. If all faces lie flat, the cost is 0.
      for (std::size_t a = 0; a < faceCount; ++a) {
        float smallest = 1.0f;
        if (slot >= 0) {
          bool firstSide = true;
          for (std::int32_t k : sides_[static_cast<std::size_t>(slot)]) {
            const float value = bend_[a * faceCount + static_cast<std::size_t>(k)];
            if (firstSide || value < smallest) smallest = value;
            firstSide = false;
          }
        }
        if (first || smallest > curvature) curvature = smallest;
        first = false;
      }
      if (slot >= 0 && curvature >= 0.0f) slotCurvature_[static_cast<std::size_t>(slot)] = curvature;
    }
    const float dx = vv.position[0] - vu.position[0];
    const float dy = vv.position[1] - vu.position[1];
    const float dz = vv.position[2] - vu.position[2];
    const float c = std::sqrt(dx * dx + dy * dy + dz * dz) * curvature;
    // The strict comparison lets the first of equally cheap neighbours win. If none stays below
    // the starting cost, the target remains -1 and Collapse removes u together with its faces.
    if (c < vu.cost) {
      vu.cost = c;
      vu.target = v;
    }
  }

  // Resets just the entries touched above, not the whole array. Stale slot numbers would mix up
  // the sides of the next vertex.
  for (std::int32_t f : vu.faces) {
    for (std::int32_t w : faces_[static_cast<std::size_t>(f)].vertices) {
      if (w != u) slotOf(w) = -1;
    }
  }
}

// Merges u into its target. The cost must be current, which Reduce ensures by computing it just
// before.
void LODMesh::Collapse(std::int32_t u) {
  if (!Vertex(u)) return;
  const std::int32_t v = vertices_[static_cast<std::size_t>(u)].target;
  if (v < 0 || v == u || !Vertex(v)) {
    RemoveVertex(u);
    return;
  }
  LODVertex& vu = vertices_[static_cast<std::size_t>(u)];
  // Both references stay valid throughout, since nothing below resizes vertices_.
  LODVertex& vv = vertices_[static_cast<std::size_t>(v)];

  // Faces over the edge u-v vanish.
  const std::vector<std::int32_t> around = vu.faces;
  // Walks a copy because DestroyFace erases from vu.faces. These faces have to go first: replacing
  // u by v in them would leave v in two corners.
  for (std::int32_t f : around) {
    const LODFace& face = faces_[static_cast<std::size_t>(f)];
    if (face.alive && (face.vertices[0] == v || face.vertices[1] == v || face.vertices[2] == v)) DestroyFace(f);
  }

  // The other faces of u move to v.
  while (!vu.faces.empty()) {
    const std::int32_t f = vu.faces.front();
    LODFace& face = faces_[static_cast<std::size_t>(f)];
    // A face holds u once, so the search stops at the first hit. The lists of u and v are updated
    // right after, before any pruning reads them.
    for (std::int32_t& slot : face.vertices) {
      if (slot == u) {
        slot = v;
        break;
      }
    }
    RemoveFromList(vu.faces, f);
    AddToList(vv.faces, f);
    // v keeps its position and texture coordinates but takes the colour of u as soon as one face
    // moves over.
    vv.color = vu.color;
    for (std::int32_t w : face.vertices) {
      // The face no longer contains u, so the link to w goes unless another face of u still needs
      // it.
      PruneNeighbour(u, w);
      PruneNeighbour(w, u);
    }
    for (int a = 0; a < 3; ++a) {
      // Links the three corners again, as v may not have known the other two before.
      LODVertex& va = vertices_[static_cast<std::size_t>(face.vertices[a])];
      for (int b = 0; b < 3; ++b) {
        if (b != a) AddToList(va.neighbours, face.vertices[b]);
      }
    }
    // Needed because the corner normal of v has replaced that of u.
    UpdateFaceNormal(face);
  }

  RemoveVertex(u);
}

void LODMesh::Reduce(float factor) {
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] calculator  in: vertices: %d, triangles, %d", liveVertices_, liveFaces_);
  // Factors outside [0, 1] would draw from an empty candidate list; NaN would make the count undefined.
  float share = factor;
  // Written as a negated test so that NaN, which fails every comparison, becomes 0 as well.
  if (!(share >= 0.0f)) share = 0.0f;
  if (share > 1.0f) share = 1.0f;
  const auto n = static_cast<std::int64_t>(static_cast<float>(candidates_->Count()) * share);
  // Counting from 1 makes at most n - 1 collapses: 100 candidates with a factor of 0.5 give n = 50
  // and 49 collapses, and n of 0 or 1 changes nothing. Each round removes exactly one candidate.
  for (std::int64_t made = 1; made < n; ++made) {
    const std::int32_t count = candidates_->Count();
    if (count == 0) break;
    std::int32_t best = -1;
    float bestCost = 0;
    // Looks at a handful of vertices instead of ranking all of them; the same vertex may be drawn
    // twice.
    for (int draw = 0; draw < kDrawsPerCollapse; ++draw) {
      const auto pick =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(Random()) % static_cast<std::uint32_t>(count));
      const std::int32_t u = candidates_->Kth(pick);
      // Computed afresh at each draw, because earlier collapses may have changed the faces around
      // u.
      ComputeCost(u);
      const float cost = vertices_[static_cast<std::size_t>(u)].cost;
      if (best < 0 || cost < bestCost) {
        best = u;
        bestCost = cost;
      }
    }
    Collapse(best);
  }
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] calculator out: vertices: %d, triangles: %d", liveVertices_, liveFaces_);
}

void LODMesh::Apply(KobSubMesh& subMesh) {
  const std::size_t oldCount = vertices_.size();
  // Maps old to new indices. If 1 and 3 of five vertices are gone, it reads 0, -1, 1, -1, 2.
  // Survivors keep their relative order.
  std::vector<std::int32_t> newIndex(oldCount, -1);
  std::vector<std::int32_t> survivors;
  survivors.reserve(static_cast<std::size_t>(liveVertices_));
  for (std::size_t i = 0; i < oldCount; ++i) {
    if (!vertices_[i].alive) continue;
    newIndex[i] = static_cast<std::int32_t>(survivors.size());
    survivors.push_back(static_cast<std::int32_t>(i));
  }

  std::vector<KobTriangle> triangles;
  triangles.reserve(static_cast<std::size_t>(liveFaces_));
  for (const LODFace& face : faces_) {
    if (!face.alive) continue;
    KobTriangle t{};
    // No -1 can be met here: Collapse moves faces off a vertex before removing it and RemoveVertex
    // destroys the rest, so a live face has live corners.
    for (std::size_t k = 0; k < 3; ++k)
      t[k] = static_cast<std::uint32_t>(newIndex[static_cast<std::size_t>(face.vertices[k])]);
    triangles.push_back(t);
  }

  std::vector<KobFloat3> positions, normals;
  std::vector<KobFloat4> tangents;
  std::vector<std::uint32_t> colors;
  std::vector<KobFloat2> uv;
  positions.reserve(survivors.size());
  normals.reserve(survivors.size());
  tangents.reserve(survivors.size());
  colors.reserve(survivors.size());
  uv.reserve(survivors.size());
  // All five streams get one entry per survivor, even where the source stream was short.
  for (std::int32_t source : survivors) {
    const LODVertex& v = vertices_[static_cast<std::size_t>(source)];
    positions.push_back(v.position);
    normals.push_back(v.normal);
    tangents.push_back(v.tangent);
    colors.push_back(v.color);
    uv.push_back(v.uv);
  }

  // The streams the graph does not carry follow their vertices, so every stream keeps vertexCount
  // entries (the writer and the skinning read them by vertex).
  if (oldCount == subMesh.vertexCount) {
    // Starts at 1 because set 0 of tangents and texture coordinates travels inside the vertices.
    for (std::uint32_t set = 1; set < KobSubMesh::kSets; ++set) {
      KeepSurvivors(subMesh.tangents[set], survivors, oldCount);
      KeepSurvivors(subMesh.uv[set], survivors, oldCount);
    }
    KeepSurvivors(subMesh.skin, survivors, oldCount);
  }

  subMesh.SwapStreams(positions, normals, tangents, colors, uv, triangles);

  // The graph is spent after this: another reduction starts again with AddVertices and BuildEdges.
  vertices_.clear();
  faces_.clear();
  liveVertices_ = liveFaces_ = borderCount_ = 0;
  candidates_->Build(vertices_);
}

// ---------------------------------------------------------------------------------------------
// Entry points

void GenerateSubMeshLods(KobSubMesh& subMesh, float factor, const LodGeneratorSettings& settings) {
  if (!settings.genLODs) return;
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] material '%s', reduce factor: %.2f", subMesh.material.c_str(),
          static_cast<double>(factor));
  const std::int64_t start = settings.NowMicros();

  // An empty function makes LODMesh fall back on rand; a generator in the settings makes the draws
  // repeatable.
  LODMesh mesh(settings.random ? settings.random : std::function<int()>());
  if (mesh.AddVertices(subMesh)) {
    mesh.BuildEdges(subMesh);
    mesh.Reduce(factor);
    mesh.Apply(subMesh);
  }

  const std::int64_t end = settings.NowMicros();
  // Both readings are cut to milliseconds before subtracting, so 1999 and 2001 microseconds count
  // as 1 ms. A clock set back in between gives a negative value, shown as 0.
  long long elapsed = static_cast<long long>(end / 1000 - start / 1000);
  if (elapsed < 1) elapsed = 0;
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] finished in: %lld, ms", elapsed);
}

// Applies no vertex minimum; that test belongs to GenerateLodLevel.
void KobSubMesh::GenerateLods(float factor) { GenerateSubMeshLods(*this, factor, CurrentLodGeneratorSettings()); }

void GenerateLodLevel(const KobMeshData& previous, KobMeshData& level, std::size_t levelIndex, float lodFactor,
                      const LodGeneratorSettings& settings) {
  KIV_LOG(kiv::kLogInfo72, "[LODsGenerator] LOD: %d", static_cast<int>(levelIndex + 1));
  // The copy is what gets reduced, so the previous level stays as it was. Sub-meshes at or below
  // the minimum remain plain copies.
  level.Copy(previous);
  for (KobSubMesh& subMesh : level.subMeshes) {
    if (subMesh.vertexCount > kLodMinReducedVertices) GenerateSubMeshLods(subMesh, lodFactor, settings);
  }
}

void GenerateLodLevel(const KobMeshData& previous, KobMeshData& level, std::size_t levelIndex, float lodFactor) {
  GenerateLodLevel(previous, level, levelIndex, lodFactor, CurrentLodGeneratorSettings());
}

void GenerateLodLevels(std::vector<KobMeshData>& levels, float lodFactor) {
  // Must run upwards, since each level reads the finished one before it and reductions add up.
  // Level 0 is never changed, and a list of one or none does nothing.
  for (std::size_t i = 1; i < levels.size(); ++i) GenerateLodLevel(levels[i - 1], levels[i], i, lodFactor);
}
