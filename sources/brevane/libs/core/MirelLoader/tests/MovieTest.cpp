// Movies: bodies read from scene files (cut short, every track letter, several keys per record),
// the clock over Project::Update (the timing examples with and without loop, speeds, wrapping,
// stopping), sampling of the transform and animation channels, the root transform, script keys
// fired by window in a real Lua state, resolution through the project and its log lines.
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/EaseCurve.h"
#include "core/Quaternion.h"
#include "mirel/Movie.h"
#include "mirel/SceneTree.h"

using testkit::MovieWriter;
using testkit::SceneFolder;

namespace {

// Position keys whose x equals the time: linear from (0 at 0) to (end at end).
MovieWriter& TimeTrack(MovieWriter& movie, const std::string& path, std::uint32_t end) {
  return movie.EntityTrack(path).At(0).Position(kEaseLinear, 0, 0, 0).At(end).Position(kEaseLinear, float(end), 0, 0);
}

// Script keys that append their time to the global text "trace".
MovieWriter& ScriptKeys(MovieWriter& movie, const std::vector<std::uint32_t>& times) {
  movie.ScriptTrack();
  for (const std::uint32_t t : times) {
    const std::string function = "k" + std::to_string(t);
    movie.At(t).Script(function,
                       "function " + function + "() trace = (trace or '') .. '" + std::to_string(t) + ",' end");
  }
  return movie;
}

class MovieTest : public RecordingSceneTest {
 protected:
  MovieTest() : lua_(luaL_newstate()) {
    luaL_openlibs(lua_);
    project_.SetLuaState(lua_);
  }
  ~MovieTest() override { lua_close(lua_); }

  // One entity "runner" and one movie.
  Movie& LoadOne(const MovieWriter& movie) {
    LoadScene(SceneFolder("root").AddEntity("lamp", AnimatedBody("runner")).AddNode('m', movie.Body()));
    Movie* found = project_.Movies().Size() ? project_.Movies().At(0).node : nullptr;
    EXPECT_NE(found, nullptr);
    return *found;
  }
  std::string Trace() {
    lua_getglobal(lua_, "trace");
    const std::string text = lua_isstring(lua_, -1) ? lua_tostring(lua_, -1) : "";
    lua_pop(lua_, 1);
    lua_pushnil(lua_);
    lua_setglobal(lua_, "trace");
    return text;
  }
  // Applies the tracks at t as a direct setting does, whatever the clock held.
  static void ApplyAt(Movie& movie, std::int32_t t) {
    movie.clock.previousTime = -1;
    movie.SetTime(t, false);
  }

