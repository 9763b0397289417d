#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-3.0-or-later
# Packs the Win32 build (scripts/package-win32 runs it after the build) into
# two archives and their SHA256SUMS:
#   ArqPlugin-<version>-win32.zip    the programs, the DLL in Xojo's container
#                                    (ArqPlugin.xojo_plugin), README.txt, the
#                                    reference, the licences, SOURCE.txt,
#                                    CHANGES.txt
#   ArqPlugin-<version>-source.zip   the project's files at the commit, the
#                                    Debian source packages of the libraries
#                                    as the build used them, REBUILD.txt
# Both are the same, byte for byte, for the same sources and build: a fixed
# file order, every entry dated at SOURCE_DATE_EPOCH (the commit's time),
# fixed permissions, no extra fields. The sources are a clean git checkout or
# an unpacked source archive (no .git; SOURCE-COMMIT.txt names its commit and
# files). CHANGES.txt is the hand-kept scripts/win32/CHANGES.txt.
#
#   package.py --root TREE --build BUILD --out DIR
#   package.py --root TREE --check          only: is TREE clean and complete?
#
# The licences and library versions are those of the dependency cache that
# the programs' link maps name.
import argparse
import hashlib
import io
import os
import re
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import method_list  # noqa: E402  the one reader of methods/methods.def

WIN = os.path.dirname(os.path.abspath(__file__))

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
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-i686-win32-runtime/copyright"
# The project's own licence, into LICENSES/ArqPlugin.
OWN_LICENCE = ["COPYING.LESSER", "COPYING"]
# What an unpacked source archive holds beside the project's files.
COMMIT_FILE = "SOURCE-COMMIT.txt"
SOURCES_DIR = "debian-sources"
# The set of functions the programs may import, with the oldest Windows.
IMPORT_SET = "scripts/win32/windows-imports.txt"

DOCS = ["docs/realbasic.md", "docs/reference/settings.md", "docs/reference/arith.md",
        "docs/reference/exp_log_circular.md", "docs/reference/inverse_hyperbolic.md",
        "docs/reference/special.md"]
PROGRAMS = [("ArqPlugin.dll", "ArqPlugin.map"), ("arq.exe", "arq.map")]
# What each version changed for the user, kept by hand; the archive's CHANGES.txt.
CHANGES = "scripts/win32/CHANGES.txt"
# The container Xojo (from 2013r1) loads a plug-in from: a zip named
# NAME.xojo_plugin holding NAME/Build Resources/Windows/NAME.dll.
XOJO_PLUGIN = "ArqPlugin.xojo_plugin"
XOJO_DLL_ENTRY = "ArqPlugin/Build Resources/Windows/ArqPlugin.dll"
# README.txt's fills for a look at the pages without a build (tests/pages).
PLACEHOLDER_FILLS = {"VERSION": "0.0.0", "SOURCE_ARCHIVE": "ArqPlugin-0.0.0-source.zip", "SOURCE_SHA256": "0" * 64}
# The archive's entries besides the pages and the libraries' licence folders.
OTHER_ENTRIES = ["ArqPlugin.dll", XOJO_PLUGIN, "arq.exe", "SOURCE.txt", "CHANGES.txt", "SHA256SUMS",
                 "LICENSES/README.txt", "LICENSES/ArqPlugin/COPYING.LESSER.txt", "LICENSES/ArqPlugin/COPYING.txt"]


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


def zip_bytes(entries, epoch):
    """A zip of entries (name -> (bytes, mode)) in name order, all dated at
    epoch, with no extra fields: the same entries give the same bytes."""
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # ZIP dates start in 1980
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name in sorted(entries):
            data, mode = entries[name]
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = mode << 16
            z.writestr(info, data, compresslevel=9)
    return out.getvalue()


def zip_write(path, entries, epoch):
    """Writes zip_bytes(entries, epoch) to path."""
    temporary = path + ".part"
    with open(temporary, "wb") as f:
        f.write(zip_bytes(entries, epoch))
    os.replace(temporary, path)


def git(root, *args):
    return run("git", "-C", root, *args)


def file_mode(path):
    """The mode an archive entry gets: git's three kinds of file."""
    if os.path.islink(path):
        return 0o120777
    return 0o100755 if os.stat(path).st_mode & 0o111 else 0o100644


