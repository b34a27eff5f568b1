#!/usr/bin/python3
"""Times Harbell's engine driver against the usual tools on the same data and
prints one table of medians and ratios. Standard library only.

Everything is written below one work folder outside the source tree, which is
removed at the end unless --keep is given. Each timed command runs under
/usr/bin/time -v for its peak resident set size; preparation and correctness
checks happen outside the timed region.
"""
import argparse
import filecmp
import importlib.machinery
import importlib.util
import json
import os
import platform
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MiB = 1 << 20
ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))


def default_corpus_tool():
    """shared/bench/make-corpus beside the clone, or beside a folder above it (for a worktree)."""
    folder = ROOT
    while os.path.dirname(folder) != folder:
        tool = os.path.join(os.path.dirname(folder), "shared", "bench", "make-corpus")
        if os.path.isfile(tool):
            return tool
        folder = os.path.dirname(folder)
    return os.path.join(os.path.dirname(ROOT), "shared", "bench", "make-corpus")


DEFAULT_CORPUS_TOOL = os.path.realpath(default_corpus_tool())
TIME = "/usr/bin/time"
PASSWORD = "bench-password"       # throwaway: protects benchmark data only
HMAC_KEY = "bench-hmac-key"
MEMORY_LIMIT = 128 * MiB
MEMORY_SCALE = 4.0                # the memory target is defined at this corpus scale
GROUPS = ("full", "restore", "test", "diff", "chain", "crypt", "patch", "mirror", "peers")


class Unavailable(Exception):
    """A side of a row that cannot be measured; the text says why."""


def log(msg):
    print(f"[bench] {msg}", file=sys.stderr, flush=True)


def short(text, limit=70):
    text = " ".join(str(text).split())
    return text if len(text) <= limit else text[: limit - 1] + "…"


# ---------------------------------------------------------------- processes

class Outcome:
    def __init__(self, seconds, rss, rc, stdout, stderr, own=None):
        self.seconds, self.rss, self.rc = seconds, rss, rc
        self.stdout, self.stderr = stdout, stderr
        self.own = own  # start → the driver's "Completion Status" line: the run without its task log


# The driver's progress line after which only the task log, its records and the exit follow.
OWN_END = b"Completion Status"


class Runner:
    def __init__(self, scratch, timeout):
        self.scratch, self.timeout = scratch, timeout
        self.count = 0

    def run(self, argv, cwd=None, env=None):
        """Runs argv under /usr/bin/time -v; returns wall seconds and peak RSS in bytes."""
        self.count += 1
        tfile = os.path.join(self.scratch, f"time.{self.count}")
        ofile = os.path.join(self.scratch, f"out.{self.count}")
        efile = os.path.join(self.scratch, f"err.{self.count}")
        full_env = dict(os.environ, LC_ALL="C.UTF-8")
        if env:
            full_env.update(env)
        own = []
        with open(ofile, "wb") as out, open(efile, "wb") as err:
            start = time.perf_counter()
            proc = subprocess.Popen([TIME, "-v", "-o", tfile, *argv], cwd=cwd, env=full_env,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.PIPE,
                                    start_new_session=True)

            # Progress lines are stamped as they arrive: the first "Completion Status" ends
            # the run's own work.
            def copy_errors():
                for line in proc.stderr:
                    if not own and OWN_END in line:
                        own.append(time.perf_counter() - start)
                    err.write(line)

            reader = threading.Thread(target=copy_errors, daemon=True)
            reader.start()
            # A blocking wait: Popen.wait(timeout=...) polls in steps of up to 50 ms,
            # which would round every time up by as much. A timer kills a hung run.
            expired = threading.Event()

            def kill_hung():
                expired.set()
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except OSError:
                    pass

            timer = threading.Timer(self.timeout, kill_hung)
            timer.daemon = True
            timer.start()
            try:
                rc = proc.wait()
            except BaseException:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                raise
            finally:
                timer.cancel()
            seconds = time.perf_counter() - start
            reader.join()
            proc.stderr.close()
            if expired.is_set():
                raise Unavailable(f"timed out after {self.timeout:.0f} s")
        rss = 0
        try:
            with open(tfile, errors="replace") as f:
                m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
                rss = int(m.group(1)) * 1024 if m else 0
        except OSError:
            pass
        with open(ofile, "rb") as f:
            stdout = f.read()[-65536:].decode(errors="replace")
        with open(efile, "rb") as f:
            stderr = f.read()[-8192:].decode(errors="replace")
        for p in (tfile, ofile, efile):
            os.unlink(p)
        return Outcome(seconds, rss, rc, stdout, stderr, own[0] if own else None)

    def peer(self, *commands, cwd=None, env=None):
        """Runs one or more commands as one measurement: summed time, largest RSS."""
        seconds, rss = 0.0, 0
        for argv in commands:
            if shutil.which(argv[0]) is None:
                raise Unavailable(f"peer missing: {argv[0]}")
            o = self.run(argv, cwd=cwd, env=env)
            if o.rc != 0:
                tail = (o.stderr.strip().splitlines() or [""])[-1]
                raise Unavailable(f"{os.path.basename(argv[0])} exit {o.rc}: {tail}")
            seconds += o.seconds
            rss = max(rss, o.rss)
        return seconds, rss


# The driver's runs since measure() last looked: it finds the timed one among them.
DRIVER_RUNS = []


