// The live parameter server against a fake level editor on 127.0.0.1 (system-chosen ports, every
// wait bounded): transform and parameter frames applied in order before the movies, unknown codes,
// lost and misbehaving editors, the editor link switch, and queries over the connection or to a
// named host.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "SceneFixture.h"
#include "core/EaseCurve.h"
#include "core/PlatformConfig.h"
#include "testkit/FakeNetClock.h"
#include "testkit/LittleEndian.h"
#include "testkit/Loopback.h"

using testkit::LeU32;
using testkit::MovieWriter;
using testkit::SceneFolder;
using testkit::SceneWriter;

namespace {

std::string Frame(std::uint32_t code, const std::string& payload) {
  return LeU32(static_cast<std::uint32_t>(payload.size())) + LeU32(code) + payload;
}

std::string Block(const std::string& bytes) { return LeU32(static_cast<std::uint32_t>(bytes.size())) + bytes; }

std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (const float v : values) testkit::PutFloat(out, v);
  return out;
}

std::string SetTransform(const std::string& path, float x) {
  return Frame(168, Block(path + std::string(1, '\0')) + Floats({x, 2, 3, 0, 0, 0, 1, 1, 1, 1}));
}

// A 167 frame: the parameter path and the parameter block.
std::string SetParam(const std::string& path, const std::string& values) {
  std::string block;
  testkit::PutText(block, path);
  return Frame(167, Block(block + values));
}

// A port nothing listens on (the system gave it out and it was closed again).
int FreePort() {
  testkit::LoopbackListener probe;
  return probe.Port();
}

class ParamServerTest : public RecordingSceneTest {
 protected:
  ParamServerTest() : saved_(kiv::PlatformConfig::Instance()) {
    kiv::PlatformConfig::Instance().editorLink = true;
    project_.SetParamServerClock(&clock_);
  }
  ~ParamServerTest() override {
    for (const int fd : fds_) testkit::CloseFd(fd);
    kiv::PlatformConfig::Instance() = saved_;
  }

  // The scene: "runner" (a lamp, Power 1), "box" (a holder whose Items hold the plain record
  // "inner", found by id), and a movie moving the runner along x by the time.
  void LoadEditableScene() {
    MovieWriter movie("m", 30, 0, 100000, false);
    movie.EntityTrack("runner").At(0).Position(kEaseLinear, 0, 0, 0).At(100000).Position(kEaseLinear, 100000, 0, 0);
    testkit::SceneBody box;
    box.name = "box";
    box.params = {SceneWriter().Header(1).Embedded("plain", LampBody("inner", 3)).bytes, std::nullopt};
    testkit::SceneBody runner;
    runner.name = "runner";
    runner.params = {SceneWriter().Header(1).Number(testkit::kStorageFloat, 1).bytes};
    LoadScene(SceneFolder("root")
                  .AddEntity("lamp", testkit::WriteEntityBody(runner))
                  .AddEntity("holder", testkit::WriteEntityBody(box))
                  .AddNode('m', movie.Body()));
  }

  // Starts the server on a port of the system's choice and connects an editor that it accepts.
  int ConnectEditor() {
    if (!project_.IsParamServerListening()) {
      EXPECT_TRUE(project_.StartParamServer(0));
    }
    const int fd = testkit::ConnectLoopback(project_.GetParamServerPort());
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    project_.Update(0);
    EXPECT_TRUE(project_.HasEditorConnection());
    return fd;
  }

  float Power(const char* name) {
    float power = -1;
    project_.FindRootEntity(name)->GetFloat("Power", &power);
    return power;
  }

  testkit::FakeNetClock clock_;

 private:
  kiv::PlatformConfig saved_;
  std::vector<int> fds_;
};

}  // namespace

