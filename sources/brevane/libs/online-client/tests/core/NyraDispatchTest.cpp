// The request runner and the task dispatcher: how queued arguments are read back, codes without
// an operation, a client that is gone, and the rows of the client's own notices and jobs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ClientFixture.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/NyraTaskParameters.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::ClientTest;

Json::Value Parsed(const char* text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

TEST(NyraDispatchConversions, EachKindFromEachJsonType) {
  struct Case {
    Json::Value value;
    const char* text;
    std::int32_t integer;
    bool flag;
  };
  const Case cases[] = {
      {Json::Value(42), "42", 42, true},
      {Json::Value(-7), "-7", -7, true},
      {Json::Value(0), "0", 0, false},
      {Json::Value(Json::UInt64(4294967295u)), "-1", -1, true},  // low 32 bits, taken as signed
      {Json::Value(Json::Int64(0x100000005LL)), "5", 5, true},   // only the low 32 bits
      {Json::Value(Json::UInt64(0x8000000000000001ULL)), "1", 1, true},
      {Json::Value(20.9), "", 20, true},  // truncated toward zero
      {Json::Value(-20.9), "", -20, true},
      {Json::Value(4.5), "", 4, true},
      {Json::Value(0.0), "", 0, false},
      {Json::Value(1e30), "", 0, true},  // beyond 64 bits: 0
      {Json::Value(std::numeric_limits<double>::quiet_NaN()), "", 0, true},
      {Json::Value("20"), "20", 0, true},  // a text is no number
      {Json::Value(""), "", 0, false},
      {Json::Value("false"), "false", 0, true},  // a non-empty text is true
      {Json::Value(true), "true", 1, true},
      {Json::Value(false), "false", 0, false},
      {Json::Value(), "", 0, false},
      {Parsed("[]"), "", 0, false},
      {Parsed("[0]"), "", 0, true},
      {Parsed("{}"), "", 0, false},
      {Parsed("{\"a\":1}"), "", 0, true},
  };
  for (const Case& c : cases) {
    const std::string shown = c.value.toStyledString();
    EXPECT_EQ(NyraUtils::ParameterAsText(c.value), c.text) << shown;
    EXPECT_EQ(NyraUtils::ParameterAsInteger(c.value), c.integer) << shown;
    EXPECT_EQ(NyraUtils::ParameterAsFlag(c.value), c.flag) << shown;
  }
}

TEST(NyraDispatchConversions, AMissingArgumentIsAddedAsNull) {
  NyraTask task;
  EXPECT_TRUE(NyraUtils::TaskParameter(task, "accountType").isNull());
  EXPECT_TRUE(task.params.isObject());
  EXPECT_TRUE(task.params.isMember("accountType"));
  task.params["serviceName"] = "auth";
  EXPECT_EQ(NyraUtils::TaskParameter(task, "serviceName"), Json::Value("auth"));
  // Parameters that are not an object read as null and stay as they are.
  NyraTask odd;
  odd.params = Json::Value(3);
  EXPECT_TRUE(NyraUtils::TaskParameter(odd, "x").isNull());
  EXPECT_EQ(odd.params, Json::Value(3));
}

struct Outcome {
  std::int32_t code = 1;
  std::int32_t op = 0;
  int calls = 0;
};

// Runs one request through the runner on this thread and delivers it.
Outcome RunRequestOf(std::int32_t code) {
  Outcome outcome;
  NyraRequest request;
  request.State().opCode = code;
  request.SetCallback(
      [&](NyraRequest& r) {
        outcome.code = r.State().error;
        outcome.op = r.State().opCode;
        ++outcome.calls;
      },
      nullptr, false);
  Nyra::RunRequest(nullptr, request);
  EXPECT_FALSE(request.State().async);  // cleared before the handler would run
  Nyra::DispatchPendingCallbacks();
  return outcome;
}

// Runs one task through the dispatcher on this thread and delivers it.
Outcome DispatchTaskOf(std::int32_t code, std::function<void()> job = {}) {
  Outcome outcome;
  NyraTask task;
  task.opCode = code;
  task.job = std::move(job);
  task.callback = [&](std::int32_t op, const std::string& text, std::int32_t error, void*) {
    outcome.code = error;
    outcome.op = op;
    EXPECT_EQ(text, "");
    ++outcome.calls;
  };
  Nyra::DispatchTask(nullptr, task);
  Nyra::DispatchPendingCallbacks();
  return outcome;
}

class NyraDispatchTest : public ClientTest {};

TEST_F(NyraDispatchTest, RowsOfBothEntryPoints) {
  struct Case {
    std::int32_t code;
    std::int32_t requestResult;
    std::int32_t taskResult;
  };
  const Case cases[] = {
      {NyraOpCodes::kChooseDataCenter, 0,
       NyraResult::kNoOperation},  // notices: the runner completes them with 0; the dispatcher has none
      {NyraOpCodes::kDataCenterChanged, 0, NyraResult::kNoOperation},
      {5000, NyraResult::kNoOperation, NyraResult::kNoOperation},  // no operation
      {0, NyraResult::kNoOperation, NyraResult::kNoOperation},
      {NyraOpCodes::kJob, NyraResult::kNoOperation, NyraResult::kNoOperation},  // a job without work
  };
  for (const Case& c : cases) {
    const Outcome request = RunRequestOf(c.code);
    EXPECT_EQ(request.calls, 1) << c.code;
    EXPECT_EQ(request.code, c.requestResult) << c.code;
    EXPECT_EQ(request.op, c.code);
    const Outcome task = DispatchTaskOf(c.code);
    EXPECT_EQ(task.calls, 1) << c.code;
    EXPECT_EQ(task.code, c.taskResult) << c.code;
    EXPECT_EQ(task.op, c.code);
  }
  int runs = 0;
  const Outcome job = DispatchTaskOf(NyraOpCodes::kJob, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(job.code, NyraResult::kNoOperation);
}

TEST_F(NyraDispatchTest, AGoneClientGivesMinus1996InBothForms) {
  nyra_.reset();
  for (std::int32_t code :
       {std::int32_t{NyraOpCodes::kChooseDataCenter}, std::int32_t{NyraOpCodes::kDataCenterChanged}, 5000}) {
    EXPECT_EQ(RunRequestOf(code).code, NyraResult::kNoOperation) << code;
    EXPECT_EQ(DispatchTaskOf(code).code, NyraResult::kNoOperation) << code;
  }
  // Without a client the job is not run, yet it completes.
  int runs = 0;
  const Outcome job = DispatchTaskOf(NyraOpCodes::kJob, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(job.calls, 1);
  EXPECT_EQ(job.code, NyraResult::kNoOperation);
}

}  // namespace
