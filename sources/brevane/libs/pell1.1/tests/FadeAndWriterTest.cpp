// Parameter fades and the debug JSON writer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pell_fade.h"
#include "pell_json_debug_writer.h"
#include "testkit/PellHooks.h"

namespace {

using pell::Fade;
using pell::JsonDebugWriter;

// The advance that reaches the target still leaves done false; only the next one sets it. With 1
// to 0 over 0.5 s, two advances of 0.25 reach 0, and the third reports the end. A caller that
// stops on done has thus been able to read the target value first.
TEST(Fade, RampsAndFinishesOneAdvanceLate) {
  struct Step {
    float dt;
    float value;  // after the advance
    bool done;
  };
  struct Case {
    const char* what;
    Fade fade;
    float start;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"1 to 0 over 0.5 s in quarters",
       Fade(1.0f, 0.0f, 0.5f),
       1.0f,
       {{0.25f, 0.5f, false}, {0.25f, 0.0f, false}, {0.25f, 0.0f, true}}},
      {"a zero-length fade gives its target at once and is done after one advance",
       Fade(0.2f, 0.8f, 0.0f),
       0.8f,
       {{0.1f, 0.8f, true}}},
      {"a negative duration acts as zero", Fade(0.2f, 0.8f, -1.0f), 0.8f, {{0.1f, 0.8f, true}}},
      {"an overshooting advance lands on the target",
       Fade(0.0f, 2.0f, 1.0f),
       0.0f,
       {{0.5f, 1.0f, false}, {0.75f, 2.0f, false}, {0.01f, 2.0f, true}}},
      {"the finished fade", Fade(), 1.0f, {{0.5f, 1.0f, true}}},
  };
  for (const Case& c : cases) {
    // Works on a copy, because Advance changes the fade and the table is const.
    Fade fade = c.fade;
    // Checked before any advance: a fade without length already shows its target 0.8 here, not its
    // start 0.2.
    EXPECT_FLOAT_EQ(fade.Value(), c.start) << c.what;
    for (const Step& s : c.steps) {
      fade.Advance(s.dt);
      EXPECT_FLOAT_EQ(fade.Value(), s.value) << c.what;
      EXPECT_EQ(fade.done, s.done) << c.what;
    }
  }
  // A default fade counts as finished and rests at 1, so code holding one reads full value without
  // starting anything.
  const Fade finished;
  EXPECT_EQ(finished.from, 0.0f);
  EXPECT_EQ(finished.to, 1.0f);
  EXPECT_TRUE(finished.done);
}

TEST(Fade, RetargetContinuesFromTheCurrentValue) {
  Fade fade(0.0f, 1.0f, 1.0f);
  fade.Advance(0.5f);
  // The new fade starts from the value reached, 0.5, and its clock starts over, so there is no
  // jump and the full second remains.
  fade.Retarget(0.0f, 1.0f);
  EXPECT_FLOAT_EQ(fade.from, 0.5f);
  EXPECT_FLOAT_EQ(fade.Value(), 0.5f);
  EXPECT_FALSE(fade.done);
  EXPECT_FLOAT_EQ(fade.Remaining(), 1.0f);
  fade.Advance(0.5f);
  // Halfway from 0.5 to 0 gives 0.25; starting again from the original 0 would have given 0.
  EXPECT_FLOAT_EQ(fade.Value(), 0.25f);
  EXPECT_FLOAT_EQ(fade.Remaining(), 0.5f);
}