TEST_F(ParamServerTest, TransformFramesOfOneFrameApplyInOrderBeforeTheMovies) {
  LoadEditableScene();
  Movie* movie = project_.FindMovieByName("m");
  ASSERT_NE(movie, nullptr);
  Start(*movie);
  const int editor = ConnectEditor();
  Events();
  // An editor that sends nothing changes nothing.
  project_.Update(0);
  EXPECT_TRUE(Events().empty());

  ASSERT_TRUE(testkit::WriteRaw(editor, SetTransform("runner", 1) + SetTransform("/level/runner", 2)));
  project_.Update(16);
  EXPECT_EQ(Events(), (std::vector<std::string>{"T1", "T2", "T16"}));
  // A frame alone: the entity takes the whole transform.
  movie->clock.playing = 0;
  ASSERT_TRUE(testkit::WriteRaw(editor, Frame(168, Block("runner") + Floats({1, 2, 3, 0, 0, 0, 1, 4, 5, 6}))));
  project_.Update(16);
  const Entity* runner = Runner();
  EXPECT_EQ(runner->GetPosition()[1], 2.0f);
  EXPECT_EQ(runner->GetRotation()[3], 1.0f);
  EXPECT_EQ(runner->GetScale()[2], 6.0f);
}

TEST_F(ParamServerTest, ParameterFramesChangeValuesAndUnknownCodesAreLogged) {
  LoadEditableScene();
  const int editor = ConnectEditor();
  const std::string power = SceneWriter().Header(1).Number(testkit::kStorageFloat, 2.5).bytes;
  ASSERT_TRUE(testkit::WriteRaw(editor, SetParam("runner/Power", power) + Frame(99, "") +
                                            SetParam("runner/Nothing", power) + SetParam("Power", power) +
                                            SetParam("nobody/Power", power) + SetTransform("runner", 7)));
  project_.Update(0);
  EXPECT_EQ(Power("runner"), 2.5f);
  EXPECT_EQ(Events(), (std::vector<std::string>{"CPower", "T7"}));
  EXPECT_TRUE(log_.Contains("Unhandled message code 99 in UpdateParamServer"));
  EXPECT_TRUE(project_.HasEditorConnection());

  // Frames too short for their code change nothing and keep the connection.
  ASSERT_TRUE(testkit::WriteRaw(editor, Frame(167, "") +
                                            Frame(167, Block("\x09\x00"
                                                             "runner")) +
                                            Frame(167, LeU32(1000) + "x") + Frame(168, Block("runner") + Floats({9})) +
                                            Frame(168, "")));
  project_.Update(0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Power("runner"), 2.5f);
  EXPECT_TRUE(project_.HasEditorConnection());
}

TEST_F(ParamServerTest, NewEmbeddedEntitiesReplaceTheOldOnesInTheRegistry) {
  LoadEditableScene();
  const std::uint32_t innerId = project_.Entities().At(project_.Entities().Size() - 1).node->GetInstanceId();
  const DataEntity* inner = project_.FindEntityById(innerId);
  ASSERT_NE(inner, nullptr);
  ASSERT_STREQ(inner->GetName().CStr(), "inner");
  const int editor = ConnectEditor();
  ASSERT_TRUE(testkit::WriteRaw(
      editor, SetParam("box/Items", SceneWriter().Header(1).Embedded("plain", LampBody("fresh", 4)).bytes)));
  project_.Update(0);
  EXPECT_EQ(project_.FindEntityById(innerId), nullptr);
  DataEntity* fresh = project_.Entities().At(project_.Entities().Size() - 1).node;
  EXPECT_STREQ(fresh->GetName().CStr(), "fresh");
  EXPECT_EQ(project_.FindEntityById(fresh->GetInstanceId()), fresh);
  EXPECT_EQ(fresh->GetOwner(), project_.FindRootEntity("box")->GetOwner());
}