class Driver:
    """The engine driver's command line; every failure becomes Unavailable."""

    def __init__(self, runner, path, level):
        self.runner, self.path, self.level = runner, path, level

    def available(self):
        return self.path and os.path.isfile(self.path) and os.access(self.path, os.X_OK)

    def call(self, *args):
        if not self.available():
            raise Unavailable("driver not built")
        o = self.runner.run([self.path, *args])
        DRIVER_RUNS.append(o)
        report = None
        for line in reversed(o.stdout.strip().splitlines()):
            line = line.strip()
            if line:
                try:
                    report = json.loads(line)
                except ValueError:
                    report = None
                break
        if not isinstance(report, dict):
            report = None
        if o.rc != 0 or report is None or report.get("status") != 0:
            if report and report.get("message"):
                reason = report["message"]
            else:
                lines = (o.stderr.strip() or o.stdout.strip()).splitlines()
                reason = lines[-1] if lines else ""
            status = f"status {report.get('status')}" if report else f"exit {o.rc}"
            raise Unavailable(f"{status}: {reason}" if reason else status)
        return o, report

    def backup(self, data, job, source, dest, kind, only_changes=False):
        # No second walk of the sources for "bytes_in": it is not the backup's work.
        args = ["backup", "--data", data, "--job", job, "--source", source, "--dest", dest,
                "--kind", kind, "--no-input-size"]
        if only_changes:
            args.append("--only-changes")
        if self.level is not None:
            args += ["--level", str(self.level)]
        o, report = self.call(*args)
        archive = report.get("archive") or ""
        if kind != "mirror" and not os.path.isfile(archive):
            raise Unavailable("no archive named in the driver's report")
        return o, archive

    def restore(self, data, job, archive, target):
        # No walk of the restored tree for "bytes_out": it is not the restore's work.
        return self.call("restore", "--data", data, "--job", job, "--archive", archive,
                         "--target", target, "--no-output-size")[0]

    def test(self, data, job, archive):
        return self.call("test", "--data", data, "--job", job, "--archive", archive)[0]

    def crypt(self, verb, src, dst):
        return self.call(verb, "--password", PASSWORD, src, dst)[0]


# ---------------------------------------------------------------- files

def fresh(path):
    if os.path.lexists(path):
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.unlink(path)
    os.makedirs(path)
    return path


def remove(*paths):
    for p in paths:
        if os.path.isdir(p) and not os.path.islink(p):
            shutil.rmtree(p, ignore_errors=True)
        elif os.path.lexists(p):
            os.unlink(p)


def copy_tree(src, dst):
    remove(dst)
    subprocess.run(["cp", "-a", src, dst], check=True)


def tree_size(path):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(path) for f in fs)


