// The sound and music script functions on the sound layer over a fresh audio engine (capture
// backend, stepped by the test) with written sound packs: music with and without its loop, the
// "pell_emitter" value (collected, stopped, its "__gc" handed foreign values), durations and the
// music channel.
#include <gtest/gtest.h>

#include <lua.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "testkit/SoundFixture.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApiTestBase.h"
#include "Script/LuaVM.h"
#include "Sound/MusicChannel.h"
#include "Sound/SoundFileHooks.h"
#include "pell.h"

namespace {

using script_test::Number;
using script_test::RunLua;
using script_test::Text;

class SoundScriptTest : public sound_test::SoundTest {
 protected:
  SoundScriptTest() {
    Start();
    ScriptApi::RegisterCoreFunctions(vm_);
    ScriptApi::RegisterGameFunctions(vm_);
  }
  // The handle inside a "pell_emitter" global, copied.
  pell::EmitterHandle Handle(const char* global) {
    lua_getglobal(vm_.state, global);
    pell::EmitterHandle handle;
    if (lua_type(vm_.state, -1) == LUA_TUSERDATA)
      handle = *static_cast<pell::EmitterHandle*>(lua_touserdata(vm_.state, -1));
    lua_pop(vm_.state, 1);
    return handle;
  }
  // Steps of 20 ms for `seconds`.
  void Play(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) Step(0.02f);
  }
  int Loudest(double seconds) {
    int loudest = 0;
    for (double done = 0; done < seconds; done += 1024.0 / 44100) {
      engine_.StepSources();
      engine_.StepEmitters(1024.0f / 44100);
      const std::int32_t frames = engine_.Backend()->Pull(1024);
      for (std::int32_t i = 0; i < 2 * frames; ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(engine_.Backend()->LastPull()[i])));
    }
    return loudest;
  }

  // A userdata of another kind (the global "foreign"), as large as an emitter's payload and filled
  // with 0xAB; its payload.
  static constexpr std::size_t kForeignSize = sizeof(pell::EmitterHandle);
  const unsigned char* Foreign() {
    auto* payload = static_cast<unsigned char*>(lua_newuserdata(vm_.state, kForeignSize));
    std::fill(payload, payload + kForeignSize, static_cast<unsigned char>(0xAB));
    lua_setglobal(vm_.state, "foreign");
    return payload;
  }
  LuaVM vm_;
};

TEST_F(SoundScriptTest, MusicLoopsOnlyForAnExplicitTrueAndIsHeard) {
  // "music" (1 s) loops in its pack; a number as the second argument switches the loop off.
  ASSERT_TRUE(RunLua(vm_, "once = PlayMusic('music', 1, 0) looped = PlayMusic('music', true, 0)"));
  const pell::EmitterHandle once = Handle("once");
  const pell::EmitterHandle looped = Handle("looped");
  ASSERT_TRUE(engine_.Engine().IsValid(once));
  EXPECT_GT(Loudest(0.05), 1000);
  Play(1.3);
  EXPECT_FALSE(engine_.Engine().IsPlaying(once));
  EXPECT_TRUE(engine_.Engine().IsPlaying(looped));
  // Stopping by name stops every emitter of the sound.
  ASSERT_TRUE(RunLua(vm_, "StopMusic('music', 0)"));
  Play(0.1);
  EXPECT_FALSE(engine_.Engine().IsPlaying(looped));
  // Not a name: no value at all.
  ASSERT_TRUE(RunLua(vm_, "nothing = PlayMusic(5) nothing2 = PlaySound({})"));
  EXPECT_EQ(Text(vm_, "nothing"), "<nil>");
  EXPECT_EQ(Text(vm_, "nothing2"), "<nil>");
}

