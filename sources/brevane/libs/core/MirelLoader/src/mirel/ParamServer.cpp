// The scene project's end of the level editor's live link: the editor changes entity parameters
// and transforms of the running scene, and the game asks the editor for data.
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "core/TypeIdentity.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"
#include "mirel/PathText.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"
#include "scene/CheckedReader.h"

namespace mirel {

namespace {

constexpr std::uint16_t kSetParam = 167;
constexpr std::uint16_t kSetTransform = 168;
constexpr std::uint16_t kQuery = 58;
// Seconds each part of a frame may take to arrive.
constexpr double kReadTimeout = 1.0;

// Every entity embedded in the values of param, at any depth.
void EmbeddedIn(const EntityParam& param, std::vector<DataEntity*>& out) {
  if (param.GetKind() != kKindEntity) return;
  for (std::uint32_t v = 0; v < param.GetCount(); ++v) {
    DataEntity* embedded = param.GetEntityAt(v);
    if (!embedded) continue;
    out.push_back(embedded);
    for (std::uint32_t i = 0; i < embedded->ParamCount(); ++i) EmbeddedIn(*embedded->ParamAt(i), out);
  }
}

}  // namespace

void Project::SetParamServerClock(kiv::net::Clock* clock) {
  netClock_ = clock;
  if (listener_) listener_->SetClock(clock);
}

void Project::CloseParamServer() {
  editor_.reset();
  if (listener_) listener_->Close();
}

bool Project::StartParamServer(int port) {
  paramServerPort_ = port;
  editor_.reset();
  if (listener_) {
    listener_->Close();
  } else {
    listener_ = std::make_unique<kiv::net::Socket>();
    listener_->SetClock(netClock_);
  }
  // The editor link is a development switch: without it the game opens no port.
  if (!kiv::PlatformConfig::Instance().editorLink) return false;
  if (!listener_->Listen(port)) return false;
  // A restart after a lost editor listens on the same port, also when the system chose it.
  paramServerPort_ = listener_->Port();
  return true;
}

void Project::StopParamServer() { CloseParamServer(); }

bool Project::RestartParamServer() { return StartParamServer(paramServerPort_); }

void Project::UpdateParamServer() {
  if (!editor_) {
    if (IsParamServerListening()) editor_.reset(listener_->Accept());
    return;
  }
  if (editor_->LastError() != 0) {
    CloseParamServer();
    return;
  }
  kiv::net::Message message;
  while (editor_ && listener_->WaitReadable(editor_.get())) {
    const int got = listener_->ReadMessage(message, editor_.get(), kReadTimeout);
    // A payload cut short leaves the stream out of step, as a lost or refused frame does: the
    // editor is dropped and the server listens again for a new one.
    if (got < 0 || (message.size != 0 && static_cast<std::uint32_t>(got) < message.size)) {
      CloseParamServer();
      RestartParamServer();
      return;
    }
    ApplyEditorMessage(message);
  }
}

void Project::ApplyEditorMessage(kiv::net::Message& message) {
  switch (message.code) {
    case kSetParam:
      ApplyParamMessage(message);
      break;
    case kSetTransform:
      ApplyTransformMessage(message);
      break;
    default:
      KIV_LOG(kiv::kLogInfo, "Unhandled message code %d in UpdateParamServer", static_cast<int>(message.code));
      break;
  }
}

void Project::ApplyTransformMessage(kiv::net::Message& message) {
  const std::string text = message.ReadName();
  float values[10];
  if (message.Overrun() || !message.ReadBytes(values, sizeof values)) return;
  Path path;
  path.Parse(text.data(), static_cast<std::uint32_t>(text.size()));
  if (path.components.Empty()) return;
  Entity* entity = kiv::Cast<Entity>(FindEntity(path));
  if (entity) entity->SetTransform(values, values + 3, values + 7, 0);
}

void Project::ApplyParamMessage(kiv::net::Message& message) {
  const std::uint32_t length = message.ReadU32();
  const std::uint8_t* block = message.Overrun() ? nullptr : message.Take(length);
  if (!block) return;
  kiv::MemoryViewStream stream(static_cast<const void*>(block), length);
  kiv::scene::CheckedReader reader(stream);
  Path path;
  if (!ReadPath(reader, path) || path.components.Count() < 2) return;
  Entity* entity = kiv::Cast<Entity>(FindEntity(StringArray::Slice(path, 0, -1)));
  if (!entity) return;
  const kiv::String name = path.components[path.components.Count() - 1];
  const std::shared_ptr<EntityParam> param = entity->GetParam(name);
  if (!param) return;

  // New values of embedded entities replace (and delete) the old ones: nothing may keep pointing
  // at those, neither the registry nor a movie, a group or a table node. Groups and table nodes
  // that named one are resolved again once the new values are in, so their paths find the new
  // entities (or nothing).
  std::vector<DataEntity*> old;
  EmbeddedIn(*param, old);
  std::vector<EntityGroup*> staleGroups;
  std::vector<UNode*> staleTables;
  if (!old.empty()) {
    Unregistering gone;
    for (DataEntity* embedded : old) {
      if (embedded->GetFlags() & DataEntity::kFlagRegistered) gone.entities.insert(embedded);
    }
    const std::unordered_set<const DataEntity*> all(old.begin(), old.end());
    // Clears a pointer to an old entity; true when it was one.
    const auto drop = [&all](Entity*& at) {
      if (!at || !all.count(at)) return false;
      at = nullptr;
      return true;
    };
    for (std::size_t i = 0; i < movies_.Size(); ++i) {
      for (MovieTrack& track : movies_.At(i).node->tracks) drop(track.entity);
    }
    for (std::size_t i = 0; i < groups_.Size(); ++i) {
      EntityGroup* group = groups_.At(i).node;
      bool stale = false;
      for (Entity*& member : group->members) stale |= drop(member);
      if (stale) staleGroups.push_back(group);
    }
    for (std::size_t i = 0; i < tables_.Size(); ++i) {
      UNode* table = tables_.At(i).node;
      bool stale = false;
      for (UNode::Row& row : table->rows) stale |= drop(row.entity);
      for (Entity*& column : table->columnEntities) stale |= drop(column);
      if (stale) staleTables.push_back(table);
    }
    Unregister(gone);
  }
  param->Load(reader, *this);
  std::vector<DataEntity*> made;
  EmbeddedIn(*param, made);
  if (SceneRoot* owner = entity->GetOwner()) {
    // Registered as a load registers them: every embedded entity gets the owner, those with bit 6
    // are found by id.
    for (DataEntity* embedded : made) {
      embedded->SetOwner(owner);
      if (embedded->GetFlags() & DataEntity::kFlagRegistered) entities_.Add(embedded, RegisterById);
    }
  }
  for (EntityGroup* group : staleGroups) group->Resolve(*this);
  for (UNode* table : staleTables) table->Resolve(*this);
  entity->OnParamChanged(name);
}

kiv::String Project::QueryParamServer(const kiv::String& host, ParamStreams& streams,
                                      std::unique_ptr<kiv::MemoryStream>& extra) {
  kiv::net::Socket socket;
  socket.SetClock(netClock_);
  std::unique_ptr<kiv::net::Connection> own;
  kiv::net::Socket* via = &socket;
  kiv::net::Connection* connection = nullptr;
  if (host.IsNull()) {
    if (!editor_) return kiv::String();
    via = listener_.get();
    connection = editor_.get();
  } else {
    own.reset(socket.Connect(host.CStr(), kiv::PlatformConfig::Instance().paramQueryPort, 0));
    if (!own) return kiv::String();
    connection = own.get();
  }

  kiv::net::MessageBuffer request(kQuery);
  if (!via->SendMessage(connection, request, kReadTimeout)) return kiv::String();
  kiv::net::Message answer;
  const int got = via->ReadMessage(answer, connection, kReadTimeout);
  if (got < 0 || answer.code == kQuery || (answer.size != 0 && static_cast<std::uint32_t>(got) < answer.size)) {
    return kiv::String();
  }

  // The whole answer is read before anything is handed over, so a damaged one changes nothing.
  struct Entry {
    kiv::String name;
    const std::uint8_t* data;
    std::uint32_t size;
  };
  std::vector<Entry> entries;
  const std::uint32_t count = answer.ReadU32();
  for (std::uint32_t i = 0; i < count && !answer.Overrun(); ++i) {
    Entry entry;
    entry.name = kiv::String(answer.ReadName());
    entry.size = answer.ReadU32();
    entry.data = answer.Overrun() ? nullptr : answer.Take(entry.size);
    if (!entry.data) break;
    entries.push_back(entry);
  }
  const std::string text = answer.ReadName();
  const std::uint32_t extraSize = answer.ReadU32();
  const std::uint8_t* extraData = answer.Overrun() ? nullptr : answer.Take(extraSize);
  if (answer.Overrun()) return kiv::String();

  for (const Entry& entry : entries) streams[entry.name] = std::make_unique<kiv::MemoryStream>(entry.data, entry.size);
  if (extraSize != 0) extra = std::make_unique<kiv::MemoryStream>(extraData, extraSize);
  return kiv::String(std::string_view(text));
}

}  // namespace mirel
