#!/usr/bin/env bash
# check_tutorial_road.sh BREVANE DEMO_DIR: the tutorial's road on fresh documents, headless. The
# privacy notice is accepted and the tutorial offer's play button (255,325) starts the chapter
# "Basic_Controls_Save", which loads the tutorial mission (mission 0, on the demo course); before each
# of the two enemies the jump hint holds the run (GUI layer 8) and a tap on it jumps, a later tap
# launches from the jump panel, the finish line ends the run, the fade brings the tutorial's closing
# message (the chapter is completed) and its OK button loads the menu. Mission 1's pop-up opens by
# itself, its play button the team screen, where the chapter "SaveTeamProfilePlay" starts; its hint
# takes the tap and presses the play button, which completes the chapter and loads mission 1's level
# (its own, not the tutorial's again). Taps jump the enemies, the finish line wins, a tap skips the
# win to the result screen with its three stars, and its next button loads the menu, where mission 2
# is unlocked on the map (320,205): its story dialog's two lines (next at 260,344) are read and its
# reward pop-up closed. On the team screens of missions 2, 3 and 4 the chapters
# "SaveCharacterLevelUp", "SaveTeamProfileBoosterUse" and "SaveTeamProfileBuddyUse" run, each hint's
# tap pressing the button it points at (the level-up, the boosters tab, the first booster and its
# purchase, the buddies tab, the first buddy and its equipping); their short runs follow. After the
# last chapter the level select binds its buttons: the achievements open. A second start on the
# same documents reads the stars and the five chapters, offers nothing and buys a booster on the
# team screen; a third start reads the lower balance and switches the options' language to French;
# a fourth starts in French. The taps wait for the lines the screens log (the events file's waits):
# loading takes more frames on a busy machine, the screens' animations do not. Every run's log is
# free of warnings and errors.
set -euo pipefail
# shellcheck source=road_kit.sh
. "$(dirname "$0")/road_kit.sh"
road_start "$1" "$2"

# A start of the program on the road's documents, headless at 640 x 360, for at most FRAMES frames,
# played from an events file when one is named; its log is $work/LABEL.log.
start() {  # label frames [events-file]
  local events=()
  [ -z "${3:-}" ] || events=(--events "$3")
  "$brevane" --headless --data "$demo" --documents "$work/tutorial-docs" --preferences "$work/tutorial-prefs" --frames "$2" --size 640x360 "${events[@]}" \
    >"$work/$1.log" 2>&1 || run_failed "$1" $? "$work/$1.log"
}
# A start played from the events read on standard input (kept as $work/LABEL.events), ended 30
# frames after its last wait is met.
play() {  # label frames
  { cat; echo "30 terminate"; } >"$work/$1.events"
  start "$1" "$2" "$work/$1.events"
}

# A short mission's run: the finish line ends it, a tap skips to the result screen, whose next
# button loads the menu.
played() {  # mission outcome
  await "[GS_GamePlay] the run starts"
  await "[GameModeNormalSP] the run ends"
  tap 97 320 180
  await "[GS_ResultScreen] mission $1: $2"
  tap 317 349 330
  await "[GS_LevelSelect] the level select opens over screen 4"
}

{
  await "[GS_PopUpPrivacy] the privacy notice shows"
  tap 38 320 231
  # The consent notice follows the privacy notice on a first start: the back key refuses.
  await "[GS_PopUpConsentNotice] the consent notice shows"
  printf '30 back\n'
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
  # The dialog's close grants its reward pack: its pop-up comes before mission 2's.
  await "[GS_PopUpGachaReward] the reward pop-up opens"
  tap 60 320 315
  await "[GS_PopUpMissionInfo] mission 2's pop-up opens"
  tap 121 284 332
  # The character level-up: its information, its pop-up's OK, the level-up button, then play.
  await "[MgrTutorial] the step 'Tap Character Info' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Close Character Info Popup' shows"
  tap 40 320 330
  await "[MgrTutorial] the step 'Tap Character Level Up Button' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Tap Play Button' shows"
  tap 30 320 250
  played 2 success
  # The boosters: the tab, the first booster, its purchase, then play.
  await "[GS_PopUpMissionInfo] mission 3's pop-up opens"
  tap 121 284 332
  await "[MgrTutorial] the step 'Open Boosters Tab' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Tap on 1st Booster' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Buy Selected Booster' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Tap Play Button' shows"
  tap 30 320 250
  played 3 success
  # The buddies: the tab, the first buddy, equipping it; the player then presses play and goes on
  # with the runner the mission does not recommend (mission 4 is lost).
  await "[GS_PopUpMissionInfo] mission 4's pop-up opens"
  tap 121 284 332
  await "[MgrTutorial] the step 'Open Buddies Tab' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Tap on 1nd Buddy' shows"
  tap 30 320 250
  await "[MgrTutorial] the step 'Equip Selected Buddy' shows"
  tap 30 320 250
  await "[MgrTutorial] the chapter 'SaveTeamProfileBuddyUse' is completed"
  tap 30 615 352
  await "[GS_PopUpRecommendedCharacter] the recommended characters' pop-up opens"
  tap 40 345 92
  played 4 failure
  # The level select's buttons work now: the achievements open.
  tap 200 440 343
  await "[GS_Achievements] the achievements open"
} | play tutorial 20000  # the frames are a bound: the last wait's terminate ends the run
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
  "[GS_StoryDialog] Close" "[GS_PopUpMissionInfo] mission 2's pop-up opens" \
  "[MgrTutorial] the chapter 'SaveCharacterLevelUp' starts" "[MgrTutorial] the chapter 'SaveCharacterLevelUp' is completed" \
  "[GS_ResultScreen] mission 2: success" "[GS_PopUpMissionInfo] mission 3's pop-up opens" \
  "[MgrTutorial] the chapter 'SaveTeamProfileBoosterUse' starts" \
  "[MgrTutorial] the chapter 'SaveTeamProfileBoosterUse' is completed" "[GS_ResultScreen] mission 3: success" \
  "[GS_PopUpMissionInfo] mission 4's pop-up opens" "[MgrTutorial] the chapter 'SaveTeamProfileBuddyUse' starts" \
  "[MgrTutorial] the chapter 'SaveTeamProfileBuddyUse' is completed" "[GS_ResultScreen] mission 4: failure" \
  "[GS_LevelSelect] the level select opens over screen 4" "[GS_Achievements] the achievements open"
