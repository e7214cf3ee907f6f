#!/usr/bin/env python3
"""Whole-program figures on a real X server (Xvfb, no window manager):
how long a program takes from its start until it is idle, the processor
time it used until then and its resident memory at that moment.

  bench/program_idle.py filer  [--rounds N] [--bin DIR] [--other-bin DIR] [--no-nsxiv]
  bench/program_idle.py viewer [--rounds N] [--bin DIR] [--other-bin DIR] [--bare PROGRAM]

filer:  kovafile on a folder of 300 MAG pictures (copies of the corpus's
        MAG pictures) in a window of 20 x 15 cells, so that all 300 are
        shown; when nsxiv is installed also nsxiv in thumbnail mode on PNG
        copies of the same pictures (made with kovaconv) in a window of the
        same size, its thumbnail cache emptied before every run.
viewer: kova on a folder holding one picture (samples/landscape.mag), so
        nothing is decoded in advance after it is shown; with --bare also
        PROGRAM (kova_bare_qt_picture: a bare Qt 6 window showing the same
        picture as PNG) on the PNG copy, once bare and once with the text
        the viewer's window shows (--text: a menu bar and a status line).

--other-bin adds the same program from another build (a build of the
code before a change, say), shown with a ' after its name.

A program is idle when none of its threads has run for --quiet ms (500 by
default); the time to idle is from the fork to the last moment any of its
threads ran (from /proc/PID/task/*/schedstat, sampled every millisecond),
so it includes the first paint and whatever the start does after it. The
programs run one after another in a new random order each round, pinned
to the processors --cpus names (taskset). Medians and ranges are printed
with the load average before and after. Only the processes this script
starts are stopped (by their process id).
"""
import argparse
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(os.path.dirname(ROOT), "shared", "corpus")
CELL_W, CELL_H = 137, 121
COLUMNS, ROWS = 20, 15
SCREEN = "3000x2000x24"


