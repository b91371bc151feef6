#!/usr/bin/env python3
"""Whole-program figures through a pseudo-terminal: vesk against dialog,
whiptail and a bare raw-mode echo loop, in one run.

    python3 bench/terminal_bench.py build/release/bin/vesk [--runs 20]

Each program runs on an 80 x 30 pty whose other end is this script. The script
keeps a tiny screen model (screen_model.py) of what an xterm would show and
answers the queries a plain xterm answers (device attributes without sixel,
device status, cursor position); nothing else is answered.

How a screen is known to be complete: one calibration run per program types the
keys one at a time and, after each, waits until the output has been quiet for a
while; the model's state then (every cell's character, the cursor position and
whether it is shown) is that step's settled screen. In the timed runs, a step
ends when the model first equals its settled screen; the time is when the chunk
that completed it was read, taken before the chunk is parsed. Bytes are all that
the program wrote from the key (or the start) until the next key.

Figures: start-up to the first complete screen; bytes of the first screen; bytes
and key-to-echo latency of each printable key typed into an answer; for vesk the
bytes of one whole design pass (menu selection to the menu again, cells for the
schematic since the answers say there is no sixel) and its time (the sum, over
its keys, of key to settled screen); resident and proportional memory (RSS and
PSS, from smaps_rollup) once the first screen is complete, PSS counting each
shared page as its share among the processes that map it; peak resident memory
from VmHWM just before the program is told to quit (ru_maxrss from os.wait4 would
also count this Python process, which the child was a copy of until its exec).
Medians over the runs; programs take turns within each round.
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screen_model import Screen  # noqa: E402

ROWS, COLS = 30, 80
CALIBRATION_QUIET_S = 0.3  # output this long quiet: the screen has settled
TRAILING_QUIET_S = 0.02  # after a match, wait this long for stray bytes
STEP_TIMEOUT_S = 3.0
PROMPT = "Input voltage (in volts)"

# A step: (keys to send, kind). Kinds: "start", "char" (a printable key typed
# into an answer), "pass" (part of vesk's design pass), "other". The keys after
# the last step end the program.
VESK_STEPS = [(b"", "start"), (b"\r", "other"), (b"1", "pass"), (b"\r", "pass")]
for answer in (b"12", b"5", b"1", b"10"):
    VESK_STEPS += [(bytes([k]), "char") for k in answer] + [(b"\r", "pass")]
VESK_STEPS += [(b"\r", "pass")]  # the component list back to the menu
INPUTBOX_STEPS = [(b"", "start"), (b"1", "char"), (b"2", "char"), (b".", "char"), (b"5", "char")]


def programs(args):
    floor = args.floor or os.path.join(os.path.dirname(os.path.abspath(args.vesk)), "..", "bench", "echo_floor")
    box = [PROMPT, "10", "50"]
    return [
        ("vesk", [os.path.abspath(args.vesk)], VESK_STEPS, b"3\r"),
        ("dialog", ["/usr/bin/dialog", "--inputbox"] + box, INPUTBOX_STEPS, b"\r"),
        ("whiptail", ["/usr/bin/whiptail", "--inputbox"] + box, INPUTBOX_STEPS, b"\r"),
        ("floor", [os.path.abspath(floor)], INPUTBOX_STEPS, b"\r"),
    ]


def child_env():
    env = {"TERM": "xterm", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"}
    if "HOME" in os.environ:
        env["HOME"] = os.environ["HOME"]
    return env


class Session:
    """One program on a fresh pty."""

    def __init__(self, argv):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        slave_name = os.ttyname(slave)
        self.screen = Screen(ROWS, COLS)
        self.ended = False
        actions = [
            # Opened after setsid, so the pty becomes the controlling terminal.
            (os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
        ]
        self.t0 = time.perf_counter()
        self.pid = os.posix_spawn(argv[0], argv, child_env(), file_actions=actions, setsid=True)
        os.close(slave)

    def send(self, keys):
        os.write(self.master, keys)
        return time.perf_counter()

    def _read(self, timeout):
        if self.ended or not select.select([self.master], [], [], timeout)[0]:
            return None, None
        try:
            data = os.read(self.master, 65536)
        except OSError:
            data = b""
        stamp = time.perf_counter()
        if not data:
            self.ended = True
            return None, None
        return data, stamp

    def step(self, target):
        """Reads until the screen equals target (None: until it settles).
        Returns (time of the match or None, bytes read)."""
        total = 0
        matched_at = None
        deadline = time.perf_counter() + STEP_TIMEOUT_S
        quiet = CALIBRATION_QUIET_S if target is None else TRAILING_QUIET_S
        while time.perf_counter() < deadline:
            wait = quiet if (target is None or matched_at is not None) else deadline - time.perf_counter()
            data, stamp = self._read(max(0.0, wait))
            if data is None:
                if target is None or matched_at is not None or self.ended:
                    break
                continue
            total += len(data)
            self.screen.feed(data)
            if self.screen.answers:
                os.write(self.master, bytes(self.screen.answers))
                self.screen.answers.clear()
            if target is not None and matched_at is None and self.screen.snapshot() == target:
                matched_at = stamp
        return matched_at, total

    def peak_rss_kib(self):
        """VmHWM: the high-water mark of the program's resident memory since its exec."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def memory_now_kib(self):
        """(RSS, PSS) of the program now, from /proc/PID/smaps_rollup."""
        found = {}
        with open(f"/proc/{self.pid}/smaps_rollup") as f:
            for line in f:
                name, _, rest = line.partition(":")
                if name in ("Rss", "Pss"):
                    found[name] = int(rest.split()[0])
        return found.get("Rss", 0), found.get("Pss", 0)

    def finish(self, quit_keys):
        """Ends the program; returns its peak resident memory in KiB, read just
        before the quit keys go out (see peak_rss_kib)."""
        peak = self.peak_rss_kib()
        try:
            os.write(self.master, quit_keys)
        except OSError:
            pass
        deadline = time.perf_counter() + 2.0
        while time.perf_counter() < deadline:
            pid, _, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                break
            self._read(0.01)
        else:
            os.kill(self.pid, signal.SIGTERM)
            _, _, usage = os.wait4(self.pid, 0)
        os.close(self.master)
        # ru_maxrss of a child spawned from this script also counts the memory
        # the child had before its exec (a copy of this Python process), so it
        # never reports less than this script's own size; VmHWM starts at exec.
        self.wait4_maxrss_kib = usage.ru_maxrss
        return peak


