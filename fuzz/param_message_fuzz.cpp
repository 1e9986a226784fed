// The parameter server's handling of editor frames (167 parameter values, 168 transforms, other
// codes) on arbitrary payloads: reads stay inside the payload, embedded entities replaced by new
// values leave the registry consistent, and everything the project made is released once.
//
// Input: byte 0 picks the code (0: 167, 1: 168, other values: that number), the rest is the
// payload. Paths can name "runner" (a lamp: Power float) and "box" (a holder: Items embedded
// entities, Targets paths, its Items holding the registered plain record "inner").
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "mirel/Entity.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "stream/editor/Socket.h"
#include "scene_fuzz_kit.h"
#include "testkit/SceneWriter.h"
#include "fuzz_check.h"

namespace {

using scene_fuzz::Counted;
using scene_fuzz::g_destroyed;
using scene_fuzz::g_made;

class Factory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& t) override {
    if (t.name == kiv::String("plain")) {
      auto* record = new Counted<DataEntity>(t);
      record->SetStateBit6(true);
      return record;
    }
    return new Counted<Entity>(t);
  }
};

void Load(mirel::Project& project, Factory& factory) {
  testkit::TemplateLibraryWriter library;
  library.AddValueType(2, "float", 3)
      .AddValueType(32, "entities")
      .AddValueType(8, "path")
      .AddTemplate("lamp", {{"Power", 0}})
      .AddTemplate("plain", {{"Power", 0}})
      .AddTemplate("holder", {{"Items", 1}, {"Targets", 2}});
  const std::string libraryBytes = library.Bytes();
  kiv::MemoryStream libraryStream(libraryBytes.data(), static_cast<std::uint32_t>(libraryBytes.size()));
  fuzz::Check(project.LoadLibrary(libraryStream, &factory, 1));
  testkit::SceneBody inner;
  inner.name = "inner";
  inner.params = {testkit::SceneWriter().Header(1).Number(3, 3).bytes};
  testkit::SceneBody box;
  box.name = "box";
  box.params = {testkit::SceneWriter().Header(1).Embedded("plain", testkit::WriteEntityBody(inner)).bytes,
                std::nullopt};
  testkit::SceneBody runner;
  runner.name = "runner";
  runner.params = {testkit::SceneWriter().Header(1).Number(3, 1).bytes};
  const std::string scene = testkit::WriteSceneFile("level", testkit::SceneFolder("root")
                                                                 .AddEntity("lamp", testkit::WriteEntityBody(runner))
                                                                 .AddEntity("holder", testkit::WriteEntityBody(box)));
  kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
  fuzz::Check(project.LoadScene(sceneStream, &factory));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint16_t code = data[0] == 0 ? 167 : data[0] == 1 ? 168 : data[0];
  g_made = g_destroyed = 0;
  {
    Factory factory;
    mirel::Project project;
    Load(project, factory);
    kiv::net::Message message;
    const auto length = static_cast<std::uint32_t>(size - 1);
    if (length)
      std::memcpy(message.Resize(length), data + 1, length);
    else
      message.ClearSpan();
    message.size = length;
    message.code = code;
    project.ApplyEditorMessage(message);

    // Every registered entity is alive and found by what its flags allow.
    for (std::size_t i = 0; i < project.Entities().Size(); ++i) {
      const auto& entry = project.Entities().At(i);
      if (entry.flags & mirel::RegisterById)
        fuzz::Check(project.FindEntityById(entry.node->GetInstanceId()) == entry.node);
    }
    std::uint32_t cursor = 0;
    project.InitEntities(cursor, 0);
    cursor = 0;
    project.PostInitEntities(cursor, 0);
    project.UnloadAllFolders();
  }
  fuzz::Check(g_made == g_destroyed);
  return 0;
}
