// Layout of the icon pages without a GPU: the packer, size rounding, render-target descriptions,
// component order and scaling, image corners, aliases and lookups.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Deco.h"
#include "Entities/PreRenderConfig.h"
#include "WickLoader/GUILoader.h"
#include "Lights/RenderList.h"
#include "PreRender/PreRenderLib.h"
#include "PreRender/PreRenderManager.h"
#include "PreRender/PreRenderPage.h"
#include "PreRender/PreRenderRenderer.h"
#include "PreRender/PreRenderTree.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "scene/Animation.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "stream/MemoryStream.h"
#include "testkit/AnimationWriter.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/SizedTexture.h"

namespace {

using kiv::String;

// The first icon leaves A to its right and B below, overlapping at the bottom right. The second
// fits B, so the root is split with B kept whole and A cut down to the top right quarter. The
// third fills the rest of the lower half, and the top right quarter is reached last because a
// split node tries its second child first.
TEST(PreRenderTree, SquareIconsFillAPageInGuillotineOrder) {
  auto root = PreRenderTreeNode::Leaf(PreRenderRect{0, 0, 512, 512});
  const PreRenderRect expected[4] = {{0, 0, 256, 256}, {0, 256, 256, 512}, {256, 256, 512, 512}, {256, 0, 512, 256}};
  for (const PreRenderRect& rect : expected) {
    const auto placed = PreRenderTree_Insert(*root, 256, 256);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, rect);
  }
  EXPECT_FALSE(PreRenderTree_Insert(*root, 256, 256));
  // Even one pixel is refused: the lower leaf is left with an area of zero width and the upper one
  // with no area at all.
  EXPECT_FALSE(PreRenderTree_Insert(*root, 1, 1));
  PreRenderTree_Free(*root);
  EXPECT_FALSE(root->first);
  EXPECT_FALSE(root->second);
}

// A rectangle as wide or as high as the node leaves a single free area, so A just shrinks and no B
// is made. That keeps the node a leaf with nothing to split on the next insertion.
TEST(PreRenderTree, FullWidthAndFullHeightPlacementsShrinkTheFreeArea) {
  struct Case {
    std::uint32_t w, h;
    PreRenderRect placed, freeA;
  };
  const Case cases[] = {
      {64, 16, {0, 0, 64, 16}, {0, 16, 64, 64}},  // full width: the area moves down
      {16, 64, {0, 0, 16, 64}, {16, 0, 64, 64}},  // full height: the area moves right
  };
  for (const Case& c : cases) {
    auto root = PreRenderTreeNode::Leaf(PreRenderRect{0, 0, 64, 64});
    const auto placed = PreRenderTree_Insert(*root, c.w, c.h);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, c.placed);
    ASSERT_TRUE(root->freeA);
    EXPECT_EQ(*root->freeA, c.freeA);
    EXPECT_FALSE(root->freeB);
  }
  // A rectangle that fills the node removes A altogether, and with no children either the node
  // refuses further insertions.
  auto root = PreRenderTreeNode::Leaf(PreRenderRect{0, 0, 64, 64});
  ASSERT_TRUE(PreRenderTree_Insert(*root, 64, 64));
  EXPECT_FALSE(root->freeA);  // full
  EXPECT_FALSE(PreRenderTree_Insert(*root, 1, 1));
  auto small = PreRenderTreeNode::Leaf(PreRenderRect{0, 0, 8, 8});
  // One side that is too long is enough for a refusal, although the area of 9 would fit into 64.
  EXPECT_FALSE(PreRenderTree_Insert(*small, 9, 1));
  EXPECT_FALSE(PreRenderTree_Insert(*small, 1, 9));
}