def file_bytes(path):
    return os.readlink(path).encode() if os.path.islink(path) else open(path, "rb").read()


def source_state(root):
    """What the sources are: (commit, commit time, the project's files). A
    git checkout must be clean; an unpacked source archive names them in
    SOURCE-COMMIT.txt."""
    if os.path.exists(os.path.join(root, ".git")):
        dirty = git(root, "status", "--porcelain")
        if dirty:
            fail("the working tree has changes not committed (commit them first; the source archive"
                 " holds the commit):\n" + dirty)
        commit = git(root, "rev-parse", "HEAD")
        commit_time = int(git(root, "log", "-1", "--format=%ct", "HEAD"))
        files = sorted(git(root, "ls-files", "-z").split("\0"))
        files = [f for f in files if f]
        return commit, commit_time, files
    path = os.path.join(root, COMMIT_FILE)
    if not os.path.isfile(path):
        fail("%s is neither a git checkout nor an unpacked source archive (no .git, no %s)" % (root, COMMIT_FILE))
    commit, commit_time, files = None, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("commit "):
                commit = line[len("commit "):]
            elif line.startswith("time "):
                commit_time = int(line[len("time "):])
            elif line.startswith("file "):
                files.append(line[len("file "):])
    if not commit or commit_time is None or not files:
        fail("%s does not name a commit, its time and its files" % path)
    missing = [f for f in files if not os.path.lexists(os.path.join(root, f))]
    if missing:
        fail("files of commit %s missing in %s: %s" % (commit, root, " ".join(missing)))
    return commit, commit_time, files


def dsc_files(dsc):
    """The files a Debian source package's .dsc lists, with their SHA-256."""
    listed, section = {}, None
    with open(dsc, encoding="utf-8", errors="replace") as f:
        for line in f:
            if not line.startswith(" "):
                section = line.split(":", 1)[0]
            elif section == "Checksums-Sha256":
                digest, _, name = line.split()
                listed[name] = digest
    return listed


def dsc_version(dsc):
    with open(dsc, encoding="utf-8", errors="replace") as f:
        m = re.search(r"^Source: (\S+)$.*?^Version: (\S+)$", f.read(), re.M | re.S)
    return m.group(1), m.group(2)


def source_packages(cache):
    """archive name -> bytes: every Debian source package the cache was built
    from (its .dsc and the files that lists, checked against it)."""
    src = os.path.join(cache, "src")
    found = {}
    for dsc in sorted(n for n in os.listdir(src) if n.endswith(".dsc")):
        with open(os.path.join(src, dsc), "rb") as f:
            found[dsc] = f.read()
        for name, digest in dsc_files(os.path.join(src, dsc)).items():
            with open(os.path.join(src, name), "rb") as f:
                data = f.read()
            if hashlib.sha256(data).hexdigest() != digest:
                fail("%s in %s is not the file its .dsc names" % (name, src))
            found[name] = data
    names = sorted(dsc_version(os.path.join(src, d))[0] for d in found if d.endswith(".dsc"))
    if names != sorted(v[0] for v in CACHE_LIBRARIES.values()):
        fail("the source packages in %s are %s" % (src, " ".join(names)))
    return found


def applied_patches(cache):
    """(sha256, source folder, patch name) of every patch the cache's build applied."""
    path = os.path.join(cache, "patches.txt")
    if not os.path.isfile(path):
        fail("%s: the dependency cache does not say which patches it applied (rebuild it)" % path)
    with open(path) as f:
        return [tuple(line.split()) for line in f if line.strip()]


def wrap(text, width, joiner):
    lines, line = [], ""
    for w in text.split():
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = ""
        line = (line + " " + w) if line else w
    return joiner.join(lines + [line])


def minimum_windows(root):
    with open(os.path.join(root, IMPORT_SET), encoding="utf-8") as f:
        m = re.search(r"^minimum: (.+)$", f.read(), re.M)
    return m.group(1)


