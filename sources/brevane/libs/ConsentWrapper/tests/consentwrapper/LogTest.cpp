/*
 * Checks how a log entry is made and delivered: first the text step that cuts a compiler's
 * function signature down to a qualified method name, then whole entries as handlers receive them.
 * The entry tests share the fixture's log_, a handler that is already registered when a test body
 * starts and keeps what it hears. Handlers are registered through free functions, not on an
 * object, so a test that adds one in this process removes it again, and the test that removes log_
 * puts it back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ConsentTestSupport.h"
#include "consentwrapper/ConsentImpl.h"
#include "consentwrapper/Log.h"

// A virtual member with a qualified result type and reference parameters, as the binding's are.
namespace consentprobe {
struct Probe {
  virtual ~Probe() = default;
  virtual consentwrapper::Result Named(const std::string& /*text*/, std::string& out) {
    // Both macros describe the function they stand in, so they have to be expanded inside this
    // member. The real signature then has "::" in the result type, the class part and possibly the
    // parameters, and only the class part may survive.
    out = consentwrapper::GetMethodName(__PRETTY_FUNCTION__, __func__);
    return {};
  }
};
}  // namespace consentprobe

namespace {

using consentwrapper::GetMethodName;

TEST(ConsentLogMethodName, KeepsNamespaceAndClassAndDropsTheRest) {
  struct Case {
    const char* signature;
    const char* name;
    // In the first row the kept part begins after the space behind BoolResult and runs to the last
    // "::" before the "(", and the bare name follows it. The "::" inside std::string comes after
    // the "(" and must not count.
    const char* expected;
  } cases[] = {
      {"virtual BoolResult consentwrapper::LinuxConsentBinding::GetConsentStatus(const std::string &)",
       "GetConsentStatus", "consentwrapper::LinuxConsentBinding::GetConsentStatus"},
      {"virtual Result consentwrapper::LinuxConsentBinding::Initialize(NativeUIHandle, const ApiKey &, const NoticeId "
       "&, const CountryCode &, const RegionCode &)",
       "Initialize", "consentwrapper::LinuxConsentBinding::Initialize"},
      // No "::" before the "(": the bare name, whatever the parameters hold.
      {"int Helper(std::string::size_type)", "Helper", "Helper"},
      // No space before the last "::": everything from the start is the class part.
      {"consentwrapper::ConsentImpl::SetupUI()", "SetupUI", "consentwrapper::ConsentImpl::SetupUI"},
      // A qualified return type and no "(" at all.
      {"consentwrapper::Result consentwrapper::ConsentImpl::ShowNotice", "ShowNotice",
       "consentwrapper::ConsentImpl::ShowNotice"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMethodName(c.signature, c.name), c.expected) << c.signature;
}

TEST(ConsentLogMethodName, ReadsWhatTheCompilerWrites) {
  consentprobe::Probe probe;
  std::string name;
  probe.Named({}, name);
  EXPECT_EQ(name, "consentprobe::Probe::Named");
}

class ConsentLogEntries : public consenttest::ConsentTest {};

TEST_F(ConsentLogEntries, AnEntryCarriesItsSiteTimeTagAndMessage) {
  consentwrapper::ConsentImpl impl;
  // Cut down to whole seconds, so an entry written within the same second compares equal; that is
  // why the lower bound is "greater or equal". The 5 seconds above it are slack for a slow run.
  const auto before =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_EQ(impl.ShowNotice().code, consentwrapper::kNotInitialized);
  const auto entries = log_->Entries();
  ASSERT_EQ(entries.size(), 1u);
  const consentwrapper::LogEntry& entry = entries[0];
  EXPECT_EQ(entry.level, consentwrapper::kEntryFailure);
  EXPECT_EQ(entry.method, "consentwrapper::ConsentImpl::ShowNotice");
  EXPECT_EQ(entry.tag, "ConsentWrapper");
  EXPECT_EQ(entry.message, "Consent Wrapper not initialized!");
  // Only the end of the path is compared, because the leading directories depend on where the tree
  // is built.
  EXPECT_TRUE(entry.file.ends_with("consentwrapper/ConsentImpl.cpp")) << entry.file;
  EXPECT_GT(entry.line, 0);
  EXPECT_GE(entry.time, before);
  EXPECT_LE(entry.time, before + 5);
}

TEST_F(ConsentLogEntries, WithoutAHandlerNothingHappens) {
  consentwrapper::RemoveLogHandler(log_);
  consentwrapper::LogEntry entry;
  entry.message = "dropped";
  consentwrapper::WriteLog(entry);  // no handler: returns, nothing to reach
  consentwrapper::ConsentImpl impl;
  impl.ShowNotice();
  // Registering log_ again does not fill in what it missed, so an empty list shows that neither
  // the direct entry nor the one from ShowNotice() reached it.
  consentwrapper::AddLogHandler(log_);
  EXPECT_TRUE(log_->Entries().empty());
}

TEST_F(ConsentLogEntries, HandlersHearEntriesInTheOrderTheyWereAdded) {
  struct Ordered final : consentwrapper::LogHandler {
    Ordered(std::vector<int>& order, int id) : order(order), id(id) {}
    void OnLog(const consentwrapper::LogEntry&) override { order.push_back(id); }
    // A reference to the test's own vector, which is declared before the handlers and so outlives
    // them.
    std::vector<int>& order;
    int id;
  };
  std::vector<int> order;
  auto first = std::make_shared<Ordered>(order, 1);
  auto second = std::make_shared<Ordered>(order, 2);
  consentwrapper::AddLogHandler(first);
  consentwrapper::AddLogHandler(second);
  consentwrapper::WriteLog(consentwrapper::LogEntry{});
  consentwrapper::RemoveLogHandler(first);
  consentwrapper::WriteLog(consentwrapper::LogEntry{});
  consentwrapper::RemoveLogHandler(second);
  // The first entry gives 1, 2; with the first handler removed the second entry adds only 2. log_
  // stays registered throughout and hears both.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(log_->Entries().size(), 2u);
}

TEST_F(ConsentLogEntries, AHandlerWritingAnEntryItselfIsCaughtInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the re-entry check is an assertion";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Echo final : consentwrapper::LogHandler {
    void OnLog(const consentwrapper::LogEntry& entry) override { consentwrapper::WriteLog(entry); }
  };
  // The statement runs in a child process, so Echo never joins the handler list of the process
  // that runs the other tests. The last argument is a pattern looked for in what the child writes
  // to stderr.
  EXPECT_DEATH(
      {
        consentwrapper::AddLogHandler(std::make_shared<Echo>());
        consentwrapper::WriteLog(consentwrapper::LogEntry{});
      },
      "a consent log handler wrote a wrapper entry");
#endif
}

}  // namespace
