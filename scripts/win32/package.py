#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
# Packs the Win32 build into ArqPlugin-<version>-win32.zip (scripts/package-win32
# runs it after the build). The archive is the same, byte for byte, for the
# same sources and build: a fixed file order, every entry dated at
# SOURCE_DATE_EPOCH (the commit's time), fixed permissions, no extra fields.
#
#   package.py --root TREE --build BUILD --out DIR
#
# The licences and library versions are those of the dependency cache that
# the programs' link maps name.
import argparse
import hashlib
import os
import re
import subprocess
import sys
import time
import zipfile

# The libraries built into the cache: Debian source package, name, folder in
# LICENSES, the licence files taken from the unpacked source.
CACHE_LIBRARIES = {
    "libgmp.a": ("gmp", "GMP", ["COPYING.LESSERv3", "COPYINGv3", "COPYINGv2", "debian/copyright"]),
    "libntl.a": ("ntl", "NTL", ["doc/copying.txt", "debian/copyright"]),
    "libmpfr.a": ("mpfr4", "MPFR", ["COPYING.LESSER", "COPYING", "debian/copyright"]),
    "libflint.a": ("flint", "FLINT", ["LICENSE", "debian/copyright"]),
    "libarb.a": ("flint-arb", "Arb", ["LICENSE", "debian/copyright"]),
}
# Licence texts the Debian copyright files name without holding them.
COMMON = "/usr/share/common-licenses"
EXTRA_FILES = {"NTL": [COMMON + "/LGPL-2.1"], "GCC-runtime": [COMMON + "/GPL-3"]}
MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-i686-dev/copyright"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-i686-posix-runtime/copyright"

DOCS = ["docs/realbasic.md", "docs/reference/settings.md", "docs/reference/arith.md",
        "docs/reference/exp_log_circular.md", "docs/reference/inverse_hyperbolic.md",
        "docs/reference/special.md"]
PROGRAMS = [("ArqPlugin.dll", "ArqPlugin.map"), ("arq.exe", "arq.map")]


def fail(message):
    sys.exit("package-win32: " + message)


def run(*args, cwd=None):
    return subprocess.run(args, cwd=cwd, check=True, capture_output=True, text=True).stdout.rstrip("\n")


def crlf(data):
    text = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    if not text.endswith(b"\n"):
        text += b"\n"
    return text.replace(b"\n", b"\r\n")


def linked_pieces(map_file, build):
    """The files a link took code from, from its map: archives with a member
    included, and object files loaded."""
    pieces = set()
    with open(map_file, encoding="latin-1") as f:
        for line in f:
            m = re.match(r"^(\S+\.a)\(", line)
            if m:
                pieces.add(os.path.normpath(os.path.join(build, m.group(1))))
            m = re.match(r"^LOAD (\S+\.o)$", line.rstrip("\n"))
            if m:
                pieces.add(os.path.normpath(os.path.join(build, m.group(1))))
    return pieces


def component(piece, build, caches):
    """The licence folder of a linked file, or None for the project's own code.
    A library of the dependency cache adds the cache (CACHE/i686/lib/LIB) to
    `caches`."""
    name = os.path.basename(piece)
    if piece.startswith(os.path.normpath(build) + os.sep):
        return None
    lib_dir = os.path.dirname(piece)
    if name in CACHE_LIBRARIES and lib_dir.endswith(os.sep + os.path.join("i686", "lib")):
        caches.add(os.path.dirname(os.path.dirname(lib_dir)))
        return CACHE_LIBRARIES[name][1]
    if piece.startswith("/usr/lib/gcc/i686-w64-mingw32/"):
        return "GCC-runtime"
    if piece.startswith("/usr/i686-w64-mingw32/lib/"):
        return "winpthreads" if name in ("libpthread.a", "libwinpthread.a") else "MinGW-w64"
    fail("no licence known for %s, linked into a program (see scripts/win32/package.py)" % piece)


def debian_version(changelog):
    with open(changelog, encoding="utf-8") as f:
        m = re.match(r"^(\S+) \(([^)]+)\)", f.readline())
    return m.group(1), m.group(2)


def installed_version(package):
    return run("dpkg-query", "-W", "-f=${Version}", package)