TEST_F(ParamServerTest, GroupsAndTablesFollowReplacedEmbeddedEntities) {
  // "box" embeds the lamp "inner"; a group, a table row and a table column name it by path.
  testkit::SceneBody box;
  box.name = "box";
  box.params = {SceneWriter().Header(1).Embedded("lamp", LampBody("inner", 3)).bytes, std::nullopt};
  const std::string inner = "box/Items/[0]";
  LoadScene(SceneFolder("root")
                .AddEntity("holder", testkit::WriteEntityBody(box))
                .AddGroup("group", {inner})
                .AddTable("table", {inner}, {inner, "nobody"}, {1, 2}));
  EntityGroup* group = project_.FindGroupByName(kiv::String("group"));
  UNode* table = project_.Tables().FindByName(kiv::String("table"));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(group->members.size(), 1u);
  ASSERT_NE(group->members[0], nullptr);
  ASSERT_STREQ(group->members[0]->GetName().CStr(), "inner");

  const int editor = ConnectEditor();
  ASSERT_TRUE(testkit::WriteRaw(
      editor, SetParam("box/Items", SceneWriter().Header(1).Embedded("lamp", LampBody("fresh", 4)).bytes)));
  project_.Update(0);
  mirel::Path path;
  path.Parse(inner.c_str(), static_cast<std::uint32_t>(inner.size()));
  const DataEntity* fresh = project_.FindEntity(path);
  ASSERT_NE(fresh, nullptr);
  ASSERT_STREQ(fresh->GetName().CStr(), "fresh");
  // Read through the group and the table: under AddressSanitizer a stale pointer fails here.
  ASSERT_EQ(group->members.size(), 1u);
  EXPECT_EQ(group->members[0], fresh);
  EXPECT_STREQ(group->members[0]->GetName().CStr(), "fresh");
  ASSERT_EQ(table->rows.size(), 1u);
  EXPECT_EQ(table->rows[0].entity, fresh);
  EXPECT_EQ(table->columnEntities, (std::vector<Entity*>{kiv::Cast<Entity>(project_.FindEntity(path)), nullptr}));
  EXPECT_EQ(table->rows[0].cells, (std::vector<std::uint32_t>{1, 2}));

  // Values that leave nothing to find leave the group and the table pointing at nothing.
  ASSERT_TRUE(testkit::WriteRaw(editor, SetParam("box/Items", SceneWriter().Header(1).NoEntity().bytes)));
  project_.Update(0);
  EXPECT_EQ(group->members, (std::vector<Entity*>{nullptr}));
  EXPECT_EQ(table->rows[0].entity, nullptr);
  EXPECT_EQ(table->columnEntities, (std::vector<Entity*>{nullptr, nullptr}));
}

TEST_F(ParamServerTest, AClosedEditorIsFollowedByANewOne) {
  LoadEditableScene();
  ASSERT_TRUE(project_.StartParamServer(0));
  const int port = project_.GetParamServerPort();
  const int first = ConnectEditor();
  testkit::CloseFd(first);
  project_.Update(0);
  EXPECT_FALSE(project_.HasEditorConnection());
  EXPECT_TRUE(project_.IsParamServerListening());
  EXPECT_EQ(project_.GetParamServerPort(), port);

  const int second = ConnectEditor();
  ASSERT_TRUE(testkit::WriteRaw(second, SetTransform("runner", 5)));
  project_.Update(0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"T5"}));

  project_.StopParamServer();
  EXPECT_FALSE(project_.IsParamServerListening());
  EXPECT_FALSE(project_.HasEditorConnection());
  EXPECT_LT(testkit::ConnectLoopback(port), 0);
}

