#!/usr/bin/env python3
"""What each scripts/deps.sh profile downloads on a fresh Debian 12, in apt's own figures.

A fresh system is taken to hold only the packages Debian marks required or
essential, apt and ca-certificates, and what those depend on (as a minimal
Debian 12 image does). Their entries are copied from this machine's dpkg status
into a status file of our own, and apt is asked, with that file as the system's
state and an empty download folder, which archives it would fetch. Nothing is
installed or downloaded; apt's package lists must be current (apt-get update).

  python3 bench/install_size.py [PROFILE...]      (default: run window web test)
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEPS = os.path.join(HERE, "..", "scripts", "deps.sh")
BASE = ["apt", "ca-certificates"]


def read_status(path="/var/lib/dpkg/status"):
    with open(path, encoding="utf-8") as f:
        stanzas = [s for s in f.read().split("\n\n") if s.strip()]
    by_name, provided_by = {}, {}
    for s in stanzas:
        name = re.search(r"^Package: (\S+)", s, re.M).group(1)
        by_name[name] = s
        provides = re.search(r"^Provides: (.*)$", s, re.M)
        for item in provides.group(1).split(",") if provides else []:
            provided_by.setdefault(item.split()[0].split(":")[0], name)
    return by_name, provided_by


def dependencies(stanza, by_name, provided_by):
    found = []
    for field in ("Depends", "Pre-Depends"):
        m = re.search(r"^%s: (.*)$" % field, stanza, re.M)
        for alternatives in m.group(1).split(",") if m else []:
            for alt in alternatives.split("|"):
                name = alt.split()[0].split(":")[0]
                if name in by_name or name in provided_by:
                    found.append(name if name in by_name else provided_by[name])
                    break
    return found


def fresh_status():
    by_name, provided_by = read_status()
    todo = [n for n, s in by_name.items()
            if re.search(r"^(Priority: required|Essential: yes)$", s, re.M)] + BASE
    seen = set()
    while todo:
        name = todo.pop()
        if name in seen or name not in by_name:
            continue
        seen.add(name)
        todo += dependencies(by_name[name], by_name, provided_by)
    return "\n\n".join(by_name[n] for n in sorted(seen)) + "\n\n", seen


def download(packages, status_file, archives, installed):
    out = subprocess.run(
        ["apt-get", "install", "-qq", "--print-uris", "--no-install-recommends",
         "-o", "Dir::State::status=" + status_file, "-o", "Dir::Cache::archives=" + archives]
        + packages, capture_output=True, text=True, check=True).stdout
    count, size = 0, 0
    for line in out.splitlines():
        if not line.startswith("'"):
            continue
        fields = line.split()
        # An upgrade of a package the fresh system already has (this machine's
        # copy may be older than the archive's) is not part of the profile.
        if fields[1].split("_")[0] in installed:
            continue
        count += 1
        size += int(fields[2])
    return count, size


def main():
    profiles = sys.argv[1:] or ["run", "window", "web", "test"]
    text, installed = fresh_status()
    with tempfile.TemporaryDirectory() as scratch:
        status_file = os.path.join(scratch, "status")
        with open(status_file, "w", encoding="utf-8") as f:
            f.write(text)
        archives = os.path.join(scratch, "archives")
        os.makedirs(os.path.join(archives, "partial"))
        print("fresh system: %d packages" % len(installed))
        print("| profile | packages to download | download, MB |")
        print("|---|---:|---:|")
        for profile in profiles:
            packages = subprocess.run(["bash", DEPS, "--list", profile], capture_output=True,
                                      text=True, check=True).stdout.split()
            count, size = download(packages, status_file, archives, installed)
            print("| %s | %d | %.1f |" % (profile, count, size / 1e6))


if __name__ == "__main__":
    main()