[ "$(count "[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped" "$work/tutorial.log")" = 0 ] ||
  fail "tutorial: the basic-controls chapter was skipped"
[ "$(count "[AbilityDie]" "$work/tutorial.log")" = 0 ] || fail "tutorial: the runner died"
clean_log tutorial "$work/tutorial.log"
# The same documents again: the stars and the five chapters are read as completed, and nothing is
# offered. Mission 4's team screen sells the second booster (the Spring, at the shop's 40): its card's
# first tap shows its explanation (a chapter of its own), whose OK leaves the card's panel, and the
# panel's buy button pays. The start after that reads the balance the purchase left.
{
  await "[GS_LevelSelect] the level select opens over screen 3"
  tap 60 555 205
  await "[GS_PopUpMissionInfo] mission 4's pop-up opens"
  tap 121 284 332
  await "[GS_TeamProfile] the team screen opens"
  tap 60 44 68; tap 100 72 117
  await "[MgrTutorial] the step 'Mission Type popup' shows"
  tap 40 320 277; tap 80 320 146
  await "[GS_TeamProfile] booster 1 bought"
} | play tutorial-again 3000
chapters="Basic_Controls_Save, SaveTeamProfilePlay, SaveCharacterLevelUp, SaveTeamProfileBoosterUse, SaveTeamProfileBuddyUse"
balance=$(sed -nE "s/.*\[ProfileManager\] loaded: 5 stars, ([0-9]+) soft currency, completed chapters: \[$chapters\]$/\1/p" \
  "$work/tutorial-again.log")
[ -n "$balance" ] || fail "tutorial-again: the profile did not keep the stars and the completed chapters"
[ "$(count "[GS_PopUpPrivacy]" "$work/tutorial-again.log")" = 0 ] || fail "tutorial-again: the privacy notice showed again"
[ "$(count "[GS_PopUpTutorialStart]" "$work/tutorial-again.log")" = 0 ] || fail "tutorial-again: the tutorial offer showed again"
[ "$(grep -F "[MgrTutorial] the chapter '" "$work/tutorial-again.log" | grep -vcF "'Booster_Type_Save_Spring'" || true)" = 0 ] ||
  fail "tutorial-again: a chapter other than the Spring's explanation ran"
in_order tutorial-again "$work/tutorial-again.log" "[GS_TeamProfile] the team screen opens" \
  "[MgrTutorial] the chapter 'Booster_Type_Save_Spring' starts" \
  "[GS_TeamProfile] booster 1 bought for 40 soft currency, $((balance - 40)) left"
clean_log tutorial-again "$work/tutorial-again.log"
# The third start opens the options from the top bar's settings button, their language tab, and taps
# "fr": the texts switch to French and the settings file keeps the choice.
{
  await "[GS_LevelSelect] the level select opens over screen 3"
  tap 60 610 18
  await "[GS_Options] the options open on 'options/main'"
  tap 30 207 50; tap 70 400 82
  await "[Game] the language is now 'fr'"
} | play tutorial-bought 2000
[ "$(count "[ProfileManager] loaded: 5 stars, $((balance - 40)) soft currency" "$work/tutorial-bought.log")" = 1 ] ||
  fail "tutorial-bought: the start does not read the balance the purchase left ($((balance - 40)))"
in_order tutorial-bought "$work/tutorial-bought.log" "[LanguageSelection] language: auto detect language returned = 'en'" \
  "[GS_LevelSelect] the level select opens over screen 3" "[GS_Options] the options open on 'options/main'" \
  "[Game] the language is now 'fr'"
clean_log tutorial-bought "$work/tutorial-bought.log"
# The fourth starts in French.
start tutorial-french 60
in_order tutorial-french "$work/tutorial-french.log" "[LanguageSelection] language: auto detect language returned = 'fr'" \
  "[SendInfo] game ZRQN 1.0.10 (61523) language FR"
clean_log tutorial-french "$work/tutorial-french.log"
echo "tutorial road: ok"
