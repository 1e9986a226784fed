#!/usr/bin/env python3
"""The program as a player meets it, with the machine's load beside each figure.

  python3 bench/program_frames.py [--build build/release] [--runs 3]

  window frame            the demo level in a 1280 x 720 window (SDL on X11 under Xvfb, Mesa's
                          llvmpipe): the host's own count over the run's last frames (its
                          "[Host] the window's last N frames" line), as the time between frames
                          against the display's refresh interval; beside it, where the frame
                          goes: the frame's work (the game's frame with its presentation) and
                          the part of it that shows the frame in the window (the blit and the
                          swap, in which llvmpipe finishes drawing and the X server takes its
                          copy), each against the refresh interval
  headless frame CPU      the demo level headless at 640 x 360: the process's CPU (every thread,
                          llvmpipe's among them) of a long run less that of a short one, over the
                          frames between them, against 2 ms; and the same for the main thread
                          alone (the game and the driver's calls, without llvmpipe's rasterizer
                          threads)
  launch to the run       from the start of the process until the demo level named on the command
                          line is loaded and its first frame drawn (in the window), against 1 s
  launch to the lobby     from the start of the process until the lobby shows (the splash and the
                          loading screen before it; in the window), against 1.5 s

Each figure is the median of the runs. Needs the release tree's program and demo data, and Xvfb
(the window rows are skipped without it).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1280, 720
# The run's frames; the host's line covers the last 300, past the level's load.
WINDOW_FRAMES = 480
# Lines of the program's log that mark the moments measured.
RUN_SHOWN = "[GS_Loading] the scene 'demo.bmirel' is loaded"
# The lobby opens the level select over itself as it shows.
LOBBY_SHOWN = "[GS_LevelSelect] the level select opens over screen 3 (the lobby)"
FRAMES_RUN = re.compile(r"\[Host\] \d+ frames run")
WINDOW_LINE = re.compile(r"\[Host\] the window's last (\d+) frames: ([0-9.]+) ms apart, ([0-9.]+) ms of work each "
                         r"\(median; ([0-9.]+) ms of it showing")
REFRESH_LINE = re.compile(r"\[Host\] frames follow the display's refresh \((\d+) Hz")


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class Xvfb:
    """An X server of its own on a free display number, for the life of the measurement."""

    def __init__(self):
        self.process = None
        self.display = None
        if not shutil.which("Xvfb"):
            return
        for number in range(140, 200):
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
                continue
            self.process = subprocess.Popen(
                ["Xvfb", ":%d" % number, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and self.process.poll() is None:
                if os.path.exists("/tmp/.X11-unix/X%d" % number):
                    self.display = ":%d" % number
                    return
                time.sleep(0.05)
            self.close()

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.process = None


def main_thread_cpu(pid):
    """The CPU seconds of a process's main thread so far."""
    with open("/proc/%d/task/%d/stat" % (pid, pid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run_program(program, data, arguments, environment=None, stop_at=None):
    """Runs the program in a fresh documents folder; answers (the log's lines with the seconds since
    the start at which each arrived, the process's CPU seconds, the main thread's CPU seconds when
    the frames ended). stop_at: a line after which the program is ended (its time is kept)."""
    work = tempfile.mkdtemp(prefix="brevane-frames-")
    try:
        command = [program, "--data", data, "--documents", os.path.join(work, "docs"), "--caches",
                   os.path.join(work, "caches"), "--preferences", os.path.join(work, "prefs")] + arguments
        env = dict(os.environ)
        env.update(environment or {})
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, cwd=work)
        lines = []
        main_cpu = None
        for raw in process.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            lines.append((time.monotonic() - start, line))
            if FRAMES_RUN.search(line):
                main_cpu = main_thread_cpu(process.pid)
            if stop_at and stop_at in line:
                process.terminate()
                break
        process.stderr.close()
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = status
        return lines, usage.ru_utime + usage.ru_stime, main_cpu
    finally:
        shutil.rmtree(work, ignore_errors=True)


def first_time(lines, text):
    for seconds, line in lines:
        if text in line:
            return seconds
    return None


def median_or_error(values, what):
    values = [v for v in values if v is not None]
    if not values:
        raise RuntimeError("no %s in the program's log" % what)
    return statistics.median(values)


def measure(build, runs=3):
    """Rows of (item, row, ours, anchor, unit, goal, load before, load after); a failed row has None
    as ours and the reason as anchor."""
    # The program runs in a folder of its own: a build folder named relative to ours must not move.
    build = os.path.abspath(build)
    program = os.path.join(build, "sources", "source", "app", "brevane")
    data = os.path.join(build, "demo")
    rows = []

    # The headless frame's CPU: a long and a short run of the demo level, the difference per frame.
    before = load_average()
    try:
        short, long_ = 120, 480
        per_frame, main_per_frame = [], []
        for _ in range(runs):
            figures = []
            for frames in (short, long_):
                _, cpu, main_cpu = run_program(program, data, ["--headless", "--nosound", "--level", "demo.bmirel",
                                                               "--frames", str(frames), "--size", "640x360"])
                if main_cpu is None:
                    raise RuntimeError("the headless run did not end its frames")
                figures.append((cpu, main_cpu))
            per_frame.append((figures[1][0] - figures[0][0]) * 1000 / (long_ - short))
            main_per_frame.append((figures[1][1] - figures[0][1]) * 1000 / (long_ - short))
        after = load_average()
        rows.append((7, "headless frame CPU 640x360", statistics.median(per_frame), 2.0, "ms", 1.0, before, after))
        rows.append((7, "headless frame, main thread CPU", statistics.median(main_per_frame), 2.0, "ms", 1.0, before,
                     after))
    except (OSError, RuntimeError) as error:
        rows.append((7, "headless frame CPU 640x360", None, str(error), "", None, before, before))

    xvfb = Xvfb()
    if not xvfb.display:
        for row in ("window frame 1280x720 (Xvfb)", "launch to the run (window)", "launch to the lobby (window)"):
            rows.append((7, row, None, "no Xvfb", "", None, 0, 0))
        return rows
    window = {"DISPLAY": xvfb.display, "SDL_VIDEODRIVER": "x11", "SDL_AUDIODRIVER": "dummy"}
    try:
        # The window's frames, and the launch into the run, from the same runs.
        before = load_average()
        apart, work, show, refresh, launch = [], [], [], [], []
        for _ in range(runs):
            lines, _, _ = run_program(program, data, ["--level", "demo.bmirel", "--frames", str(WINDOW_FRAMES)],
                                      window)
            for _, line in lines:
                found = WINDOW_LINE.search(line)
                if found:
                    apart.append(float(found.group(2)))
                    work.append(float(found.group(3)))
                    show.append(float(found.group(4)))
                found = REFRESH_LINE.search(line)
                if found:
                    refresh.append(int(found.group(1)))
            launch.append(first_time(lines, RUN_SHOWN))
        after = load_average()
        try:
            interval = 1000.0 / median_or_error(refresh, "refresh rate")
            rows.append((7, "window frame 1280x720 (Xvfb)", median_or_error(apart, "window frame line"), interval, "ms",
                         1.02, before, after))
            rows.append((7, "  of it: the frame's work", median_or_error(work, "window frame line"), interval, "ms",
                         1.0, before, after))
            rows.append((7, "  of the work: showing it", median_or_error(show, "window frame line"), interval, "ms",
                         1.0, before, after))
        except RuntimeError as error:
            rows.append((7, "window frame 1280x720 (Xvfb)", None, str(error), "", None, before, after))
        try:
            rows.append((7, "launch to the run (window)", median_or_error(launch, "run shown") * 1000, 1000.0, "ms",
                         1.0, before, after))
        except RuntimeError as error:
            rows.append((7, "launch to the run (window)", None, str(error), "", None, before, after))

        before = load_average()
        lobby = []
        for _ in range(runs):
            lines, _, _ = run_program(program, data, [], window, stop_at=LOBBY_SHOWN)
            lobby.append(first_time(lines, LOBBY_SHOWN))
        try:
            rows.append((7, "launch to the lobby (window)", median_or_error(lobby, "lobby shown") * 1000, 1500.0, "ms",
                         1.0, before, load_average()))
        except RuntimeError as error:
            rows.append((7, "launch to the lobby (window)", None, str(error), "", None, before, load_average()))
    finally:
        xvfb.close()
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                                        "release"))
    parser.add_argument("--runs", type=int, default=3)
    arguments = parser.parse_args()
    print("%-2s %-34s %12s %12s %-2s %7s %6s %4s   %s" %
          ("#", "row", "ours", "anchor", "", "ratio", "goal", "met", "load 1 min before/after"))
    failures = 0
    for item, row, ours, anchor, unit, goal, before, after in measure(arguments.build, arguments.runs):
        if ours is None:
            print("%-2s %-34s failed: %s" % (item, row, anchor))
            failures += 1
            continue
        ratio = ours / anchor
        print("%-2s %-34s %12.4g %12.4g %-2s %7.2f %6.2f %4s   %5.1f/%-5.1f" %
              (item, row, ours, anchor, unit, ratio, goal, "yes" if ratio <= goal else "no", before, after))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
