#!/usr/bin/env bash
# check_tutorial_road.sh BREVANE DEMO_DIR: the tutorial's road on fresh documents, headless. The
# privacy notice is accepted and the tutorial offer's play button (255,325) starts the chapter
# "Basic_Controls_Save", which loads the tutorial mission (mission 0, on the demo course); before each
# of the two enemies the jump hint holds the run (GUI layer 8) and a tap on it jumps, a later tap
# launches from the jump panel, the finish line ends the run, the fade brings the
# tutorial's closing message (the chapter is completed) and its OK button loads the menu. There the
# level select's buttons work: mission 1's pop-up opens, its play button the team screen, where the
# chapter "SaveTeamProfilePlay" starts; its hint takes the tap and presses the play button, which
# completes the chapter and loads mission 1's level (its own, not the tutorial's again). Taps jump the
# enemies, the finish line wins, a tap skips the win to the result screen with its three stars, and
# its next button loads the menu, where mission 2 is unlocked on the map (320,205): its story
# dialog's two lines (next at 260,344) are read. A second start on the same documents reads the stars
# and both chapters and offers nothing. The taps wait for the lines the screens log (the events
# file's waits): loading takes more frames on a busy machine, the screens' animations do not. Every
# run's log is free of warnings and errors.
set -euo pipefail
brevane=$(realpath "$1")
demo=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
# shellcheck source=road_kit.sh
. "$(dirname "$0")/road_kit.sh"

{
  await "[GS_PopUpPrivacy] the privacy notice shows"
  tap 38 320 231
  await "[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows"
  tap 35 255 325
  await "[GS_GamePlay] the run starts"
  await "[MgrTutorial] the hint holds the run"
  tap 10 320 180
  await "[MgrTutorial] the hint holds the run"
  tap 10 320 180; tap 400 320 180
  await "[MgrTutorial] the chapter 'Basic_Controls_Save' is completed"
  tap 184 320 325
  await "[GS_PopUpMissionInfo] mission 1's pop-up opens"
  tap 121 284 332
  await "[MgrTutorial] the chapter 'SaveTeamProfilePlay' starts"
  tap 57 615 352
  await "[GS_GamePlay] the run starts"
  tap 383 320 180; tap 508 320 180; tap 908 320 180
  await "[GameModeNormalSP] the run ends"
  tap 97 320 180
  await "[GS_ResultScreen] mission 1: success"
  tap 317 349 330
  await "[GS_LevelSelect] the level select opens over screen 4"
  tap 162 320 205
  await "[GS_StoryDialog] the dialog 'mission_start_2' opens"
  tap 36 260 344; tap 96 260 344
  await "[GS_StoryDialog] Close"
  echo "60 terminate"
} >"$work/tutorial.events"
# The frames are a bound: the last wait's terminate ends the run.
"$brevane" --headless --data "$demo" --documents "$work/tutorial-docs" --frames 9000 --size 640x360 \
  --events "$work/tutorial.events" >"$work/tutorial.log" 2>&1 || run_failed "tutorial" $? "$work/tutorial.log"
in_order tutorial "$work/tutorial.log" "[ProfileManager] loaded: 0 stars, 500 soft currency, completed chapters: []" \
  "[Game] managers ready" "[GS_LevelSelect] the level select opens over screen 3 (the lobby)" "[GS_PopUpPrivacy]" \
  "[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows" \
  "[MgrTutorial] the chapter 'Basic_Controls_Save' starts" "[GS_Loading] the scene 'mvl.bmirel' is loaded" \
  "[GS_GamePlay] the run starts" "[GS_Countdown] tick 1" \
  "[MgrTutorial] the hint '\$STR_TUTORIAL_HINT_JUMP_BODY' shows" "[MgrTutorial] the hint holds the run until it is tapped" \
  "[MgrTutorial] the hint '\$STR_TUTORIAL_HINT_JUMP_BODY' shows" "[MgrTutorial] the hint holds the run until it is tapped" \
  "[GameModeNormalSP] the run ends: the finish line is crossed" \
  "[MgrTutorial] the chapter 'Basic_Controls_Save' is completed" "[GS_Loading] the scene 'menu.bmirel' is loaded" \
  "[GS_LevelSelect] the level select opens over screen 4" "[GS_PopUpMissionInfo] mission 1's pop-up opens" \
  "[GS_PopUpMissionInfo] play mission 1: the team screen opens" "[GS_TeamProfile] the team screen opens" \
  "[MgrTutorial] the chapter 'SaveTeamProfilePlay' starts" "[GS_TeamProfile] start the mission: 'mvl.bmirel'" \
  "[MgrTutorial] the chapter 'SaveTeamProfilePlay' is completed" "[GS_GamePlay] the run starts" \
  "[GameModeNormalSP] the run ends: the finish line is crossed" "[GS_ResultScreen] mission 1: success, 3 stars" \
  "[GS_ResultScreen] next: the menu loads for the level select" \
  "[GS_LevelSelect] the level select opens over screen 4" "[GS_StoryDialog] the dialog 'mission_start_2' opens with 2 lines" \
  "[GS_StoryDialog] Close" "[Host] events: wait 14 met"
[ "$(count "[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped" "$work/tutorial.log")" = 0 ] ||
  fail "tutorial: the basic-controls chapter was skipped"
[ "$(count "[AbilityDie]" "$work/tutorial.log")" = 0 ] || fail "tutorial: the runner died"
clean_log tutorial "$work/tutorial.log"
# The same documents again: mission 1's stars and both chapters are read as completed, and nothing
# is offered.
"$brevane" --headless --data "$demo" --documents "$work/tutorial-docs" --frames 120 --size 640x360 \
  >"$work/tutorial-again.log" 2>&1 || run_failed "tutorial-again" $? "$work/tutorial-again.log"
[ "$(grep -cE '\[ProfileManager\] loaded: 3 stars, [0-9]+ soft currency, completed chapters: \[Basic_Controls_Save, SaveTeamProfilePlay\]' \
  "$work/tutorial-again.log" || true)" = 1 ] || fail "tutorial-again: the profile did not keep the stars and the completed chapters"
[ "$(count "[GS_PopUpPrivacy]" "$work/tutorial-again.log")" = 0 ] || fail "tutorial-again: the privacy notice showed again"
[ "$(count "[GS_PopUpTutorialStart]" "$work/tutorial-again.log")" = 0 ] || fail "tutorial-again: the tutorial offer showed again"
[ "$(count "[MgrTutorial] the chapter" "$work/tutorial-again.log")" = 0 ] || fail "tutorial-again: a chapter started again"
clean_log tutorial-again "$work/tutorial-again.log"
echo "tutorial road: ok"
