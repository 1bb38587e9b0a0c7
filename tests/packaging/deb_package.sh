#!/usr/bin/env bash
# Makes the .deb of a build, unpacks it with dpkg -x into a scratch root and checks it as a user
# would find it: where the files are, the tool from PATH with the component installed beside it,
# lv2ls and lv2apply on the installed LV2 folder, the manual page, the bash completion.
#   deb_package.sh CPACK BUILD_DIR SCRATCH VERSION
set -euo pipefail
cpack=$1 build=$2 scratch=$3 version=$4

for tool in dpkg-deb dpkg-shlibdeps lv2ls man; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup tests)"; exit 77; }
done

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch/home"
(cd "$build" && "$cpack" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
deb="$scratch/package/velmoranmc_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$scratch/package")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsndfile1 libebur128-1 libcairo2; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for file in usr/bin/velmoranmc \
            usr/lib/velmoranmc/Components/VelmoranMC.component/Contents/Info.plist \
            usr/lib/velmoranmc/Components/VelmoranMC.component/Contents/MacOS/VelmoranMC \
            usr/lib/velmoranmc/libvmc_sdk_corefoundation.so \
            usr/lib/lv2/VelmoranMC.lv2/manifest.ttl usr/lib/lv2/VelmoranMC.lv2/VelmoranMC.so \
            usr/share/man/man1/velmoranmc.1 usr/share/bash-completion/completions/velmoranmc; do
    [ -f "$root/$file" ] || fail "missing $file"
done
# The plug-ins find their libraries relative to themselves (the tool keeps this build's folders
# only as the last place to look, after the ones beside it).
if grep -rq "$build" "$root/usr/lib"; then
    fail "an installed library still names the build folder $build: $(grep -rl "$build" "$root/usr/lib")"
fi

# Nobody's own folders: a fresh home, no build tree on the search paths.
export HOME="$scratch/home" PATH="$root/usr/bin:/usr/bin:/bin"
unset XDG_DATA_HOME LV2_PATH VMC_RENDER_COUNTERS
[ "$(command -v velmoranmc)" = "$root/usr/bin/velmoranmc" ] || fail "velmoranmc is not the unpacked one"
[ "$(velmoranmc --version)" = "velmoranmc $version" ] || fail "velmoranmc --version: $(velmoranmc --version)"
info=$(velmoranmc info) || fail "velmoranmc info failed"
grep -qx "Bundle: $root/usr/lib/velmoranmc/Components/VelmoranMC.component" <<<"$info" ||
    fail "the tool did not open the component installed beside it: $(head -4 <<<"$info")"
presets=$(velmoranmc presets)
[ "$(wc -l <<<"$presets")" -eq 31 ] || fail "velmoranmc presets did not list 31 presets: $presets"
(cd "$scratch" && velmoranmc demo demo >"$scratch/demo.log") || fail "velmoranmc demo failed"
measured=$(velmoranmc measure "$scratch/demo/demo-output.wav") || fail "velmoranmc measure failed"
grep -q "LUFS" <<<"$measured" || fail "velmoranmc measure: $measured"

plugins=$(LV2_PATH="$root/usr/lib/lv2" lv2ls)
for uri in https://www.corvane.com/plugins/velmoranmc/lv2#stereo https://www.corvane.com/plugins/velmoranmc/lv2#mono; do
    grep -qx "$uri" <<<"$plugins" || fail "lv2ls does not list $uri: $plugins"
done

# The plug-in binary loads from there (its libraries found beside it) and processes: the mono
# plug-in takes a two-channel file as main and key input.
if command -v lv2apply >/dev/null; then
    LV2_PATH="$root/usr/lib/lv2" lv2apply -i "$scratch/demo/demo-input.wav" -o "$scratch/lv2.wav" \
        https://www.corvane.com/plugins/velmoranmc/lv2#mono || fail "lv2apply could not run the installed plug-in"
    velmoranmc measure "$scratch/lv2.wav" >/dev/null || fail "lv2apply wrote no audio"
fi

manual=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/velmoranmc.1" 2>"$scratch/man.err")
[ ! -s "$scratch/man.err" ] || fail "man reports: $(cat "$scratch/man.err")"
for part in "velmoranmc - the command-line host" "usage: velmoranmc measure FILE... [--csv]" "--components DIR"; do
    grep -qF -- "$part" <<<"$manual" || fail "the manual page lacks '$part'"
done

completion() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmoranmc; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$root/usr/share/bash-completion/completions/velmoranmc" "$@"
}
# Whole answers first: grep -q stops reading early, which pipefail would count as a failure.
offers() {
    local want=$1 answer
    shift
    answer=$(completion "$@")
    grep -qxF -- "$want" <<<"$answer" || fail "completion of '$*' does not offer '$want': $answer"
}
offers measure velmoranmc me
offers DRa1= velmoranmc render in.wav --set DRa
offers 'Buss\ Heavy' velmoranmc render --preset "Buss He"

echo "package $(basename "$deb"): $(dpkg-deb -f "$deb" Installed-Size) KiB installed, checks passed"
