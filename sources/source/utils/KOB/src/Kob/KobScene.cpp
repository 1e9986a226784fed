/*
 * Turns the flat, index-linked lists of a model file into an owned node tree and back. Load, Parse
 * and Read all end in Build, which gathers node, mesh and camera records in one list, copies the
 * root node's fields into the scene, finds circular parent links and then moves ownership from the
 * list into the tree. Writing runs the other way: the tree is collected, sorted by name and
 * emitted section by section. Both directions must agree on the section order: tag, nodes, level
 * count, meshes, cameras, text pairs.
 */
#include "Kob/KobScene.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "Kob/KobBinary.h"
#include "core/Log.h"
#include "stream/StreamManager.h"

using kiv::scene::CheckedReader;

namespace {

// tag, name length, flags, parent, position, rotation, scale, radius, property count.
constexpr std::uint64_t kSmallestNodeRecord = 4 + 2 + 1 + 2 + 12 + 16 + 12 + 4 + 2;
// tag, node index, entry count.
constexpr std::uint64_t kSmallestMeshRecord = 4 + 4 + 2;
// node record, target length, four floats, orthographic byte.
constexpr std::uint64_t kSmallestCameraRecord = kSmallestNodeRecord + 2 + 16 + 1;

// Name order of the writer: byte by byte after tolower; a proper prefix sorts first.
bool NameLess(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF. "Arm" against "arm2" finds no difference in three bytes, so the lengths 3 and 4
    // decide and "Arm" comes first.
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Marks the nodes whose parent links run in a circle. next(i) is the parent index to follow, or -1.
template <typename Next>
std::vector<bool> FindCycles(std::size_t count, Next next) {
  // Each node is walked once, so the search is linear. With links 0 to 1, 1 to 2 and 2 to 1, the
  // walk from 0 meets 1 again: 1 and 2 are marked, while 0, which merely leads into the circle, is
  // not.
  std::vector<std::uint8_t> state(count, 0);  // 0 unseen, 1 on the current walk, 2 finished
  std::vector<bool> cyclic(count, false);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < count; ++start) {
    if (state[start] != 0) continue;
    path.clear();
    std::int64_t at = static_cast<std::int64_t>(start);
    while (at >= 0 && state[static_cast<std::size_t>(at)] == 0) {
      state[static_cast<std::size_t>(at)] = 1;
      path.push_back(static_cast<std::size_t>(at));
      at = next(static_cast<std::size_t>(at));
    }
    if (at >= 0 && state[static_cast<std::size_t>(at)] == 1) {
      // The walk met itself: the nodes from that point on form the cycle.
      bool on = false;
      for (std::size_t node : path) {
        on = on || node == static_cast<std::size_t>(at);
        if (on) cyclic[node] = true;
      }
    }
    // Finished nodes get their own state so that a later walk running into them stops without
    // taking them for a circle of its own.
    for (std::size_t node : path) state[node] = 2;
  }
  return cyclic;
}

}  // namespace

KobScene::KobScene() {
  name = kRootName;
  lodFactor = 1.0f;
}

std::unique_ptr<KobNode> KobScene::NewEmpty() const { return std::make_unique<KobScene>(); }

// The scene's own fields are copied only from another scene. Build relies on this: it copies a
// plain node into the scene after sceneTag and sceneProperties were read, and they must survive.
void KobScene::CopyFields(const KobNode& other) {
  KobNode::CopyFields(other);
  const KobScene* scene = kiv::Cast<KobScene>(&other);
  if (!scene) return;
  sceneTag = scene->sceneTag;
  sceneProperties = scene->sceneProperties;
}

void KobScene::Clear() {
  sceneTag = 0xFFFFFFFFu;
  sceneProperties.clear();
  KobNode::Clear();
}

KobNode* KobScene::Merge(std::unique_ptr<KobNode>, const float*) { return nullptr; }

// Writes just the record the scene has as the first entry of the node list; the overload taking
// KobWriteOptions writes the whole file.
bool KobScene::Write(kiv::IWritableStream& stream, const KobWriteContext& context) const {
  return WriteNodeRecord(stream, context);
}

// A false result of Build, which means a cycle, is passed on as a failed reader, because the
// return value is a parent index and a root has none.
std::int16_t KobScene::Read(CheckedReader& in) {
  if (!Build(in)) in.Fail();
  return -1;
}

