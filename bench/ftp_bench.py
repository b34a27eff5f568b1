#!/usr/bin/python3
"""Times the FTP upload of one 256 MiB archive: Harbell's upload worker (through
`harbell-bench upload`) against `curl -T` to the same server on 127.0.0.1, and
prints medians and the ratio. Standard library only; see bench/README.md.

The server is vsftpd (anonymous uploads into "incoming") when the script runs as
root, else pyftpdlib (tests/support/ftp_server.py). Both sides use an active data
connection, as the worker does; curl's passive upload is shown for reference.
Every upload is checked against the local file outside the timed region.
"""
import argparse
import filecmp
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

MiB = 1 << 20
ROOT = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))


def log(msg):
    print(f"[ftp-bench] {msg}", file=sys.stderr, flush=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, proc, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise SystemExit("the FTP server ended at start")
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    raise SystemExit("the FTP server did not listen")


def start_vsftpd(work):
    import pwd
    ftp = pwd.getpwnam("ftp")
    anon = os.path.join(work, "anonymous")
    incoming = os.path.join(anon, "incoming")
    empty = os.path.join(work, "empty")
    for d in (incoming, empty):
        os.makedirs(d, exist_ok=True)
    os.chmod(work, 0o755)
    os.chmod(anon, 0o755)
    os.chown(incoming, ftp.pw_uid, ftp.pw_gid)
    port = free_port()
    conf = os.path.join(work, "vsftpd.conf")
    with open(conf, "w") as f:
        f.write("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                f"listen_port={port}\nbackground=NO\nlocal_enable=NO\nwrite_enable=YES\n"
                f"anonymous_enable=YES\nanon_root={anon}\nanon_upload_enable=YES\n"
                f"anon_other_write_enable=YES\nsecure_chroot_dir={empty}\nseccomp_sandbox=NO\n"
                "connect_from_port_20=NO\nxferlog_enable=NO\n")
    proc = subprocess.Popen(["/usr/sbin/vsftpd", conf])
    wait_listening(port, proc)
    return proc, port, "/incoming/", incoming, "anonymous", ""


def start_pyftpdlib(work):
    files = os.path.join(work, "files")
    os.makedirs(files, exist_ok=True)
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(ROOT, "tests/support/ftp_server.py"),
                             "--user", f"bench:bench:{files}"], stdout=subprocess.PIPE, text=True)
    port = int(proc.stdout.readline())
    return proc, port, "/", files, "bench", "bench"


def make_archive(path, size, seed=256):
    # Incompressible bytes, as a compressed archive is; the same on every machine.
    rng = random.Random(seed)
    with open(path, "wb") as f:
        left = size
        while left:
            n = min(left, 8 * MiB)
            f.write(rng.randbytes(n))
            left -= n


def timed(cmd):
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit(f"{cmd[0]} failed ({proc.returncode}): {proc.stderr.strip()[-300:]}")
    return seconds


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--driver", default=os.path.join(ROOT, "build-release", "bench", "harbell-bench"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--mib", type=int, default=256)
    p.add_argument("--server", choices=("auto", "vsftpd", "pyftpdlib"), default="auto")
    p.add_argument("--workdir", default=os.environ.get("TMPDIR", "/tmp"))
    a = p.parse_args(argv)
    if not os.access(a.driver, os.X_OK):
        raise SystemExit(f"no driver at {a.driver} (bench/run.sh builds it)")
    if not shutil.which("curl"):
        raise SystemExit("curl is missing")

    work = tempfile.mkdtemp(prefix="harbell-ftp-bench-", dir=a.workdir)
    server = a.server
    if server == "auto":
        server = "vsftpd" if os.geteuid() == 0 and os.path.exists("/usr/sbin/vsftpd") else "pyftpdlib"
    proc = None
    try:
        start = start_vsftpd if server == "vsftpd" else start_pyftpdlib
        proc, port, folder, on_disk, user, password = start(os.path.join(work, "server"))
        archive = os.path.join(work, "Docs_f_bench.zip")
        log(f"making a {a.mib} MiB archive")
        make_archive(archive, a.mib * MiB)
        target = os.path.join(on_disk, os.path.basename(archive))
        url = f"ftp://127.0.0.1:{port}{folder}{os.path.basename(archive)}"
        login = ["--ftp-anonymous"] if user == "anonymous" else ["--ftp-user", user, "--ftp-password", password]
        curl_user = ["-u", f"{user}:{password or 'anonymous@'}"]
        sides = {
            "harbell": [a.driver, "upload", "--data", os.path.join(work, "data"), "--ftp-host", "127.0.0.1",
                        "--ftp-port", str(port), "--ftp-folder", folder, *login, archive],
            "curl active": ["curl", "-sS", "--ftp-port", "127.0.0.1", *curl_user, "-T", archive, url],
            "curl passive": ["curl", "-sS", *curl_user, "-T", archive, url],
        }
        times = {name: [] for name in sides}
        for run in range(a.runs):
            order = list(sides) if run % 2 == 0 else list(reversed(sides))
            for name in order:
                if os.path.exists(target):
                    os.remove(target)  # every side stores the whole file
                times[name].append(timed(sides[name]))
                if not filecmp.cmp(archive, target, shallow=False):
                    raise SystemExit(f"{name}: the uploaded file differs")
            log(f"run {run + 1}/{a.runs} done")

        medians = {name: statistics.median(t) for name, t in times.items()}
        print(f"FTP upload of {a.mib} MiB to {server} on 127.0.0.1, {a.runs} runs, median (min-max):")
        for name, t in times.items():
            speed = a.mib / medians[name]
            print(f"  {name:13} {medians[name]:7.3f} s  ({min(t):.3f}-{max(t):.3f})  {speed:7.1f} MiB/s")
        print(f"  ratio harbell / curl active:  {medians['harbell'] / medians['curl active']:.2f}")
        print(f"  ratio harbell / curl passive: {medians['harbell'] / medians['curl passive']:.2f}")
    finally:
        if proc is not None:
            proc.terminate()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
