#!/usr/bin/env bash
# screenshots.sh BREVANE DEMO_DIR OUT_DIR: pictures of the game's screens from its headless road at
# 640 x 360, one PNG each in OUT_DIR (the README's pictures are made by it):
#   level_select.png  the level select over the menu world, on fresh documents
#   mission.png       mission 1's pop-up, opened by a tap on its level on the map
#   team_screen.png   the team screen the pop-up's play button opens
#   run.png           the demo level's run a few seconds in
#   result.png        the result screen after the whole course is won
# The taps are the road's (tools/demodata/check_demo_run.sh); every 16:9 window shows the same
# layout, so a larger size takes them scaled. Each start waits for the lines the screens log and
# ends some frames after the last one, its last frame written as the picture.
set -euo pipefail
# shellcheck source=demodata/road_kit.sh
. "$(dirname "$0")/demodata/road_kit.sh"
[ $# -eq 3 ] || { echo "usage: $0 BREVANE DEMO_DIR OUT_DIR" >&2; exit 2; }
out=$(realpath -m "$3")
road_start "$1" "$2"
mkdir -p "$out"

# A start on the given documents, played from the events read on standard input and ended at the
# frame END counted from its last wait; its last frame becomes OUT_DIR/NAME.png.
shoot() {  # name documents end [program arguments...]
  local name=$1 docs=$2 end=$3
  shift 3
  { cat; echo "$end terminate"; } >"$work/$name.events"
  "$brevane" --headless --data "$demo" --documents "$work/$docs" --frames 4000 --size 640x360 \
    --events "$work/$name.events" --png "$out/$name.png" "$@" >"$work/$name.log" 2>&1 ||
    run_failed "$name" $? "$work/$name.log"
  [ -f "$out/$name.png" ] || fail "$name: no picture written"
  echo "$out/$name.png"
}

# Fresh documents: the privacy notice's accept, the consent notice's answer (the window's main
# button), the tutorial offer's skip, then the level select.
{
  await "[GS_PopUpPrivacy] the privacy notice shows"
  tap 40 320 226
  await "[GS_PopUpConsentNotice] the consent notice shows"
  echo "30 main-button"
  await "the tutorial offer for 'Basic_Controls_Save' shows"
  tap 40 365 325
  await "[GS_LevelSelect] the level select opens"
} | shoot level_select menu-docs 90
# The same documents: mission 1's level on the map opens its pop-up.
{
  await "[GS_LevelSelect] the level select opens"
  tap 20 163 205
} | shoot mission menu-docs 110
# The pop-up's play button opens the team screen.
{
  await "[GS_LevelSelect] the level select opens"
  tap 20 163 205
  tap 100 284 332
} | shoot team_screen menu-docs 220
# The run, a second and a half after its countdown.
{
  await "[GS_GamePlay] the run starts"
} | shoot run run-docs 90 --level demo.bmirel
# The whole course: taps at the window's middle jump the two enemies and launch from the jump panel,
# the finish line wins, a tap skips the win to the result screen.
{
  tap 385 320 180
  tap 510 320 180
  tap 910 320 180
  await "[GameModeNormalSP] the run ends"
  tap 97 320 180
  await "[GS_ResultScreen] mission"
} | shoot result course-docs 120 --level demo.bmirel