bool KobScene::Load(const kiv::String& sceneName) {
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  std::unique_ptr<kiv::IStream> stream = streams.CreateStreamOrArchived(sceneName);
  if (!stream) return false;
  if (!stream->Open()) {
    KIV_LOG(kiv::kLogError, "Kob scene '%s' cannot be opened", sceneName.CStr());
    return false;
  }
  const bool parsed = Parse(*stream);
  if (stream->IsOpen()) stream->Close();
  return parsed;
}

// A file that ends early still answers true here, since Build reports that case in the log alone.
// The stream is left open for the caller.
bool KobScene::Parse(kiv::IStream& stream) {
  CheckedReader in(stream);
  return Build(in);
}

bool KobScene::Build(CheckedReader& in) {
  Clear();
  in.U32(sceneTag);

  // The flat lists of the file: owned nodes (null once in the tree), every node by index, and the
  // parent index of each.
  std::vector<std::unique_ptr<KobNode>> owned;
  std::vector<KobNode*> nodes;
  std::vector<std::int16_t> parents;
  auto append = [&](std::unique_ptr<KobNode> node, std::int16_t parentIndex) {
    nodes.push_back(node.get());
    owned.push_back(std::move(node));
    parents.push_back(parentIndex);
  };

  std::uint16_t count = 0;
  // The count is checked against the smallest size its records can have before any node is
  // created. A node record takes at least 55 bytes, so a count of 100 needs 5500 bytes to follow.
  if (in.U16(count) && in.Has(kSmallestNodeRecord * count)) {
    for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
      auto node = std::make_unique<KobNode>();
      node->lodFactor = lodFactor;
      const std::int16_t parentIndex = node->Read(in);
      append(std::move(node), parentIndex);
    }
  }
  std::uint8_t lodCount = 0;
  in.U8(lodCount);
  if (in.U16(count) && in.Has(kSmallestMeshRecord * count)) {
    for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
      auto mesh = std::make_unique<KobMeshNode>();
      // The factor must be set before Read, which already generates the further levels with it.
      mesh->lodFactor = lodFactor;
      const std::int16_t k = mesh->Read(in);
      // Checked before k is used, so the index of a record cut short never replaces a node.
      if (!in.Ok()) break;
      if (k < 0 || static_cast<std::size_t>(k) >= nodes.size()) continue;  // names no node: dropped
      // The copy must come before the two assignments below, because storing the mesh in owned
      // destroys the node it is copied from. The raw pointer is likewise taken before the move
      // empties mesh. Keeping the same index leaves all parent links valid.
      mesh->CopyFrom(*nodes[static_cast<std::size_t>(k)]);
      nodes[static_cast<std::size_t>(k)] = mesh.get();
      owned[static_cast<std::size_t>(k)] = std::move(mesh);
    }
  }
  if (in.U16(count) && in.Has(kSmallestCameraRecord * count)) {
    for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
      auto camera = std::make_unique<KobCameraNode>();
      const std::int16_t parentIndex = camera->Read(in);
      // Cameras continue the numbering of the nodes: after 10 node records the first camera has
      // index 10.
      append(std::move(camera), parentIndex);
    }
  }
  // The pairs are optional: a file that ends right after the cameras is complete.
  if (in.Ok() && !in.AtEnd()) kob::ReadPairs(in, sceneProperties);
  if (!in.Ok()) {
    KIV_LOG(
        kiv::kLogWarning,
        "Kob scene ends early or holds counts beyond its end (at byte %u); what it does not hold keeps its defaults",
        in.Tell());
  }

  // The list size stands for "not found". The first match wins, and later nodes of the same name
  // stay ordinary nodes.
  std::size_t root = nodes.size();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i]->name == kRootName) {
      root = i;
      break;
    }
  }
  if (root == nodes.size()) {
    KIV_LOG(kiv::kLogWarning, "Kob scene has no node named \"%s\": it stays empty", kRootName);
    return true;
  }
  // No links exist yet, so this brings over fields without children. Pointing the list entry at
  // the scene then makes every child of the old root attach to the scene itself.
  CopyFrom(*nodes[root]);
  owned[root].reset();
  nodes[root] = this;

  // The scene is the root whatever parent its record names; links that run in a circle are
  // refused (a node may not own one of its own ancestors).
  const auto next = [&](std::size_t i) -> std::int64_t {
    const std::int16_t p = parents[i];
    // Ending the walk at the root keeps its own parent index from closing a circle. With root 0
    // naming parent 3, 3 naming 1 and 1 naming 0, nothing is marked.
    if (i == root || p < 0 || static_cast<std::size_t>(p) >= nodes.size()) return -1;
    return p;
  };
  const std::vector<bool> cyclic = FindCycles(nodes.size(), next);
  const std::size_t cycleCount = static_cast<std::size_t>(std::count(cyclic.begin(), cyclic.end(), true));
  if (parents[root] != -1)
    KIV_LOG(kiv::kLogWarning, "Kob scene: the root node names parent %d; it stays the root", parents[root]);

  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (i == root || cyclic[i]) continue;
    const std::int64_t p = next(i);
    if (p < 0) continue;  // no parent, or one outside the list: left out
    // Any order works, even a child before its parent is attached, because nodes keeps raw
    // pointers that stay valid while ownership moves into the tree.
    nodes[static_cast<std::size_t>(p)]->AddChild(std::move(owned[i]));
  }
  // Nodes still owned here are out of the tree; they go with their subtrees.
  owned.clear();
  if (cycleCount != 0) {
    KIV_LOG(kiv::kLogError, "Kob scene: the parent links of %zu nodes form a cycle; those nodes are left out",
            cycleCount);
    // The tree built from the remaining nodes stays in place although the answer is false.
    return false;
  }
  return true;
}

