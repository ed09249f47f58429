#!/usr/bin/env python3
"""Times `treelist 1` against GNU find printing the same fields, on a generated
tree of about 100,000 files in about 5,000 directories; then against a
one-pass walk that writes the same records (`walk_stick.cpp`, its listing
compared byte for byte with treelist's) on that tree and on one directory of
128,000 subdirectories; and shows that the lister's peak memory follows the
depth of the tree, not its size or width.

Usage: bench/treelist.py [path/to/treelist] [--rounds N] [--work DIR]
The tree is made once under the work directory (default: a fresh temporary
directory) and removed afterwards unless --keep is given.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

TARGET_RATIO = 0.6
# treelist against the one-pass stick: on the ordinary tree, and on the wide directory.
TARGET_STICK_TREE = 1.0
TARGET_STICK_WIDE = 1.2
WIDE = 128_000


def make_tree(root, top, middle, leaves, files_per_leaf):
    """top x middle x leaves directories, files in every one of them; sizes
    and dates spread so that records differ."""
    count_files = 0
    count_dirs = 0
    stamp = 708825600  # 18 June 1992
    for a in range(top):
        for b in range(middle):
            for c in range(leaves):
                path = os.path.join(root, f"proj{a:02d}", f"mod{b:02d}.dir", f"part{c:02d}")
                os.makedirs(path, exist_ok=True)
                for f in range(files_per_leaf):
                    name = os.path.join(path, f"file{f:03d}.{('txt', 'db', 'sc', 'tar.gz', '')[f % 5]}".rstrip("."))
                    with open(name, "wb") as out:
                        out.write(b"x" * ((a * 131 + b * 17 + c * 7 + f) % 4000))
                    os.utime(name, (stamp + f * 86400 * 97, stamp + f * 86400 * 97))
                    count_files += 1
    for dirpath, dirnames, _ in os.walk(root):
        count_dirs += len(dirnames)
    return count_files, count_dirs


def make_chain(root, depth, name="level"):
    """One directory below the other, `depth` deep, one file at the bottom."""
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        os.mkdir(name, dir_fd=fd)
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = inner
    os.close(os.open("bottom.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
    os.close(fd)


def make_wide(root, width):
    """One directory of `width` subdirectories, one small file in each."""
    stamp = 708825600
    for i in range(width):
        path = os.path.join(root, f"sub{i:06d}")
        os.mkdir(path)
        name = os.path.join(path, "f.txt")
        with open(name, "wb") as out:
            out.write(b"x" * (i % 100))
        os.utime(name, (stamp, stamp))


def paired(rounds, first, second):
    """Medians of each command's wall time and of the ratio first/second,
    over alternating pairs (the one that goes first alternates)."""
    a_times, b_times, ratios = [], [], []
    for i in range(rounds):
        if i % 2 == 0:
            a = run_timed(first)
            b = run_timed(second)
        else:
            b = run_timed(second)
            a = run_timed(first)
        a_times.append(a)
        b_times.append(b)
        ratios.append(a / b)
    return statistics.median(a_times), statistics.median(b_times), statistics.median(ratios)


def against_stick(label, treelist, stick, tree, work, rounds, target):
    """treelist 1 against the stick on `tree`, after checking that both list
    the same bytes."""
    listing = os.path.join(work, "listing.csv")
    sticks = os.path.join(work, "stick.csv")
    ours = [treelist, "1", listing, tree]
    theirs = [stick, sticks, tree + "/"]
    for _ in range(2):
        run_timed(ours)
        run_timed(theirs)
    with open(listing, "rb") as a, open(sticks, "rb") as b:
        if a.read() != b.read():
            sys.exit(f"{label}: the stick's listing differs from treelist's")
    t_ours, t_stick, ratio = paired(rounds, ours, theirs)
    verdict = "meets" if ratio <= target else "MISSES"
    print(f"{label}: treelist {t_ours * 1000:.1f} ms, stick {t_stick * 1000:.1f} ms (medians);"
          f" ratio median of {rounds} pairs {ratio:.3f} ({verdict} the target {target})")


def peak_kib(argv):
    """Peak resident kilobytes of one run, as GNU time reports it (a child of
    this interpreter would inherit the interpreter's own peak)."""
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=True)
    return int(result.stderr.decode().strip().splitlines()[-1])


