#!/usr/bin/env python3
"""Every speed goal of the engine, the GUI, the game's managers, the online client and the program,
measured in one run against its anchor, with the machine's load beside each row.

  python3 bench/run_all.py [--build build/release] [--repetitions 7] [--only WORD] [--no-program]

Each benchmark pair runs in one process, its cases interleaved at random over the repetitions
(Google Benchmark's random interleaving); a row's figures are the medians. The ratio is our time
over the anchor's. A row with no goal compares against a floor that is not the same work: the
benchmark's own header says why no fair anchor exists, and the ratio is a figure only. The
program's rows (its window under Xvfb, its headless frame, its launch) come from
bench/program_frames.py. Needs the release tree's benchmarks (cmake --build --preset release).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

# (item, row, benchmark executable, our case, the anchor's case, time field, goal)
# The time field is "real_time" (wall) or "cpu_time" (the process's CPU where the case measures it,
# else the main thread's). A goal of None marks a floor (see the benchmark's header).
ROWS = [
    (1, "service GETs (wall)", "service_client_bench", "BM_ServiceClient", "BM_PlainCurl", "real_time", 1.1),
    (1, "service GETs (CPU)", "service_client_bench", "BM_ServiceClient", "BM_PlainCurl", "cpu_time", 1.1),
    (1, "leaderboard requests (wall)", "leaderboard_bench", "BM_LeaderboardFrontEnd", "BM_PlainCurl", "real_time",
     1.1),
    (1, "leaderboard requests (CPU)", "leaderboard_bench", "BM_LeaderboardFrontEnd", "BM_PlainCurl", "cpu_time", 1.1),
    (1, "cloud storage round trips (wall)", "tavik_round_trip_bench", "BM_TavikRoundTrips", "BM_PlainCurlRoundTrips",
     "real_time", 1.1),
    (1, "cloud storage round trips (CPU)", "tavik_round_trip_bench", "BM_TavikRoundTrips", "BM_PlainCurlRoundTrips",
     "cpu_time", 1.1),
    (1, "asset cache read (wall)", "asset_cache_bench", "BM_CachedAssetThroughTheClient",
     "BM_PlainConditionalGetAndFileRead", "real_time", 1.1),
    (1, "asset cache read (CPU)", "asset_cache_bench", "BM_CachedAssetThroughTheClient",
     "BM_PlainConditionalGetAndFileRead", "cpu_time", 1.1),
    (1, "social members (wall)", "social_members_bench", "BM_MembersThroughTheHandler", "BM_MembersThroughPlainCurl",
     "real_time", 1.1),
    (1, "social members (CPU)", "social_members_bench", "BM_MembersThroughTheHandler", "BM_MembersThroughPlainCurl",
     "cpu_time", 1.1),
    (1, "user record (wall)", "user_record_bench", "BM_UserRecordThroughTheFrontEnd", "BM_UserRecordThroughPlainCurl",
     "real_time", 1.1),
    (1, "user record (CPU)", "user_record_bench", "BM_UserRecordThroughTheFrontEnd", "BM_UserRecordThroughPlainCurl",
     "cpu_time", 1.1),
    (2, "cached configuration", "config_store_bench", "BM_ReadCachedConfig", "BM_StoredBlobRapidJson", "real_time",
     1.1),
    (3, "labels frame", "label_bench", "Labels/UpdateAndDraw", "Labels/CachedQuads", "real_time", 1.1),
    (3, "box layout", "box_layout_bench", "BoxLayout/Widgets", "BoxLayout/PlainVectors", "real_time", 1.1),
    (3, "transform containers", "transform_bench", "Transform/Containers", "Transform/ByHand", "real_time", 1.1),
    (3, "scroll list", "scroll_bench", "Scroll/ListOf1000", "Scroll/Visible20", "real_time", 1.1),
    (4, "zip entry inflated at open", "zip_bench", "BM_ZipEntryInflatedAtOpen", "BM_ZlibUncompress", "real_time", 1.1),
    (4, "textures", "textures_bench", "BM_TextureManager", "BM_StbAndTexImage", "real_time", 1.0),
    (4, "scene path lookups", "scene_lookup_bench", "BM_ProjectFindEntity", "BM_UnorderedMapFind", "real_time", 1.0),
    (4, "record files (wall)", "record_files_bench", "BM_RecordDatabaseSaveLoad", "BM_PlainAtomicCipherWriteRead",
     "real_time", 1.1),
    (4, "record files (CPU)", "record_files_bench", "BM_RecordDatabaseSaveLoad", "BM_PlainAtomicCipherWriteRead",
     "cpu_time", 1.1),
    (4, "sound names", "pell_descriptor_bench", "DescriptorManagerResolve", "UnorderedMapLookup", "real_time", 1.0),
    (4, "data mounts", "game_mounts_bench", "OpenThroughTheMounts", "OpenWithHashedIndex", "real_time", 1.0),
    (4, "identity start", "identity_start_bench", "BM_IdentityStart", "BM_PlainFileReads", "real_time", 1.0),
    (5, "collectibles frame", "collectibles_bench", "Collectibles/Managers", "Collectibles/PlainLoop", "real_time",
     1.5),
    (5, "ability queue", "ability_queue_bench", "AbilityQueue/AbilitiesMgr", "AbilityQueue/DequeThenProcess",
     "real_time", 1.0),
    (5, "online jobs", "online_jobs_bench", "BM_JobManagerWaiting", "BM_PlainFunctionCalls", "real_time", 1.1),
    (5, "level update", "level_update_bench", "LevelUpdate/Level", "LevelUpdate/PlainVector", "real_time", 1.1),
    (5, "breakables", "breakables_bench", "Breakables/Entities", "Breakables/DirectBodies", "real_time", 1.1),
    (5, "script API cheapest call", "script_api_bench", "ScriptApi/GetWaitTime", "ScriptApi/ArgAndAnswer",
     "real_time", 1.1),
    (5, "save game", "save_game_bench", "SaveGameLibraryWriteAndRead", "PlainCipherFileRoundTrip", "real_time", 1.1),
    (6, "inbox store", "inbox_store_bench", "BM_InboxStoreSaveAndLoad", "BM_PlainSameSteps", "real_time", 1.1),
    (6, "tutorial frame", "tutorial_update_bench", "BM_ManagerUpdate", "BM_PlainTriggers", "real_time", 1.5),
    (6, "about page", "about_page_bench", "About/Page1000", "About/Joined1000", "real_time", 1.1),
    (6, "character update (floor)", "character_update_bench", "CharacterUpdate/Character", "CharacterUpdate/PlainGhost",
     "real_time", None),
    (6, "demo level (floor)", "demo_level_bench", "DemoLevel/Run3600Frames", "DemoLevel/WorldStepOnly", "real_time",
     None),
    (6, "moving containers (floor)", "moving_containers_bench", "MovingContainers/Level", "MovingContainers/PlainLoop",
     "real_time", None),
    (6, "chunk streaming", "chunk_streaming_bench", "ChunkStreaming/Streamer", "ChunkStreaming/HandInLevelFrames",
     "real_time", 1.0),
    (6, "chunk streaming (floor)", "chunk_streaming_bench", "ChunkStreaming/Streamer", "ChunkStreaming/PlainLoop",
     "real_time", None),
    (6, "online step (floor)", "online_step_bench", "BM_OnlineStep", "BM_PlainFiveCalls", "real_time", None),
    (6, "auth token (floor)", "auth_token_bench", "BM_AuthorizeFromTheStore", "BM_MapUnderMutex", "real_time", None),
    (6, "screen visits (floor)", "screen_visits_bench", "BM_ScreenChangesThroughTheHub/100000",
     "BM_SameRowsThroughAddEvent/100000", "real_time", None),
]


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def run_pair(executable, cases, repetitions):
    """Medians of each case's real and CPU time (in the case's unit) over interleaved repetitions."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        # The cases by name; a case's options (iterations, real or process time) follow its name.
        pattern = "^(" + "|".join(cases) + ")(/|$)"
        command = [
            executable, "--benchmark_filter=" + pattern, "--benchmark_repetitions=%d" % repetitions,
            "--benchmark_enable_random_interleaving=true", "--benchmark_out=" + out.name,
            "--benchmark_out_format=json", "--benchmark_format=console"
        ]
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (executable, done.returncode, done.stderr[-400:]))
        report = json.load(open(out.name))
    figures = {}
    for case in cases:
        runs = [b for b in report["benchmarks"] if b.get("run_type") == "iteration" and b["run_name"].split("/")[:case.count("/") + 1] == case.split("/")]
        if not runs:
            raise RuntimeError("%s has no case %s" % (executable, case))
        if any(b.get("error_occurred") for b in runs):
            raise RuntimeError("%s: %s reported an error: %s" % (executable, case, runs[0].get("error_message")))
        figures[case] = {
            "real_time": statistics.median(b["real_time"] for b in runs),
            "cpu_time": statistics.median(b["cpu_time"] for b in runs),
            "unit": runs[0]["time_unit"],
        }
    return figures