def pages(root, fills):
    """The pages of the Windows archive as it holds them (CR LF line ends):
    the tour, the reference and README.txt, whose @NAME@ fields `fills` gives
    (the oldest Windows comes from the import set, the number of methods from
    the method list)."""
    files = {}
    with open(os.path.join(root, "examples/tour.arq"), "rb") as f:
        files["tour.arq"] = crlf(f.read())
    for d in DOCS:
        with open(os.path.join(root, d), "rb") as f:
            files["doc/" + d[len("docs/"):]] = crlf(f.read())
    with open(os.path.join(WIN, "README.txt.in"), "rb") as f:
        readme = f.read().decode("utf-8")
    count = len(method_list.read(os.path.join(root, "methods", "methods.def")))
    for k, v in dict(fills, MINIMUM_WINDOWS=minimum_windows(root), METHOD_COUNT=str(count)).items():
        readme = readme.replace("@%s@" % k, v)
    files["README.txt"] = crlf(readme.encode("utf-8"))
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--build")
    ap.add_argument("--out")
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    commit, commit_time, tracked = source_state(root)
    if args.check:
        return
    if not args.build or not args.out:
        ap.error("--build and --out are needed")
    build = os.path.abspath(args.build)

    with open(os.path.join(build, "CMakeCache.txt")) as f:
        version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\S+)$", f.read(), re.M).group(1)
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or commit_time)
    committed = "commit %s (committed %s UTC)" % (commit, time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(commit_time)))

    files = {}  # name in the archive -> bytes
    for exe, _ in PROGRAMS:
        with open(os.path.join(build, exe), "rb") as f:
            files[exe] = f.read()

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
    versions = {"ArqPlugin": "ArqPlugin %s, %s, under the GNU Lesser General Public License,"
                             " version 3 or any later version (LGPL-3.0-or-later)" % (version, committed)}
    used["ArqPlugin"] = {exe for exe, _ in PROGRAMS}
    for name in OWN_LICENCE:
        with open(os.path.join(root, name), "rb") as f:
            files["LICENSES/ArqPlugin/%s.txt" % name] = crlf(f.read())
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
    gcc_version = installed_version("gcc-mingw-w64-i686-win32-runtime")
    mingw_version = installed_version("mingw-w64-i686-dev")
    runtime = {
        "GCC-runtime": ("libgcc, libstdc++ (GCC %s) from Debian's package gcc-mingw-w64-i686-win32-runtime %s"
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
    order = ["ArqPlugin", "GMP", "NTL", "MPFR", "FLINT", "Arb", "GCC-runtime", "MinGW-w64", "winpthreads"]
    index = ["Licences of ArqPlugin.dll and arq.exe (ArqPlugin %s)" % version, "",
             "Each folder here holds the licence text and the copyright notices of",
             "ArqPlugin itself or of one library linked into the programs, from the",
             "sources they were built from.", ""]
    for folder in sorted(used, key=order.index):
        names = sorted(n for n in files if n.startswith("LICENSES/%s/" % folder))
        index += ["%s: %s" % (folder, versions[folder]),
                  "  in: " + ", ".join(sorted(used[folder], key=lambda e: e != "ArqPlugin.dll")),
                  "  files: " + ", ".join(n[len("LICENSES/"):].replace("/", "\\") for n in names), ""]
    index += ["The libgcc and libstdc++ parts are under the GPL version 3 with the GCC",
              "Runtime Library Exception (in GCC-runtime\\copyright.txt), which allows",
              "them in programs under any licence. SOURCE.txt beside this folder names the",
              "source archive, which holds the sources of all of it and how to rebuild",
              "both programs from them."]
    files["LICENSES/README.txt"] = crlf("\n".join(index).encode())

    library_lines = ["  %s: %s" % (f, versions[f]) for f in sorted(versions, key=order.index) if f != "ArqPlugin"]
    compilers = ("Debian's g++-mingw-w64-i686-win32 %s and binutils-mingw-w64-i686 %s"
                 % (installed_version("g++-mingw-w64-i686-win32"), installed_version("binutils-mingw-w64-i686")))

    # The source archive: the project's files, what the build adds to them
    # when there is no git (the commit and its files), the Debian source
    # packages the cache was built from, and how to rebuild.
    top = "ArqPlugin-%s/" % version
    source_name = "ArqPlugin-%s-source.zip" % version
    packages = source_packages(cache)
    patches = applied_patches(cache)
    for digest, _, name in patches:
        path = os.path.join(root, "scripts/win32/patches", name)
        if "scripts/win32/patches/" + name not in tracked or hashlib.sha256(file_bytes(path)).hexdigest() != digest:
            fail("the patch %s the cache's build applied is not the one in the sources" % name)
    src = {}
    for name in tracked:
        path = os.path.join(root, name)
        src[top + name] = (file_bytes(path), file_mode(path))
    listing = ["# The commit this source archive holds (it has no .git), for the build:",
               "# its time dates the archives; its files are those git tracks.",
               "commit " + commit, "time %d" % commit_time] + ["file " + n for n in tracked]
    src[top + COMMIT_FILE] = (("\n".join(listing) + "\n").encode(), 0o100644)
    for name, data in packages.items():
        src[top + SOURCES_DIR + "/" + name] = (data, 0o100644)
    with open(os.path.join(WIN, "REBUILD.txt.in"), encoding="utf-8") as f:
        rebuild = f.read().split("\n", 1)[1]  # after the template's SPDX line
    tools = run(os.path.join(WIN, "install-tools.sh"), "--list").split()
    title = "Rebuilding ArqPlugin %s for 32-bit Windows from this archive" % version
    fills = {"VERSION": version, "UNDERLINE": "=" * len(title), "COMMIT_ID": commit,
             "COMMIT_DATE": time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(commit_time)), "COMPILERS": compilers,
             "PACKAGES": wrap(" ".join(tools), 64, " \\\n      "),
             "SOURCES": "\n".join("  %s/%s" % (SOURCES_DIR, n) for n in sorted(packages)),
             "PATCHES": "\n".join("  scripts/win32/patches/%s (to %s)" % (n, d) for _, d, n in patches)}
    for k, v in fills.items():
        rebuild = rebuild.replace("@%s@" % k, v)
    src[top + "REBUILD.txt"] = (rebuild.encode(), 0o100644)
    os.makedirs(args.out, exist_ok=True)
    source_zip = os.path.join(args.out, source_name)
    zip_write(source_zip, src, epoch)
    with open(source_zip, "rb") as f:
        source_sha = hashlib.sha256(f.read()).hexdigest()

    source = ["ArqPlugin %s for 32-bit Windows" % version, "",
              "Built from the ArqPlugin sources of", "%s." % committed, "",
              "Their source, with the Debian source packages of every library inside the",
              "programs and our patches to them, is the archive published beside this one:", "",
              "  %s" % source_name, "  SHA-256 %s" % source_sha, "",
              "Its REBUILD.txt says how to rebuild ArqPlugin.dll and arq.exe from it alone",
              "on Debian 12 (amd64): unpacked, as root, in its folder:", "",
              "  scripts/package-win32", "",
              "It installs the mingw-w64 cross compilers and Wine from Debian, cross-builds",
              "GMP, NTL, MPFR, FLINT and Arb from the archive's Debian source packages,",
              "builds both programs in build-win32\\ and writes this archive and the source",
              "archive into dist\\. With the same Debian package versions the programs and",
              "both archives come out the same, byte for byte.",
              "(scripts/test-win32 builds the same programs and tests them under Wine.)", "",
              "Libraries and runtime inside the programs:"] + library_lines + [
              "", "Compilers: %s." % compilers]
    files["SOURCE.txt"] = crlf("\n".join(source).encode())
    with open(os.path.join(root, CHANGES), "rb") as f:
        files["CHANGES.txt"] = crlf(f.read())
    files[XOJO_PLUGIN] = zip_bytes({XOJO_DLL_ENTRY: (files["ArqPlugin.dll"], 0o100644)}, epoch)
    files.update(pages(root, {"VERSION": version, "SOURCE_ARCHIVE": source_name, "SOURCE_SHA256": source_sha}))

    sums = "".join("%s  %s\n" % (hashlib.sha256(files[n]).hexdigest(), n) for n in sorted(files))
    files["SHA256SUMS"] = sums.encode()
    target = os.path.join(args.out, "ArqPlugin-%s-win32.zip" % version)
    zip_write(target, {n: (data, 0o100644) for n, data in files.items()}, epoch)

    # SHA256SUMS beside the two archives.
    lines = []
    for path in sorted((target, source_zip), key=os.path.basename):
        with open(path, "rb") as f:
            lines.append("%s  %s\n" % (hashlib.sha256(f.read()).hexdigest(), os.path.basename(path)))
    with open(os.path.join(args.out, "SHA256SUMS"), "w") as f:
        f.write("".join(lines))
    print(target)
    print(source_zip)


if __name__ == "__main__":
    main()
