/*
 * Prepares models whose names hold kPreparedPattern: loads the scene, carries out the tags in its
 * node names and keeps the result as a Kob file in the Documents folder, or in memory when it
 * cannot be written. LoadModel does this while the caller waits, QueueModel on one worker thread.
 * The worker takes from queue_ and fills results_; Update moves those into loaded_ and tells the
 * listeners. mutex_ guards queue_, results_ and the worker's flags; loaded_, pending_ and the
 * registries are used without it, so LoadModel, QueueModel and Update belong on one thread.
 */
#include "GameModelLoader/GameModelLoader.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "Kob/KobScene.h"
#include "core/Log.h"
#include "ios/PlatformQueries.h"
#include "stream/FileStream.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"

namespace {

GameModelLoader* g_instance = nullptr;

// The Documents folder with one trailing "/".
std::string Documents() { return ios::GetDocumentsDirectory(); }

// A name the cache may write as a file: a plain file name, nothing that leaves the folder.
bool IsPlainFileName(const kiv::String& name) {
  const std::string_view text = name.View();
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string_view::npos &&
         kiv::stream::IsSafeRelativeName(name);
}

// One tag of a node name: the letter (the body before its last "-") and the argument.
struct NameTag {
  std::string letter;
  std::string argument;
};

// Splits a name into its text outside "__...__" pairs and the tags between them.
std::string SplitTags(const std::string& name, std::vector<NameTag>& tags) {
  // "body__C____M-X__" gives the clean name "body" and the tags {"C", ""} and {"M", "X"}. An
  // opening "__" without a closing one is ordinary text, so "a__b" stays whole.
  std::string clean;
  std::size_t at = 0;
  while (at < name.size()) {
    const std::size_t open = name.find("__", at);
    const std::size_t close = open == std::string::npos ? std::string::npos : name.find("__", open + 2);
    if (close == std::string::npos) {
      clean += name.substr(at);
      break;
    }
    clean += name.substr(at, open - at);
    const std::string body = name.substr(open + 2, close - open - 2);
    const std::size_t dash = body.rfind('-');
    tags.push_back(dash == std::string::npos ? NameTag{body, ""}
                                             : NameTag{body.substr(0, dash), body.substr(dash + 1)});
    at = close + 2;
  }
  return clean;
}

bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// A merge may fold nodes of the current node's subtree away (the node handing its place to a mesh
// node, children joining the copy's children of the same name): their entries in the collected
// list become null, so that no later tag reaches them. before is the subtree as it was, result the
// merged node; a merge makes no node, so an address still under the result is the node it was.
// Answers the size of the result's subtree.
std::size_t ForgetFolded(KobNode& result, std::vector<KobNode*>& before, std::vector<KobNode*>& nodes) {
  // Nodes in before may already be freed, so their addresses are only compared, never followed.
  // Both lists are sorted for the binary searches.
  std::vector<KobNode*> after;
  result.CollectNodes(after);
  std::sort(after.begin(), after.end());
  std::erase_if(before, [&](KobNode* node) { return std::binary_search(after.begin(), after.end(), node); });
  if (!before.empty()) {
    std::sort(before.begin(), before.end());
    for (KobNode*& node : nodes) {
      if (node && std::binary_search(before.begin(), before.end(), node)) node = nullptr;
    }
  }
  return after.size();
}

std::size_t SubtreeSize(KobNode& node) {
  std::vector<KobNode*> all;
  node.CollectNodes(all);
  return all.size();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

bool GameModelLoader::IsPreparedName(const kiv::String& name) { return kiv::FindNoCase(name, kPreparedPattern) >= 0; }

// Cuts the name where the pattern begins and adds the Kob extension; whatever followed the pattern
// is lost. A name without the pattern comes back unchanged.
kiv::String GameModelLoader::PlainName(const kiv::String& name) {
  const int at = kiv::FindNoCase(name, kPreparedPattern);
  if (at < 0) return name;
  std::string plain(name.CStr(), static_cast<std::size_t>(at));
  plain += ".";
  plain += kKobExtension;
  return kiv::String(std::string_view(plain));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

GameModelLoader::GameModelLoader() {
  g_instance = this;
  pollWait_ = [this](std::uint32_t ms) { DefaultPollWait(ms); };
  // The mounts come first, because the registries are then read by name through the stream
  // registry.
  RemountCache();
  sourceRegistry_.LoadFromFile(kSourceRegistry);
  cacheRegistry_.LoadFromFile(kCacheRegistry);
}

GameModelLoader::~GameModelLoader() {
  {
    // Set under the lock, so that the worker cannot test the flag and then sleep through the
    // notification. A paused worker wakes to stop; one that is preparing a model finishes it
    // first. The join must come before the members it uses are destroyed.
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
  }
  resumed_.notify_all();
  if (worker_) worker_->Join();
  // The mounts stay in the stream registry; only the handles go.
  kobMount_.reset();
  registryMount_.reset();
  if (g_instance == this) g_instance = nullptr;
}

GameModelLoader* GameModelLoader::Instance() { return g_instance; }

// Replaces both mounts, so a pointer taken from kobMount_ before this call must not be used after
// it.
void GameModelLoader::RemountCache() {
  kiv::StreamManager& streams = kiv::StreamManager::Instance();
  const std::string documents = Documents();
  const kiv::String folder{std::string_view(documents)};
  if (kobMount_) streams.Unmount(kobMount_.get());
  kobMount_ = streams.Mount(folder, kKobExtension);
  if (registryMount_) streams.Unmount(registryMount_.get());
  registryMount_ = streams.Mount(folder, "rrg");
}

// ---------------------------------------------------------------------------------------------
// Loading

kiv::scene::Model* GameModelLoader::LoadModel(const kiv::String& name, const kiv::scene::ModelLoadParams& params) {
  kiv::scene::ModelLoader& models = kiv::scene::ModelLoader::Instance();
  if (!IsPreparedName(name)) return models.LoadWithParams(name, params);
  if (CacheEntry* entry = FindCached(name)) return CreateFromEntry(*entry, params);
  if (pending_.count(name) != 0) {
    // Prepared on the worker: wait for it to deliver.
    for (;;) {
      // Update counts results of any name, so the wanted one is looked up again before the loop
      // goes on waiting.
      if (Update() > 0) {
        const auto found = loaded_.find(name);
        if (found != loaded_.end()) return CreateFromEntry(found->second, params);
      }
      pollWait_(kPollMs);
    }
  }
  // Neither cached nor queued, so it is prepared on the calling thread. A failure is stored too,
  // as an entry without bytes, and later calls for the name get null without another try.
  std::unique_ptr<kiv::MemoryStream> prepared = Prepare(name);
  return CreateFromEntry(StoreResult(name, prepared.get()), params);
}

// Takes in the worker's finished results first, so a null answer means that the name is not in
// loaded_ and no kept file can be used.
GameModelLoader::CacheEntry* GameModelLoader::FindCached(const kiv::String& name) {
  Update();
  const auto found = loaded_.find(name);
  if (found != loaded_.end()) return &found->second;
  const kiv::String plain = PlainName(name);
  // The kept file is read through the loader's own Documents mount: the data may hold a file of
  // the plain name too, and an earlier mount answers for it first.
  if (sourceRegistry_.Check(name) == 0 && cacheRegistry_.Check(plain, kobMount_.get()) == 0) {
    // Both stamps match: the source is what it was when the file was made, and the kept file is
    // still what was written. The entry can point to it without any processing.
    CacheEntry& entry = loaded_[name];
    entry.fileName = plain;
    entry.storedAsFile = true;
    return &entry;
  }
  return nullptr;
}

kiv::scene::Model* GameModelLoader::CreateFromEntry(const CacheEntry& entry,
                                                    const kiv::scene::ModelLoadParams& params) {
  kiv::scene::ModelLoader& models = kiv::scene::ModelLoader::Instance();
  if (entry.storedAsFile) {
    // From the Documents mount itself, not the first mount that has the name.
    std::unique_ptr<kiv::IStream> kept = kobMount_ ? kobMount_->CreateStream(entry.fileName) : nullptr;
    return models.LoadFromStream(entry.fileName, kept, params);
  }
  // No file and no bytes: the preparation failed.
  if (entry.bytes.empty()) return nullptr;
  // A copy: the engine's loader may keep the stream beyond this entry's life.
  std::unique_ptr<kiv::IStream> stream =
      std::make_unique<kiv::MemoryStream>(entry.bytes.data(), static_cast<std::uint32_t>(entry.bytes.size()));
  return models.LoadFromStream(entry.fileName, stream, params);
}

GameModelLoader::CacheEntry& GameModelLoader::StoreResult(const kiv::String& name, kiv::MemoryStream* stream) {
  CacheEntry& entry = loaded_[name];
  // Clears what an earlier result left, so that with a null stream the entry stands for a failure.
  entry = CacheEntry();
  if (!stream) return entry;
  const kiv::String plain = PlainName(name);
  entry.fileName = plain;
  const std::uint8_t* bytes = stream->Content().data;
  const std::uint32_t length = stream->GetSize();
  if (IsPlainFileName(plain)) {
    const std::string prefix = Documents() + "/";
    kiv::FileStream file;
    if (file.OpenFile(kiv::String(std::string_view(prefix + plain.CStr())), kiv::FileStream::kWrite, false)) {
      // A short write does not count as stored; the bytes then stay in memory below.
      entry.storedAsFile = file.Write(bytes, length) == length;
      file.Close();
    }
    if (entry.storedAsFile) {
      // The order matters: the cache stamp is read back through kobMount_, which the remount
      // replaces, and the registries are saved only after both stamps are recorded.
      RemountCache();
      sourceRegistry_.Refresh(name);
      cacheRegistry_.Refresh(plain, kobMount_.get());
      sourceRegistry_.SaveToFile(kiv::String(std::string_view(prefix + kSourceRegistry)));
      cacheRegistry_.SaveToFile(kiv::String(std::string_view(prefix + kCacheRegistry)));
    }
  }
  if (!entry.storedAsFile && bytes) entry.bytes.assign(bytes, bytes + length);
  return entry;
}

// Runs on the worker as well as on the calling thread, without the lock. It works only on its own
// scene and stream and must not touch the loader's maps or registries.
std::unique_ptr<kiv::MemoryStream> GameModelLoader::Prepare(const kiv::String& name) {
  KobScene scene;
  if (!ProcessModel(name, scene)) return nullptr;
  auto stream = std::make_unique<kiv::MemoryStream>();
  scene.Write(*stream, KobWriteOptions::GameLoader());
  return stream;
}

bool GameModelLoader::ProcessModel(const kiv::String& name, KobScene& scene) {
  KIV_LOG(kiv::kLogInfo, "processing model: '%s'", name.CStr());
  if (!scene.Load(name)) return false;
  scene.lodFactor = 1.0f;
  ResolveNameTags(scene);
  return true;
}

// Works through a list of the nodes taken before any copy is made. All names are cleaned first, so
// copies carry no tags and an R tag finds its node by the clean name.
void GameModelLoader::ResolveNameTags(KobScene& scene) {
  std::vector<KobNode*> nodes;
  scene.CollectNodes(nodes);
  std::vector<std::vector<NameTag>> tags(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const std::string clean = SplitTags(nodes[i]->name, tags[i]);
    if (!tags[i].empty()) nodes[i]->name = clean;
  }
  std::size_t live = nodes.size();
  bool bounded = false;
  // Copies of copies double a subtree with each tag: a copy that would take the scene past what a
  // Kob file holds is not made (one line per scene), and its tag does nothing.
  auto copy = [&](KobNode& node) -> std::unique_ptr<KobNode> {
    if (live + SubtreeSize(node) <= KobScene::kMaxNodes + 1) return node.Clone();
    if (!bounded) {
      bounded = true;
      KIV_LOG(kiv::kLogError, "Kob scene: name tags would copy it past %zu nodes; the further copies are left out",
              KobScene::kMaxNodes);
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (tags[i].empty()) continue;
    KobNode* current = nodes[i];
    if (!current) continue;            // folded away by an earlier merge
    std::unique_ptr<KobNode> pending;  // null: the pending node is the current one
    float mask[3] = {0, 0, 0};
    // Joins the pending copy into the current node along the axes in mask, then clears the mask.
    // Without a pending copy it does nothing, and the mask stays for a later one.
    auto merge = [&] {
      if (!pending) return;
      std::vector<KobNode*> before;
      current->CollectNodes(before);
      if (KobNode* merged = current->Merge(std::move(pending), mask)) current = merged;
      // Set before ForgetFolded runs: the merged node may be another one than before, and the old
      // address would be cleared from the list.
      nodes[i] = current;
      mask[0] = mask[1] = mask[2] = 0.0f;
      // Must come before the next line, since ForgetFolded removes the surviving nodes from
      // before. With 10 live nodes, a subtree that grows from 3 to 6 gives 10 - 3 + 6 = 13.
      live -= before.size();
      live += ForgetFolded(*current, before, nodes);
    };
    for (const NameTag& tag : tags[i]) {
      if (tag.letter == "A") {
        // Sets all three axes anew, so "A-XZ" gives 1, 0, 1 whatever an earlier tag left, and
        // joins the pending copy at once.
        mask[0] = Has(tag.argument, 'X') ? 1.0f : 0.0f;
        mask[1] = Has(tag.argument, 'Y') ? 1.0f : 0.0f;
        mask[2] = Has(tag.argument, 'Z') ? 1.0f : 0.0f;
        merge();
      } else if (tag.letter == "C") {
        // An earlier copy is joined first, so the new copy includes it.
        merge();
        pending = copy(*current);
        if (!pending) continue;
        // The copy takes the position, rotation and scale of a default node instead of its
        // source's; a copy made by an R tag keeps its own.
        std::copy_n(KobNode().position, 3, pending->position);
        std::copy_n(KobNode().rotation, 4, pending->rotation);
        std::copy_n(KobNode().scale, 3, pending->scale);
      } else if (tag.letter == "M") {
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int axis = 0; axis < 3; ++axis) {
          if (!Has(tag.argument, static_cast<char>('X' + axis))) continue;
          // Adds to the mask, where an A tag replaces it. The diagonal of the matrix is at 0, 5
          // and 10, so "M-Y" sets matrix[5] to -1. In "__C____M-X__" the copy is mirrored in X and
          // then joined with the mask 1, 0, 0.
          mask[axis] = 1.0f;
          matrix[axis * 5] = -1.0f;
        }
        (pending ? pending.get() : current)->Transform(matrix);
      } else if (tag.letter == "R") {
        const auto found = std::find_if(nodes.begin(), nodes.end(),
                                        [&](const KobNode* node) { return node && node->name == tag.argument; });
        if (found == nodes.end()) continue;
        // The merge may set entries of nodes to null but never resizes the list, so found stays
        // valid.
        merge();
        if (!*found) continue;  // folded away by that merge
        pending = copy(**found);
      }
    }
    merge();
  }
}

// ---------------------------------------------------------------------------------------------
// The queue and the worker

void GameModelLoader::Tell(Listener* listener, const kiv::String& name, bool usable) {
  if (!listener) return;
  if (usable) {
    listener->OnModelReady(name);
  } else {
    listener->OnModelFailed(name);
  }
}

void GameModelLoader::QueueModel(const kiv::String& name, std::int32_t priority, Listener* listener) {
  // Nothing to prepare, so the listener hears at once that the name is ready.
  if (!IsPreparedName(name)) return Tell(listener, name, true);
  if (const CacheEntry* entry = FindCached(name)) return Tell(listener, name, entry->Usable());
  // Further requests for a waiting name share this record: they add their listener and may move
  // the request forward, but do not queue it twice.
  Pending& record = pending_[name];
  if (listener) record.listeners.push_back(listener);
  if (!record.queued) {
    std::unique_lock<std::mutex> lock(mutex_);
    queue_.push_back({name, priority});
    record.priority = priority;
    needsSorting_ = true;
    // running_ is false only when there is no worker or the last one is on its way out, so the
    // join is short. A thread that has ended must be joined before it is replaced.
    if (!running_) {
      if (worker_) {
        lock.unlock();
        worker_->Join();
        lock.lock();
      }
      worker_ = std::make_unique<kiv::Thread>();
      // Set while the lock is held: the new worker cannot look at the queue before this request
      // and the flag are in place.
      running_ = true;
      worker_->Start(&GameModelLoader::WorkerMain, this);
    }
    record.queued = true;
  } else if (priority < record.priority) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker may have taken the request already; then no entry matches and the order no longer
    // matters for it.
    for (Request& request : queue_) {
      if (!(request.name == name)) continue;
      request.priority = priority;
      break;
    }
    needsSorting_ = true;
    record.priority = priority;
  }
}

void GameModelLoader::WorkerMain(void* loader) { static_cast<GameModelLoader*>(loader)->RunWorker(); }

void GameModelLoader::RunWorker() {
  for (;;) {
    bool took = false;
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The pause is looked at only between models, and a stop request overrides it.
      resumed_.wait(lock, [this] { return !paused_ || stopRequested_; });
      if (!queue_.empty() && !stopRequested_) {
        if (needsSorting_) {
          // Sorted downwards and taken from the back, so the lowest number goes first: 5, 1, 3
          // becomes 5, 3, 1 and 1 is taken. Among equal numbers the one queued last goes first.
          std::stable_sort(queue_.begin(), queue_.end(),
                           [](const Request& a, const Request& b) { return a.priority > b.priority; });
          needsSorting_ = false;
        }
        request = std::move(queue_.back());
        queue_.pop_back();
        took = true;
      }
    }
    std::unique_ptr<kiv::MemoryStream> stream;
    // Prepared without the lock, so that QueueModel and Update are not held up by a long model.
    if (took) stream = Prepare(request.name);
    std::lock_guard<std::mutex> lock(mutex_);
    // A null stream is delivered too; without it the listeners would never hear of the failure.
    if (took) results_.push_back({request.name, std::move(stream)});
    delivered_.notify_all();
    if (stopRequested_) {
      running_ = false;
      return;
    }
    // Decided under the same lock that QueueModel holds when it adds a request: either this worker
    // sees the request, or QueueModel sees running_ false and starts a new one.
    running_ = !queue_.empty();
    if (!running_) return;
  }
}

std::uint32_t GameModelLoader::Update() {
  std::vector<Result> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the swap needs the lock. Storing writes files and listeners may call back into the
    // loader, which would lock mutex_ again.
    taken.swap(results_);
  }
  for (Result& result : taken) {
    CacheEntry* entry = &loaded_[result.name];
    if (result.stream) entry = &StoreResult(result.name, result.stream.get());
    const auto found = pending_.find(result.name);
    if (found == pending_.end()) continue;
    // The listeners are moved out and the record erased before anyone is told, so a listener that
    // queues another model does not disturb the list being walked.
    const std::vector<Listener*> listeners = std::move(found->second.listeners);
    pending_.erase(found);
    for (Listener* listener : listeners) Tell(listener, result.name, entry->Usable());
  }
  return static_cast<std::uint32_t>(taken.size());
}

void GameModelLoader::PauseWorker(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  resumed_.notify_all();
}

void GameModelLoader::DefaultPollWait(std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns early when a result is there or no worker runs. The condition is tested before
  // sleeping, so a result delivered before this call is not missed.
  delivered_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !results_.empty() || !running_; });
}

// A copy in the queue's present order, which need not be the order of preparation until the worker
// sorts it. The request being prepared is no longer in it.
std::vector<std::pair<kiv::String, std::int32_t>> GameModelLoader::QueuedRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<kiv::String, std::int32_t>> out;
  for (const Request& request : queue_) out.emplace_back(request.name, request.priority);
  return out;
}
