// Every screen and pop-up of the demo data as a player sees it, at three window sizes: the program
// runs headless on the demo data (a real GLES context), reaches each screen of a table in turn
// (the menu's from a fresh start, the run's on the demo level), lets it settle and then checks
// through the widget tree that every visible label's drawn text lies within the screen, within its
// own box and its parent's, and over no other visible label of the same screen; and, on the
// frame's pixels, that no single colour covers more than 60 % of it. With the environment variable
// BREVANE_LAYOUT_PNG_DIR set, each checked frame is also written there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Game.h"
#include "Game/GuiLayers.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GS_Achievements.h"
#include "GameStates/GS_Gacha.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_Options.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpLanguage.h"
#include "GameStates/PopUps/GS_PopUpRevive.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/PopupStackContainer.h"
#include "KivSystem/System.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "app/GameLaunch.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "ios/PlatformQueries.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "DemoRunStage.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/technique/TechniqueCache.h"

namespace demodata_test {
namespace {

namespace fs = std::filesystem;

// A rectangle in pixels.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  Box Intersect(const Box& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  // Whether this lies in the other, allowing a pixel for rounding.
  bool Within(const Box& o) const {
    constexpr float kSlack = 1.0f;
    return x0 >= o.x0 - kSlack && y0 >= o.y0 - kSlack && x1 <= o.x1 + kSlack && y1 <= o.y1 + kSlack;
  }
};

std::string Describe(const Box& b) {
  return "(" + std::to_string(static_cast<int>(b.x0)) + ", " + std::to_string(static_cast<int>(b.y0)) + ")-(" +
         std::to_string(static_cast<int>(b.x1)) + ", " + std::to_string(static_cast<int>(b.y1)) + ")";
}

Box BoxOf(const Widget& widget, float scale) {
  const Vec2 g = widget.GetGlobalPosition() * scale;
  const Vec2 s = widget.GetSize() * scale;
  return {g.x, g.y, g.x + s.x, g.y + s.y};
}

// A label drawn this frame: its text's rectangle as drawn (clipped by the containers that clip),
// its own box, its parent's, and the screen (layer and pop-up) it belongs to.
struct DrawnLabel {
  std::string path;
  std::string text;
  Box drawn, own, parent;
  std::string group;
};

// The visible labels with text under the widget, as the GUI draws them.
void CollectLabels(const Widget& widget, const std::string& path, const std::string& group, Box clip, float scale,
                   std::vector<DrawnLabel>& out) {
  if (!widget.IsVisible()) return;
  const std::string here = path + "/" + widget.GetName().CStr();
  if (const auto* label = kiv::Cast<LabelWidget>(const_cast<Widget*>(&widget))) {
    // A text of spaces alone draws nothing.
    const std::string text = label->GetText().CStr();
    if (label->GetRuns().empty() || !label->IsOnScreen() || text.find_first_not_of(' ') == std::string::npos) return;
    const LabelWidget::Placement place = label->PlaceContent();
    Box drawn{place.textPosition.x * scale, place.textPosition.y * scale,
              (place.textPosition.x + place.textSize.x) * scale, (place.textPosition.y + place.textSize.y) * scale};
    drawn = drawn.Intersect(clip);
    if (drawn.Empty()) return;
    const WidgetContainer* parent = label->GetParentPointer();
    out.push_back(
        {here, text, drawn, BoxOf(widget, scale), parent ? BoxOf(*parent, scale) : BoxOf(widget, scale), group});
    return;
  }
  const auto* container = kiv::Cast<WidgetContainer>(const_cast<Widget*>(&widget));
  if (!container) return;
  if (container->clipRender) clip = clip.Intersect(BoxOf(widget, scale));
  const bool stack = kiv::IsKindOf<PopupStackContainer>(container);
  for (std::uint32_t i = 0; i < container->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = container->GetChildAt(i);
    if (!child) continue;
    // Each layer's content, and each pop-up of the pop-ups' stack, is a screen of its own.
    const bool layer = kiv::IsKindOf<LayerStackContainer>(container);
    const std::string childGroup = layer || stack ? here + "/" + std::to_string(i) : group;
    CollectLabels(*child, here, childGroup, clip, scale, out);
  }
}

// The faults of a frame's labels: text cut by the screen edge, spilling out of its box or its
// parent, or over another label of the same screen.
std::vector<std::string> LabelFaults(const std::vector<DrawnLabel>& labels, const Box& screen) {
  std::vector<std::string> faults;
  for (const DrawnLabel& l : labels) {
    const std::string what = l.path + " '" + l.text + "' drawn at " + Describe(l.drawn);
    if (!l.drawn.Within(screen)) faults.push_back(what + " is cut by the screen edge");
    if (!l.drawn.Within(l.own)) faults.push_back(what + " spills out of its box " + Describe(l.own));
    if (!l.drawn.Within(l.parent)) faults.push_back(what + " spills out of its parent " + Describe(l.parent));
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      if (labels[i].group != labels[j].group) continue;
      const Box both = labels[i].drawn.Intersect(labels[j].drawn);
      // More than a pixel's overlap on both axes: the glyphs' boxes meet.
      if (both.x1 - both.x0 > 1.0f && both.y1 - both.y0 > 1.0f)
        faults.push_back(labels[i].path + " '" + labels[i].text + "' overlaps " + labels[j].path + " '" +
                         labels[j].text + "' at " + Describe(both));
    }
  }
  return faults;
}

