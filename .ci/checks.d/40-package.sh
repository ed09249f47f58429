#!/usr/bin/env bash
# The packages a user installs: builds the Debian package and the archive from
# the release preset, lets lintian judge the package, unpacks both into
# temporary roots and runs the installed programs: their usage texts against
# the programs just built, and one job against its expected pages.
set -euo pipefail
cd "$(dirname "$0")/../.."
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
bash .ci/checks.d/lib/ensure_packages.sh cmake ninja-build g++ dpkg-dev file lintian

build=$PWD/build-package
log=$(mktemp)
if ! { cmake --preset release -B "$build" -DBUILD_TESTING=OFF && cmake --build "$build" --target package; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"

shopt -s nullglob
debs=("$build"/surveyor-companion_*.deb)
archives=("$build"/surveyor-companion-*.tar.gz)
shopt -u nullglob
if ((${#debs[@]} != 1 || ${#archives[@]} != 1)); then
  echo "expected one .deb and one .tar.gz in $build, found: ${debs[*]} ${archives[*]}" >&2
  exit 1
fi
deb=${debs[0]}
archive=${archives[0]}

lintian --fail-on error "$deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# What the package holds, and nothing more.
expected_files='./usr/bin/paginate
./usr/bin/scrnsnap
./usr/bin/treelist
./usr/share/doc/surveyor-companion/changelog.Debian.gz
./usr/share/doc/surveyor-companion/copyright
./usr/share/man/man1/paginate.1.gz
./usr/share/man/man1/scrnsnap.1.gz
./usr/share/man/man1/treelist.1.gz'
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
if [ "$files" != "$expected_files" ]; then
  fail "the package holds other files than expected:"
  diff <(printf '%s\n' "$expected_files") <(printf '%s\n' "$files") >&2 || true
fi

root=$work/root
dpkg -x "$deb" "$root"
# The archive holds the same files, below one top folder and without /usr.
mkdir "$work/archive"
tar -xzf "$archive" -C "$work/archive"
archive_root=$(find "$work/archive" -mindepth 1 -maxdepth 1 -type d)
if [ "$(cd "$archive_root" && find . -type f | sort)" != "$(cd "$root/usr" && find . -type f | sort)" ] ||
  ! diff -r "$archive_root" "$root/usr" >/dev/null; then
  fail "the archive does not hold what the Debian package holds"
fi

# The manual pages and the copyright file are the ones in doc/.
for name in $(cat cmake/programs.txt); do
  gzip -dc "$root/usr/share/man/man1/$name.1.gz" | cmp -s - "doc/$name.1" || fail "manual page $name.1.gz is not doc/$name.1"
done
cmp -s "$root/usr/share/doc/surveyor-companion/copyright" doc/copyright || fail "the copyright file is not doc/copyright"

# Runs PROGRAM ARGUMENTS... in $work/run with TZ=UTC; its output lands in
# $work/out, $work/err and $work/code.
run() {
  (cd "$work/run" && TZ=UTC "$@" >"$work/out" 2>"$work/err" </dev/null && echo 0 >"$work/code") ||
    echo $? >"$work/code"
}

# Started without arguments, each installed program gives the usage text on
# standard error and exit code 0, byte for byte as the built program does.
mkdir "$work/run"
for name in $(cat cmake/programs.txt); do
  run "$build/bin/$name"
  mv "$work/err" "$work/built.err"
  run "$root/usr/bin/$name"
  [ "$(cat "$work/code")" = 0 ] || fail "installed $name without arguments exits with $(cat "$work/code")"
  [ ! -s "$work/out" ] || fail "installed $name without arguments writes to standard output"
  [ -s "$work/err" ] || fail "installed $name without arguments gives no usage text"
  cmp -s "$work/err" "$work/built.err" || fail "installed $name gives another usage text than the built one"
  if [ "$name" = paginate ]; then
    cmp -s "$work/err" tests/fixtures/usage/paginate.err || fail "installed paginate's usage text is not its fixture's"
  fi
done

# One job: a numbered script listing, dated 18 June 1992 at noon UTC.
cp tests/paginate/fixtures/listing.sc "$work/run/listing.sc"
touch -d '1992-06-18 12:00:00 UTC' "$work/run/listing.sc"
run "$root/usr/bin/paginate" 14 listing.sc "Ledger update"
[ "$(cat "$work/code")" = 0 ] || fail "installed paginate's job exits with $(cat "$work/code")"
[ ! -s "$work/err" ] || fail "installed paginate's job writes to standard error: $(cat "$work/err")"
cmp "$work/out" tests/paginate/fixtures/listing.14.out >&2 || fail "installed paginate's job gives other pages than expected"

if ((failures)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "$(basename "$deb") and $(basename "$archive") install and run; lintian finds no errors"
