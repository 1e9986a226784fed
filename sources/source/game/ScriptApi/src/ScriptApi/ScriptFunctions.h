/*
 * Declares the C side of the scripting interface: functions with the signature Lua requires, which
 * take the state and return how many results they left on its stack. Lua calls them through the
 * registration tables, so C++ code rarely needs them directly. The name a script uses can differ
 * from the C name. The core set is registered before the game set, and the core tests hold both
 * lists of script names to an exact order and count, so a new script name has to be entered there
 * too.
 */
#pragma once
// The script functions, one C function each, as the registration tables list them. Each reads its
// arguments with ScriptApi's conventions and answers by pushing its results.
struct lua_State;

namespace script_functions {

// Core set.
int Print(lua_State* lua);
int StopScript(lua_State* lua);
int GetEntityId(lua_State* lua);
int GetFolderContents(lua_State* lua);
int GetGroupContents(lua_State* lua);
int Enable(lua_State* lua);
int Disable(lua_State* lua);
int IsEnabled(lua_State* lua);
int IsVisible(lua_State* lua);
// Computes a time and does not wait itself; the tests expect a multiple of the whole-millisecond
// frame time that lies above the wait asked for.
int GetWaitTime(lua_State* lua);
int GetDistance(lua_State* lua);
int Rotate(lua_State* lua);
int Align(lua_State* lua);
int IsLookingAt(lua_State* lua);
int PlayMovie(lua_State* lua);
int PauseMovie(lua_State* lua);
int SetMovieTime(lua_State* lua);
int SetMovieLoop(lua_State* lua);
int OnWait(lua_State* lua);
int DoNothing(lua_State* lua);
// Some script names have no function of their own here, such as IsDialogOpen. The tests rely on
// that one answering false, which lets ShowDialog finish without a wait.
int AnswerFalse(lua_State* lua);
int CheckMovieTime(lua_State* lua);
int IsTimeSpeedChanging(lua_State* lua);
int AttachEntity(lua_State* lua);
int DetachEntity(lua_State* lua);

// Game set: scene, rendering and cameras.
int Show(lua_State* lua);
int Hide(lua_State* lua);
int LookAt(lua_State* lua);
int StartLookAt(lua_State* lua);
int StopLookAt(lua_State* lua);
// The game set lists _StartSlowMotion and _StopSlowMotion at this place in its order. The names
// without the underscore already exist once the core set is registered.
int StartSlowMotionScale(lua_State* lua);
int StopSlowMotionRamp(lua_State* lua);
int SetFogColor(lua_State* lua);
int SetFogDepth(lua_State* lua);
int EnableFog(lua_State* lua);
int SetDistanceCulling(lua_State* lua);
int SetScreenRadiusCulling(lua_State* lua);
// Answers a boolean, unlike most of its neighbours in this group, which push nothing.
int SetUniformFloat(lua_State* lua);
int SetPostFX(lua_State* lua);
int SetCameraTarget(lua_State* lua);
int SetCameraSpeedFactor(lua_State* lua);
int SetDefaultVignette(lua_State* lua);
int SetCamera(lua_State* lua);
int SetMenuCamera(lua_State* lua);
int SetCameraNear(lua_State* lua);
int SetCameraFar(lua_State* lua);
int SetCameraFarImmediate(lua_State* lua);
int ShakeCamera(lua_State* lua);
int FadeOut(lua_State* lua);
int FadeIn(lua_State* lua);
int SetSubMaterial(lua_State* lua);
int SetAllMaterials(lua_State* lua);
int EnableSequenceCamera(lua_State* lua);
int DisableSequenceCamera(lua_State* lua);
int TransformMovie(lua_State* lua);
int TransformEntity(lua_State* lua);
int SetCameraDisableTime(lua_State* lua);
int SetCameraGameplayFreeze(lua_State* lua);
int SetCameraZoomOut(lua_State* lua);
int TimeOverride(lua_State* lua);

// Game set: animation, sound and gameplay.
int PlayTexAnim(lua_State* lua);
int PlayAnim(lua_State* lua);
int PlayAnimI(lua_State* lua);
int PlayAnimNI(lua_State* lua);
int ChangeAnim(lua_State* lua);
int ChangeAnimI(lua_State* lua);
int ChangeAnimNI(lua_State* lua);
int PauseAnim(lua_State* lua);
int ResumeAnim(lua_State* lua);
int SetAnimSpeed(lua_State* lua);
int SetTexAnimSpeed(lua_State* lua);
int SetAnimTime(lua_State* lua);
int GetAnimDuration(lua_State* lua);
int PlayMusic(lua_State* lua);
int StopMusic(lua_State* lua);
int PlaySound(lua_State* lua);
int StopSound(lua_State* lua);
int GetSoundDuration(lua_State* lua);
int GetMusicDuration(lua_State* lua);
int CheckAnimTime(lua_State* lua);
int SetMusicVolumePercent(lua_State* lua);
int StartMusicTrack(lua_State* lua);
int StopMusicTrack(lua_State* lua);
// The script name has an underscore after the prefix, Buddies_EnableFollowing; the MainCharacter
// and BonusLevel functions below follow the same pattern.
int BuddiesEnableFollowing(lua_State* lua);
int MainCharacterJump(lua_State* lua);
int MainCharacterEnableInput(lua_State* lua);
int MainCharacterFall(lua_State* lua);
int MainCharacterDeath(lua_State* lua);
int MainCharacterComplete(lua_State* lua);
int BonusLevelComplete(lua_State* lua);
int CinematicStart(lua_State* lua);
int CinematicEnd(lua_State* lua);
int OnTriggerLastRoadSignGimmick(lua_State* lua);
int AllowMiniGamesTriggering(lua_State* lua);
int StartMiniGame(lua_State* lua);
int ShowNextStateLabel(lua_State* lua);
int IsLastLap(lua_State* lua);
int ShowTutoriaPopup(lua_State* lua);
int ShowBoosterTutoriaPopup(lua_State* lua);
int HideTutoriaPopup(lua_State* lua);
int ShowTutoriaTapHint(lua_State* lua);
int ShowGimmickTutorialPopup(lua_State* lua);
int OverrideSkillActivation(lua_State* lua);

}  // namespace script_functions