def run_timed(argv, stdout_path=None):
    """Wall seconds of one child process."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=out, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if stdout_path:
        out.close()
    if child.returncode != 0:
        sys.exit(f"{argv[0]} failed with exit code {child.returncode}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("treelist", nargs="?", default="build/bin/treelist")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    treelist = os.path.abspath(args.treelist)
    work = args.work or tempfile.mkdtemp(prefix="treelist_bench_")
    os.makedirs(work, exist_ok=True)
    tree = os.path.join(work, "tree")
    # Both programs run in the caller's environment: with TZ unset, as on most
    # machines, the C library looks at /etc/localtime again for every date
    # that find converts, which is the second stat of each file.
    print(f"TZ: {os.environ.get('TZ', 'unset')}")

    try:
        if not os.path.isdir(tree):
            print("generating the tree ...", flush=True)
            os.makedirs(tree)
            files, dirs = make_tree(tree, 20, 15, 16, 20)
        else:
            files = sum(len(f) for _, _, f in os.walk(tree))
            dirs = sum(len(d) for _, d, _ in os.walk(tree))
        print(f"tree: {files} files in {dirs} directories")

        listing = os.path.join(work, "listing.csv")
        found = os.path.join(work, "found.txt")
        ours = [treelist, "1", listing, tree]
        theirs = ["find", tree, "-type", "f", "-printf", "%h,%f,%s,%TD\n"]

        # Warm the cache, and check that both see every file.
        for _ in range(2):
            run_timed(ours)
            run_timed(theirs, found)
        with open(listing, "rb") as f:
            records = f.read().count(b"\r\n")
        with open(found, "rb") as f:
            lines = f.read().count(b"\n")
        print(f"records: treelist {records}, find {lines}")

        ours_times, theirs_times, ratios = [], [], []
        for _ in range(args.rounds):
            t_ours = run_timed(ours)
            t_theirs = run_timed(theirs, found)
            ours_times.append(t_ours)
            theirs_times.append(t_theirs)
            ratios.append(t_ours / t_theirs)
        print(f"treelist 1 : median {statistics.median(ours_times) * 1000:8.1f} ms"
              f"  (min {min(ours_times) * 1000:.1f}, max {max(ours_times) * 1000:.1f})")
        print(f"find       : median {statistics.median(theirs_times) * 1000:8.1f} ms"
              f"  (min {min(theirs_times) * 1000:.1f}, max {max(theirs_times) * 1000:.1f})")
        ratio = statistics.median(ratios)
        verdict = "meets" if ratio <= TARGET_RATIO else "MISSES"
        print(f"ratio treelist/find, median of {args.rounds} pairs: {ratio:.3f} ({verdict} the target {TARGET_RATIO})")

        stick = os.path.join(work, "walk_stick")
        subprocess.run(["c++", "-O2", "-std=c++20", "-o", stick,
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "walk_stick.cpp")], check=True)
        against_stick("ordinary tree", treelist, stick, tree, work, args.rounds, TARGET_STICK_TREE)
        wide = os.path.join(work, "wide")
        if not os.path.isdir(wide):
            print(f"generating {WIDE} subdirectories ...", flush=True)
            os.makedirs(wide)
            make_wide(wide, WIDE)
        against_stick(f"{WIDE} subdirectories", treelist, stick, wide, work, args.rounds, TARGET_STICK_WIDE)

        # Peak memory: a small tree of the same depth, the big one, and chains
        # of growing depth. Only the depth may move it.
        small = os.path.join(work, "small")
        if not os.path.isdir(small):
            os.makedirs(small)
            make_tree(small, 2, 2, 2, 5)
        print("peak resident memory of treelist 1:")
        for label, path in [("small tree (3 levels, 40 files)", small), (f"big tree (3 levels, {files} files)", tree),
                            (f"{WIDE} subdirectories of one directory", wide)]:
            peak = peak_kib([treelist, "1", listing, path])
            print(f"  {label:40s} {peak:7d} KiB")
        # Chains of one-letter names, the deepest as deep as the path limit
        # lets the file at the bottom go; the last run also under the limits
        # that a deep walk must live with (1024 descriptors, 64 MiB of
        # address space).
        for depth in (100, 1000, 2000):
            chain = os.path.join(work, f"chain{depth}")
            depth = min(depth, (4095 - len(chain) - len("/bottom.txt")) // 2)
            if not os.path.isdir(chain):
                os.makedirs(chain)
                make_chain(chain, depth, "d")
            peak = peak_kib([treelist, "1", listing, chain])
            print(f"  {'chain of ' + str(depth) + ' levels, 1 file':40s} {peak:7d} KiB")
        limited = subprocess.run(["sh", "-c", 'ulimit -n 1024 && ulimit -v 65536 && exec "$@"', "sh", treelist, "1", listing,
                                  chain], stderr=subprocess.PIPE, check=False)
        print(f"  the deepest chain under ulimit -n 1024 -v 65536: exit {limited.returncode}"
              f" {limited.stderr.decode().strip()}")
    finally:
        if not args.keep and not args.work:
            # The chains are deeper than a recursive remove in Python can go.
            subprocess.run(["rm", "-rf", work], check=False)


if __name__ == "__main__":
    main()