def runtime_ns(pid):
    """The processor time all threads of pid have used, in nanoseconds."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    except OSError:
        return None
    return total


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure(argv, env, cpus, quiet_ms, shot=None, limit_s=20.0):
    """Runs argv until it is idle: (seconds to idle, cpu seconds, MB). With
    shot, a picture of the screen is saved there (kovashot) once idle."""
    start = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", cpus] + argv, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    last_value, last_change = 0, start
    while True:
        time.sleep(0.001)
        now = time.monotonic()
        value = runtime_ns(proc.pid)
        if value is None or proc.poll() is not None:
            raise RuntimeError(f"{argv[0]} ended early")
        if value != last_value:
            last_value, last_change = value, now
        elif now - last_change >= quiet_ms / 1000.0:
            break
        if now - start > limit_s:
            break
    rss = resident_kb(proc.pid) / 1024.0
    if shot:
        subprocess.run([shot[0], shot[1]], env=env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.kill(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait()
    return last_change - start, last_value / 1e9, rss


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def start_x(display):
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
            return xvfb
        time.sleep(0.05)
    xvfb.terminate()
    raise RuntimeError("Xvfb did not start")


def convert_png(kovaconv, source, target):
    subprocess.run([kovaconv, source, target], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def filer_programs(args, work, env):
    pictures = sorted(n for n in os.listdir(CORPUS) if n.endswith(".mag"))
    folder = os.path.join(work, "pictures")
    os.makedirs(folder)
    pngs = os.path.join(work, "png")
    os.makedirs(pngs)
    kovaconv = os.path.join(args.bin, "kovaconv")
    for i in range(COLUMNS * ROWS):
        name = pictures[i % len(pictures)]
        shutil.copy(os.path.join(CORPUS, name), os.path.join(folder, f"p{i:03d}.mag"))
    for name in pictures:
        convert_png(kovaconv, os.path.join(CORPUS, name), os.path.join(work, name + ".png"))
    for i in range(COLUMNS * ROWS):
        shutil.copy(os.path.join(work, pictures[i % len(pictures)] + ".png"),
                    os.path.join(pngs, f"p{i:03d}.png"))
    ini = os.path.join(work, "kova.ini")
    with open(ini, "w") as f:
        f.write("[KovaFiler]\n")
        f.write(f"DecKovaPath={os.path.join(args.bin, 'deckova.so')}\n")
        f.write("AttrX=0\nAttrY=0\n")
        f.write(f"AttrW={COLUMNS * CELL_W}\nAttrH={ROWS * CELL_H}\n")
        f.write("BackRead=0\n")
    kova_env = dict(env, KOVA_INI=ini)
    programs = {"kovafile": ([os.path.join(args.bin, "kovafile"), os.path.join(folder, "p000.mag")],
                             kova_env, None)}
    if args.other_bin:
        programs["kovafile'"] = ([os.path.join(args.other_bin, "kovafile"),
                                  os.path.join(folder, "p000.mag")], kova_env, None)
    if args.nsxiv:
        cache = os.path.join(work, "cache")
        files = [os.path.join(pngs, n) for n in sorted(os.listdir(pngs))]
        geometry = f"{COLUMNS * CELL_W}x{ROWS * CELL_H}+0+0"
        programs["nsxiv"] = (["nsxiv", "-t", "-g", geometry] + files,
                             dict(env, XDG_CACHE_HOME=cache), cache)
    return programs


def viewer_programs(args, work, env):
    folder = os.path.join(work, "one")
    os.makedirs(folder)
    picture = os.path.join(folder, "landscape.mag")
    shutil.copy(os.path.join(ROOT, "samples", "landscape.mag"), picture)
    png = os.path.join(work, "landscape.png")
    convert_png(os.path.join(args.bin, "kovaconv"), picture, png)
    ini = os.path.join(work, "kova.ini")
    with open(ini, "w") as f:
        f.write("[Config]\nAttrX=0\nAttrY=0\n")
    programs = {"kova": ([os.path.join(args.bin, "kova"), picture], dict(env, KOVA_INI=ini), None)}
    if args.other_bin:
        programs["kova'"] = ([os.path.join(args.other_bin, "kova"), picture],
                             dict(env, KOVA_INI=ini), None)
    if args.bare:
        programs["bare Qt"] = ([args.bare, png], env, None)
        programs["bare+text"] = ([args.bare, "--text", png], env, None)
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("what", choices=["filer", "viewer"])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--other-bin", metavar="DIR",
                        help="also the programs of another build (named with a ')")
    parser.add_argument("--no-nsxiv", dest="nsxiv", action="store_false",
                        help="leave nsxiv out even when it is installed")
    parser.add_argument("--bare", help="the bare Qt picture window program")
    parser.add_argument("--cpus", default="2-5")
    parser.add_argument("--quiet", type=int, default=500, help="ms without running that count as idle")
    parser.add_argument("--shot", metavar="DIR",
                        help="save the screen of each program's first run there as PNG")
    parser.add_argument("--display", default=f":{random.randint(200, 900)}")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.nsxiv = args.nsxiv and shutil.which("nsxiv") is not None
    if args.other_bin:
        args.other_bin = os.path.abspath(args.other_bin)

    work = tempfile.mkdtemp(prefix="kova-idle-")
    xvfb = start_x(args.display)
    try:
        env = dict(os.environ, DISPLAY=args.display, QT_QPA_PLATFORM="xcb")
        env.pop("WAYLAND_DISPLAY", None)
        make = filer_programs if args.what == "filer" else viewer_programs
        programs = make(args, work, env)
        results = {name: [] for name in programs}
        before = load_average()
        for _ in range(args.rounds):
            order = list(programs)
            random.shuffle(order)
            for name in order:
                argv, program_env, cache = programs[name]
                if cache:
                    shutil.rmtree(cache, ignore_errors=True)
                runtime = os.path.join(work, "runtime")
                shutil.rmtree(runtime, ignore_errors=True)
                os.makedirs(runtime, mode=0o700)
                shot = None
                if args.shot and not results[name]:
                    shot = (os.path.join(args.bin, "kovashot"),
                            os.path.join(os.path.abspath(args.shot), name.replace(" ", "_") + ".png"))
                results[name].append(measure(argv, dict(program_env, XDG_RUNTIME_DIR=runtime),
                                             args.cpus, args.quiet, shot))
        after = load_average()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)

    print(f"{args.what}: {args.rounds} rounds, pinned to {args.cpus}, "
          f"load average {before} before, {after} after ({os.cpu_count()} processors)")
    print(f"{'program':<10} {'to idle ms':>22} {'cpu ms':>22} {'resident MB':>22}")
    for name, runs in results.items():
        cells = []
        for k, scale in ((0, 1000.0), (1, 1000.0), (2, 1.0)):
            values = [r[k] * scale for r in runs]
            cells.append(f"{statistics.median(values):7.1f} ({min(values):.1f}-{max(values):.1f})")
        print(f"{name:<10} {cells[0]:>22} {cells[1]:>22} {cells[2]:>22}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
