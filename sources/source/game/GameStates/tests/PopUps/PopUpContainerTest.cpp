// The queue of non-modal pop-up widgets: one entry at a time through its show, hold and hide
// steps, ids counted across queues, and broken entries dropped without stopping the queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameStates/PopUps/PopUpContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TransformContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/WickWriter.h"

namespace {

class PopUpContainerTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kQueueLayer = 13;
  static constexpr std::uint32_t kFrameMs = 16;

  PopUpContainerTest() {
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
    h_.Layers().SetLayerContent(kQueueLayer, queue_.Container());
    h_.Layers().ShowLayer(kQueueLayer, true, false);
  }
  // The queue's update, then the GUI's, as the Game runs them after drawing the screens.
  void Frame() {
    queue_.Update(kFrameMs);
    h_.Frame(kFrameMs);
  }
  static std::shared_ptr<Widget> Content(const char* text) {
    auto label = std::make_shared<LabelWidget>(kiv::String(text));
    label->SetName(kiv::String(text));
    return label;
  }
  static QueuedPopUpDesc Desc(std::shared_ptr<Widget> content) {
    return QueuedPopUpDesc(std::move(content), 0, 100, 0, 0, 100, 0);
  }
  // The name of the widget the container shows, or "".
  std::string ShownName() const {
    const StackContainer& container = *queue_.Container();
    return container.GetChildCount() == 0 ? std::string() : std::string(container.GetChildAt(0)->GetName().View());
  }

  testkit::ScreenHarness h_;
  PopUpContainer queue_;
};

TEST_F(PopUpContainerTest, AnEntryStaysForItsThreeStepsAndTheNextIsBuiltAfterIt) {
  queue_.Enqueue(Desc(Content("first")), 3000, 500, 500);
  queue_.Enqueue(Desc(Content("second")), 1000, 100, 100);
  const std::int32_t firstId = queue_.Queue()[0]->id;
  EXPECT_EQ(queue_.Queue()[1]->id, firstId + 1);
  Frame();
  const std::string firstName = "POPUP_" + std::to_string(firstId);
  ASSERT_EQ(ShownName(), firstName);
  EXPECT_EQ(queue_.Queue()[1]->widget, nullptr) << "only the first entry is built";
  // The springs and the step container follow the description.
  const auto steps = queue_.Container()->FindDescendant(kiv::String(PopUpContainer::kStepsName));
  ASSERT_TRUE(steps);
  EXPECT_EQ(steps->GetStretchFactor(), 100.0f);
  EXPECT_EQ(static_cast<TransformContainer&>(*steps).GetStepCount(), 3u);
  EXPECT_EQ(queue_.Container()->FindDescendant(kiv::String("generic_popup_top_spring"))->GetStretchFactor(), 0.0f);

  std::uint32_t shownMs = kFrameMs;
  while (ShownName() == firstName && shownMs < 10000) {
    Frame();
    shownMs += kFrameMs;
  }
  // 4000 ms of steps, each rounded up to whole frames (a step ends once time has passed its end:
  // 512 + 3008 + 512 ms at 16 ms a frame), and the frame on which the queue finds it done.
  EXPECT_GE(shownMs, 4000u);
  EXPECT_LE(shownMs, 4000u + 3 * kFrameMs);
  EXPECT_EQ(queue_.Queue().size(), 1u);
  Frame();
  EXPECT_EQ(ShownName(), "POPUP_" + std::to_string(firstId + 1)) << "built the frame after";
}

TEST_F(PopUpContainerTest, IdsCountAcrossContainers) {
  PopUpContainer other;
  queue_.Enqueue(Desc(Content("a")), 10, 10, 10);
  other.Enqueue(Desc(Content("b")), 10, 10, 10);
  queue_.Enqueue(Desc(Content("c")), 10, 10, 10);
  EXPECT_EQ(other.Queue()[0]->id, queue_.Queue()[0]->id + 1);
  EXPECT_EQ(queue_.Queue()[1]->id, queue_.Queue()[0]->id + 2);
  EXPECT_EQ(std::string(other.Container()->GetName().View()), PopUpContainer::kContainerName);
}

TEST_F(PopUpContainerTest, ABrokenEntryIsDroppedAndTheNextIsShown) {
  testkit::LogCapture log;
  queue_.Enqueue(Desc(nullptr), 100, 10, 10);
  queue_.Enqueue(Desc(Content("fine")), 100, 10, 10);
  Frame();
  EXPECT_TRUE(log.Contains("no content"));
  ASSERT_EQ(queue_.Queue().size(), 1u);
  EXPECT_EQ(ShownName(), "POPUP_" + std::to_string(queue_.Queue()[0]->id));
}

TEST(PopUpContainerLayout, WithoutItsSlotEveryEntryIsDroppedWithALine) {
  testkit::ScreenHarness h;
  testkit::WickNode bare("VerticalContainer", "pop_up_container");
  EXPECT_TRUE(h.LoadGuiFile("popups", testkit::WickFile({bare.Bytes()}, "popups")));
  testkit::LogCapture log;
  PopUpContainer broken;
  broken.Enqueue(QueuedPopUpDesc(std::make_shared<LabelWidget>(), 0, 100, 0, 0, 100, 0), 100, 10, 10);
  broken.Enqueue(QueuedPopUpDesc(std::make_shared<LabelWidget>(), 0, 100, 0, 0, 100, 0), 100, 10, 10);
  broken.Update(10);
  EXPECT_TRUE(broken.Queue().empty());
  EXPECT_EQ(broken.Container()->GetChildCount(), 0u);
  EXPECT_TRUE(log.Contains("has no 'popup_container'"));
}

}  // namespace