TEST_F(SoundScriptTest, ACollectedEmitterLeavesItsSoundPlayingAndStopSoundStopsIt) {
  ASSERT_TRUE(RunLua(vm_, "kept = PlaySound('music') dropped = PlaySound('music')"));
  const pell::EmitterHandle dropped = Handle("dropped");
  const pell::EmitterHandle kept = Handle("kept");
  ASSERT_TRUE(RunLua(vm_, "dropped = nil collectgarbage('collect')"));
  Play(0.1);
  EXPECT_TRUE(engine_.Engine().IsPlaying(dropped));
  Foreign();
  ASSERT_TRUE(RunLua(vm_, "StopSound(kept, 0) StopSound(5) StopSound(foreign)"));
  Play(0.1);
  EXPECT_FALSE(engine_.Engine().IsPlaying(kept));
  EXPECT_TRUE(engine_.Engine().IsPlaying(dropped));
}

TEST_F(SoundScriptTest, OnlyGcWithSomethingThatIsNoUserdataRaisesAndForeignUserdataIsLeftAlone) {
  const unsigned char* payload = Foreign();
  ASSERT_TRUE(RunLua(vm_,
                     "e = PlaySound('music') gc = getmetatable(e).__gc "
                     "ok, message = pcall(gc, 5) "
                     "okForeign = pcall(gc, foreign) "
                     "okProtected = pcall(setmetatable, e, {})"));
  EXPECT_EQ(Text(vm_, "ok"), "false");
  EXPECT_NE(Text(vm_, "message").find("pell_emitter"), std::string::npos) << Text(vm_, "message");
  EXPECT_EQ(Text(vm_, "okForeign"), "true");
  EXPECT_EQ(Text(vm_, "okProtected"), "false");
  // The foreign userdata's payload was not written.
  EXPECT_TRUE(std::all_of(payload, payload + kForeignSize, [](unsigned char b) { return b == 0xAB; }));
  // Collecting by hand empties the handle: StopSound then reaches nothing, the sound plays on.
  const pell::EmitterHandle copy = Handle("e");
  ASSERT_TRUE(RunLua(vm_, "gc(e) StopSound(e, 0)"));
  Play(0.1);
  EXPECT_TRUE(engine_.Engine().IsPlaying(copy));
  EXPECT_TRUE(Handle("e").IsEmpty());
}

TEST_F(SoundScriptTest, DurationsByNameOrEmitterAndTheMusicChannel) {
  // A name finds only a sound the sound layer holds already (it never loads one).
  ASSERT_TRUE(RunLua(vm_, "before = GetMusicDuration('music') e = PlaySound('click') PlayMusic('music', false, 0)"));
  Play(0.02);
  ASSERT_TRUE(RunLua(vm_,
                     "a = GetSoundDuration('click') b = GetSoundDuration(e) c = GetMusicDuration('music') "
                     "d = GetSoundDuration('nowhere') n = GetSoundDuration({}) m = GetMusicDuration(e)"));
  EXPECT_EQ(Number(vm_, "before"), 0);
  EXPECT_EQ(Number(vm_, "a"), 50);
  EXPECT_EQ(Number(vm_, "b"), 50);
  EXPECT_EQ(Number(vm_, "c"), 1000);
  EXPECT_EQ(Number(vm_, "d"), 0);
  EXPECT_EQ(Text(vm_, "n"), "<nil>");
  EXPECT_EQ(Text(vm_, "m"), "<nil>");

  MusicChannel channel;
  ASSERT_TRUE(RunLua(vm_, "SetMusicVolumePercent(0.25, 300)"));
  EXPECT_EQ(channel.volumes.front().volume, 1.0f);  // no track plays
  channel.PushTrack("music", false, 0.0f);
  channel.PushTrack("jingle", false, 0.0f);
  ASSERT_TRUE(RunLua(vm_, "SetMusicVolumePercent(0.25, 300)"));
  EXPECT_EQ(channel.volumes.front().volume, 0.25f);
  EXPECT_EQ(channel.volumes.front().durationMs, 300);
  ASSERT_TRUE(RunLua(vm_, "StopMusicTrack()"));
  EXPECT_EQ(channel.GetTrackCount(), 0u);
}

}  // namespace