// The main framebuffer as drawn: RGBA rows from the top.
std::vector<std::uint8_t> ReadFrame(std::uint32_t& width, std::uint32_t& height) {
  auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
  if (!display) return {};
  const kiv::SizeU32 size = display->GetSize();
  width = size.width;
  height = size.height;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->SetFramebuffer(display->GetMainFramebuffer());
  kiv::video::Driver::Instance()->ReadPixels(kiv::SizeU32{0, 0}, size, rgba.data());
  return rgba;
}

// The share of the frame's pixels that the commonest colour covers.
double CommonestColourShare(const std::vector<std::uint8_t>& rgba) {
  std::unordered_map<std::uint32_t, std::size_t> counts;
  std::size_t most = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const std::uint32_t rgb = static_cast<std::uint32_t>(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2];
    most = std::max(most, ++counts[rgb]);
  }
  return rgba.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(rgba.size() / 4);
}

bool InStack(const ScreenPtr& screen) {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens || !screen) return false;
  for (std::int32_t layer = 0; layer < ScreenManager::kLayerCount; ++layer)
    for (const ScreenPtr& s : screens->Layer(layer).Stack())
      if (s == screen) return true;
  return false;
}

// The first shown widget of that name, the pop-ups' stack searched first (the top one last added).
std::shared_ptr<Widget> FindShown(const Widget& widget, const kiv::String& name) {
  if (!widget.IsVisible()) return nullptr;
  const auto* container = kiv::Cast<WidgetContainer>(const_cast<Widget*>(&widget));
  if (!container) return nullptr;
  for (std::uint32_t i = container->GetChildCount(); i-- > 0;) {
    std::shared_ptr<Widget> child = container->GetChildAt(i);
    if (!child || !child->IsVisible()) continue;
    if (child->GetName() == name && child->IsOnScreen()) return child;
    if (std::shared_ptr<Widget> found = FindShown(*child, name)) return found;
  }
  return nullptr;
}

// The shown buttons ("btn_..." widgets) under the widget with their middles in pixels, one a line:
// where a script taps them.
void ListButtons(const Widget& widget, float scale, std::string& out) {
  if (!widget.IsVisible()) return;
  const std::string name = widget.GetName().CStr();
  if (name.rfind("btn_", 0) == 0 && widget.IsOnScreen()) {
    const Box b = BoxOf(widget, scale);
    out += name + " " + std::to_string(static_cast<int>((b.x0 + b.x1) / 2)) + "," +
           std::to_string(static_cast<int>((b.y0 + b.y1) / 2)) + "\n";
  }
  if (const auto* container = kiv::Cast<WidgetContainer>(const_cast<Widget*>(&widget)))
    for (std::uint32_t i = 0; i < container->GetChildCount(); ++i)
      if (const std::shared_ptr<Widget> child = container->GetChildAt(i)) ListButtons(*child, scale, out);
}