def winpthreads_text(copyright_text):
    """The paragraphs of the mingw-w64 copyright file that cover the
    winpthreads library, and the licence texts they name."""
    paragraphs = copyright_text.split("\n\n")
    chosen, licences = [], set()
    for p in paragraphs:
        m = re.match(r"Files:\s*(.*?)\nCopyright:", p, re.S)
        if m and "mingw-w64-libraries/winpthreads/" in m.group(1) and "tests_pthread" not in m.group(1):
            chosen.append(p)
            lic = re.search(r"^License: (\S+)", p, re.M).group(1)
            if not re.search(r"^License: .*\n ", p, re.M):
                licences.add(lic)
    for p in paragraphs:
        m = re.match(r"License: (\S+)\n", p)
        if m and m.group(1) in licences:
            chosen.append(p)
    return ("winpthreads, the POSIX threads library of MinGW-w64, from Debian's\n"
            "copyright file of mingw-w64 (%s):\n\n" % MINGW_COPYRIGHT + "\n\n".join(chosen) + "\n")


def main():
    ap = argparse.ArgumentParser()
    for a in ("--root", "--build", "--out"):
        ap.add_argument(a, required=True)
    args = ap.parse_args()
    root, build = (os.path.abspath(p) for p in (args.root, args.build))

    with open(os.path.join(build, "CMakeCache.txt")) as f:
        version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\S+)$", f.read(), re.M).group(1)
    commit = run("git", "rev-parse", "HEAD", cwd=root)
    commit_time = int(run("git", "log", "-1", "--format=%ct", "HEAD", cwd=root))
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or commit_time)
    changes = run("git", "status", "--porcelain", cwd=root)

    files = {}  # name in the archive -> bytes
    for exe, _ in PROGRAMS:
        with open(os.path.join(build, exe), "rb") as f:
            files[exe] = f.read()
    with open(os.path.join(root, "scripts/win32/README.txt.in"), "rb") as f:
        files["README.txt"] = crlf(f.read().replace(b"@VERSION@", version.encode()))
    with open(os.path.join(root, "examples/tour.arq"), "rb") as f:
        files["tour.arq"] = crlf(f.read())
    for d in DOCS:
        with open(os.path.join(root, d), "rb") as f:
            files["doc/" + d[len("docs/"):]] = crlf(f.read())

    # Licences: every component a program took code from, by its link map.
    used = {}  # licence folder -> programs
    caches = set()  # the dependency cache the programs were linked from
    for exe, map_name in PROGRAMS:
        for piece in linked_pieces(os.path.join(build, map_name), build):
            c = component(piece, build, caches)
            if c is not None:
                used.setdefault(c, set()).add(exe)
    if len(caches) != 1:
        fail("the programs are linked from %d dependency caches: %s" % (len(caches), " ".join(sorted(caches))))
    cache = caches.pop()
    versions = {}
    for lib, (source, folder, licence_files) in CACHE_LIBRARIES.items():
        if folder not in used:
            continue
        src = [d for d in os.listdir(os.path.join(cache, "src"))
               if os.path.isdir(os.path.join(cache, "src", d)) and
               os.path.isfile(os.path.join(cache, "src", d, "debian/changelog")) and
               debian_version(os.path.join(cache, "src", d, "debian/changelog"))[0] == source]
        if len(src) != 1:
            fail("the source of %s in %s/src" % (source, cache))
        top = os.path.join(cache, "src", src[0])
        versions[folder] = "Debian source package %s %s" % (source, debian_version(top + "/debian/changelog")[1])
        for lf in licence_files:
            with open(os.path.join(top, lf), "rb") as f:
                base = os.path.basename(lf)
                files["LICENSES/%s/%s" % (folder, base if base.endswith(".txt") else base + ".txt")] = crlf(f.read())
    gcc_version = installed_version("gcc-mingw-w64-i686-posix-runtime")
    mingw_version = installed_version("mingw-w64-i686-dev")
    runtime = {
        "GCC-runtime": ("libgcc, libstdc++ (GCC %s) from Debian's package gcc-mingw-w64-i686-posix-runtime %s"
                        % (re.match(r"[0-9.]+", gcc_version).group(0).rstrip("."), gcc_version), GCC_COPYRIGHT),
        "MinGW-w64": ("the MinGW-w64 C runtime start-up code, libmingw32, libmingwex and the import libraries,"
                      " from Debian's package mingw-w64-i686-dev %s" % mingw_version, MINGW_COPYRIGHT),
        "winpthreads": ("winpthreads, from Debian's package mingw-w64-i686-dev %s" % mingw_version, None),
    }
    for folder, (what, copyright_file) in runtime.items():
        if folder not in used:
            continue
        versions[folder] = what
        if copyright_file:
            with open(copyright_file, "rb") as f:
                files["LICENSES/%s/copyright.txt" % folder] = crlf(f.read())
        else:
            with open(MINGW_COPYRIGHT, encoding="utf-8") as f:
                files["LICENSES/winpthreads/copyright.txt"] = crlf(winpthreads_text(f.read()).encode())
    for folder, extra in EXTRA_FILES.items():
        if folder in used:
            for path in extra:
                with open(path, "rb") as f:
                    files["LICENSES/%s/%s.txt" % (folder, os.path.basename(path))] = crlf(f.read())
    order = ["GMP", "NTL", "MPFR", "FLINT", "Arb", "GCC-runtime", "MinGW-w64", "winpthreads"]
    index = ["Libraries inside ArqPlugin.dll and arq.exe (ArqPlugin %s)" % version, "",
             "Each folder here holds the licence text and the copyright notices of one",
             "library linked into the programs, from the sources they were built from.", ""]
    for folder in sorted(used, key=order.index):
        names = sorted(n for n in files if n.startswith("LICENSES/%s/" % folder))
        index += ["%s: %s" % (folder, versions[folder]),
                  "  in: " + ", ".join(sorted(used[folder], key=lambda e: e != "ArqPlugin.dll")),
                  "  files: " + ", ".join(n[len("LICENSES/"):].replace("/", "\\") for n in names), ""]
    index += ["The libgcc and libstdc++ parts are under the GPL version 3 with the GCC",
              "Runtime Library Exception (in GCC-runtime\\copyright.txt), which allows",
              "them in programs under any licence. SOURCE.txt beside this folder names the",
              "sources of everything and the command that rebuilds both programs."]
    files["LICENSES/README.txt"] = crlf("\n".join(index).encode())

    library_lines = ["  %s: %s" % (f, versions[f]) for f in sorted(versions, key=order.index)]
    source = ["ArqPlugin %s for 32-bit Windows" % version, "",
              "Built from commit %s of the ArqPlugin sources (committed %s UTC)."
              % (commit, time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(commit_time)))]
    if changes:
        source += ["The working tree had changes not in that commit:"]
        source += ["  " + line for line in changes.splitlines()]
    source += ["",
               "To rebuild ArqPlugin.dll and arq.exe from it, on Debian 12 (amd64), as root",
               "or with sudo, in a checkout of that commit:", "",
               "  scripts/package-win32", "",
               "It installs the mingw-w64 cross compilers and Wine from Debian, cross-builds",
               "GMP, NTL, MPFR, FLINT and Arb from Debian's source packages (apt-get source),",
               "builds both programs in build-win32\\ and writes this archive,",
               "dist\\ArqPlugin-%s-win32.zip. With the same Debian package versions the" % version,
               "programs and the archive come out the same, byte for byte.",
               "(scripts/test-win32 builds the same programs and tests them under Wine.)", "",
               "Libraries and runtime inside the programs:"] + library_lines + [
               "", "Compilers: Debian's g++-mingw-w64-i686-posix %s and binutils-mingw-w64-i686 %s."
               % (installed_version("g++-mingw-w64-i686-posix"), installed_version("binutils-mingw-w64-i686"))]
    files["SOURCE.txt"] = crlf("\n".join(source).encode())

    sums = "".join("%s  %s\n" % (hashlib.sha256(files[n]).hexdigest(), n) for n in sorted(files))
    files["SHA256SUMS"] = sums.encode()

    os.makedirs(args.out, exist_ok=True)
    target = os.path.join(args.out, "ArqPlugin-%s-win32.zip" % version)
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # ZIP dates start in 1980
    temporary = target + ".part"
    with zipfile.ZipFile(temporary, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o100644 << 16
            z.writestr(info, files[name], compresslevel=9)
    os.replace(temporary, target)
    print(target)


if __name__ == "__main__":
    main()