TEST(JsonDebugWriter, WritesSeparatorsAndRefusesWhatHasNoContainer) {
  struct Case {
    const char* what;
    // Returns the result of each writer call in order, so a row shows which call failed first and
    // not just that one did.
    std::function<std::vector<int>(JsonDebugWriter&)> write;
    std::vector<int> results;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"one comma, between the member a and the key b",
       [](JsonDebugWriter& w) {
         // The calls must sit in a braced list: its elements are evaluated from left to right,
         // while the order of function arguments is not fixed.
         return std::vector<int>{w.BeginObject(), w.KeyValue("a", 1), w.Key("b"),
                                 w.BeginArray(),  w.BeginObject(),    w.KeyValue("c", true),
                                 w.EndObject(),   w.EndArray(),       w.EndObject()};
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       R"({"a":1,"b":[{"c":true}]})"},
      {"objects in an array are separated",
       [](JsonDebugWriter& w) {
         return std::vector<int>{w.BeginArray(), w.BeginObject(), w.EndObject(), w.BeginObject(),
                                 w.EndObject(),  w.BeginArray(),  w.EndArray(),  w.EndArray()};
       },
       {0, 0, 0, 0, 0, 0, 0, 0},
       "[{},{},[]]"},
      {"values of every kind",
       [](JsonDebugWriter& w) {
         // 4000000000 does not fit a signed 32-bit integer, so this row needs the unsigned
         // overload. KeyRaw puts its text in without quotes, which is how a ready-made array
         // becomes a value.
         return std::vector<int>{
             w.BeginObject(),        w.KeyValue("u", 4000000000u), w.KeyValue("i", -7),    w.KeyValue("f", 0.25f),
             w.KeyValue("b", false), w.KeyValue("t", "C:\\x"),     w.KeyRaw("r", "[1,2]"), w.EndObject()};
       },
       {0, 0, 0, 0, 0, 0, 0, 0},
       R"({"u":4000000000,"i":-7,"f":0.25,"b":false,"t":"C:\x","r":[1,2]})"},
      {"end object with nothing open writes nothing",
       [](JsonDebugWriter& w) { return std::vector<int>{w.EndObject()}; },
       {-1},
       ""},
      {"a key outside any container writes nothing, nor does anything after it",
       [](JsonDebugWriter& w) {
         // The first failure sticks: BeginObject would succeed on a new writer, but here it
         // returns -1 as well.
         return std::vector<int>{w.KeyValue("a", 1), w.BeginObject(), w.KeyValue("b", 2), w.EndObject()};
       },
       {-1, -1, -1, -1},
       ""},
      {"a failure after good output keeps what was written",
       [](JsonDebugWriter& w) {
         // EndArray finds no open array and fails. The finished object before it stays readable,
         // and the BeginObject after it adds nothing.
         return std::vector<int>{w.BeginObject(), w.KeyValue("a", 1), w.EndObject(), w.EndArray(), w.BeginObject()};
       },
       {0, 0, 0, -1, -1},
       R"({"a":1})"},
  };
  for (const Case& c : cases) {
    JsonDebugWriter writer;
    EXPECT_EQ(c.write(writer), c.results) << c.what;
    EXPECT_STREQ(writer.Text(), c.text) << c.what;
  }
}

TEST(JsonDebugWriter, RunningOutOfMemoryFailsAndStops) {
  // Declared outside the inner block so that the writer is destroyed first; only then can the
  // count of live blocks be expected to be zero.
  testkit::CountingPellMemory memory;
  {
    JsonDebugWriter writer;
    ASSERT_EQ(writer.BeginObject(), 0);
    memory.FailAll(true);
    // Long enough that the writer has to ask for more memory, which FailAll then refuses.
    const std::string longKey(4096, 'k');
    EXPECT_EQ(writer.KeyValue(longKey.c_str(), 1), -1);
    EXPECT_TRUE(writer.Failed());
    memory.FailAll(false);
    // Memory is available again, yet the writer goes on refusing, so a caller can check once at
    // the end and need not test each call.
    EXPECT_EQ(writer.EndObject(), -1);
    // The key that did not fit leaves no partial text behind.
    EXPECT_STREQ(writer.Text(), "{");
  }
  EXPECT_EQ(memory.LiveBlocks(), 0u);
  // Shows that the writer really allocated through the counted hooks; without this the zero above
  // could pass with nothing measured.
  EXPECT_GT(memory.SiteCount("pell_memory", "internal_new"), 0u);
}

}  // namespace