// One screen of the table: how the run gets there from the screen before (open, when the screen
// is not one the game opens by itself), when it is there, and how the run leaves it.
struct ScreenRow {
  const char* name;
  // Opens the screen; answers the screen to wait for (null: the game opens it, `ready` says when).
  std::function<ScreenPtr()> open;
  std::function<bool(testkit::LogCapture&)> ready;
  // A button the player taps to leave (empty: the screen is asked to close).
  const char* leaveButton = "";
  // Frames the screen takes to settle (its entry animation) before it is checked.
  int settle = 50;
  // A button of the screen on top that the player taps to reach the row (a tab of it), instead
  // of `open`; `ready` (when given) then says when it is there.
  const char* openButton = "";
  // Whether the row's screen (or the one whose tab it opened) stays on top for the rows after it
  // (they open its other tabs).
  bool stays = false;
};

// What was seen of a row.
struct RowSeen {
  std::string name;
  bool reached = false;
  double share = 1.0;
  std::vector<std::string> faults;
};

void QueueOnLayer0(const ScreenPtr& screen) {
  screen->lifeFlags |= ScreenBase::kQueued;
  if (ScreenManager* screens = ScreenManager::Instance()) screens->QueueScreen(screen, 0);
}

ScreenPtr AsPopUp(const ScreenPtr& screen, std::int32_t priority) {
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(screen, priority, GS_Menu::kPopUpLayer);
  return screen;
}

std::function<bool(testkit::LogCapture&)> Logged(const char* line) {
  return [line](testkit::LogCapture& log) { return log.Contains(line); };
}