def calibrate(argv, steps, quit_keys):
    s = Session(argv)
    targets = []
    for keys, _ in steps:
        if keys:
            s.send(keys)
        s.step(None)
        targets.append(s.screen.snapshot())
    s.finish(quit_keys)
    return targets


def timed_run(argv, steps, quit_keys, targets):
    s = Session(argv)
    result = {"char_bytes": [], "char_ms": [], "pass_bytes": 0, "pass_ms": 0.0, "missed": 0}
    for (keys, kind), target in zip(steps, targets):
        sent = s.send(keys) if keys else s.t0
        matched_at, nbytes = s.step(target)
        if matched_at is None:
            result["missed"] += 1
            matched_at = time.perf_counter()
        ms = (matched_at - sent) * 1000.0
        if kind == "start":
            result["start_ms"], result["first_bytes"] = ms, nbytes
            result["first_rss_kib"], result["first_pss_kib"] = s.memory_now_kib()
        elif kind == "char":
            result["char_bytes"].append(nbytes)
            result["char_ms"].append(ms)
        if kind in ("pass", "char") and steps is VESK_STEPS:
            result["pass_bytes"] += nbytes
            result["pass_ms"] += ms
    result["rss_kib"] = s.finish(quit_keys)
    return result


def summarize(runs):
    med = statistics.median
    return {
        "start_ms": med(r["start_ms"] for r in runs),
        "first_bytes": med(r["first_bytes"] for r in runs),
        "char_bytes": med(b for r in runs for b in r["char_bytes"]),
        "char_bytes_max": max(b for r in runs for b in r["char_bytes"]),
        "echo_ms": med(m for r in runs for m in r["char_ms"]),
        "pass_bytes": med(r["pass_bytes"] for r in runs),
        "pass_ms": med(r["pass_ms"] for r in runs),
        "rss_mib": med(r["rss_kib"] for r in runs) / 1024.0,
        "first_rss_mib": med(r["first_rss_kib"] for r in runs) / 1024.0,
        "first_pss_mib": med(r["first_pss_kib"] for r in runs) / 1024.0,
        "missed": sum(r["missed"] for r in runs),
    }