TEST_F(ParamServerTest, AFrameThatCannotBeReadWholeDropsItsEditor) {
  kiv::PlatformConfig::Instance().editorMaxMessageSize = 1024;
  LoadEditableScene();
  // Each case is followed by a good frame, where that frame cannot complete what came first.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"oversize", LeU32(1025) + LeU32(168) + std::string(64, 'x') + SetTransform("runner", 8)},
      {"payload cut short", LeU32(100) + LeU32(168) + std::string(10, 'x') + SetTransform("runner", 8)},
      {"header cut short", std::string("\x04\x00\x00\x00\xA8\x00", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int editor = ConnectEditor();
    ASSERT_TRUE(testkit::WriteRaw(editor, c.bytes));
    project_.Update(0);
    EXPECT_FALSE(project_.HasEditorConnection());
    EXPECT_TRUE(project_.IsParamServerListening());
    EXPECT_TRUE(Events().empty());
    // The game closed its end.
    EXPECT_EQ(testkit::ReadRaw(editor, 1, 2000), "");
  }
}

TEST_F(ParamServerTest, WithTheEditorLinkOffNothingListens) {
  kiv::PlatformConfig::Instance().editorLink = false;
  const int port = FreePort();
  EXPECT_FALSE(project_.StartParamServer(port));
  EXPECT_FALSE(project_.IsParamServerListening());
  EXPECT_LT(testkit::ConnectLoopback(port), 0);
  project_.Update(16);
  EXPECT_FALSE(project_.HasEditorConnection());
}

TEST_F(ParamServerTest, QueriesOverTheEditorsConnection) {
  mirel::Project::ParamStreams streams;
  std::unique_ptr<kiv::MemoryStream> extra;
  EXPECT_TRUE(project_.QueryParamServer(kiv::String(), streams, extra).IsNull());

  const int editor = ConnectEditor();
  // The answer is waiting before the request goes out.
  const std::string answer = Frame(60, LeU32(2) + Block("level") + Block("first") + Block("LEVEL") + Block("second") +
                                           Block("menu") + Block("EXTRA"));
  ASSERT_TRUE(testkit::WriteRaw(editor, answer));
  const kiv::String text = project_.QueryParamServer(kiv::String(), streams, extra);
  EXPECT_EQ(text, kiv::String("menu"));
  ASSERT_EQ(streams.size(), 1u);
  const kiv::MemoryStream& level = *streams.begin()->second;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(level.Content().data), level.Content().size), "second");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->GetSize(), 5u);
  EXPECT_EQ(testkit::ReadRaw(editor, 8, 2000), LeU32(0) + LeU32(58));

  // Answers that carry nothing, damaged ones and the request's own code leave everything as it was.
  streams.clear();
  extra.reset();
  for (const std::string& nothing : {Frame(60, LeU32(0) + Block("") + Block("")), Frame(58, ""),
                                     Frame(60, LeU32(3) + Block("a") + Block("b")), Frame(60, LeU32(1))}) {
    ASSERT_TRUE(testkit::WriteRaw(editor, nothing));
    EXPECT_TRUE(project_.QueryParamServer(kiv::String(), streams, extra).IsNull());
    EXPECT_TRUE(streams.empty());
    EXPECT_EQ(extra, nullptr);
    testkit::ReadRaw(editor, 8, 2000);
  }
}

TEST_F(ParamServerTest, QueriesToANamedHost) {
  mirel::Project::ParamStreams streams;
  std::unique_ptr<kiv::MemoryStream> extra;
  // A host that refuses: the null handle at once.
  kiv::PlatformConfig::Instance().paramQueryPort = FreePort();
  EXPECT_TRUE(project_.QueryParamServer(kiv::String("127.0.0.1"), streams, extra).IsNull());
  EXPECT_TRUE(streams.empty());

  // The answer comes from another thread: the query waits for it on the real clock (at most a
  // second per part).
  project_.SetParamServerClock(nullptr);
  testkit::LoopbackListener host;
  kiv::PlatformConfig::Instance().paramQueryPort = host.Port();
  auto served = std::async(std::launch::async, [&host] {
    const int fd = host.Accept(5000);
    if (fd < 0) return std::string();
    const std::string request = testkit::ReadRaw(fd, 8, 5000);
    testkit::WriteRaw(fd, Frame(7, LeU32(1) + Block("scene") + Block("bytes") + Block("project") + Block("")));
    testkit::ReadRaw(fd, 1, 5000);  // until the game closes its end
    testkit::CloseFd(fd);
    return request;
  });
  EXPECT_EQ(project_.QueryParamServer(kiv::String("localhost"), streams, extra), kiv::String("project"));
  EXPECT_EQ(served.get(), LeU32(0) + LeU32(58));
  ASSERT_EQ(streams.count(kiv::String("SCENE")), 1u);
  EXPECT_EQ(streams[kiv::String("scene")]->GetSize(), 5u);
  EXPECT_EQ(extra, nullptr);
}
