// Every test executable ends a run in which no case passed or failed and at least one skipped itself
// with one line of its own, which CTest reads to report the run as skipped. Its summary alone
// ("0 tests" passed) cannot tell a suite that skipped from one whose every case failed.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

class AllSkippedReport final : public testing::EmptyTestEventListener {
 public:
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    if (unit.successful_test_count() == 0 && unit.failed_test_count() == 0 && unit.skipped_test_count() > 0 &&
        !unit.ad_hoc_test_result().Failed())
      std::printf("[ ALL SKIPPED ] every case that ran skipped itself\n");
    std::fflush(stdout);
  }
};

const bool kInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new AllSkippedReport);
  return true;
}();

}  // namespace