// The menu's screens from a fresh start: the privacy notice, the tutorial offer, the level select
// over the menu world, and the mission's pop-up and the options, opened as the
// level select's buttons and its map open them (a fresh player's level select binds no buttons
// yet); then the team screen of a player past the buddies' chapter (as the profile button opens
// it) with each of its tabs opened by its button, and a new player's team screen for a mission
// with the tutorial's hint over it.
std::vector<ScreenRow> MenuRows() {
  return {
      {"privacy notice", nullptr, Logged("[GS_PopUpPrivacy] the privacy notice shows"), "btn_accept"},
      {"tutorial offer", nullptr, Logged("the tutorial offer for 'Basic_Controls_Save' shows"), "btn_close"},
      {"level select", nullptr, Logged("[GS_LevelSelect] the level select opens"), "", 60},
      {"mission pop-up",
       [] { return AsPopUp(std::make_shared<GS_PopUpMissionInfo>(kiv::String("default"), false), 1); }, nullptr},
      {"options",
       [] {
         auto options = std::make_shared<GS_Options>();
         QueueOnLayer0(options);
         return ScreenPtr(options);
       },
       nullptr, "", 50, "", true},
      {"options' language page", nullptr, nullptr, "", 40, "btn_language", true},
      {"options' help page", nullptr, nullptr, "", 40, "btn_help", true},
      {"options' about page", nullptr, nullptr, "", 40, "btn_about"},
      {"language pop-up", [] { return AsPopUp(std::make_shared<GS_PopUpLanguage>(), 1); }, nullptr},
      {"reward pop-up",
       [] {
         std::vector<RewardData> rewards(3);
         rewards[0].type = RewardData::kSoftCurrencyKind;
         rewards[0].amount = 250;
         rewards[1].type = RewardData::kHardCurrencyKind;
         rewards[1].amount = 5;
         rewards[2].type = RewardData::kEnergyKind;
         rewards[2].amount = 1;
         return AsPopUp(std::make_shared<GS_PopUpGachaReward>(std::move(rewards)), 1);
       },
       nullptr},
      {"exit question", [] { return AsPopUp(std::make_shared<GS_PopUpExitGame>(), 1); }, nullptr},
      {"no connection message",
       [] {
         return AsPopUp(
             std::make_shared<GS_PopUpNoConnectivity>(kiv::String(Game::kNoConnectivityMessage), kiv::String()), 1);
       },
       nullptr},
      {"achievements",
       [] {
         auto screen = std::make_shared<GS_Achievements>();
         QueueOnLayer0(screen);
         return ScreenPtr(screen);
       },
       nullptr},
      {"gacha",
       [] {
         auto screen = std::make_shared<GS_Gacha>();
         QueueOnLayer0(screen);
         return ScreenPtr(screen);
       },
       nullptr},
      {"team screen",
       [] {
         ProfileManager* profiles = ProfileManager::Instance();
         if (PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr) {
           for (const char* chapter : {GS_LevelSelect::kBasicControlsChapter, GS_LevelSelect::kBuddyUseChapter})
             profile->SetTutorialChapterCompleted(kiv::String(chapter), true);
         }
         auto team = std::make_shared<GS_TeamProfile>(false);
         QueueOnLayer0(team);
         return ScreenPtr(team);
       },
       nullptr, "", 50, "", true},
      {"team screen's boosters tab", nullptr, nullptr, "btn_close", 40, "btn_boosters"},
      {"team screen's buddies tab", nullptr, nullptr, "", 40, "btn_buddies"},
      {"team screen with its hint",
       [] {
         auto team = std::make_shared<GS_TeamProfile>(true);
         QueueOnLayer0(team);
         return ScreenPtr(team);
       },
       [](testkit::LogCapture& log) { return log.Contains("[MgrTutorial] the step 'Tap Play Button' shows"); }},
  };
}

bool PauseMenuShows(testkit::LogCapture&) {
  ScreenManager* screens = ScreenManager::Instance();
  return screens && screens->FindScreen(6, 0) != nullptr;
}

// The run's screens on the demo level: the countdown, the HUD, the pause menu from the HUD's pause
// button with its two questions (quit, restart) opened by its buttons and answered no, the revive
// offer and the result screen.
std::vector<ScreenRow> RunRows() {
  return {
      {"countdown", nullptr,
       [](testkit::LogCapture&) {
         ScreenManager* screens = ScreenManager::Instance();
         return screens && screens->FindScreen(37, 0) != nullptr;
       },
       "", 30},
      {"hud", nullptr,
       [](testkit::LogCapture& log) {
         ScreenManager* screens = ScreenManager::Instance();
         return log.Contains("[GS_GamePlay] the run starts") && screens && !screens->FindScreen(37, 0);
       },
       "btn_pause", 40},
      {"pause menu", nullptr, PauseMenuShows, "", 40, "", true},
      {"pause menu's quit question", nullptr, Logged("[GS_PauseMenu] the question '$STR_QUIT_RACE_TITLE' shows"),
       "btn_close", 40, "btn_quit"},
      {"pause menu's restart question", nullptr, Logged("[GS_PauseMenu] the question '$STR_RESTART_GAME_TITLE' shows"),
       "btn_close", 40, "btn_retry"},
      {"pause menu after its questions", nullptr, PauseMenuShows, "btn_resume", 20},
      {"revive offer",
       [] {
         ReviveOffer offer;
         offer.price = 100;
         return AsPopUp(std::make_shared<GS_PopUpRevive>(offer), 0);
       },
       nullptr},
      {"result screen",
       [] {
         auto screen = std::make_shared<GS_ResultScreen>(false);
         QueueOnLayer0(screen);
         return ScreenPtr(screen);
       },
       nullptr, "", 90},
  };
}