// Checks the packer's rules for arbitrary sizes rather than one known layout: the size asked for
// is returned, the page is not left, and no two placements overlap.
TEST(PreRenderTree, RandomInsertionsStayInsideAndNeverOverlap) {
  // A fixed seed makes each run repeat the same sizes, so a failing round can be reproduced.
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    auto root = PreRenderTreeNode::Leaf(PreRenderRect{0, 0, 256, 256});
    std::vector<PreRenderRect> placed;
    std::uint64_t area = 0;
    for (int i = 0; i < 200; ++i) {
      // The exponent runs from 0 to 6, giving sides of 1 to 64 pixels.
      const std::uint32_t w = 1u << (rng() % 7), h = 1u << (rng() % 7);
      const auto rect = PreRenderTree_Insert(*root, w, h);
      // A refusal does not end the round, since a smaller rectangle may still fit later.
      if (!rect) continue;
      EXPECT_EQ(rect->Width(), w);
      EXPECT_EQ(rect->Height(), h);
      EXPECT_LE(rect->x1, 256u);
      EXPECT_LE(rect->y1, 256u);
      for (const PreRenderRect& other : placed) {
        // The right and bottom edges are exclusive: a rectangle ending at x 64 and one starting at
        // x 64 touch without overlapping.
        const bool apart = rect->x1 <= other.x0 || other.x1 <= rect->x0 || rect->y1 <= other.y0 || other.y1 <= rect->y0;
        ASSERT_TRUE(apart) << "overlap in round " << round;
      }
      placed.push_back(*rect);
      area += static_cast<std::uint64_t>(w) * h;
    }
    EXPECT_LE(area, 256u * 256u);
    // Without this lower bound a packer that refused everything would pass the checks above.
    EXPECT_GT(placed.size(), 10u);
  }
}

