#!/usr/bin/env bash
# Runs a command against a real Secret Service: gnome-keyring's daemon on a private D-Bus session
# bus (dbus-run-session), its keyrings in a temporary home of their own, the login keyring unlocked
# with a test password. The daemon, the bus and the home are gone afterwards.
set -uo pipefail
if [ -z "${BREVANE_SECRET_SESSION:-}" ]; then
  exec env BREVANE_SECRET_SESSION=1 dbus-run-session -- bash "$0" "$@"
fi
home=$(mktemp -d)
daemon=
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null
    wait "$daemon" 2>/dev/null
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'brevane-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$home/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    break
  fi
  sleep 0.05
done
"$@"
rc=$?
exit "$rc"