def report(results, runs):
    floor, whip, dlg = results["floor"], results["whiptail"], results["dialog"]
    lines = [
        f"{runs} runs each, 80 x 30 pty, TERM=xterm; medians.",
        "",
        "| program | start-up ms | vs floor | vs whiptail | first screen bytes | bytes per key (max) "
        "| key-to-echo ms | design pass bytes | design pass ms | first screen RSS MiB | first screen PSS MiB "
        "| peak RSS MiB | vs dialog |",
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for name in ("vesk", "dialog", "whiptail", "floor"):
        r = results[name]
        lines.append(
            f"| {name} | {r['start_ms']:.2f} | {r['start_ms'] / floor['start_ms']:.2f}x "
            f"| {r['start_ms'] / whip['start_ms']:.2f}x | {r['first_bytes']:.0f} "
            f"| {r['char_bytes']:.0f} ({r['char_bytes_max']}) | {r['echo_ms']:.3f} "
            f"| {r['pass_bytes']:.0f} | {r['pass_ms']:.2f} | {r['first_rss_mib']:.2f} | {r['first_pss_mib']:.2f} "
            f"| {r['rss_mib']:.2f} | {r['rss_mib'] / dlg['rss_mib']:.2f}x |"
            if name == "vesk"
            else f"| {name} | {r['start_ms']:.2f} | {r['start_ms'] / floor['start_ms']:.2f}x "
            f"| {r['start_ms'] / whip['start_ms']:.2f}x | {r['first_bytes']:.0f} "
            f"| {r['char_bytes']:.0f} ({r['char_bytes_max']}) | {r['echo_ms']:.3f} | - | - "
            f"| {r['first_rss_mib']:.2f} | {r['first_pss_mib']:.2f} "
            f"| {r['rss_mib']:.2f} | {r['rss_mib'] / dlg['rss_mib']:.2f}x |"
        )
    v = results["vesk"]
    goals = [
        ("start-up no slower than whiptail", v["start_ms"] <= whip["start_ms"]),
        (f"start-up within 1.5 ms of the floor ({v['start_ms'] - floor['start_ms']:+.2f} ms)",
         v["start_ms"] - floor["start_ms"] <= 1.5),
        (f"at most 4 bytes per key typed into an answer (max {v['char_bytes_max']})", v["char_bytes_max"] <= 4),
        ("RSS at the first screen no more than dialog's", v["first_rss_mib"] <= dlg["first_rss_mib"]),
        ("PSS at the first screen no more than dialog's", v["first_pss_mib"] <= dlg["first_pss_mib"]),
        ("peak RSS no more than dialog's", v["rss_mib"] <= dlg["rss_mib"]),
    ]
    lines.append("")
    lines += [f"- {'met' if ok else 'MISSED'}: {text}" for text, ok in goals]
    missed = {n: r["missed"] for n, r in results.items() if r["missed"]}
    if missed:
        lines.append(f"- steps that never reached their settled screen (timed out): {missed}")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("vesk", help="the vesk executable (e.g. build/release/bin/vesk)")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--floor", help="the echo floor (default: <vesk dir>/../bench/echo_floor)")
    args = ap.parse_args()
    progs = programs(args)
    for name, argv, _, _ in progs:
        if not os.access(argv[0], os.X_OK):
            sys.exit(f"terminal_bench: {name} not found at {argv[0]}")
    targets = {name: calibrate(argv, steps, q) for name, argv, steps, q in progs}
    runs = {name: [] for name, _, _, _ in progs}
    for i in range(args.runs):
        turn = progs[i % len(progs):] + progs[: i % len(progs)]
        for name, argv, steps, q in turn:
            runs[name].append(timed_run(argv, steps, q, targets[name]))
    print(report({n: summarize(r) for n, r in runs.items()}, args.runs))


if __name__ == "__main__":
    main()