def print_row(item, row, ours, anchor, unit, goal, load_before, load_after):
    ratio = ours / anchor if anchor > 0 else float("inf")
    if goal is None:
        goal_text, met = "floor", "-"
    else:
        goal_text, met = "%.1f" % goal, "yes" if ratio <= goal else "no"
    print("%-2s %-34s %12.4g %12.4g %-2s %7.2f %6s %4s   %5.1f/%-5.1f" %
          (item, row, ours, anchor, unit, ratio, goal_text, met, load_before, load_after),
          flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build",
                                                        "release"))
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--only", default="", help="rows whose name contains this word")
    parser.add_argument("--no-program", action="store_true", help="skip the program's rows (item 7)")
    arguments = parser.parse_args()
    bench_dir = os.path.join(arguments.build, "bench")

    print("%-2s %-34s %12s %12s %-2s %7s %6s %4s   %s" %
          ("#", "row", "ours", "anchor", "", "ratio", "goal", "met", "load 1 min before/after"))
    figures_of = {}
    failures = 0
    for item, row, executable, ours, anchor, field, goal in ROWS:
        if arguments.only and arguments.only not in row:
            continue
        key = (executable, ours, anchor)
        try:
            if key not in figures_of:
                before = load_average()
                figures = run_pair(os.path.join(bench_dir, executable), [ours, anchor], arguments.repetitions)
                figures_of[key] = (figures, before, load_average())
            figures, before, after = figures_of[key]
        except (OSError, RuntimeError) as error:
            print("%-2s %-34s failed: %s" % (item, row, error), flush=True)
            failures += 1
            continue
        print_row(item, row, figures[ours][field], figures[anchor][field], figures[ours]["unit"], goal, before, after)

    if not arguments.no_program and (not arguments.only or arguments.only in "program window launch lobby"):
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import program_frames
        for item, row, ours, anchor, unit, goal, before, after in program_frames.measure(arguments.build):
            if ours is None:
                print("%-2s %-34s failed: %s" % (item, row, anchor), flush=True)
                failures += 1
                continue
            print_row(item, row, ours, anchor, unit, goal, before, after)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