  lua_State* lua_;
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(MovieTest, WithoutLoopTheClockStopsAtTheEndAfterAnnouncingItBeforeTheLastApplication) {
  MovieWriter writer("m", 30, 0, 1000, false);
  TimeTrack(writer, "runner", 1000);
  Movie& movie = LoadOne(writer);
  EXPECT_EQ(movie.clock.loop, 0);
  EXPECT_EQ(movie.frameDuration, 33u);
  Start(movie);
  EXPECT_EQ(Events(), (Strings{"T0", "T0", "Pon"}));
  for (int i = 0; i < 4; ++i) project_.Update(400);
  EXPECT_EQ(Events(), (Strings{"T400", "T800", "Poff", "T1000"}));
  EXPECT_EQ(movie.clock.currentTime, 1000);
  EXPECT_EQ(movie.clock.playing, 0);
  EXPECT_EQ(movie.clock.ended, 1);
  EXPECT_EQ(Runner()->GetAnimation()->playing, 0);
}

TEST_F(MovieTest, WithLoopTheClockWrapsAndScriptKeysOnBothSidesOfTheWrapFireOnce) {
  MovieWriter writer("m", 30, 0, 1000, true);
  TimeTrack(writer, "runner", 1000);
  ScriptKeys(writer, {100, 200, 300, 900, 1000});
  Movie& movie = LoadOne(writer);
  Start(movie);
  EXPECT_EQ(Trace(), "");
  project_.Update(400);
  EXPECT_EQ(Trace(), "100,200,300,");
  project_.Update(400);
  EXPECT_EQ(Trace(), "");
  Events();
  project_.Update(400);
  // (800, 1000], then [0, 200] of the next run.
  EXPECT_EQ(Trace(), "900,1000,100,200,");
  EXPECT_EQ(Events(), (Strings{"T200"}));
  EXPECT_EQ(movie.clock.currentTime, 200);
  EXPECT_EQ(movie.clock.loopCount, 1);
  EXPECT_EQ(movie.clock.playing, 1);
  EXPECT_EQ(movie.clock.ended, 1);

  // Looping switched off after a wrap: the next update applies the tracks, then stops.
  movie.clock.loop = 0;
  project_.Update(100);
  EXPECT_EQ(Events(), (Strings{"T300", "Poff"}));
  EXPECT_EQ(movie.clock.playing, 0);
  EXPECT_EQ(movie.clock.currentTime, 300);
}

TEST_F(MovieTest, TheClockAdvancesBySpeedTimesTimeWithItsFraction) {
  MovieWriter writer("m", 0, 0, 2000000000, false);
  TimeTrack(writer, "runner", 1000);
  Movie& movie = LoadOne(writer);
  EXPECT_EQ(movie.frameDuration, 0u);
  Start(movie);
  movie.clock.speed = 0x8000;
  std::vector<std::int32_t> times;
  for (int i = 0; i < 6; ++i) {
    project_.Update(1);
    times.push_back(movie.clock.currentTime);
  }
  EXPECT_EQ(times, (std::vector<std::int32_t>{0, 1, 1, 2, 2, 3}));

  // Speed x milliseconds past 32 bits still advances by the whole time.
  movie.clock.speed = 0x10000;
  movie.clock.fraction = 0;
  project_.Update(100000);
  EXPECT_EQ(movie.clock.currentTime, 100003);

  // A clock that does not move applies nothing.
  Events();
  movie.clock.speed = 0;
  project_.Update(16);
  project_.Update(0);
  EXPECT_TRUE(Events().empty());
  // Neither does a stopped movie, nor one that is not playing.
  movie.clock.speed = 0x10000;
  movie.stopped = 1;
  project_.Update(16);
  movie.stopped = 0;
  movie.clock.playing = 0;
  project_.Update(16);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(movie.clock.currentTime, 100003);
}

TEST_F(MovieTest, ChannelsAreSampledByTheirKeysCurvesAndTheRootTransform) {
  MovieWriter writer("m", 30, 0, 1000, false);
  writer.EntityTrack("runner")
      .At(100)
      .Position(0, 2, 4, 6)
      .Rotation(1, 0, 0, 0, 1)
      .Animation("run", 20, 60, true)
      .At(200)
      .Position(1, 4, 8, 10)
      .At(300)
      .Position(0, 8, 0, 0)
      .Scale(0, 3, 3, 3)
      .At(500)
      .Animation("walk", 20, 60, false);
  Movie& movie = LoadOne(writer);
  Entity* runner = Runner();
  ASSERT_NE(runner, nullptr);
  const struct {
    std::int32_t t;
    float x, y, z;
    float scale;
    const char* animation;
    std::int32_t frame;
  } cases[] = {
      {0, 2, 4, 6, 3, "", 0},        // before the first key: the first value (scale: its only key)
      {110, 2, 4, 6, 3, "run", 20},  // curve 0 holds; elapsed 10 is raised to the start frame
      {150, 2, 4, 6, 3, "run", 50},
      {250, 6, 4, 5, 3, "run", 20 + (150 - 20) % 40},  // curve 1 (linear): half way
      {270, 6.8f, 2.4f, 3, 3, "run", 20 + (170 - 20) % 40},
      {300, 8, 0, 0, 3, "run", 20 + (200 - 20) % 40},
      {900, 8, 0, 0, 3, "walk", 60},  // after the last key: its value; no loop: at most the end frame
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    ApplyAt(movie, c.t);
    EXPECT_NEAR(runner->GetPosition()[0], c.x, 1e-5);
    EXPECT_NEAR(runner->GetPosition()[1], c.y, 1e-5);
    EXPECT_NEAR(runner->GetPosition()[2], c.z, 1e-5);
    EXPECT_EQ(runner->GetScale()[1], c.scale);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(runner->GetRotation()[i], i == 3 ? 1.0f : 0.0f);
    if (*c.animation) {
      EXPECT_STREQ(runner->GetAnimation()->name.CStr(), c.animation);
      EXPECT_EQ(runner->GetAnimation()->currentFrame, static_cast<std::uint32_t>(c.frame));
    }
  }

  // The root transform places every entity track: moved 10 along x, turned by the root rotation.
  const float quarter = std::sqrt(0.5f);
  movie.rootPosition[0] = 10;
  movie.rootRotation[2] = quarter;
  movie.rootRotation[3] = quarter;
  ApplyAt(movie, 900);
  float turned[3];
  const float sampled[3] = {8, 0, 0};
  kiv::Quaternion::Rotate(movie.rootRotation, sampled, turned);
  EXPECT_NEAR(runner->GetPosition()[0], 10 + turned[0], 1e-5);
  EXPECT_NEAR(runner->GetPosition()[1], turned[1], 1e-5);
  EXPECT_NEAR(runner->GetRotation()[2], quarter, 1e-6);
  EXPECT_NEAR(runner->GetRotation()[3], quarter, 1e-6);
}

TEST_F(MovieTest, AnimationFramesLoopBetweenStartAndEndOrStopAtTheEnd) {
  const struct {
    bool loop;
    std::int32_t t;
    std::uint32_t frame;
  } cases[] = {{true, 110, 20}, {true, 150, 50}, {true, 170, 30}, {false, 170, 60}, {false, 140, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.loop << " " << c.t);
    MovieWriter writer("m", 30, 0, 1000, false);
    writer.EntityTrack("runner").At(100).Animation("run", 20, 60, c.loop);
    project_.UnloadAllFolders();
    Movie& movie = LoadOne(writer);
    movie.Seek(c.t);
    EXPECT_EQ(Runner()->GetAnimation()->currentFrame, c.frame);
    EXPECT_EQ(Runner()->GetAnimation()->loop, c.loop ? 1 : 0);
  }
}

TEST_F(MovieTest, AnUnresolvedTrackLeavesTheLaterTracksUnresolvedWhileTheClockPlays) {
  MovieWriter writer("m", 30, 0, 1000, false);
  TimeTrack(writer, "/level/nobody", 1000);
  TimeTrack(writer, "runner", 1000);
  ScriptKeys(writer, {0, 100});
  Movie& movie = LoadOne(writer);
  EXPECT_TRUE(log_.Contains("Devs: Cannot find entity '/level/nobody' for movie 'm'"));
  EXPECT_EQ(movie.tracks[1].entity, nullptr);
  Start(movie);
  project_.Update(400);
  EXPECT_EQ(movie.clock.currentTime, 400);
  EXPECT_TRUE(Events().empty());
  // Never compiled: the function is not defined, and the script keys stop there.
  EXPECT_EQ(Trace(), "");
}

TEST_F(MovieTest, ResolutionAndScriptProblemsAreLogged) {
  const struct {
    const char* what;
    MovieWriter movie;
    const char* line;
  } cases[] = {
      {"empty path", MovieWriter("m", 0, 0, 10, false).EntityTrack("//"), "Empty track in entity 'm'"},
      {"not an Entity", MovieWriter("m", 0, 0, 10, false).EntityTrack("plainOne"),
       "Devs: Cannot find entity 'plainOne' for movie 'm'"},
      {"syntax", MovieWriter("m", 0, 0, 10, false).ScriptTrack().At(7).Script("broken", "function broken("),
       "Devs: error loading time 7, track 0 of movie 'm':\n[string \"broken\"]:1:"},
      {"run time", MovieWriter("m", 0, 0, 10, false).Track('s').ScriptTrack().At(3).Script("f", "error('boom')"),
       "Devs: error loading time 3, track 1 of movie 'm':\n[string \"f\"]:1: boom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    project_.UnloadAllFolders();
    log_.Clear();
    LoadScene(SceneFolder("root").AddEntity("plain", LampBody("plainOne", 1)).AddNode('m', c.movie.Body()));
    EXPECT_TRUE(log_.Contains(c.line));
  }

  project_.UnloadAllFolders();
  project_.SetLuaState(nullptr);
  log_.Clear();
  MovieWriter writer("m", 0, 0, 10, false);
  ScriptKeys(writer, {5});
  LoadScene(SceneFolder("root").AddNode('m', writer.Body()));
  EXPECT_TRUE(log_.Contains(
      "Devs: Please register a lua state to the mirel::Project\nusing mirel::Project::SetLuaState() in order to run "
      "the scripting track of movie 'm'"));
}

// A key's function that fails when the movie reaches it says so in one line naming it; the movie
// plays on and the later keys run.
TEST_F(MovieTest, AKeysFunctionThatFailsWhenPlayedWritesOneLineNamingIt) {
  MovieWriter writer("m", 30, 0, 1000, false);
  TimeTrack(writer, "runner", 1000);
  writer.ScriptTrack();
  writer.At(100).Script("fails", "function fails() error('late') end");
  writer.At(200).Script("k200", "function k200() trace = 'after' end");
  Movie& movie = LoadOne(writer);
  Start(movie);
  log_.Clear();
  project_.Update(400);
  EXPECT_EQ(log_.Count("[Movie] script 'fails' failed: "), 1u);
  EXPECT_EQ(log_.Count("late"), 1u);
  EXPECT_EQ(Trace(), "after");
  EXPECT_EQ(movie.clock.playing, 1);
}

TEST_F(MovieTest, BodiesKeepEveryTrackAndKeyAndACutBodyKeepsWhatWasRead) {
  MovieWriter writer("m", 25, 100, 900, true);
  writer.EntityTrack("a/b")
      .At(5)
      .Position(2, 1, 2, 3)
      .Rotation(3, 0, 0, 1, 0)
      .Scale(0, 2, 2, 2)
      .Animation("jump", 1, 9, true)
      .Script("f", "x = 1");
  for (const char letter : {'s', 'm', 'p', 'b'}) writer.Track(letter).At(9).Position(0, 1, 1, 1);
  writer.EntityTrack("c", 'q').At(11).Position(0, 4, 4, 4).At(12).Position(0, 5, 5, 5);
  const std::string body = writer.Body();

  Movie movie;
  kiv::MemoryStream stream(body.data(), static_cast<std::uint32_t>(body.size()));
  kiv::scene::CheckedReader reader(stream);
  ASSERT_TRUE(movie.Load(reader));
  EXPECT_EQ(stream.Tell(), body.size());
  EXPECT_STREQ(movie.name.CStr(), "m");
  EXPECT_EQ(movie.clock.currentTime, 100);
  EXPECT_EQ(movie.clock.startTime, 100);
  EXPECT_EQ(movie.clock.endTime, 900);
  EXPECT_EQ(movie.frameDuration, 40u);
  ASSERT_EQ(movie.tracks.size(), 6u);
  const MovieTrack& first = movie.tracks[0];
  EXPECT_EQ(first.kind, MovieTrack::kEntity);
  EXPECT_EQ(first.path.components.Count(), 2u);
  ASSERT_EQ(first.positionKeys.size(), 1u);
  EXPECT_EQ(first.positionKeys[0].time, 5u);
  EXPECT_EQ(first.positionKeys[0].curve, 2u);
  EXPECT_EQ(first.positionKeys[0].value[2], 3.0f);
  ASSERT_EQ(first.rotationKeys.size(), 1u);
  EXPECT_EQ(first.rotationKeys[0].value[2], 1.0f);
  ASSERT_EQ(first.scaleKeys.size(), 1u);
  ASSERT_EQ(first.animationKeys.size(), 1u);
  EXPECT_EQ(first.animationKeys[0].endFrame, 9u);
  ASSERT_EQ(first.scriptKeys.size(), 1u);
  EXPECT_STREQ(first.scriptKeys[0].script.CStr(), "x = 1");
  const std::uint32_t kinds[] = {MovieTrack::kSound, MovieTrack::kMovie, MovieTrack::kParticles, MovieTrack::kBlend};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(movie.tracks[1 + i].kind, kinds[i]);
    EXPECT_EQ(movie.tracks[1 + i].positionKeys.size(), 1u);
  }
  // An unknown letter is logged and read as an entity track.
  EXPECT_TRUE(log_.Contains("Devs: Cannot load movie 'm' track type q"));
  EXPECT_EQ(movie.tracks[5].kind, MovieTrack::kEntity);
  EXPECT_EQ(movie.tracks[5].positionKeys.size(), 2u);

  // Cut inside the last track's second key: everything before it stays.
  Movie cut;
  kiv::MemoryStream shortStream(body.data(), static_cast<std::uint32_t>(body.size() - 10));
  kiv::scene::CheckedReader shortReader(shortStream);
  EXPECT_FALSE(cut.Load(shortReader));
  ASSERT_EQ(cut.tracks.size(), 6u);
  EXPECT_EQ(cut.tracks[0].scriptKeys.size(), 1u);
  EXPECT_EQ(cut.tracks[5].positionKeys.size(), 1u);

  // A track count far beyond the data makes no room for it.
  Movie huge;
  const std::string announced = MovieWriter("h", 0, 0, 1, false).AnnounceTracks(0xFFFFFFFFu).Body();
  kiv::MemoryStream hugeStream(announced.data(), static_cast<std::uint32_t>(announced.size()));
  kiv::scene::CheckedReader hugeReader(hugeStream);
  EXPECT_FALSE(huge.Load(hugeReader));
  EXPECT_TRUE(huge.tracks.empty());
}

TEST_F(MovieTest, ScenesRegisterTheirMoviesAndALibraryMovieForgetsADroppedScene) {
  MovieWriter inLibrary("libMovie", 30, 0, 1000, false);
  TimeTrack(inLibrary, "/level/runner", 1000);
  const std::string library =
      TestLibrary()
          .AddFolder(1, testkit::WriteSceneFile("lib", SceneFolder("libRoot").AddNode('m', inLibrary.Body())))
          .Bytes();
  ASSERT_TRUE(project_.LoadLibrary(Stream(library), &factory_, 1));
  MovieWriter inScene("sceneMovie", 30, 0, 1000, false);
  ASSERT_TRUE(project_.LoadScene(
      Stream(testkit::WriteSceneFile(
          "level", SceneFolder("root").AddEntity("lamp", AnimatedBody("runner")).AddNode('m', inScene.Body()))),
      &factory_));
  Movie* libraryMovie = project_.FindMovieByName("libMovie");
  Movie* sceneMovie = project_.FindMovieByName("SCENEMOVIE");
  ASSERT_NE(libraryMovie, nullptr);
  ASSERT_NE(sceneMovie, nullptr);
  EXPECT_EQ(project_.FindMovieById(sceneMovie->instanceId), sceneMovie);
  std::uint32_t cursor = 0;
  ASSERT_TRUE(project_.PostInitEntities(cursor, 0));
  EXPECT_NE(libraryMovie->tracks[0].entity, nullptr);

  // Replacing the scene deletes the runner; the library's movie goes on without it.
  ASSERT_TRUE(project_.LoadScene(Stream(testkit::WriteSceneFile("level", SceneFolder("root"))), &factory_));
  EXPECT_EQ(project_.FindMovieByName("sceneMovie"), nullptr);
  EXPECT_EQ(libraryMovie->tracks[0].entity, nullptr);
  Start(*libraryMovie);
  project_.Update(500);
  EXPECT_EQ(libraryMovie->clock.currentTime, 500);

  // More movies than the folder announced stop the load.
  log_.Clear();
  EXPECT_FALSE(
      project_.LoadScene(Stream(testkit::WriteSceneFile(
                             "level", SceneFolder("root").AddNode('m', inScene.Body()).Announce(0, 1, 0, 0, 0))),
                         &factory_));
  EXPECT_TRUE(log_.Contains("more movies than announced"));
}