bool KobScene::Write(kiv::IWritableStream& stream, const KobWriteOptions& options) {
  std::vector<KobNode*> all;
  CollectNodes(all);
  // CollectNodes puts the scene first, and the sort below starts one entry later, so the root
  // record stays at index 0.
  std::vector<KobNode*> list{all.front()};
  std::vector<KobNode*> cameras;
  for (std::size_t i = 1; i < all.size(); ++i) {
    (kiv::IsKindOf<KobCameraNode>(all[i]) ? cameras : list).push_back(all[i]);
  }
  const auto byName = [](const KobNode* a, const KobNode* b) { return NameLess(a->name, b->name); };
  // The whole list is sorted, not the children of each parent, so a child may precede its parent;
  // Build links after reading everything and does not mind. Equal names keep their tree order.
  std::stable_sort(list.begin() + 1, list.end(), byName);
  std::stable_sort(cameras.begin(), cameras.end(), byName);
  // Tested before the first byte goes out, so a refused scene leaves the stream untouched. With
  // 32767 nodes the highest index is 32766, which a signed 16-bit parent index can hold.
  if (list.size() > KobScene::kMaxNodes || cameras.size() > 0xFFFF || sceneProperties.size() > 0xFFFF) {
    KIV_LOG(kiv::kLogError,
            "Kob scene: %zu nodes, %zu cameras and %zu pairs do not fit the file (at most 32767, 65535, 65535)",
            list.size(), cameras.size(), sceneProperties.size());
    return false;
  }

  KobWriteContext context;
  context.nodes = list;
  context.options = &options;
  kob::Out out(stream);
  out.U32(sceneTag);
  out.U16(static_cast<std::uint16_t>(list.size()));
  for (const KobNode* node : list) {
    if (!out.Ok() || !node->WriteNodeRecord(stream, context)) return false;
  }
  std::vector<const KobMeshNode*> meshes;
  std::size_t lodCount = 0;
  for (const KobNode* node : list) {
    if (const KobMeshNode* mesh = kiv::Cast<KobMeshNode>(node)) {
      meshes.push_back(mesh);
      lodCount = std::max(lodCount, mesh->levels.size());
    }
  }
  // Capped rather than truncated: 300 levels are written as 255, where a bare cast would give 44.
  out.U8(static_cast<std::uint8_t>(std::min<std::size_t>(lodCount, 0xFF)));
  out.U16(static_cast<std::uint16_t>(meshes.size()));
  for (const KobMeshNode* mesh : meshes) {
    if (!out.Ok() || !mesh->Write(stream, context)) return false;
  }
  out.U16(static_cast<std::uint16_t>(cameras.size()));
  for (const KobNode* camera : cameras) {
    if (!out.Ok() || !camera->Write(stream, context)) return false;
  }
  out.Pairs(sceneProperties);
  if (!out.Ok()) KIV_LOG(kiv::kLogError, "Kob scene could not be written");
  return out.Ok();
}