class GlDemoLayout : public DemoRunStage {
 protected:
  // Runs the program headless at the size through the rows in turn (the level named, or the menu);
  // answers what each row showed.
  std::vector<RowSeen> Walk(std::uint32_t width, std::uint32_t height, const char* level,
                            const std::vector<ScreenRow>& rows, int frames) {
    testkit::LogCapture log;
    app::GameRunOptions options;
    options.frames = frames;
    options.width = width;
    options.height = height;
    if (level) options.parameters = {{"level", level}};
    std::vector<RowSeen> seen;
    const char* pngDir = std::getenv("BREVANE_LAYOUT_PNG_DIR");
    const std::string prefix = std::to_string(width) + "x" + std::to_string(height) + "-";
    struct Walker {
      const std::vector<ScreenRow>* rows = nullptr;
      std::vector<RowSeen>* seen = nullptr;
      testkit::LogCapture* log = nullptr;
      std::string pngPrefix;
      std::size_t row = 0;
      int waited = 0;    // frames since the row was ready (-1: not yet)
      int leaving = -1;  // frames since the row was left (-1: not left)
      ScreenPtr screen;
      // The screen of a row that stays, which the later rows' tabs belong to.
      ScreenPtr kept;
      bool opened = false;

      void Frame(Game& game) {
        // Every row seen: the run ends, as when the player leaves the game.
        if (row >= rows->size()) {
          game.exitRequested = true;
          return;
        }
        const ScreenRow& r = (*rows)[row];
        if (leaving >= 0) {
          // The next row starts once the screen left has gone and the one under it settled.
          if ((screen && InStack(screen)) || ++leaving < 20) return;
          ++row;
          leaving = -1;
          waited = -1;
          screen.reset();
          opened = false;
          return;
        }
        if (!opened && *r.openButton) {
          opened = true;
          waited = -1;
          if (!Tap(game, r.openButton)) {
            ADD_FAILURE() << r.name << ": no button " << r.openButton << " to open it by";
            row = rows->size();
          }
          return;
        }
        if (!opened && r.open) {
          screen = r.open();
          opened = true;
          waited = -1;
          return;
        }
        const bool ready = (!r.open || InStack(screen)) && (!r.ready || r.ready(*log));
        if (!ready) return;
        if (++waited < r.settle) return;
        Check(game, r.name);
        Leave(game, r);
      }
      void Check(Game&, const char* name) {
        RowSeen s;
        s.name = name;
        s.reached = true;
        const GUIManager* gui = GUIManager::Instance();
        const GuiLayers* layers = GuiLayers::Instance();
        std::uint32_t w = 0, h = 0;
        const std::vector<std::uint8_t> rgba = ReadFrame(w, h);
        s.share = CommonestColourShare(rgba);
        if (gui && layers) {
          const Box screenBox{0, 0, static_cast<float>(w), static_cast<float>(h)};
          std::vector<DrawnLabel> labels;
          const Widget& root = *const_cast<GuiLayers*>(layers)->Layers().GetRoot();
          CollectLabels(root, "", "", Box{-1e6f, -1e6f, 1e6f, 1e6f}, gui->pixelScale, labels);
          s.faults = LabelFaults(labels, screenBox);
        }
        if (const char* dir = std::getenv("BREVANE_LAYOUT_PNG_DIR")) {
          std::string file = std::string(dir) + "/" + pngPrefix + name + ".png";
          std::replace(file.begin() + static_cast<std::ptrdiff_t>(std::string(dir).size()) + 1, file.end(), ' ', '_');
          std::ofstream(file, std::ios::binary) << testkit::EncodePng(static_cast<int>(w), static_cast<int>(h), rgba);
          std::string buttons;
          if (gui && layers) ListButtons(*const_cast<GuiLayers*>(layers)->Layers().GetRoot(), gui->pixelScale, buttons);
          std::ofstream(file.substr(0, file.size() - 4) + ".txt") << buttons;
        }
        seen->push_back(std::move(s));
      }
      // A tap at the middle of the shown button of that name, as the host's input hands it to the
      // GUI; false when no such button shows.
      static bool Tap(Game& game, const char* name) {
        const GuiLayers* layers = GuiLayers::Instance();
        const std::shared_ptr<Widget> button =
            layers ? FindShown(*const_cast<GuiLayers*>(layers)->Layers().GetRoot(), kiv::String(name)) : nullptr;
        if (!button) return false;
        PointerEvent down;
        down.id = 1;
        down.phase = PointerPhase::Down;
        down.positions[0] = button->GetGlobalPosition() + button->GetSize() * 0.5f;
        PointerEvent up = down;
        up.phase = PointerPhase::Up;
        up.positions[2] = down.positions[0];
        TouchEventQueue& queue = game.GetTouchEventQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.events.push_back(down);
        queue.events.push_back(up);
        return true;
      }
      void Leave(Game& game, const ScreenRow& r) {
        leaving = 0;
        if (r.stays) {
          if (screen) kept = std::move(screen);
        } else if (*r.leaveButton) {
          if (!Tap(game, r.leaveButton)) {
            ADD_FAILURE() << r.name << ": no button " << r.leaveButton << " to leave by";
            row = rows->size();
          }
        } else {
          // A tab's row without a button to leave by closes the screen it belongs to.
          if (!screen) screen = std::move(kept);
          if (screen) screen->lifeFlags |= ScreenBase::kCloseRequested;
        }
      }
    };
    Walker walker;
    walker.rows = &rows;
    walker.seen = &seen;
    walker.log = &log;
    walker.pngPrefix = pngDir ? prefix : std::string();
    options.makeGame = [&walker](kiv::FrameTimer::Clock clock) {
      class Walked : public Game {
       public:
        Walked(kiv::FrameTimer::Clock clock, Walker* walker) : Game(std::move(clock)), walker_(walker) {}
        void Update() override {
          Game::Update();
          walker_->Frame(*this);
        }

       private:
        Walker* walker_;
      };
      return std::unique_ptr<Game>(std::make_unique<Walked>(std::move(clock), &walker));
    };
    EXPECT_EQ(app::RunGame(options, nullptr), 0);
    return seen;
  }
};

