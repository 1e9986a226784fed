#include <gtest/gtest.h>

#include <string>

#include "ios/GameBridge.h"
#include "testkit/LogCapture.h"

namespace {

TEST(ScreenDiagonal, KnownModelsAnswerTheirDiagonalSilently) {
  testkit::LogCapture log;
  struct Case {
    const char* model;
    float inches;
  };
  const Case cases[] = {{"iPhone7,2", 4.7f}, {"iPhone7,1", 5.5f}, {"iPhone10,3", 5.8f},
                        {"iPad5,3", 9.7f},   {"iPad6,7", 12.9f},  {"iPad4,4", 7.9f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches(c.model), c.inches) << c.model;
  EXPECT_TRUE(log.Lines().empty());
}

TEST(ScreenDiagonal, UnknownModelsAreApproximatedByFamilyAndLogged) {
  testkit::LogCapture log;
  EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches("iPad99,1"), 9.7f);
  EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches("iPhone99,1"), 4.7f);
  EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches(""), 4.7f);
  // Identifiers compare exactly: a different case is another model.
  EXPECT_FLOAT_EQ(GameBridge::GetScreenDiagonalInches("ipad6,7"), 4.7f);
  EXPECT_EQ(log.Count("Unknown device model"), 4u);
  EXPECT_TRUE(log.Contains("'iPad99,1'"));
  // An unlisted machine (every desktop is one) is no fault: the line is information.
  EXPECT_EQ(log.Count(": warning: "), 0u);
  EXPECT_EQ(log.Count(": info: "), 4u);
}

}  // namespace
