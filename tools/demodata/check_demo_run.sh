#!/usr/bin/env bash
# check_demo_run.sh BREVANE DEMO_DIR: runs the program headless for 3 frames on the demo data, once
# with "data01.kiv" (the folders mount inside it) and once on a copy without it (the plain folders
# serve), and checks the exit status, the start-up log, the sound output and the PNG of the last frame
# (named relative to the directory the program starts in, where it must land). Then the focus; the
# menu the start leads to (the level select over the lobby, on the world map) and the taps that lead
# from it through the run to its finish line, the result screen and the level select again, and a
# second start on the same documents that keeps the progress; and the demo level named on the command
# line: the start of play, the pause menu and the resume countdown, the whole course won at its finish
# line, and a run that dies, declines the revive offer and leads through the result screen to the
# level select. (The tutorial's road, accepted on fresh documents, is check_tutorial_road.sh's.) The
# trackers' events: the inventory status as the managers get ready and the single mission when a run
# ends. Every run's log is free of warnings and errors (the game being offline is said in information
# lines) and of parameters the data lacks; a check of lines in order names the missing one and shows
# the log's tail.
set -euo pipefail
# shellcheck source=road_kit.sh
. "$(dirname "$0")/road_kit.sh"
road_start "$1" "$2"

check_run() {  # label data-folder expected-PHD-lines
  local log=$work/$1.log
  # Started in $work with a relative PNG name: the frame is written there, not in the data folder.
  (cd "$work" && "$brevane" --headless --data "$2" --documents "$1-docs" --frames 3 --size 320x200 --png "$1.png") \
    >"$log" 2>&1 || run_failed "$1" $? "$log"
  [ -f "$work/$1.png" ] || fail "$1: the PNG is not where the program was started"
  [ ! -e "$2/$1.png" ] || fail "$1: the PNG landed in the data folder"
  [ "$(count "[Host] frame written to '$work/$1.png'" "$log")" = 1 ] || fail "$1: the PNG's full path is not logged once"
  for line in "[Game] version: '1.0.10'" "[Game] version micronano:" "[Game] code: 'ZRQN'" "[Game] pid:" \
              "[Game] vgi:" "[Game] operator:" "[Game] store type: 'appstore'" "[Game] is Premium" "[Game] is on Gold"; do
    [ "$(count "$line" "$log")" = 1 ] || fail "$1: '$line' not logged once"
  done
  [ "$(count "[Game] mount '" "$log")" = 21 ] || fail "$1: not 21 mounts"
  [ "$(count "nothing there" "$log")" = 0 ] || fail "$1: a mount found nothing"
  [ "$(count "PHD LOG: m_zipFileSystemArray = 1" "$log")" = "$3" ] || fail "$1: PHD LOG lines are not $3"
  [ "$(count "[Host] 3 frames run" "$log")" = 1 ] || fail "$1: not 3 frames"
  # The splash's second update starts the managers on the GUI files and the enciphered databases.
  [ "$(count "[Game] managers ready" "$log")" = 1 ] || fail "$1: the managers did not start once"
  [ "$(count "[Game] the game database" "$log")" = 0 ] || fail "$1: a game database did not read"
  # The design database's roster and consumables table.
  [ "$(count "[Game] design tables: 9 characters, 7 booster types" "$log")" = 1 ] || fail "$1: the design tables did not read"
  [ "$(count ": error: " "$log")" = 0 ] || fail "$1: an error was logged"
  clean_log "$1" "$log"
  # The sound layer starts on the sound packs and its output (the capture backend) is not silent.
  [ "$(count "[SoundMgr] Loading binary soundpack base_sounds.pellpack" "$log")" = 1 ] || fail "$1: the sound pack was not loaded"
  [ "$(count "[SoundMgr] " "$log")" = 1 ] || fail "$1: the sound layer logged a failure"
  [ "$(count "[Host] sound: playing 'demo_click' and the music track 'demo_music'" "$log")" = 1 ] || fail "$1: no sound played"
  peak=$(sed -n 's/.*\[Host\] sound output peak \([0-9]*\).*/\1/p' "$log")
  [ "${peak:-0}" -gt 1000 ] || fail "$1: the sound output is silent (peak ${peak:-none})"
  python3 - "$work/$1.png" <<'PY' || fail "$1: the PNG is not 320 x 200"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (320, 200)
PY
}

[ -f "$demo/data01.kiv" ] || fail "no data01.kiv in $demo"
# 21 data mounts and the GUI folder mounted again by the start
check_run packed "$demo" 22
mkdir "$work/plain"
cp -r "$demo"/. "$work/plain/"
rm "$work/plain/data01.kiv"
check_run plain "$work/plain" 0
# A PNG of more than one colour.
several_colours() {  # png
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
bpp = (len(raw) // height - 1) // width
stride = width * bpp
prev, pixels = bytearray(stride), set()
for r in range(height):
    kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    pixels.update(bytes(line[x:x + bpp]) for x in range(0, stride, bpp))
    prev = line
sys.exit(0 if len(pixels) > 1 else 1)
PY
}
# 120 frames with the focus lost at frame 40 and back at 60: the splash state is reached, 100 frames
# run, and the last frame is not one colour.
printf '40 resign\n60 active\n' >"$work/focus.events"
"$brevane" --headless --data "$demo" --documents "$work/focus-docs" --frames 120 --size 320x180 --events "$work/focus.events" \
  --png "$work/focus.png" >"$work/focus.log" 2>&1 || run_failed "focus" $? "$work/focus.log"
[ "$(count "[GS_SplashLoader] shows 'loading/splash'" "$work/focus.log")" -ge 1 ] || fail "focus: the splash state was not reached"
[ "$(count "[Host] 100 frames run" "$work/focus.log")" = 1 ] || fail "focus: not 100 frames"
clean_log focus "$work/focus.log"
several_colours "$work/focus.png" || fail "focus: the PNG is one colour"
# The start leads to the menu: within the default 60 frames the level select opens over the lobby,
# on the world map, with the privacy notice over it; the frame is not one colour. The locale names a
# country (GB, of no legislation of the shipped configuration: the rest of the world): the menu
# list's compliance step hands the shipped "compliancy.json" to the compliance manager, which logs
# that country's restriction list.
# (Through env: the shell itself would try the locale, which need not be installed; the program only
# reads the name.)
env LC_ALL=en_GB.UTF-8 "$brevane" --headless --data "$demo" --documents "$work/menu-docs" --size 640x360 \
  --png "$work/menu.png" >"$work/menu.log" 2>&1 || run_failed "menu" $? "$work/menu.log"
in_order menu "$work/menu.log" "--rere : offline json" "--rere : init legal with offline json" "country: GB" \
  "result code: 0" "List of restriction: require_age_gate" "COMPLIANCY--legislation type: RotW" \
  "[GS_LevelSelect] the level select opens over screen 3 (the lobby)"
[ "$(count "compliance check failed" "$work/menu.log")" = 0 ] || fail "menu: the compliance check failed"
[ "$(count "[GS_Loading] the scene 'menu.bmirel' is loaded" "$work/menu.log")" = 1 ] || fail "menu: the menu scene was not loaded"
[ "$(count "[GS_LevelSelect] the level select opens over screen 3 (the lobby)" "$work/menu.log")" = 1 ] ||
  fail "menu: the level select did not open over the lobby"
[ "$(count "[Host] 60 frames run" "$work/menu.log")" = 1 ] || fail "menu: not 60 frames"
clean_log menu "$work/menu.log"
# The road of a run end to end, by taps at the buttons' places: the privacy notice's accept button,
# the tutorial offer's skip button (the chapter is recorded as skipped), mission 1's level on the map
# (the figure is there: the mission's pop-up opens), the pop-up's play button, which opens the team
# screen for the mission, where the tutorial's chapter points at the play button: the tap there goes
# to its hint, which completes the chapter and presses the play button (left free by the blockers a
# fresh player meets there), which loads the level of the mission's location; in the run, taps jump the two
# enemies and launch from the jump panel, the finish line before the gap wins the run, a tap skips the
# win to the result screen, and its next button loads the menu again for the level select, whose top
# bar counts the credits the run earned up.
# The consent notice that follows the privacy notice on a first start is agreed to by its agree
# button (the road's own preferences folder keeps the answer).
{
  tap 62 320 231; tap 100 160 325; tap 140 365 325; tap 170 163 205; tap 210 284 332; tap 270 615 352
  tap 674 320 180; tap 799 320 180; tap 1199 320 180; tap 1840 320 180; tap 2190 349 330
} >"$work/road.events"
"$brevane" --headless --data "$demo" --documents "$work/road-docs" --preferences "$work/road-prefs" --frames 2400 \
  --size 640x360 --events "$work/road.events" \
  --png "$work/road.png" >"$work/road.log" 2>&1 || run_failed "road" $? "$work/road.log"
in_order road "$work/road.log" "[GS_SplashLoader] shows" "[ProfileManager] loaded: 0 stars, 500 soft currency" \
  "[GS_LanguageSelectionScreen]" "[GS_Splash]" "[GS_Loading] 16 steps for 'menu.bmirel'" \
  "[GS_Loading] the scene 'menu.bmirel' is loaded" "[GS_MainMenu]" \
  "[GS_LevelSelect] the level select opens over screen 3 (the lobby), 0 credits gained" "[GS_PopUpPrivacy]" \
  "[GS_PopUpConsentNotice] the consent notice shows" "[GS_PopUpConsentNotice] agreed to all" "[GS_PopUpTutorialStart]" "[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped" \
  "[GS_PopUpMissionInfo] mission 1's pop-up opens" "[GS_PopUpMissionInfo] play mission 1: the team screen opens" \
  "[GS_TeamProfile] the team screen opens" "[MgrTutorial] the chapter 'SaveTeamProfilePlay' starts" \
  "[GS_TeamProfile] start the mission: 'mvl.bmirel'" "[MgrTutorial] the chapter 'SaveTeamProfilePlay' is completed" \
  "[GS_Loading] the scene 'mvl.bmirel' is loaded" "[GS_GamePlay]" "[GS_Countdown]" "[GS_Countdown] tick 1" \
  "[GameModeNormalSP] the run ends: the finish line is crossed" \
  "[GS_ResultScreen] mission 1: success, 3 stars, 10 soft currency earned" \
  "[GS_ResultScreen] next: the menu loads for the level select" "[GS_Loading] the scene 'menu.bmirel' is loaded" \
  "[GS_LevelSelect] the level select opens over screen 4, "
# The credits the level select counts up: the rings' worth and what the pack's draw gave.
gained=$(sed -n 's/.*\[GS_LevelSelect\] the level select opens over screen 4, \([0-9]*\) credits gained.*/\1/p' "$work/road.log")
[ "${gained:-0}" -ge 10 ] || fail "road: the level select counts up ${gained:-no} credits"
[ "$(count "[AbilitiesMgr] hit" "$work/road.log")" = 0 ] || fail "road: the jumps did not clear the enemies"
[ "$(count "[AbilityDie]" "$work/road.log")" = 0 ] || fail "road: the runner died"
[ "$(count "[Host] 2400 frames run" "$work/road.log")" = 1 ] || fail "road: the frames did not all run"
clean_log road "$work/road.log"
# The trackers' events: the inventory status once as the managers get ready, the single mission once
# when the run ends, before the result screen.
tracked road "$work/road.log" 51904 51906
in_order road "$work/road.log" "[AppTrackingManager][N] Add event: 51904 " "[Game] managers ready" \
  "[GameModeNormalSP] the run ends: the finish line is crossed" "[AppTrackingManager][N] Add event: 51906 " \
  "[GS_ResultScreen] mission 1: success"
several_colours "$work/road.png" || fail "road: the last PNG is one colour"
# The same documents again: the profile's load reads the run's stars, balance, skipped and completed chapters,
# and the level select opens with neither the privacy notice nor the tutorial offer.
"$brevane" --headless --data "$demo" --documents "$work/road-docs" --preferences "$work/road-prefs" --frames 120 --size 640x360 \
  --png "$work/again.png" >"$work/again.log" 2>&1 || run_failed "again" $? "$work/again.log"
[ "$(count "[ProfileManager] loaded: 3 stars, $((500 + gained)) soft currency, completed chapters: [Basic_Controls_Save, SaveTeamProfilePlay]" "$work/again.log")" = 1 ] ||
  fail "again: the profile did not keep the run's progress"
[ "$(count "[GS_LevelSelect] the level select opens over screen 3 (the lobby)" "$work/again.log")" = 1 ] ||
  fail "again: the level select did not open"
[ "$(count "[GS_PopUpPrivacy]" "$work/again.log")" = 0 ] || fail "again: the privacy notice showed again"
[ "$(count "[GS_PopUpConsentNotice]" "$work/again.log")" = 0 ] || fail "again: the consent notice showed again"
[ "$(count "[GS_PopUpTutorialStart]" "$work/again.log")" = 0 ] || fail "again: the tutorial offer showed again"
clean_log again "$work/again.log"
# The demo level named on the command line, played for 180 frames with a touch at frame 120: the
# start-up screens lead to the demo level, and the last frame shows a world made of many colours, none of which
# covers half of the frame (not the splash's black and white, nor one flat colour).
printf '120 touch began 1 160 100\n122 touch ended 1 160 100\n' >"$work/play.events"
"$brevane" --headless --data "$demo" --documents "$work/play-docs" --level demo.bmirel --frames 180 --size 320x200 --events "$work/play.events" \
  --png "$work/play.png" >"$work/play.log" 2>&1 || run_failed "play" $? "$work/play.log"
[ "$(count "[GS_Loading] the scene 'demo.bmirel' is loaded" "$work/play.log")" = 1 ] || fail "play: the demo level was not loaded"
[ "$(count ": error: " "$work/play.log")" = 0 ] || fail "play: an error was logged"
clean_log play "$work/play.log"
python3 - "$work/play.png" <<'PY' || fail "play: the PNG shows no world"
import collections, struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
bpp = (len(raw) // height - 1) // width
stride = width * bpp
prev, counts = bytearray(stride), collections.Counter()
for r in range(height):
    kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    counts.update(bytes(line[x:x + 3]) for x in range(0, stride, bpp))
    prev = line
most = counts.most_common(1)[0][1]
sys.exit(0 if len(counts) > 500 and most * 2 < width * height else 1)
PY
# The run's screens: every run starts under the countdown, whose ticks come before the run; a tap on
# the HUD's pause button (top right) opens the pause menu, a tap on its resume button runs the resume
# countdown (3, 2, 1 again) back into the run.
printf '250 touch began 1 615 15\n252 touch ended 1 615 15\n290 touch began 1 220 30\n292 touch ended 1 220 30\n' >"$work/pause.events"
"$brevane" --headless --data "$demo" --documents "$work/pause-docs" --level demo.bmirel --frames 420 --size 640x360 --events "$work/pause.events" \
  --png "$work/pause.png" >"$work/pause.log" 2>&1 || run_failed "pause" $? "$work/pause.log"
first_tick=$(grep -nF "[GS_Countdown] tick 3" "$work/pause.log" | head -n 1 | cut -d: -f1)
last_start_tick=$(grep -nF "[GS_Countdown] tick 1" "$work/pause.log" | head -n 1 | cut -d: -f1)
paused=$(grep -nF "[GS_PauseMenu] the run is paused" "$work/pause.log" | head -n 1 | cut -d: -f1)
[ -n "$first_tick" ] && [ -n "$last_start_tick" ] && [ -n "$paused" ] && [ "$first_tick" -lt "$last_start_tick" ] &&
  [ "$last_start_tick" -lt "$paused" ] || fail "pause: the countdown did not tick 3, 2, 1 before the pause"
[ "$(count "[GS_PauseMenu] the run is paused" "$work/pause.log")" = 1 ] || fail "pause: the pause button did not open the menu"
[ "$(count "[GS_PauseMenu] resume: the resume countdown runs" "$work/pause.log")" = 1 ] || fail "pause: the resume button did not resume"
[ "$(count "[GS_Countdown] tick 1" "$work/pause.log")" = 2 ] || fail "pause: the resume countdown did not count down"
clean_log pause "$work/pause.log"
# The whole course: touches jump the two enemies and launch from the jump panel while it waits; the
# dash ring and the rail ride on the way, with no error logged, and the finish line before the gap
# wins the run within the frames of the README.
printf '385 touch began 7 160 90\n387 touch ended 7 160 90\n510 touch began 7 160 90\n512 touch ended 7 160 90\n910 touch began 7 160 90\n912 touch ended 7 160 90\n' >"$work/course.events"
"$brevane" --headless --data "$demo" --documents "$work/course-docs" --level demo.bmirel --frames 1500 --size 320x180 --events "$work/course.events" \
  --png "$work/course.png" >"$work/course.log" 2>&1 || run_failed "course" $? "$work/course.log"
[ "$(count "[GS_Loading] the scene 'demo.bmirel' is loaded" "$work/course.log")" = 1 ] || fail "course: the demo level was not loaded"
[ "$(count ": error: " "$work/course.log")" = 0 ] || fail "course: an error was logged"
[ "$(count "Pool size is lower than needed" "$work/course.log")" = 0 ] || fail "course: a pool was found empty"
[ "$(count "[AbilitiesMgr] hit" "$work/course.log")" = 0 ] || fail "course: the jumps did not clear the enemies"
[ "$(count "[AbilityDie]" "$work/course.log")" = 0 ] || fail "course: the runner died"
[ "$(count "[GameModeNormalSP] the run ends: the finish line is crossed" "$work/course.log")" = 1 ] ||
  fail "course: the finish line was not crossed"
clean_log course "$work/course.log"
# A road that dies: without taps the second enemy defeats the runner (the first took its rings), the
# revive offer shows and the back key (Escape in a window) declines it, the result screen shows the
# failure and its next button loads the menu for the level select.
{ echo "720 back"; tap 1000 349 330; } >"$work/dies.events"
"$brevane" --headless --data "$demo" --documents "$work/dies-docs" --level demo.bmirel --frames 1150 --size 640x360 --events "$work/dies.events" \
  --png "$work/dies.png" >"$work/dies.log" 2>&1 || run_failed "dies" $? "$work/dies.log"
in_order dies "$work/dies.log" "[GS_Loading] the scene 'demo.bmirel' is loaded" "[GS_GamePlay]" \
  "[AbilitiesMgr] hit at x " "[AbilityDie] the runner dies (defeated)" "[MgrCharacterMain] revive offered for " \
  "[GS_PopUpRevive] the revive offer shows" "[GameModeNormalSP] the run ends: the runner died" \
  "[GS_ResultScreen] mission 1: failure, 0 stars" "[GS_ResultScreen] next: the menu loads for the level select" \
  "[GS_Loading] the scene 'menu.bmirel' is loaded" "[GS_LevelSelect] the level select opens over screen 4"
[ "$(count "[Host] 1150 frames run" "$work/dies.log")" = 1 ] || fail "dies: the frames did not all run"
clean_log dies "$work/dies.log"
tracked dies "$work/dies.log" 51904 51906
in_order dies "$work/dies.log" "[AppTrackingManager][N] Add event: 51904 " "[Game] managers ready" \
  "[GameModeNormalSP] the run ends: the runner died" "[AppTrackingManager][N] Add event: 51906 " \
  "[GS_ResultScreen] mission 1: failure"
several_colours "$work/dies.png" || fail "dies: the last PNG is one colour"
# The seams between screens. Quitting the basic-controls tutorial from the pause menu (its button,
# quit, and Enter on the question) completes the chapter and lets the level select go on: mission
# 1's pop-up opens, and its play button opens the team screen.
{
  await "[GS_PopUpPrivacy] the privacy notice shows"; tap 38 320 231
  await "[GS_PopUpConsentNotice] the consent notice shows"; echo "30 main-button"
  await "[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows"; tap 35 255 325
  await "[GS_Countdown] tick 1"; tap 90 615 15
  await "[GS_PauseMenu] the run is paused"; tap 40 412 30
  await "[GS_PauseMenu] the question '\$STR_QUIT_RACE_TITLE' shows"; echo "40 main-button"
  await "[GS_PopUpMissionInfo] mission 1's pop-up opens"; tap 60 284 332
  await "[GS_TeamProfile] the team screen opens"; echo "30 terminate"
} >"$work/quit-tutorial.events"
"$brevane" --headless --data "$demo" --documents "$work/quit-tutorial-docs" --preferences "$work/quit-tutorial-prefs" --frames 6000 --size 640x360 \
  --events "$work/quit-tutorial.events" >"$work/quit-tutorial.log" 2>&1 || run_failed "quit-tutorial" $? "$work/quit-tutorial.log"
in_order quit-tutorial "$work/quit-tutorial.log" "[MgrTutorial] the chapter 'Basic_Controls_Save' starts" \
  "[GS_PauseMenu] the run is paused" "[GS_PauseMenu] quit: the menu loads" \
  "[MgrTutorial] the chapter 'Basic_Controls_Save' is completed" "[GS_Loading] the scene 'menu.bmirel' is loaded" \
  "[GS_PopUpMissionInfo] mission 1's pop-up opens" "[GS_TeamProfile] the team screen opens"
clean_log quit-tutorial "$work/quit-tutorial.log"
# A run started with --level is not the process's last: the pause menu's retry (Enter on its
# question) loads the level again and its run starts; its quit leads to the level select, where
# mission 1's run starts from the team screen.
{
  await "[GS_Countdown] tick 1"; tap 90 615 15
  await "[GS_PauseMenu] the run is paused"; tap 40 354 30
  await "[GS_PauseMenu] the question '\$STR_RESTART_GAME_TITLE' shows"; echo "40 main-button"
  await "[GS_PauseMenu] restart: the level loads again"
  await "[GS_Countdown] tick 1"; tap 90 615 15
  await "[GS_PauseMenu] the run is paused"; tap 40 412 30
  await "[GS_PauseMenu] the question '\$STR_QUIT_RACE_TITLE' shows"; echo "40 main-button"
  await "[GS_PopUpPrivacy] the privacy notice shows"; tap 38 320 231
  await "[GS_PopUpConsentNotice] the consent notice shows"; echo "30 main-button"
  await "[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows"; tap 35 365 325
  await "[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped"; tap 30 163 205
  await "[GS_PopUpMissionInfo] mission 1's pop-up opens"; tap 60 284 332
  await "[MgrTutorial] the step 'Tap Play Button' shows"; tap 30 615 352
  await "[GS_Countdown] tick 1"; echo "30 terminate"
} >"$work/again-level.events"
"$brevane" --headless --data "$demo" --documents "$work/again-level-docs" --preferences "$work/again-level-prefs" --level demo.bmirel --frames 8000 --size 640x360 \
  --events "$work/again-level.events" >"$work/again-level.log" 2>&1 || run_failed "again-level" $? "$work/again-level.log"
[ "$(count "[GS_GamePlay] the run starts" "$work/again-level.log")" = 3 ] || fail "again-level: not three runs started"
in_order again-level "$work/again-level.log" "[GS_Loading] the scene 'demo.bmirel' is loaded" \
  "[GS_PauseMenu] restart: the level loads again" "[Game] restart: 'mvl.bmirel'" \
  "[GS_GamePlay] the run starts" "[GS_PauseMenu] quit: the menu loads" "[GS_LevelSelect] the level select opens" \
  "[GS_TeamProfile] start the mission: 'mvl.bmirel'" "[GS_Loading] the scene 'mvl.bmirel' is loaded" \
  "[GS_GamePlay] the run starts" "[GS_Countdown] tick 1"
clean_log again-level "$work/again-level.log"
# Enter (the window's main-button key) on a new player's first team screen meets the tutorial's
# hint as a tap does: the hint presses the play button and its chapter completes, and the start
# countdown counts down by itself.
{
  await "[GS_PopUpPrivacy] the privacy notice shows"; tap 38 320 231
  await "[GS_PopUpConsentNotice] the consent notice shows"; echo "30 main-button"
  await "[GS_PopUpTutorialStart] the tutorial offer for 'Basic_Controls_Save' shows"; tap 35 365 325
  await "[MgrTutorial] the chapter 'Basic_Controls_Save' is skipped"; tap 30 163 205
  await "[GS_PopUpMissionInfo] mission 1's pop-up opens"; tap 60 284 332
  await "[MgrTutorial] the step 'Tap Play Button' shows"; echo "30 main-button"
  await "[GS_Countdown] tick 1"; echo "30 terminate"
} >"$work/enter-play.events"
"$brevane" --headless --data "$demo" --documents "$work/enter-play-docs" --preferences "$work/enter-play-prefs" --frames 4000 --size 640x360 \
  --events "$work/enter-play.events" >"$work/enter-play.log" 2>&1 || run_failed "enter-play" $? "$work/enter-play.log"
in_order enter-play "$work/enter-play.log" "[MgrTutorial] the step 'Tap Play Button' shows" \
  "[GS_TeamProfile] start the mission: 'mvl.bmirel'" "[MgrTutorial] the chapter 'SaveTeamProfilePlay' is completed" \
  "[GS_GamePlay] the run starts" "[GS_Countdown] tick 3" "[GS_Countdown] tick 2" "[GS_Countdown] tick 1"
[ "$(count "[AbilitiesMgr] hit" "$work/enter-play.log")" = 0 ] || fail "enter-play: the runner was hit under the countdown"
clean_log enter-play "$work/enter-play.log"
echo "demo runs: ok"
