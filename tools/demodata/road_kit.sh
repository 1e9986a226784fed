# Shared by the demo's headless road checks (sourced): failures that name what is missing, log
# checks, and the events files' taps and waits.

fail() { echo "FAIL: $*" >&2; exit 1; }
# The road's arguments and a work folder of its own, removed on exit, with a home inside it: the
# runs' preferences (the user defaults) and caches are not the user's, nor shared with other tests
# running at the same time.
road_start() {  # brevane demo-dir
  brevane=$(realpath "$1")
  demo=$(realpath "$2")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export HOME="$work/home"
  mkdir -p "$HOME"
}
# A run that failed: its status and the end of its log, so that a failure far away can be read.
run_failed() {  # label status log
  echo "FAIL: $1: exit status $2; the log ends:" >&2
  tail -n 40 "$3" >&2 || true
  exit 1
}
count() { grep -cF -- "$1" "$2" || true; }
# A log without a line of level warning or worse, and without a record parameter the data lacks.
# Headless there is no window for the in-game browser to open over: its facade refuses to start and
# says so once, as it must.
clean_log() {  # label log
  local bad
  bad=$(grep -E ': (warning|error|critical|alert|emergency): |Didn.t find param' "$2" |
    grep -vF ': warning: InGameBrowser::Init will be ignored - initParams.parentView is NULL.' || true)
  [ -z "$bad" ] || fail "$1: the log has warnings:"$'\n'"$bad"
}

# Each line's first place after the previous one's: every screen logs one line when entered.
# A missing line fails with its text and the log's tail (awk reads the file itself: no pipe whose
# failed search or broken pipe could end the script through pipefail before the message).
in_order() {  # label log line...
  local label=$1 log=$2 at=0 line next
  shift 2
  for line in "$@"; do
    # The text through the environment: awk's -v would read its backslashes as escapes.
    next=$(text=$line awk -v from="$at" 'NR > from && index($0, ENVIRON["text"]) { print NR; exit }' "$log")
    if [ -z "$next" ]; then
      echo "FAIL: $label: '$line' is not logged after line $at; the log ends:" >&2
      tail -n 40 "$log" >&2 || true
      exit 1
    fi
    at=$next
  done
}

tap() {  # frame x y: a touch and its release two frames later
  printf '%s touch began 1 %s %s\n%s touch ended 1 %s %s\n' "$1" "$2" "$3" "$(($1 + 2))" "$2" "$3"
}
# An events-file wait: the events after it count their frames from the frame after the one that
# logs a line containing the text (loading takes more frames on a busy machine, screens do not).
await() {  # text
  printf 'wait %s\n' "$1"
}
# The trackers' events: each id queued exactly once.
tracked() {  # label log event-id...
  local label=$1 log=$2 id
  shift 2
  for id in "$@"; do
    [ "$(count "[AppTrackingManager][N] Add event: $id " "$log")" = 1 ] || fail "$label: event $id is not queued once"
  done
}
