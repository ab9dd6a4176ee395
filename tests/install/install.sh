# install.sh BUILD_DIR VERSION PROGRAM...: installs the build into a temporary
# prefix and checks what a desktop and a user find there.
set -euo pipefail
build=$1
version=$2
shift 2
programs=("$@")

command -v desktop-file-validate >/dev/null ||
  { echo "FAIL: desktop-file-validate is missing (scripts/setup installs desktop-file-utils)" >&2; exit 1; }
prefix=$(mktemp -d /tmp/tessary-install-test-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"

# bin/ holds exactly the programs, each with its version and its manual page.
[[ " ${programs[*]} " == *" tessary "* && " ${programs[*]} " == *" tessary-capture "* ]] ||
  fail "the programs to install are ${programs[*]}, without tessary or tessary-capture"
installed=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "${programs[@]}" | sort | tr '\n' ' ')
[[ $installed == "$wanted" ]] || fail "bin/ holds $installed, not $wanted"
for program in "${programs[@]}"; do
  [[ -x $prefix/bin/$program ]] || { fail "bin/$program is missing"; continue; }
  out=$("$prefix/bin/$program" --version 2>&1) || fail "$program --version exited with $?"
  [[ $out == "$program $version" ]] || fail "$program --version printed '$out', not '$program $version'"
  page=$prefix/share/man/man1/$program.1
  if [[ ! -f $page ]]; then
    fail "share/man/man1/$program.1 is missing (docs/man/$program.1)"
  elif ! head -n 1 "$page" | grep -qi "^\.TH ${program} 1"; then
    fail "$page does not begin with its .TH line"
  elif command -v groff >/dev/null && [[ -n $(groff -man -ww -z "$page" 2>&1) ]]; then
    fail "$page: $(groff -man -ww -z "$page" 2>&1 | head -n 3)"
  fi
done

# The desktop entry validates and starts an installed program with an installed icon.
entry=$prefix/share/applications/tessary.desktop
if [[ ! -f $entry ]]; then
  fail "share/applications/tessary.desktop is missing"
else
  report=$(desktop-file-validate "$entry" 2>&1) || fail "the desktop entry does not validate: $report"
  [[ -z $report ]] || fail "desktop-file-validate: $report"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [[ -x $prefix/bin/$exec_name ]] || fail "the desktop entry runs '$exec_name', which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ $icon == tessary ]] || fail "the desktop entry's icon is '$icon', not tessary"
fi

# The icon at each usual size, a PNG of that size (width and height are the
# big-endian words at bytes 16 and 20).
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tessary.png
  [[ -f $png ]] || { fail "the ${size}x${size} icon is missing"; continue; }
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [[ "$w $h" == "$size $size" ]] || fail "$png is $w x $h pixels"
done

((failures == 0)) || exit 1
echo "ok: installed ${programs[*]}, their manual pages, the desktop entry and the icons"