def same_tree(expected, actual):
    """True when diff finds no difference, ignoring the per-backup information file."""
    r = subprocess.run(["diff", "-r", "-q", "-x", ".harbellinfo", expected, actual],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return r.returncode == 0


def holds_tree(expected, actual):
    """True when every file below `expected` is in `actual` with the same bytes.

    For mirrors updated in place: they copy files (so folders left empty are not
    made) and keep files the source no longer has.
    """
    for d, _, fs in os.walk(expected):
        rel = os.path.relpath(d, expected)
        for f in fs:
            if rel == "." and f == ".harbellinfo":
                continue
            a = os.path.join(actual, rel, f)
            if not os.path.isfile(a) or not filecmp.cmp(os.path.join(d, f), a, shallow=False):
                return False
    return True


def check_restored(expected, target, what="restored tree"):
    candidates = [target]
    entries = os.listdir(target) if os.path.isdir(target) else []
    if len(entries) == 1 and os.path.isdir(os.path.join(target, entries[0])):
        candidates.append(os.path.join(target, entries[0]))
    if not any(same_tree(expected, c) for c in candidates):
        raise Unavailable(f"{what} differs from its source")


def same_file(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


class Snapshot:
    """Saves folders once and puts them back before each timed run."""

    def __init__(self, store, *paths):
        self.pairs = [(p, os.path.join(store, f"snap{i}")) for i, p in enumerate(paths)]
        fresh(store)
        for live, saved in self.pairs:
            copy_tree(live, saved)

    def restore(self):
        for live, saved in self.pairs:
            copy_tree(saved, live)


def load_corpus_module(tool):
    loader = importlib.machinery.SourceFileLoader("make_corpus", tool)
    spec = importlib.util.spec_from_loader("make_corpus", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def make_big_file(path, size, tool):
    """Half incompressible bytes, half word text; the same bytes on every machine."""
    r = random.Random(20261217)
    lines = load_corpus_module(tool).text_block(r, 4 * MiB).splitlines(keepends=True)
    half = size // 2
    with open(path, "wb") as f:
        left = half
        while left > 0:
            n = min(left, 16 * MiB)
            f.write(r.randbytes(n))
            left -= n
        left = size - half
        while left > 0:
            chunk = b"".join(r.choices(lines, k=40000))[: min(left, 16 * MiB)]
            f.write(chunk)
            left -= len(chunk)


# ---------------------------------------------------------------- measurement

class Side:
    """One column of a row: timed runs, or the reason there are none."""

    def __init__(self, name):
        self.name = name
        self.times, self.rss = [], []
        self.log_shares = []  # per timed driver run: the part after its own work (the task log)
        self.size = None
        self.reason = None

    @property
    def ok(self):
        return self.reason is None and bool(self.times)

    def fail(self, reason):
        if self.reason is None:
            self.reason = short(reason)

    def median(self):
        return statistics.median(self.times)

    def peak(self):
        return max(self.rss) if self.rss else 0

    def cell(self):
        if not self.ok:
            return f"n/a ({self.reason or 'not run'})"
        lo, hi = (fmt_s(x).removesuffix(" s") for x in (min(self.times), max(self.times)))
        return f"{fmt_s(self.median())} ({lo}–{hi})"


def fmt_s(s):
    return f"{s:.2f} s" if s < 100 else f"{s:.0f} s"


def fmt_size(n):
    if n is None:
        return "–"
    return f"{n / MiB:.1f} MiB" if n >= MiB else f"{n / 1024:.1f} KiB"


def measure(runs, sides):
    """Runs each side once per round, alternating who goes first.

    sides: list of (Side, callable); a callable returns (seconds, rss[, size]) and
    raises Unavailable. A side that fails once is not run again.
    """
    for i in range(runs):
        order = sides if i % 2 == 0 else list(reversed(sides))
        for side, fn in order:
            if side.reason is not None:
                continue
            log(f"  {side.name}: run {i + 1}/{runs}")
            DRIVER_RUNS.clear()
            try:
                result = fn(i)
            except Unavailable as e:
                side.fail(e)
                continue
            timed = next((o for o in DRIVER_RUNS if o.seconds == result[0]), None)
            if timed is not None and timed.own is not None and timed.seconds > 0:
                side.log_shares.append((timed.seconds - timed.own) / timed.seconds)
            side.times.append(result[0])
            side.rss.append(result[1])
            log(f"  {side.name}: run {i + 1}/{runs}: {result[0]:.3f} s, {result[1] / MiB:.1f} MiB")
            if len(result) > 2 and result[2] is not None:
                side.size = result[2]


class Row:
    def __init__(self, op, harbell, peer, target="–", judge=None, sizes=True, peer_is_harbell=False):
        self.op, self.harbell, self.peer = op, harbell, peer
        self.target, self.judge, self.sizes = target, judge, sizes
        self.peer_is_harbell = peer_is_harbell

    def ratio(self):
        if self.harbell.ok and self.peer.ok and self.peer.median() > 0:
            return self.harbell.median() / self.peer.median()
        return None

    def verdict(self, scale):
        parts = []
        if self.judge and self.target != "–":
            r = self.ratio()
            if r is None:
                parts.append("not measured")
            else:
                parts.append(self.judge(self, r))
        if scale >= MEMORY_SCALE and self.harbell.ok:
            parts.append("memory met" if self.harbell.peak() <= MEMORY_LIMIT else "memory MISSED")
        return "; ".join(parts) if parts else "–"


def met(ok, detail=""):
    text = "met" if ok else "MISSED"
    return f"{text} ({detail})" if detail else text


# ---------------------------------------------------------------- the suite

class Suite:
    def __init__(self, args, work, scale, runner, driver, many=None):
        self.args, self.work, self.scale, self.many = args, work, scale, many
        self.runner, self.driver = runner, driver
        self.level = args.level if args.level is not None else 5
        self.rows = []
        self.corpus = os.path.join(work, "corpus")
        self.full_archive = None          # Harbell's full backup, for the restore and test rows
        self.full_data = None
        self.peer_zip = None
        self.full_backup = None           # Side of the full backup, for the differential row
        self.full_restore = None          # Side of the full restore, for the chain row
        self.big = None

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def label(self):
        return f"{self.many} small files" if self.many else f"scale {self.scale:g}"

    def make_corpus(self):
        log(f"making the corpus: {self.label()}")
        size = ["--many-files", str(self.many)] if self.many else ["--scale", str(self.scale)]
        subprocess.run([sys.executable, self.args.corpus_tool, self.corpus, *size], check=True)

    def mutate(self, tree, seed):
        subprocess.run([sys.executable, self.args.corpus_tool, tree, "--mutate", str(seed)], check=True)

    def big_file(self):
        if self.big is None:
            self.big = self.path("big.bin")
            log(f"making a {self.args.big_mib} MiB file")
            make_big_file(self.big, self.args.big_mib * MiB, self.args.corpus_tool)
        return self.big

    def wanted(self, group):
        return group in self.args.only

    def run(self):
        self.make_corpus()
        self.corpus_bytes = tree_size(self.corpus)
        self.corpus_files = sum(len(fs) for _, _, fs in os.walk(self.corpus))
        steps = [("full", self.full), ("restore", self.restore), ("test", self.test),
                 ("diff", self.differential), ("chain", self.chain), ("crypt", self.crypt),
                 ("patch", self.patches), ("mirror", self.mirror), ("peers", self.backup_tools)]
        for group, step in steps:
            needed_by = {"full": {"restore", "test", "diff", "chain"}, "restore": {"chain"}}.get(group, set())
            if self.wanted(group) or self.args.only & needed_by:
                log(f"{group} ({self.label()})")
                step()
        return self.rows

    # -- full backup against zip and 7z
    def full(self):
        runs, level = self.args.runs, self.level
        h, z, s = Side("Harbell full backup"), Side("zip"), Side("7z")
        data, dest = self.path("full", "data"), self.path("full", "dest")
        zip_out, sz_out = self.path("full", "info-zip.zip"), self.path("full", "7z.zip")
        os.makedirs(self.path("full"), exist_ok=True)

        def harbell(i):
            fresh(data), fresh(dest)
            o, archive = self.driver.backup(data, "bench-full", self.corpus, dest, "full")
            self.full_archive, self.full_data = archive, data
            return o.seconds, o.rss, os.path.getsize(archive)

        def info_zip(i):
            remove(zip_out)
            t, rss = self.runner.peer(["zip", "-r", "-q", f"-{level}", zip_out, "."], cwd=self.corpus)
            return t, rss, os.path.getsize(zip_out)

        def seven(i):
            remove(sz_out)
            t, rss = self.runner.peer(["7z", "a", "-tzip", "-mmt", f"-mx={level}", "-bd", sz_out, "."],
                                      cwd=self.corpus)
            return t, rss, os.path.getsize(sz_out)

        measure(runs, [(h, harbell), (z, info_zip), (s, seven)])
        if not h.ok:
            self.full_archive = None
        if z.ok:
            self.peer_zip = zip_out
        remove(sz_out)
        self.full_backup = h

        def vs_zip(row, r):
            size_ok = row.harbell.size is not None and row.peer.size and row.harbell.size <= 1.02 * row.peer.size
            size = f"size {row.harbell.size / row.peer.size:.3f}×" if row.peer.size else "size ?"
            return met(r <= 1 / 6 and size_ok, f"time {r:.2f}×, {size}")

        self.rows.append(Row(f"full backup, level {level}", h, z, "≥ 6× faster (≤ 0.167×), size ≤ 1.02×", vs_zip))
        self.rows.append(Row(f"full backup, level {level}", h, s, "≥ 3.5× faster (≤ 0.286×)",
                             lambda row, r: met(r <= 1 / 3.5, f"{r:.2f}×")))

    # -- full restore against unzip
    def restore(self):
        h, u = Side("Harbell full restore"), Side("unzip")
        target_h, target_u = self.path("restore", "harbell"), self.path("restore", "unzip")
        checked = set()
        if self.full_archive is None:
            h.fail(f"no full backup: {self.full_backup.reason if self.full_backup else 'not run'}")
        if self.peer_zip is None:
            u.fail("no Info-ZIP archive")

        def harbell(i):
            fresh(target_h)
            o = self.driver.restore(self.full_data, "bench-full", self.full_archive, target_h)
            if "h" not in checked:
                check_restored(self.corpus, target_h)
                checked.add("h")
            return o.seconds, o.rss

        def unzip(i):
            fresh(target_u)
            t = self.runner.peer(["unzip", "-q", self.peer_zip, "-d", target_u])
            if "u" not in checked:
                check_restored(self.corpus, target_u, "unzipped tree")
                checked.add("u")
            return t

        measure(self.args.runs, [(h, harbell), (u, unzip)])
        remove(self.path("restore"))
        self.full_restore = h
        self.rows.append(Row("full restore", h, u, "≥ 3× faster (≤ 0.333×)",
                             lambda row, r: met(r <= 1 / 3, f"{r:.2f}×"), sizes=False))

    # -- archive test against unzip -t
    def test(self):
        h, u = Side("Harbell test"), Side("unzip -t")
        if self.full_archive is None:
            h.fail(f"no full backup: {self.full_backup.reason if self.full_backup else 'not run'}")
        if self.peer_zip is None:
            u.fail("no Info-ZIP archive")
        measure(self.args.runs, [
            (h, lambda i: (lambda o: (o.seconds, o.rss))(
                self.driver.test(self.full_data, "bench-full", self.full_archive))),
            (u, lambda i: self.runner.peer(["unzip", "-tq", self.peer_zip])),
        ])
        self.rows.append(Row("test", h, u, "≥ 6× faster (≤ 0.167×)", lambda row, r: met(r <= 1 / 6, f"{r:.2f}×"),
                             sizes=False))

    def own_full(self):
        """The full backup's timing as the differential's yardstick."""
        if self.full_backup is not None and self.full_backup.ok:
            return self.full_backup
        side = Side("Harbell full backup")
        side.fail(self.full_backup.reason if self.full_backup else "full backup not measured")
        return side

    # -- differential after one week of changes, against Harbell's own full
    def differential(self):
        h = Side("Harbell differential")
        base = self.path("diff")
        src, data, dest = os.path.join(base, "src"), os.path.join(base, "data"), os.path.join(base, "dest")
        os.makedirs(base, exist_ok=True)
        copy_tree(self.corpus, src)
        fresh(data), fresh(dest)
        try:
            self.driver.backup(data, "bench-diff", src, dest, "full")
            snap = Snapshot(os.path.join(base, "snap"), data, dest)
            self.mutate(src, self.args.mutate)
            last = {}

            def harbell(i):
                snap.restore()
                o, archive = self.driver.backup(data, "bench-diff", src, dest, "differential")
                if "checked" not in last:
                    target = fresh(os.path.join(base, "restored"))
                    self.driver.restore(data, "bench-diff", archive, target)
                    check_restored(src, target, "restored differential")
                    remove(target)
                    last["checked"] = True
                return o.seconds, o.rss, os.path.getsize(archive)

            measure(self.args.runs, [(h, harbell)])
        except Unavailable as e:
            h.fail(f"setup: {e}")
        remove(base)

        def judge(row, r):
            size = row.harbell.size / row.peer.size if row.peer.size else None
            ok = r <= 0.3 and size is not None and size <= 0.05
            return met(ok, f"time {r:.2f}×, size {size * 100:.1f}%" if size is not None else f"time {r:.2f}×")

        self.rows.append(Row(f"differential after --mutate {self.args.mutate}", h, self.own_full(),
                             "≤ 0.3× time, ≤ 5% size", judge, peer_is_harbell=True))

    # -- restoring the end of an incremental chain, against Harbell's own full restore
    def chain(self):
        links = self.args.chain
        h = Side("Harbell chain restore")
        inc = Side("Harbell incremental")  # the chain's own links, each after a week of changes
        base = self.path("chain")
        src, data, dest = os.path.join(base, "src"), os.path.join(base, "data"), os.path.join(base, "dest")
        target = os.path.join(base, "restored")
        os.makedirs(base, exist_ok=True)
        copy_tree(self.corpus, src)
        fresh(data), fresh(dest)
        try:
            log(f"  building a chain of {links} incremental backups")
            self.driver.backup(data, "bench-chain", src, dest, "full")
            archive = None
            for k in range(links):
                self.mutate(src, self.args.mutate + k)
                o, archive = self.driver.backup(data, "bench-chain", src, dest, "incremental")
                inc.times.append(o.seconds)
                inc.rss.append(o.rss)
                if o.own is not None and o.seconds > 0:
                    inc.log_shares.append((o.seconds - o.own) / o.seconds)
            checked = []

            def harbell(i):
                fresh(target)
                o = self.driver.restore(data, "bench-chain", archive, target)
                if not checked:
                    check_restored(src, target, "restored chain")
                    checked.append(True)
                return o.seconds, o.rss

            measure(self.args.runs, [(h, harbell)])
        except Unavailable as e:
            h.fail(f"setup: {e}")
        remove(base)
        peer = self.full_restore
        if peer is None or not peer.ok:
            peer = Side("Harbell full restore")
            peer.fail(self.full_restore.reason if self.full_restore else "full restore not measured")
        self.rows.append(Row(f"incremental after --mutate (the chain's {links} links)", inc, self.own_full(),
                             sizes=False, peer_is_harbell=True))
        self.rows.append(Row(f"restore end of {links}-link incremental chain", h, peer,
                             "≤ 1.5× full restore", lambda row, r: met(r <= 1.5, f"{r:.2f}×"),
                             sizes=False, peer_is_harbell=True))

    # -- AES Crypt against openssl enc + dgst -hmac
    def crypt(self):
        big = self.big_file()
        base = fresh(self.path("crypt"))
        h_enc, h_dec = os.path.join(base, "big.aes"), os.path.join(base, "big.harbell")
        p_enc, p_mac, p_dec = (os.path.join(base, n) for n in ("big.enc", "big.mac", "big.openssl"))
        env = {"HB_BENCH_PASS": PASSWORD}
        enc_cmd = ["openssl", "enc", "-aes-256-cbc", "-pbkdf2", "-pass", "env:HB_BENCH_PASS"]
        mac_cmd = ["openssl", "dgst", "-sha256", "-hmac", HMAC_KEY]
        label = f"{self.args.big_mib} MiB"

        he, pe = Side("Harbell encrypt"), Side("openssl enc + hmac")

        def harbell_enc(i):
            remove(h_enc)
            o = self.driver.crypt("encrypt", big, h_enc)
            return o.seconds, o.rss, os.path.getsize(h_enc)

        def openssl_enc(i):
            remove(p_enc, p_mac)
            t, rss = self.runner.peer(enc_cmd + ["-in", big, "-out", p_enc],
                                      mac_cmd + ["-out", p_mac, p_enc], env=env)
            return t, rss, os.path.getsize(p_enc)

        measure(self.args.runs, [(he, harbell_enc), (pe, openssl_enc)])
        speed = "≥ 0.8× speed (time ≤ 1.25×)"
        judge = lambda row, r: met(r <= 1.25, f"speed {1 / r:.2f}×")
        self.rows.append(Row(f"encrypt {label}", he, pe, speed, judge))

        hd, pd = Side("Harbell decrypt"), Side("openssl hmac + dec")
        if not he.ok:
            hd.fail(f"no encrypted file: {he.reason}")
        if not pe.ok:
            pd.fail(f"no encrypted file: {pe.reason}")
        checked = set()

        def harbell_dec(i):
            remove(h_dec)
            o = self.driver.crypt("decrypt", h_enc, h_dec)
            if "h" not in checked:
                if not same_file(big, h_dec):
                    raise Unavailable("decrypted file differs")
                checked.add("h")
            return o.seconds, o.rss

        def openssl_dec(i):
            remove(p_dec)
            t = self.runner.peer(mac_cmd + ["-out", p_mac + ".check", p_enc],
                                 enc_cmd + ["-d", "-in", p_enc, "-out", p_dec], env=env)
            if "p" not in checked:
                if not same_file(big, p_dec):
                    raise Unavailable("decrypted file differs")
                checked.add("p")
            return t

        measure(self.args.runs, [(hd, harbell_dec), (pd, openssl_dec)])
        self.rows.append(Row(f"decrypt {label}", hd, pd, speed, judge, sizes=False))
        remove(base)

    # -- block patches against xdelta3
    def patches(self):
        big = self.big_file()
        size = os.path.getsize(big)
        cases = [
            ("10-byte edit", lambda f: (f.seek(max(0, min(size - 10, size // 2 + 12345))), f.write(b"0123456789"))),
            ("1 MiB append", lambda f: (f.seek(0, 2), f.write(random.Random(5).randbytes(MiB)))),
            ("10-byte insert at start", None),
        ]
        for name, edit in cases:
            self.patch_case(name, big, edit)

    def patch_case(self, name, big, edit):
        base = fresh(self.path("patch"))
        src, data, dest = (os.path.join(base, n) for n in ("src", "data", "dest"))
        new = os.path.join(src, "big.bin")
        fresh(src), fresh(data), fresh(dest)
        shutil.copyfile(big, new)
        make_h, make_x = Side("Harbell differential"), Side("xdelta3 -e")
        apply_h, apply_x = Side("Harbell restore"), Side("xdelta3 -d")
        delta, decoded = os.path.join(base, "delta.vcdiff"), os.path.join(base, "decoded.bin")
        target = os.path.join(base, "restored")
        state = {}
        try:
            self.driver.backup(data, "bench-patch", src, dest, "full")
            snap = Snapshot(os.path.join(base, "snap"), data, dest)
        except Unavailable as e:
            make_h.fail(f"setup: {e}")
            snap = None
        if edit is None:
            with open(big, "rb") as fin, open(new, "wb") as fout:
                fout.write(b"inserted!\n")
                shutil.copyfileobj(fin, fout, MiB)
        else:
            with open(new, "r+b") as f:
                edit(f)

        def harbell_make(i):
            snap.restore()
            o, archive = self.driver.backup(data, "bench-patch", src, dest, "differential")
            state["archive"] = archive
            return o.seconds, o.rss, os.path.getsize(archive)

        def xdelta_make(i):
            t, rss = self.runner.peer(["xdelta3", "-e", "-f", "-s", big, new, delta])
            return t, rss, os.path.getsize(delta)

        measure(self.args.runs, [(make_h, harbell_make), (make_x, xdelta_make)])
        self.rows.append(Row(f"patch make: {name}", make_h, make_x))

        if not make_h.ok:
            apply_h.fail(f"no differential: {make_h.reason}")
        if not make_x.ok:
            apply_x.fail(f"no delta: {make_x.reason}")
        checked = set()

        def harbell_apply(i):
            fresh(target)
            o = self.driver.restore(data, "bench-patch", state["archive"], target)
            if "h" not in checked:
                check_restored(src, target, "restored file")
                checked.add("h")
            return o.seconds, o.rss

        def xdelta_apply(i):
            t = self.runner.peer(["xdelta3", "-d", "-f", "-s", big, delta, decoded])
            if "x" not in checked:
                if not same_file(new, decoded):
                    raise Unavailable("decoded file differs")
                checked.add("x")
            return t

        measure(self.args.runs, [(apply_h, harbell_apply), (apply_x, xdelta_apply)])
        self.rows.append(Row(f"patch apply: {name}", apply_h, apply_x, sizes=False))
        remove(base)

    # -- mirror against rsync -a
    def mirror(self):
        # The job's mirror schedule has "only changes" on: the first run copies everything
        # into the "Only Changes" folder, later runs copy new and changed files into it.
        # rsync -a does the same (no --delete: neither side removes what the source lost).
        base = self.path("mirror")
        src, data, dest = (os.path.join(base, n) for n in ("src", "data", "dest"))
        peer_dest = os.path.join(base, "rsync")
        os.makedirs(base, exist_ok=True)
        copy_tree(self.corpus, src)
        found = {}

        def mirror_backup():
            return self.driver.backup(data, "bench-mirror", src, dest, "mirror", only_changes=True)

        def locate(report_path):
            # The mirror folder is the one the report names, else the only folder below dest.
            cands = [p for p in (report_path,) if p and os.path.isdir(p)]
            for d, subdirs, _ in os.walk(dest):
                if os.path.basename(d).startswith("Mirror Backup - "):
                    cands.append(d)
                    subdirs.clear()
            for c in cands:
                if holds_tree(src, c):
                    return c
            raise Unavailable("mirror lacks source files or differs")

        def harbell_first(i):
            fresh(data), fresh(dest)
            o, folder = mirror_backup()
            if "first" not in found:
                found["first"] = locate(folder)
                if not same_tree(src, found["first"]):
                    raise Unavailable("first mirror differs from its source")
            return o.seconds, o.rss

        def rsync_first(i):
            remove(peer_dest)
            return self.runner.peer(["rsync", "-a", src + "/", peer_dest + "/"])

        h1, r1 = Side("Harbell mirror"), Side("rsync -a")
        measure(self.args.runs, [(h1, harbell_first), (r1, rsync_first)])
        self.rows.append(Row("mirror, first copy", h1, r1, sizes=False))

        h2, r2, c2 = Side("Harbell mirror"), Side("rsync -a"), Side("rsync -a --checksum")
        if not h1.ok:
            h2.fail(f"no first mirror: {h1.reason}")
        if not r1.ok:
            r2.fail(f"no first copy: {r1.reason}")
            c2.fail(f"no first copy: {r1.reason}")
        snap_h = Snapshot(os.path.join(base, "snap-h"), data, dest) if h1.ok else None
        snap_r = Snapshot(os.path.join(base, "snap-r"), peer_dest) if r1.ok else None
        self.mutate(src, self.args.mutate)
        checked = set()

        def harbell_changes(i):
            snap_h.restore()
            o, folder = mirror_backup()
            if "h" not in checked:
                locate(folder)
                checked.add("h")
            return o.seconds, o.rss

        def rsync_changes(options, key):
            def run(i):
                snap_r.restore()
                t = self.runner.peer(["rsync", *options, src + "/", peer_dest + "/"])
                if key not in checked:
                    if not holds_tree(src, peer_dest):
                        raise Unavailable("rsync copy lacks source files or differs")
                    checked.add(key)
                return t
            return run

        measure(self.args.runs, [(h2, harbell_changes), (r2, rsync_changes(["-a"], "r")),
                                 (c2, rsync_changes(["-a", "--checksum"], "c"))])
        op = f"mirror after --mutate {self.args.mutate} (only changes)"
        self.rows.append(Row(op, h2, r2, "≤ 1×", lambda row, r: met(r <= 1, f"{r:.2f}×"), sizes=False))
        self.rows.append(Row(op, h2, c2, sizes=False))
        remove(base)

    # -- the backup tools a user would pick instead: restic and borg
    def backup_tools(self):
        """First backup, second backup after one week of changes, restore of the first backup.

        Every side backs up the same folder (a copy of the corpus) at the same path, takes the
        same change set for its second backup, and restores the first backup into an empty
        folder. restic always encrypts (AES-256 + Poly1305) and deduplicates by content-defined
        chunks, with its automatic zstd compression (repository version 2); borg runs with
        `-e none` (no encryption) and `--compression zlib,5`, deduplicating alike. Harbell's
        second backup is an incremental (the changes since the first).
        """
        base = self.path("peers")
        src = os.path.join(base, "src")
        os.makedirs(base, exist_ok=True)
        copy_tree(self.corpus, src)
        h_data, h_dest = os.path.join(base, "h-data"), os.path.join(base, "h-dest")
        r_repo, r_cache = os.path.join(base, "restic-repo"), os.path.join(base, "restic-cache")
        b_repo, b_home = os.path.join(base, "borg-repo"), os.path.join(base, "borg-home")
        r_env = {"RESTIC_PASSWORD": PASSWORD, "RESTIC_CACHE_DIR": r_cache}
        b_env = {"BORG_BASE_DIR": b_home, "BORG_UNKNOWN_UNENCRYPTED_REPO_ACCESS_IS_OK": "yes",
                 "BORG_RELOCATED_REPO_ACCESS_IS_OK": "yes"}
        job = "bench-peers"
        state = {}

        def harbell_first(i):
            fresh(h_data), fresh(h_dest)
            o, archive = self.driver.backup(h_data, job, src, h_dest, "full")
            state["h"] = archive
            return o.seconds, o.rss, os.path.getsize(archive)

        def restic_first(i):
            remove(r_repo, r_cache)
            self.runner.peer(["restic", "-q", "-r", r_repo, "init", "--repository-version", "2"], env=r_env)
            t, rss = self.runner.peer(["restic", "-q", "-r", r_repo, "backup", "--compression", "auto", "src"],
                                      cwd=base, env=r_env)
            return t, rss, tree_size(r_repo)

        def borg_first(i):
            remove(b_repo, b_home)
            os.makedirs(b_home)
            self.runner.peer(["borg", "init", "-e", "none", b_repo], env=b_env)
            t, rss = self.runner.peer(["borg", "create", "--compression", "zlib,5", f"{b_repo}::first", "src"],
                                      cwd=base, env=b_env)
            return t, rss, tree_size(b_repo)

        h1, r1, b1 = Side("Harbell full backup"), Side("restic backup"), Side("borg create")
        measure(self.args.runs, [(h1, harbell_first), (r1, restic_first), (b1, borg_first)])

        # Restore of the first backup, each into an empty folder, checked once against the source.
        target = os.path.join(base, "restored")
        checked = set()

        def check(key, tree):
            if key not in checked:
                check_restored(src, tree, f"{key} restored tree")
                checked.add(key)

        def harbell_restore(i):
            fresh(target)
            o = self.driver.restore(h_data, job, state["h"], target)
            check("Harbell", target)
            return o.seconds, o.rss

        def restic_restore(i):
            fresh(target)
            t = self.runner.peer(["restic", "-q", "-r", r_repo, "restore", "latest", "--target", target],
                                 env=r_env)
            # restic keeps the folder's path as given, or as an absolute path in older versions.
            trees = [os.path.join(target, "src"), os.path.join(target, os.path.realpath(src).lstrip("/"))]
            check("restic", next((t for t in trees if os.path.isdir(t)), trees[0]))
            return t

        def borg_restore(i):
            fresh(target)
            t = self.runner.peer(["borg", "extract", f"{b_repo}::first"], cwd=target, env=b_env)
            check("borg", os.path.join(target, "src"))
            return t

        h3, r3, b3 = Side("Harbell full restore"), Side("restic restore"), Side("borg extract")
        for side, first in ((h3, h1), (r3, r1), (b3, b1)):
            if not first.ok:
                side.fail(f"no first backup: {first.reason}")
        measure(self.args.runs, [(h3, harbell_restore), (r3, restic_restore), (b3, borg_restore)])
        remove(target)

        # The second backup starts each run from the state the first one left.
        snaps = {}
        if h1.ok:
            snaps["h"] = Snapshot(os.path.join(base, "snap-h"), h_data, h_dest)
        if r1.ok:
            snaps["r"] = Snapshot(os.path.join(base, "snap-r"), r_repo, r_cache)
        if b1.ok:
            snaps["b"] = Snapshot(os.path.join(base, "snap-b"), b_repo, b_home)
        self.mutate(src, self.args.mutate)

        def harbell_second(i):
            snaps["h"].restore()
            o, archive = self.driver.backup(h_data, job, src, h_dest, "incremental")
            return o.seconds, o.rss, os.path.getsize(archive)

        def restic_second(i):
            snaps["r"].restore()
            before = tree_size(r_repo)
            t, rss = self.runner.peer(["restic", "-q", "-r", r_repo, "backup", "--compression", "auto", "src"],
                                      cwd=base, env=r_env)
            return t, rss, tree_size(r_repo) - before

        def borg_second(i):
            snaps["b"].restore()
            before = tree_size(b_repo)
            t, rss = self.runner.peer(["borg", "create", "--compression", "zlib,5", f"{b_repo}::second", "src"],
                                      cwd=base, env=b_env)
            return t, rss, tree_size(b_repo) - before

        h2, r2, b2 = Side("Harbell incremental"), Side("restic backup"), Side("borg create")
        for side, first in ((h2, h1), (r2, r1), (b2, b1)):
            if not first.ok:
                side.fail(f"no first backup: {first.reason}")
        measure(self.args.runs, [(h2, harbell_second), (r2, restic_second), (b2, borg_second)])
        remove(base)

        restic_does = "restic: AES-256 encryption, dedup, zstd auto"
        borg_does = "borg: no encryption, dedup, zlib 5"
        target_text = "≥ 3× faster (≤ 0.33×)"
        judge = lambda row, r: met(r <= 0.33, f"{r:.2f}×")
        second = f"second backup after --mutate {self.args.mutate}"
        for op, h, r, b in (("first backup", h1, r1, b1), (second, h2, r2, b2),
                            ("restore of the first backup", h3, r3, b3)):
            self.rows.append(Row(f"{op} ({restic_does})", h, r, target_text, judge))
            self.rows.append(Row(f"{op} ({borg_does})", h, b, target_text, judge))


# ---------------------------------------------------------------- report

def table(rows, scale):
    head = ["operation", "Harbell median (min–max)", "peer", "peer median (min–max)", "ratio",
            "size Harbell / peer", "peak RSS Harbell / peer", "target", "result"]
    body = []
    for row in rows:
        r = row.ratio()
        sizes = "–"
        if row.sizes and (row.harbell.size is not None or row.peer.size is not None):
            sizes = f"{fmt_size(row.harbell.size)} / {fmt_size(row.peer.size)}"
        rss = f"{fmt_size(row.harbell.peak() or None)} / {fmt_size(row.peer.peak() or None)}"
        body.append([row.op, row.harbell.cell(), row.peer.name, row.peer.cell(),
                     f"{r:.2f}×" if r is not None else "–", sizes, rss, row.target, row.verdict(scale)])
    widths = [max(len(x) for x in col) for col in zip(head, *body)]
    line = lambda cells: "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    out += [line(b) for b in body]
    return "\n".join(out)


def log_shares(rows):
    """Each Harbell side's task log share: what follows its "Completion Status" line, of its whole time."""
    seen, parts = set(), []
    for row in rows:
        side = row.harbell
        if id(side) in seen or not side.ok or not side.log_shares:
            continue
        seen.add(id(side))
        parts.append(f"{side.name} {statistics.median(side.log_shares) * 100:.0f}%")
    if not parts:
        return ""
    return ("Task log share (median; the time after the run's \"Completion Status\" line: the PDF task log, "
            "its records and the exit; target ≤ 15% at 100,000 files): " + ", ".join(parts) + ".")


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"model name\s*:\s*(.*)", f.read())
            model = m.group(1).strip() if m else ""
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            m = re.search(r"MemTotal:\s*(\d+)", f.read())
            mem = f", {int(m.group(1)) / 2**20:.0f} GiB RAM" if m else ""
    except OSError:
        pass
    usable = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count()
    return f"{usable} of {os.cpu_count()} cores usable, {model or platform.machine()}{mem}"


def load():
    """The 1-minute load average: other work on the machine moves the ratios."""
    try:
        return f"{os.getloadavg()[0]:.1f}"
    except OSError:
        return "?"


def commit():
    r = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else "unknown"


def memory_summary(results, many=False):
    """Harbell's peak memory per operation across scales (or file counts): bounded and not growing."""
    scales = [s for s, _ in results]
    ops = []
    for _, rows in results:
        for row in rows:
            if row.op not in ops:
                ops.append(row.op)
    if many:
        lines = ["Harbell peak memory by number of files (target: ≤ 128 MiB, growing by less than 25% "
                 "from the fewest to the most files):", ""]
        head = ["operation"] + [f"{s:,} files" for s in scales] + ["result"]
    else:
        lines = ["Harbell peak memory by corpus scale (target: ≤ 128 MiB at scale 4, not growing with the corpus):",
                 ""]
        head = ["operation"] + [f"scale {s:g}" for s in scales] + ["result"]
    body = []
    for op in ops:
        peaks = []
        for _, rows in results:
            p = next((r.harbell.peak() for r in rows if r.op == op and r.harbell.ok), None)
            peaks.append(p)
        known = [(s, p) for s, p in zip(scales, peaks) if p]
        verdict = "–"
        if known:
            notes = []
            top_scale, top_peak = max(known)
            if many or top_scale >= MEMORY_SCALE:
                notes.append(met(max(p for _, p in known) <= MEMORY_LIMIT, "≤ 128 MiB"))
            if len(known) > 1:
                low = min(known)[1]
                if many:
                    notes.append(met(top_peak < low * 1.25, f"+{(top_peak / low - 1) * 100:.0f}%"))
                else:
                    notes.append(met(top_peak <= max(low * 1.25, low + 16 * MiB), "flat"))
            verdict = "; ".join(notes) or "not checked (needs scale 4 or two scales)"
        body.append([op] + [fmt_size(p) if p else "n/a" for p in peaks] + [verdict])
    widths = [max(len(x) for x in col) for col in zip(head, *body)]
    line = lambda cells: "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"
    lines += [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [line(b) for b in body]
    return "\n".join(lines)


# ---------------------------------------------------------------- main

def parse_args(argv):
    p = argparse.ArgumentParser(description="Benchmarks Harbell's engine against zip, 7z, unzip, "
                                            "openssl, xdelta3, rsync, restic and borg on one corpus.")
    p.add_argument("--driver", default=os.path.join(ROOT, "build-release", "bench", "harbell-bench"),
                   help="the engine driver (default: build-release/bench/harbell-bench)")
    p.add_argument("--scale", default="1",
                   help="corpus scale, or a comma-separated list (e.g. 1,4) for the memory check; default 1")
    p.add_argument("--many-files", default="",
                   help="instead of --scale: corpora of N small files in nested folders, a comma-separated "
                        "list (e.g. 20000,1000000) for the memory check")
    p.add_argument("--runs", type=int, default=3, help="timed runs per side (default 3)")
    p.add_argument("--level", type=int, choices=range(0, 10), metavar="0-9",
                   help="compression level for everyone (default: the job's level, 5)")
    p.add_argument("--mutate", type=int, default=1,
                   help="which week of changes make-corpus applies (default 1)")
    p.add_argument("--chain", type=int, default=8, help="links in the incremental chain (default 8)")
    p.add_argument("--big-mib", type=int, default=256,
                   help="size of the file for the encryption and patch rows (default 256)")
    p.add_argument("--only", default=",".join(GROUPS),
                   help="rows to run, comma-separated from: " + ",".join(GROUPS))
    p.add_argument("--workdir", help="parent folder for the work folder (default: $TMPDIR or /tmp)")
    p.add_argument("--keep", action="store_true", help="keep the work folder")
    p.add_argument("--timeout", type=float, default=3600, help="seconds before a command is killed")
    p.add_argument("--corpus-tool", default=DEFAULT_CORPUS_TOOL, help=argparse.SUPPRESS)
    a = p.parse_args(argv)
    try:
        a.scales = [float(s) for s in a.scale.split(",") if s.strip()]
    except ValueError:
        p.error("--scale takes numbers")
    if not a.scales or any(s <= 0 for s in a.scales):
        p.error("--scale must be positive")
    try:
        a.many = [int(n) for n in a.many_files.split(",") if n.strip()]
    except ValueError:
        p.error("--many-files takes whole numbers")
    if any(n < 1 for n in a.many):
        p.error("--many-files must be positive")
    a.only = {g.strip() for g in a.only.split(",") if g.strip()}
    unknown = a.only - set(GROUPS)
    if unknown:
        p.error(f"unknown rows: {', '.join(sorted(unknown))}")
    if a.runs < 1:
        p.error("--runs must be at least 1")
    if a.chain < 1:
        p.error("--chain must be at least 1")
    if a.big_mib < 1:
        p.error("--big-mib must be at least 1")
    if not os.path.isfile(a.corpus_tool):
        p.error(f"corpus maker not found: {a.corpus_tool}")
    if not os.access(TIME, os.X_OK):
        p.error(f"{TIME} (GNU time) is needed for peak memory")
    return a


def inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return os.path.commonpath([path, folder]) == folder


def main(argv):
    args = parse_args(argv)
    parent = args.workdir or tempfile.gettempdir()
    os.makedirs(parent, exist_ok=True)
    if inside(parent, ROOT):
        sys.exit(f"bench: the work folder must be outside the source tree ({ROOT})")
    work = tempfile.mkdtemp(prefix="harbell-bench.", dir=parent)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    log(f"work folder: {work}")
    results = []
    try:
        driver_path = os.path.realpath(args.driver) if args.driver else ""
        if not os.path.isfile(driver_path):
            log(f"no driver at {args.driver}: its rows will say n/a")
        corpora = [(None, n) for n in args.many] if args.many else [(s, None) for s in args.scales]
        for scale, many in corpora:
            scale_work = fresh(os.path.join(work, f"many-{many}" if many else f"scale-{scale:g}"))
            runner = Runner(fresh(os.path.join(scale_work, "scratch")), args.timeout)
            driver = Driver(runner, driver_path, args.level)
            suite = Suite(args, scale_work, scale or 0, runner, driver, many)
            load_before, began = load(), time.strftime("%H:%M", time.gmtime())
            rows = suite.run()
            ended = time.strftime("%H:%M UTC", time.gmtime())
            results.append((many or scale, rows))
            header = (f"Harbell benchmarks — {suite.label()} ({suite.corpus_files} files, "
                      f"{suite.corpus_bytes / MiB:.0f} MiB), level {suite.level}, {args.runs} run(s) per side, "
                      f"{machine()}, commit {commit()}, {time.strftime('%Y-%m-%d', time.gmtime())} "
                      f"{began}–{ended}, load {load_before} → {load()}")
            print(header + "\n\n" + table(rows, scale or 0) + "\n", flush=True)
            shares = log_shares(rows)
            if shares:
                print(shares + "\n", flush=True)
            if not args.keep:
                remove(scale_work)
        print("Ratio = Harbell median ÷ peer median (below 1: Harbell is faster). "
              "n/a rows name the reason.")
        if args.many:
            if len(results) > 1:
                print("\n" + memory_summary(results, many=True))
        elif len(results) > 1 or max(args.scales) >= MEMORY_SCALE:
            print("\n" + memory_summary(results))
        else:
            print(f"Memory target (≤ 128 MiB at scale 4, flat): not checked at this scale; "
                  f"run with --scale 1,4.")
    except KeyboardInterrupt:
        log("interrupted")
        return 130
    finally:
        if args.keep:
            log(f"kept the work folder: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