struct WindowSize {
  std::uint32_t width, height;
};
constexpr WindowSize kSizes[] = {{640, 360}, {1280, 720}, {1024, 768}};

// Whether every row was reached and met the rules; each fault is reported with its row and size.
void Expect(const std::vector<ScreenRow>& rows, const std::vector<RowSeen>& seen, const WindowSize& size) {
  const std::string at = " at " + std::to_string(size.width) + " x " + std::to_string(size.height);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i >= seen.size()) {
      ADD_FAILURE() << rows[i].name << " was never reached" << at;
      continue;
    }
    const RowSeen& s = seen[i];
    EXPECT_LE(s.share, 0.6) << s.name << at << ": one colour covers " << static_cast<int>(s.share * 100)
                            << " % of the frame";
    for (const std::string& fault : s.faults) ADD_FAILURE() << s.name << at << ": " << fault;
  }
}

TEST_F(GlDemoLayout, TheMenusScreensFitTheirTextsAtEverySize) {
  const std::vector<ScreenRow> rows = MenuRows();
  for (const WindowSize& size : kSizes) {
    fs::remove_all(dir_.Path() / "documents");
    fs::remove_all(dir_.Path() / "preferences");
    fs::create_directories(dir_.Path() / "documents");
    AnswerConsent();
    Expect(rows, Walk(size.width, size.height, nullptr, rows, 4500), size);
  }
}

TEST_F(GlDemoLayout, TheRunsScreensFitTheirTextsAtEverySize) {
  const std::vector<ScreenRow> rows = RunRows();
  for (const WindowSize& size : kSizes) Expect(rows, Walk(size.width, size.height, "demo.bmirel", rows, 1300), size);
}

}  // namespace
}  // namespace demodata_test