// The fraction is dropped before rounding up: 4.5 counts as 4 and stays 4, 1.9 counts as 1, while
// 5.7 counts as 5 and goes to 8. Zero and negative values give 1, and huge ones stop at 2^31, the
// largest power of two in 32 bits.
TEST(PreRenderLib, SizesRoundUpToPowersOfTwo) {
  const std::pair<float, std::uint32_t> cases[] = {{5.7f, 8},     {4.5f, 4},         {1.9f, 1},      {0.0f, 1},
                                                   {2.0f, 2},     {3.0f, 4},         {-3.0f, 1},     {300.0f, 512},
                                                   {200.0f, 256}, {1e12f, 1u << 31}, {1024.0f, 1024}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(PreRenderLib::RoundSize(x), expected) << x;
  // Tested apart from the table because NaN compares false with everything; it has to end up at
  // the smallest size.
  EXPECT_EQ(PreRenderLib::RoundSize(std::nanf("")), 1u);
}

TEST(PreRenderSettings, TakenFromTheRenderingSwitches) {
  RenderToggles toggles;
  toggles.preRenderTargetSizeFactor = 2.0f;
  toggles.specialPreRenderTargetSizeFactor = 0.5f;
  toggles.preRenderAALevel = 4;
  toggles.preRenderAAScale = 1.5f;
  toggles.use5551TextureModePreRenderLib = true;
  toggles.useDepthHalfPreRenderLib = true;
  toggles.removeDepthTexturePreRenderLib = true;
  const PreRenderSettings s = PreRenderSettings::FromToggles(toggles);
  EXPECT_FLOAT_EQ(s.SizeFactor(), 0.5f);
  // `s` was returned by value and keeps the old switches. A special factor of 0 means not set, so
  // a new copy falls back to the ordinary factor of 2.
  toggles.specialPreRenderTargetSizeFactor = 0.0f;
  EXPECT_FLOAT_EQ(PreRenderSettings::FromToggles(toggles).SizeFactor(), 2.0f);
  EXPECT_EQ(s.preRenderAALevel, 4);
  EXPECT_FLOAT_EQ(s.preRenderAAScale, 1.5f);
  EXPECT_TRUE(s.removeDepthTexturePreRenderLib);
  EXPECT_STREQ(PreRenderPage::TargetDescription(s).CStr(), "T5551 D16 A4");
}

// The three parts of the text vary independently. The A suffix appears for 2, 4, 8 and 16 samples;
// 0 and 3 leave it out instead of being rounded to a neighbouring count.
TEST(PreRenderPage, TargetDescriptionsFollowTheSwitches) {
  struct Case {
    bool t5551, d16;
    std::int32_t aa;
    const char* text;
  };
  const Case cases[] = {{false, false, 4, "T8888 D32 A4"}, {false, false, 3, "T8888 D32"},
                        {false, false, 0, "T8888 D32"},    {true, true, 16, "T5551 D16 A16"},
                        {false, true, 2, "T8888 D16 A2"},  {true, false, 8, "T5551 D32 A8"}};
  for (const Case& c : cases) {
    PreRenderSettings settings;
    settings.use5551TextureModePreRenderLib = c.t5551;
    settings.useDepthHalfPreRenderLib = c.d16;
    settings.preRenderAALevel = c.aa;
    EXPECT_STREQ(PreRenderPage::TargetDescription(settings).CStr(), c.text);
  }
}

using testkit::SizedTexture;

TEST(PreRenderPage, IconsGetTheirRectangleInTextureCoordinates) {
  PreRenderPage page(String("p"), 512, PreRenderSettings{});
  EXPECT_EQ(page.renderTarget, nullptr);  // no driver here
  // Without a texture an icon covers the whole page.
  ASSERT_TRUE(page.TryPlace(String("first"), 256, 256));
  EXPECT_FLOAT_EQ(page.icons[0].uMax, 1.0f);
  EXPECT_FLOAT_EQ(page.icons[0].vMax, 1.0f);
  // Set between the two placements, so that the second icon is worked out from the texture's size
  // while the first one was not.
  page.texture = std::make_shared<SizedTexture>(512, 512);
  ASSERT_TRUE(page.TryPlace(String("second"), 256, 128));
  const PreRenderIcon& icon = page.FindIcon(String("SECOND"));  // names ignore case
  EXPECT_FLOAT_EQ(icon.uMin, 0.0f);
  EXPECT_FLOAT_EQ(icon.vMin, 0.5f);
  EXPECT_FLOAT_EQ(icon.uMax, 0.5f);
  EXPECT_FLOAT_EQ(icon.vMax, 0.75f);
  EXPECT_EQ(icon.texture, page.texture);
  EXPECT_TRUE(page.FindIcon(String("third")).IsEmpty());
}

TEST(PreRenderIcon, ImageCornersLieOneTexelInsideWithVFlipped) {
  PreRenderIcon icon;
  icon.name = String("a");
  icon.texture = std::make_shared<SizedTexture>(512, 512);
  icon.uMax = icon.vMax = 0.5f;
  TextureWidget image;
  PreRenderIcon::ApplyToImage(icon, &image);
  EXPECT_EQ(image.GetTexture(), icon.texture);
  const float t = 1.0f / 512;
  // Corners run from the left side at vMin to the left side at vMax, then the right side at vMax
  // and at vMin. Flipping turns vMax 0.5 into 1 - 0.5, and the inset of t = 1/512 moves towards
  // the middle of the icon: corner 2 is (0.498046875, 0.501953125).
  const float expected[4][2] = {{t, 1 - t}, {t, 0.5f + t}, {0.5f - t, 0.5f + t}, {0.5f - t, 1 - t}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_FLOAT_EQ(image.texCoords[c][0], expected[c][0]) << c;
    EXPECT_FLOAT_EQ(image.texCoords[c][1], expected[c][1]) << c;
  }
  // An empty icon takes the texture away and leaves the corners.
  PreRenderIcon::ApplyToImage(PreRenderIcon{}, &image);
  EXPECT_EQ(image.GetTexture(), nullptr);
  EXPECT_FLOAT_EQ(image.texCoords[0][0], t);
  PreRenderIcon::ApplyToImage(icon, nullptr);  // no image: nothing happens
}

// Configurations and their components, owned by the test.
struct Level {
  // Gives each configuration a camera of its own. The returned pointer stays valid as more are
  // added, since the vectors hold unique_ptrs and growing them does not move the objects.
  PreRenderConfig* Config(const char* name, float pageW, float pageH) {
    configs.push_back(std::make_unique<PreRenderConfig>(entityTemplate));
    PreRenderConfig* config = configs.back().get();
    config->SetName(String(name));
    config->SetPageSize(pageW, pageH, 1.0f);
    cameras.push_back(std::make_unique<CameraStaticEntity>(entityTemplate));
    cameras.back()->SetName(String("camera"));
    cameras.back()->OnCreated();
    config->camera = cameras.back().get();
    return config;
  }
  // Components are attached in the order of the calls; among equal sizes that is also the order in
  // which they are placed.
  Deco* Component(PreRenderConfig* config, const char* name, float w, float h) {
    components.push_back(std::make_unique<Deco>(entityTemplate));
    Deco* deco = components.back().get();
    deco->SetName(String(name));
    deco->SetPreRenderResolution(w, h);
    config->components.push_back(deco);
    return deco;
  }
  std::vector<PreRenderConfig*> List() {
    std::vector<PreRenderConfig*> out;
    for (auto& c : configs) out.push_back(c.get());
    return out;
  }
  // The entities below are built from this, so it is declared before them and destroyed after
  // them.
  EntityTemplate entityTemplate;
  std::vector<std::unique_ptr<PreRenderConfig>> configs;
  std::vector<std::unique_ptr<CameraStaticEntity>> cameras;
  std::vector<std::unique_ptr<Deco>> components;
};

// Sizes are rounded before packing: 250 x 256 and 200 x 200 both become 256 x 256, so "e" needs as
// much room as "a" and stays behind the others.
TEST(PreRenderLib, ComponentsLargerInBothSidesComeFirstAndPagesAreAddedWhenFull) {
  Level level;
  PreRenderConfig* config = level.Config("icons", 300, 200);  // pages of max(512, 256) = 512
  for (const char* name : {"a", "b", "c", "d"}) level.Component(config, name, 250, 256);
  Deco* big = level.Component(config, "big", 1000, 250);  // 1024 x 256 scaled to 512 x 128
  level.Component(config, "e", 200, 200);
  PreRenderLib library(*config, PreRenderSettings{}, nullptr);
  EXPECT_TRUE(library.name == String("icons"));
  EXPECT_FALSE(big->IsEnabled());  // components are switched off
  ASSERT_EQ(library.pages.size(), 2u);
  EXPECT_EQ(library.pages[0]->width, 512u);
  EXPECT_STREQ(library.pages[0]->name.CStr(), "pre_render_lib_icons_page_0");
  EXPECT_STREQ(library.pages[1]->name.CStr(), "pre_render_lib_icons_page_1");
  // "big" (larger than a, b, c, d in both sides) is placed first and takes the top band; below
  // it the guillotine cuts leave room for two of the 256 x 256 icons, the rest open a new page.
  auto names = [](const PreRenderPage& page) {
    std::vector<std::string> out;
    for (const auto& icon : page.icons) out.push_back(icon.name.CStr());
    return out;
  };
  // "big" covers the rows from 0 to 128, "a" and "b" stand side by side from 128 to 384, and the
  // 128 rows left are too low for a 256-pixel icon. "c", "d" and "e" then share the second page,
  // which would have room for one more.
  EXPECT_EQ(names(*library.pages[0]), (std::vector<std::string>{"big", "a", "b"}));
  EXPECT_EQ(names(*library.pages[1]), (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_FALSE(library.FindIcon(String("e")).IsEmpty());
  EXPECT_TRUE(library.FindIcon(String("nothing")).IsEmpty());
}

// A side of 100 at factor 4 comes to 512, the power of two above 400. Once the special factor is
// set, the 4 is ignored rather than multiplied in: 0.5 gives 64, the power of two above 50.
TEST(PreRenderLib, TheSpecialFactorReplacesTheSizeFactor) {
  Level level;
  PreRenderConfig* config = level.Config("scaled", 100, 100);
  level.Component(config, "a", 100, 100);
  PreRenderSettings settings;
  settings.preRenderTargetSizeFactor = 4.0f;
  PreRenderLib large(*config, settings, nullptr);
  EXPECT_EQ(large.pages[0]->width, 512u);
  settings.specialPreRenderTargetSizeFactor = 0.5f;
  PreRenderLib small(*config, settings, nullptr);
  EXPECT_EQ(small.pages[0]->width, 64u);
}

// The library and the list both point at the light inside the entity instead of holding a copy.
// The entity is therefore declared before them, which makes it outlive both.
TEST(PreRenderLib, TheLightGoesToTheRenderList) {
  Level level;
  PreRenderConfig* config = level.Config("lit", 64, 64);
  LightEntity light(level.entityTemplate);
  light.SetName(String("sun"));
  light.light.global = 1;
  config->light = &light;
  RenderList list;
  PreRenderLib library(*config, PreRenderSettings{}, nullptr, &list);
  EXPECT_EQ(library.light, &light.light);
  ASSERT_EQ(list.GlobalLights().size(), 1u);
  EXPECT_EQ(list.GlobalLights()[0], &light.light);
  EXPECT_TRUE(library.pages.empty());  // no components, no pages
}

// Records what each icon's temporary decoration looks like when it is drawn.
class RecordingRenderer final : public PreRenderRenderer {
 public:
  void BeginDrawing(const PreRenderSettings&) override { ++drawings; }
  void BeginPage(PreRenderPage&, const PreRenderSettings&) override { ++pages; }
  // A failed assertion leaves this method alone, not the test, and then nothing is recorded for
  // the icon. The test therefore checks the length of `frames` before it indexes bodyX.
  void DrawIcon(PreRenderLib&, PreRenderPage&, const PreRenderIcon&, Deco& entity, kiv::scene::Camera&) override {
    kiv::scene::Model* model = entity.GetModel();
    ASSERT_NE(model, nullptr);
    std::vector<kiv::scene::PoseRecord> pose;
    model->GetPose(pose);
    ASSERT_EQ(pose.size(), 2u);
    // The second record of the pose is the body node, the one the animation moves.
    bodyX.push_back(pose[1].position[0]);
    frames.push_back(model->PrimaryPlayer().frame);
  }
  void EndPage(PreRenderPage&, const PreRenderSettings&) override {}
  void EndDrawing(const PreRenderSettings&) override {}
  int drawings = 0, pages = 0;
  std::vector<float> bodyX;
  std::vector<std::int32_t> frames;
};

// A component can ask to be drawn at a given frame of its animation. The pose has to be set on the
// temporary decoration before DrawIcon runs, as the recording renderer reads it there.
TEST(PreRenderLib, AnimatedComponentsArePosedAtTheirFrameBeforeTheyAreDrawn) {
  const std::string modelBytes = testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
  auto data = std::make_shared<kiv::scene::ModelData>(String("tri"));
  data->SetStream(
      std::make_unique<kiv::MemoryStream>(modelBytes.data(), static_cast<std::uint32_t>(modelBytes.size())));
  data->params.defaultTechnique = 0;
  ASSERT_TRUE(data->Load());
  // The body node moves from x 0 to x 10 over 125 ticks of 8 ms: frames (milliseconds) 0 to 1000.
  testkit::AnimFile file;
  testkit::AnimTrack track;
  // The track is matched to the model's node by this name.
  track.name = "body";
  track.position.times = {0, 125};
  track.position.values = {0, 0, 0, 10, 0, 0};
  file.tracks.push_back(track);
  const std::string animBytes = testkit::WriteAnimation(file);
  auto animation = std::make_shared<kiv::anim::Animation>(String("move.anim"));
  animation->ReadHeader(
      std::make_unique<kiv::MemoryStream>(animBytes.data(), static_cast<std::uint32_t>(animBytes.size())));
  ASSERT_TRUE(animation->Load());

  Level level;
  PreRenderConfig* config = level.Config("posed", 64, 64);
  // Frame 500 lies halfway through the 1000 ms, so the body should be at x 5. A frame of -1 asks
  // for no pose and leaves the player at 0. The three resolutions are equal, which keeps the
  // drawing order the same as this list.
  const std::pair<const char*, std::int32_t> frames[] = {{"end", 1000}, {"middle", 500}, {"unposed", -1}};
  for (const auto& [name, frame] : frames) {
    level.components.push_back(std::make_unique<Deco>(level.entityTemplate, data));
    Deco* deco = level.components.back().get();
    deco->SetName(String(name));
    deco->SetPreRenderResolution(16, 16);
    deco->preRenderAnimationFrame = frame;
    deco->SetModelAnimation(animation);
    config->components.push_back(deco);
  }
  RecordingRenderer renderer;
  PreRenderLib library(*config, PreRenderSettings{}, &renderer);
  // One call to BeginDrawing and one page cover the three icons, as they fit together on a
  // 64-pixel page.
  EXPECT_EQ(renderer.drawings, 1);
  EXPECT_EQ(renderer.pages, 1);
  ASSERT_EQ(renderer.frames, (std::vector<std::int32_t>{1000, 500, 0}));
  EXPECT_NEAR(renderer.bodyX[0], 10.0f, 1e-3f);
  EXPECT_NEAR(renderer.bodyX[1], 5.0f, 1e-3f);
  EXPECT_NEAR(renderer.bodyX[2], 0.0f, 1e-3f);
  // The components themselves are not posed.
  EXPECT_EQ(level.components[0]->GetModel()->PrimaryPlayer().frame, 0);
}

// A manager with two small libraries. level_ is declared before manager_, so the configurations
// and components outlive the manager and its libraries.
class PreRenderManagerTest : public testkit::MountedDirTest {
 protected:
  // "hat" is in both libraries, so lookups can show which one answered; "shoe" is in the first
  // alone and "ring" in the second.
  void Build() {
    PreRenderConfig* first = level_.Config("first", 64, 64);
    level_.Component(first, "shoe", 16, 16);
    level_.Component(first, "hat", 16, 16);
    PreRenderConfig* second = level_.Config("second", 64, 64);
    level_.Component(second, "hat", 16, 16);
    level_.Component(second, "ring", 16, 16);
    // A call builds a library for one configuration that has none yet and returns false once there
    // is nothing left to build, so the loop ends by itself.
    while (manager_.BuildNext(level_.List())) {
    }
    ASSERT_EQ(manager_.libraries.size(), 2u);
  }
  Level level_;
  PreRenderManager manager_;
};

// The manager constructed last becomes the current one. When it goes, the current one is null: the
// earlier manager is not put back, although it still exists.
TEST_F(PreRenderManagerTest, OneManagerIsReachableWhileItLives) {
  EXPECT_EQ(PreRenderManager::Instance(), &manager_);
  {
    PreRenderManager other;
    EXPECT_EQ(PreRenderManager::Instance(), &other);
  }
  EXPECT_EQ(PreRenderManager::Instance(), nullptr);
}

TEST_F(PreRenderManagerTest, LibrariesAreBuiltOncePerConfiguration) {
  Build();
  // Both configurations have their library by now, so a further call finds nothing to do and does
  // not add duplicates.
  EXPECT_FALSE(manager_.BuildNext(level_.List()));
  EXPECT_TRUE(manager_.HasLibrary(String("SECOND")));
  EXPECT_FALSE(manager_.HasLibrary(String("third")));
}

// Without a library name the libraries are searched in the order they were built and the first hit
// wins, so "hat" comes from the first. With a name the search stays in that library: "ring" is not
// found in "first", and an unknown library gives an empty icon instead of a search through the
// others.
TEST_F(PreRenderManagerTest, FindSearchesTheLibrariesInOrderOrTheNamedOne) {
  Build();
  const PreRenderLib& first = *manager_.libraries[0];
  const PreRenderLib& second = *manager_.libraries[1];
  // Icons come by value: compare them with what the libraries hold.
  auto same = [](const PreRenderIcon& a, const PreRenderIcon& b) {
    return a.name == b.name && a.uMin == b.uMin && a.vMin == b.vMin && a.texture == b.texture;
  };
  EXPECT_TRUE(same(manager_.Find(String("hat"), String()), first.FindIcon(String("hat"))));
  EXPECT_TRUE(same(manager_.Find(String("hat"), String("second")), second.FindIcon(String("hat"))));
  EXPECT_FALSE(manager_.Find(String("ring"), String()).IsEmpty());
  EXPECT_TRUE(manager_.Find(String("ring"), String("first")).IsEmpty());
  EXPECT_TRUE(manager_.Find(String("ring"), String("unknown")).IsEmpty());
  EXPECT_TRUE(manager_.Find(String(), String()).IsEmpty());
}

TEST_F(PreRenderManagerTest, AliasesComeFromThePreRenderFileAndTheLastOneWins) {
  File("pre_render",
       "<aliases>"
       "<other alias=\"before\" name=\"shoe\"/>"
       "<item alias=\"boot\" name=\"shoe\"/>"
       "<item alias=\"cap\" name=\"shoe\"/>"
       "<entry alias=\"band\" name=\"ring\"/>"
       "<item alias=\"cap\" name=\"hat\"/>"
       "<item name=\"ring\"/>"
       "</aliases>");
  manager_.LoadAliases();
  // Five elements count from the first item on, whatever their tag, so the entry for "band" is
  // among them. "cap" occurs twice and the later value replaces the earlier one, which leaves four
  // names.
  EXPECT_EQ(manager_.aliases.size(), 4u);
  EXPECT_EQ(manager_.aliases.count(String("before")), 0u);  // elements before the first item are not aliases
  EXPECT_STREQ(manager_.aliases[String("cap")].CStr(), "hat");
  EXPECT_STREQ(manager_.aliases[String("band")].CStr(), "ring");
  EXPECT_STREQ(manager_.aliases[String("")].CStr(), "ring");  // a missing alias is the empty name
  Build();
  // Get goes through the alias table first and then looks for the icon: "cap" leads to "hat",
  // which is found in the first library.
  EXPECT_TRUE(manager_.Get(String("cap"), String()).name == String("hat"));
  EXPECT_TRUE(manager_.Get(String("boot"), String()).name == String("shoe"));
  // A name that is not an alias gives nothing, even when an icon of that name exists.
  EXPECT_TRUE(manager_.Get(String("hat"), String()).IsEmpty());

  TextureWidget image;
  image.texCoords[0][0] = 0.25f;
  // The flag chooses between a lookup through the aliases, as for "cap", and one by icon name, as
  // for "hat". The last call checks that a request without an image is harmless.
  manager_.OnImageRequest(String("cap"), true, &image);
  manager_.OnImageRequest(String("hat"), false, &image);
  manager_.OnImageRequest(String("hat"), true, nullptr);
  EXPECT_EQ(image.GetTexture(), nullptr);  // no driver: icons have no texture, corners untouched
  EXPECT_FLOAT_EQ(image.texCoords[0][0], 0.25f);
}

// The loader is called without being handed a manager, so it has to find the current one, which is
// manager_ here.
TEST_F(PreRenderManagerTest, GuiReferencesReachTheCurrentManager) {
  Build();
  auto texture = std::make_shared<SizedTexture>(64, 64);
  // There is no driver to make page textures, so the icons get one by hand. Without it a hit and a
  // miss would both give an image with no texture.
  for (auto& page : manager_.libraries[0]->pages) {
    for (auto& icon : page->icons) icon.texture = texture;
  }
  manager_.aliases[String("boot")] = String("shoe");
  PreRenderReferenceNode node;
  node.frameName = String("boot");
  node.useFrameNameAsAlias = true;
  EXPECT_EQ(GUILoader::LoadPreRenderReference(node)->GetTexture(), texture);
  node.useFrameNameAsAlias = false;  // "boot" is not an icon name
  // A miss still returns an image, just without a texture, so the result can be used directly.
  EXPECT_EQ(GUILoader::LoadPreRenderReference(node)->GetTexture(), nullptr);
}

// The image takes its texture and corners from the icon, but its name, material and aspect setting
// from the arguments; its name need not be that of the icon.
TEST_F(PreRenderManagerTest, CreateIconMakesANamedImageOfTheIconInACopyOfTheMaterial) {
  Build();
  auto texture = std::make_shared<SizedTexture>(64, 64);
  for (auto& page : manager_.libraries[0]->pages) {
    for (auto& icon : page->icons) icon.texture = texture;
  }
  kiv::video::Material material;
  material.color = 0xFF00FF00u;
  // Found in the first library, the one whose icons were given the texture above.
  const PreRenderIcon hat = manager_.Find(String("hat"), String());
  const std::shared_ptr<TextureWidget> image = PreRenderManager::CreateIcon(hat, String("Brusk"), material, 1);
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->GetName().CStr(), "Brusk");
  EXPECT_EQ(image->GetTexture(), texture);
  EXPECT_EQ(image->keepAspectRatio, 1);
  EXPECT_EQ(image->material.color, 0xFF00FF00u);
  // Changing the original afterwards tells a copy from a shared material, which would now show
  // red.
  material.color = 0xFFFF0000u;
  EXPECT_EQ(image->material.color, 0xFF00FF00u) << "the image keeps its own copy";
  // The icon's cell, one texel inside, v flipped.
  EXPECT_FLOAT_EQ(image->texCoords[0][0], hat.uMin + 1.0f / 64.0f);
  // The icon was placed before there was a texture and so covers the whole page; with vMin 0 the
  // corner comes to 1 - 1/64 = 0.984375.
  EXPECT_FLOAT_EQ(image->texCoords[0][1], 1.0f - hat.vMin - 1.0f / 64.0f);

  // A name without an icon: the empty icon, an image that draws nothing.
  const std::shared_ptr<TextureWidget> empty =
      PreRenderManager::CreateIcon(manager_.Find(String("Nobody"), String()), String("Nobody"), material, 0);
  // An unknown name still produces a widget with the requested name, so callers get an object they
  // can lay out.
  EXPECT_STREQ(empty->GetName().CStr(), "Nobody");
  EXPECT_EQ(empty->GetTexture(), nullptr);
  EXPECT_EQ(empty->keepAspectRatio, 0);
}

// Aliases are optional: a file that is absent and one that cannot be parsed both end in an empty
// table, and lookups through it then give empty icons.
TEST_F(PreRenderManagerTest, AMissingOrBrokenAliasFileLeavesNoAliases) {
  manager_.LoadAliases();
  EXPECT_TRUE(manager_.aliases.empty());
  // The item element is not closed before </aliases>, so the document is malformed. The pair it
  // contains must not be kept either.
  File("pre_render", "<aliases><item alias=\"a\" name=\"b\"></aliases>");
  manager_.LoadAliases();
  EXPECT_TRUE(manager_.aliases.empty());
  EXPECT_TRUE(manager_.Get(String("a"), String()).IsEmpty());
}

}  // namespace
