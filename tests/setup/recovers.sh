# recovers.sh SETUP_SCRIPT: runs a copy of scripts/setup in a scratch project whose
# first configure fails, then again after the fault is mended.
set -euo pipefail
setup=$1
tree=$(mktemp -d /tmp/tessary-setup-test-XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts"
cp "$setup" "$tree/scripts/setup"
cat >"$tree/CMakePresets.json" <<'JSON'
{
  "version": 6,
  "configurePresets": [
    { "name": "release", "generator": "Unix Makefiles", "binaryDir": "${sourceDir}/build/${presetName}" }
  ],
  "buildPresets": [ { "name": "release", "configurePreset": "release" } ]
}
JSON

# A configure that fails half-way, as one with a missing package does.
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(SetupProbe NONE)
message(FATAL_ERROR "a package is missing")
CMAKE
if bash "$tree/scripts/setup" >"$tree/out" 2>"$tree/err"; then
  echo "FAIL: setup succeeded although the configure failed" >&2
  exit 1
fi
grep -q "a package is missing" "$tree/err" ||
  { echo "FAIL: setup did not show why the configure failed; it said:" >&2; cat "$tree/err" >&2; exit 1; }
[[ -f $tree/build/release/CMakeCache.txt ]] ||
  { echo "FAIL: the failed configure left no cache, so this test shows nothing" >&2; exit 1; }

# The fault mended, the next run configures again and builds.
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(SetupProbe NONE)
add_custom_target(built ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/built)
CMAKE
if ! bash "$tree/scripts/setup" >"$tree/out" 2>"$tree/err"; then
  echo "FAIL: setup did not recover from the failed configure; it said:" >&2
  cat "$tree/err" >&2
  exit 1
fi
[[ -f $tree/build/release/built ]] || { echo "FAIL: setup succeeded without building" >&2; exit 1; }
echo "ok: setup configures again after a failed configure, and builds"
