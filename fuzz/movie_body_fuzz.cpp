// The movie body reader on arbitrary bytes, and the clock and tracks over what it read: reads stay
// inside the data, the same bytes read the same way twice, and resolving, starting, seeking and
// advancing the movie by the times and speed the input gives stays within its arrays.
//
// Input: bytes 0-3 the clock speed (16.16), bytes 4-7 two frame times of 16 bits each, then the
// movie body. Entity tracks can resolve "runner", "/level/runner" or "other"; "prop" is a plain
// record that is not an Entity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "mirel/Entity.h"
#include "mirel/Movie.h"
#include "mirel/Project.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "scene_fuzz_kit.h"
#include "testkit/SceneWriter.h"
#include "fuzz_check.h"

namespace {

// A scene with the entities the tracks may name, loaded once.
struct Scene {
  Scene() {
    testkit::TemplateLibraryWriter library;
    library.AddValueType(2, "float", 3).AddTemplate("lamp", {{"Power", 0}}).AddTemplate("plain", {{"Power", 0}});
    const std::string libraryBytes = library.Bytes();
    kiv::MemoryStream libraryStream(libraryBytes.data(), static_cast<std::uint32_t>(libraryBytes.size()));
    fuzz::Check(project.LoadLibrary(libraryStream, &factory, 1));
    testkit::SceneBody runner;
    runner.name = "runner";
    runner.animation = "idle";
    testkit::SceneBody other;
    other.name = "other";
    testkit::SceneBody prop;
    prop.name = "prop";
    const std::string scene = testkit::WriteSceneFile("level", testkit::SceneFolder("root")
                                                                   .AddEntity("lamp", testkit::WriteEntityBody(runner))
                                                                   .AddEntity("lamp", testkit::WriteEntityBody(other))
                                                                   .AddEntity("plain", testkit::WriteEntityBody(prop)));
    kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
    fuzz::Check(project.LoadScene(sceneStream, &factory));
  }

  class Factory : public EntityFactory {
   public:
    DataEntity* Create(const EntityTemplate& t) override {
      if (t.name == kiv::String("plain")) return new DataEntity(t);
      return new Entity(t);
    }
  };
  Factory factory;
  mirel::Project project;
};

std::size_t KeyCount(const Movie& movie) {
  std::size_t n = 0;
  for (const MovieTrack& t : movie.tracks) {
    n += t.positionKeys.size() + t.rotationKeys.size() + t.scaleKeys.size() + t.animationKeys.size() +
         t.scriptKeys.size();
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  static Scene scene;
  std::int32_t speed;
  std::memcpy(&speed, data, 4);
  const std::uint32_t stepA = data[4] | data[5] << 8, stepB = data[6] | data[7] << 8;
  const std::string body(reinterpret_cast<const char*>(data) + 8, size - 8);

  Movie movie;
  kiv::MemoryStream stream(body.data(), static_cast<std::uint32_t>(body.size()));
  kiv::scene::CheckedReader reader(stream);
  const bool whole = movie.Load(reader);
  fuzz::Check(stream.Tell() <= body.size());
  Movie again;
  kiv::MemoryStream streamAgain(body.data(), static_cast<std::uint32_t>(body.size()));
  kiv::scene::CheckedReader readerAgain(streamAgain);
  fuzz::Check(again.Load(readerAgain) == whole);
  fuzz::Check(again.tracks.size() == movie.tracks.size() && KeyCount(again) == KeyCount(movie));

  movie.Init(scene.project);
  // What the level's scripts do to start it, then frames.
  movie.clock.loopCount = 0;
  movie.clock.ended = 0;
  movie.clock.currentTime = 0;
  movie.SetTime(0, false);
  movie.clock.previousTime = -1;
  movie.clock.playing = 1;
  movie.SetPlaying(true);
  movie.clock.speed = speed;
  for (int frame = 0; frame < 8; ++frame) movie.Update(frame & 1 ? stepB : stepA);
  movie.Seek(static_cast<std::int32_t>(stepA) - 100);
  movie.clock.loop = static_cast<std::uint8_t>(!movie.clock.loop);
  movie.Update(stepB);
  if (movie.clock.playing && !movie.clock.loop) fuzz::Check(!movie.clock.ended);
  return 0;
}
