# package.sh BUILD_DIR VERSION PROGRAM...: makes the Debian package of the build
# (cpack -G DEB) in a scratch directory, unpacks it there and checks what it holds,
# what it depends on, and that its programs run.
set -euo pipefail
build=$1
version=$2
shift 2
programs=("$@")

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null ||
    { echo "FAIL: $tool is missing (scripts/setup installs cmake, dpkg-dev and file)" >&2; exit 1; }
done
scratch=$(mktemp -d /tmp/tessary-package-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "tessary_${version}_${arch}.deb" ]] ||
  fail "the package is $(basename "$deb"), not tessary_${version}_${arch}.deb"
[[ $(dpkg-deb -f "$deb" Package) == tessary ]] || fail "the package is named '$(dpkg-deb -f "$deb" Package)'"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is '$(dpkg-deb -f "$deb" Version)'"

# Dependencies from the libraries the programs link, as dpkg-shlibdeps finds them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgtk-3-0 libfreetype6 libfontconfig1 libpng16-16 libepoxy0; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends does not name $library: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  [[ -x $root/usr/bin/$program ]] || fail "usr/bin/$program is missing"
  [[ -f $root/usr/share/man/man1/$program.1 ]] || fail "usr/share/man/man1/$program.1 is missing"
done
[[ -f $root/usr/share/applications/tessary.desktop ]] || fail "usr/share/applications/tessary.desktop is missing"
for size in 16 32 48 64 128 256; do
  [[ -f $root/usr/share/icons/hicolor/${size}x${size}/apps/tessary.png ]] || fail "the ${size}x${size} icon is missing"
done
# Nothing else: no tests, benchmarks or build helpers.
extra=$(cd "$root" && find . -type f | sed 's|^\./||' |
  grep -v -E '^usr/(bin/tessary(-[a-z]+)?|share/man/man1/tessary(-[a-z]+)?\.1|share/applications/tessary\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/tessary\.png)$' || true)
[[ -z $extra ]] || fail "the package holds more than the programs and their files: $extra"

out=$("$root/usr/bin/tessary-capture" --version 2>&1) || fail "tessary-capture --version from the package exited with $?"
[[ $out == "tessary-capture $version" ]] || fail "tessary-capture --version printed '$out'"

((failures == 0)) || exit 1
echo "ok: $(basename "$deb") holds ${programs[*]}, their manual pages, the desktop entry and the icons; Depends: $depends"
