#!/usr/bin/env bash
# The Debian package as a user gets it: built from this build tree by CPack, unpacked into a
# temporary root, and run from there without KELDA_RESOURCES. It must draw what the build tree
# draws (the seal, not the coral disc), speak German under LANGUAGE=de, carry valid desktop and
# systemd files, AppStream metainfo, icons and a manual that renders, and pass lintian without errors
# or warnings; the RPM of the same tree must carry real metadata and own only its own files.
set -euo pipefail

usage="usage: package-test.sh BUILD-FOLDER BUILD-TREE-PROGRAM [CPACK]"
build=${1:?$usage}
built_program=${2:?$usage}
cpack=${3:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }
unset KELDA_RESOURCES KELDA_CONTAINER LC_ALL LC_MESSAGES LANG LANGUAGE

# CPack into a folder of our own, so that a `make package` beside this test is not disturbed.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$("$built_program" --version | cut -d ' ' -f 2)
deb="$work/out/kelda-widgets_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); CPack wrote: $(ls "$work/out")"

root="$work/root"
dpkg-deb --extract "$deb" "$root"
program="$root/usr/bin/kelda-widgets"
host_program="$root/usr/libexec/kelda-widgets/kelda-widgets-host"

# Depends names the package of every library the two programs link, whatever this release calls it
# (libgtk-3-0 on Debian 12, libgtk-3-0t64 on 13), and the fonts texts are set in.
depends=$(dpkg-deb --field "$deb" Depends)
depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
libraries=$(objdump -p "$program" "$host_program" | awk '$1 == "NEEDED" { print $2 }' | sort -u)
[ -n "$libraries" ] || fail "objdump found no library the programs link"
for library in $libraries; do
  owners=$(dpkg -S "*/$library" 2>/dev/null | cut -d: -f1 | sort -u) || fail "no installed package holds $library"
  found=
  for owner in $owners; do
    grep -qxF "$owner" <<<"$depended" && found=$owner
  done
  [ -n "$found" ] || fail "Depends lacks the package of $library ($owners): $depends"
done
for package in fonts-inter fonts-noto-ui-core fonts-droid-fallback fonts-noto-color-emoji fonts-noto-core fonts-nanum; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
[ "$("$program" --version)" = "kelda-widgets $version" ] || fail "the unpacked program is not version $version"

# The same pixels as the build tree, which draws the seal: without resources it draws the disc.
"$built_program" gallery -o "$work/built" >/dev/null
"$program" gallery -o "$work/unpacked" >/dev/null
KELDA_RESOURCES="$work/nothing" "$built_program" gallery -o "$work/disc" >/dev/null
diff -r "$work/built" "$work/unpacked" >&2 || fail "the unpacked program draws other pixels than the build tree"
! diff -rq "$work/built" "$work/disc" >/dev/null || fail "the build tree draws the disc: no seal to compare"
for arguments in "todos --family medium --scheme dark" "ask"; do
  # shellcheck disable=SC2086 # the arguments are meant to split
  "$built_program" --now 1765003600 render $arguments -o "$work/built.png" >/dev/null
  # shellcheck disable=SC2086
  "$program" --now 1765003600 render $arguments -o "$work/unpacked.png" >/dev/null
  cmp "$work/built.png" "$work/unpacked.png" >&2 || fail "render $arguments differs from the build tree's"
done

# `host` is handed over to the desktop host program in libexec, which finds the same resources and
# catalogues from where it lies: the tool itself loads no GTK.
[ -x "$host_program" ] || fail "no desktop host program at ${host_program#"$root"}"
"$program" host --help | grep -q 'Usage: kelda-widgets host' || fail "the unpacked program's host --help"
"$built_program" --now 1765003600 render todos -o "$work/built.png" >/dev/null
"$host_program" --now 1765003600 render todos -o "$work/host.png" >/dev/null
cmp "$work/built.png" "$work/host.png" >&2 || fail "the unpacked desktop host program draws other pixels"
[ "$(LANGUAGE=de "$host_program" widgets)" = "$(LANGUAGE=de "$built_program" widgets)" ] ||
  fail "LANGUAGE=de: the unpacked desktop host program says other texts"
! LD_DEBUG=libs "$program" --now 1765003600 render todos -o "$work/unpacked.png" 2>&1 >/dev/null | grep -q libgtk-3 ||
  fail "the unpacked program loads GTK to render"

# German from the installed catalogue, as the build tree speaks it.
german=$(LANGUAGE=de "$program" widgets)
[ "$german" = "$(LANGUAGE=de "$built_program" widgets)" ] || fail "LANGUAGE=de: the unpacked program says other texts"
[ "$german" != "$("$program" widgets)" ] || fail "LANGUAGE=de: the unpacked program speaks English"
grep -q '"display_name": "Zahlen von heute"' <<<"$german" || fail "LANGUAGE=de: no German gallery name"

# Both desktop entries: the menu's, and the autostart entry the program writes (which names it).
export XDG_CONFIG_HOME="$work/config"
"$program" host --autostart on >/dev/null
autostart="$XDG_CONFIG_HOME/autostart/app.kelda.desktop.Widgets.desktop"
grep -qxF "Exec=$program host" "$autostart" || fail "the autostart entry does not start $program: $(cat "$autostart")"
desktop-file-validate "$root/usr/share/applications/app.kelda.desktop.Widgets.desktop" "$autostart" ||
  fail "desktop-file-validate refused an entry"
"$program" host --autostart off >/dev/null
[ -z "$(ls -A "$XDG_CONFIG_HOME/autostart")" ] || fail "autostart off left $(ls -A "$XDG_CONFIG_HOME/autostart")"

# systemd checks that the program and the manual it names exist, so it verifies the unit as if
# installed: pointed at the unpacked program and manual.
unit="$root/usr/lib/systemd/user/kelda-widgets.service"
mkdir -p "$work/unit" "$work/runtime"
sed "s|=/usr/bin/kelda-widgets|=$program|" "$unit" >"$work/unit/kelda-widgets.service"
grep -q "^ExecStart=$program host$" "$work/unit/kelda-widgets.service" || fail "the unit does not start /usr/bin/kelda-widgets host"
verified=$(XDG_RUNTIME_DIR="$work/runtime" MANPATH="$root/usr/share/man" \
  systemd-analyze --user verify "$work/unit/kelda-widgets.service" 2>&1) || fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"

# The manual renders without a warning at the width lintian reads it.
manual="$root/usr/share/man/man1/kelda-widgets.1.gz"
MANWIDTH=80 man --warnings --local-file "$manual" >"$work/manual.txt" 2>"$work/manual.err"
[ ! -s "$work/manual.err" ] || fail "man: $(cat "$work/manual.err")"
grep -q 'ReloadTimelines(s kind)' "$work/manual.txt" || fail "the manual lacks the D-Bus methods"

# What software centres read: valid AppStream metainfo that launches the installed desktop entry, and
# the icon in each hicolor size, each drawn at that size.
id=app.kelda.desktop.Widgets
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.txt")"
launched=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$root/usr/share/applications/$launched" ] || fail "the metainfo launches $launched, which the package lacks"
for size in 16 24 32 48 64 128 256 512; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "no ${size}x$size icon: $(file "$icon")"
done

# The RPM: real metadata, the libraries rpmbuild finds and the pinned font files required, and no
# file or folder but the package's own (those the .deb installs, and its own folders).
"$cpack" --config "$build/CPackConfig.cmake" -G RPM -B "$work/rpm" >"$work/cpack-rpm.log" 2>&1 ||
  { cat "$work/cpack-rpm.log" >&2; fail "cpack -G RPM failed"; }
rpm=$(ls "$work/rpm"/kelda-widgets-"$version"-*.rpm) || fail "no RPM; CPack wrote: $(ls "$work/rpm")"
header=$(rpm -qp --queryformat '%{LICENSE}|%{URL}|%{SUMMARY}|%{GROUP}' "$rpm" 2>/dev/null)
case $header in
  *'(none)'* | *unknown* | '|'* | *'||'*) fail "the RPM's metadata is incomplete: $header" ;;
esac
rpm -qp --queryformat '%{DESCRIPTION}' "$rpm" 2>/dev/null | grep -q 'The KELDA application writes a small snapshot' ||
  fail "the RPM has no real description"
requires=$(rpm -qpR "$rpm" 2>/dev/null)
for required in 'libgtk-3.so.0()(64bit)' /usr/share/fonts/opentype/inter/Inter-Regular.otf \
  /usr/share/fonts/truetype/noto/NotoColorEmoji.ttf /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf; do
  grep -qxF "$required" <<<"$requires" || fail "the RPM does not require $required"
done
while read -r owned; do
  [ -f "$root$owned" ] || [[ $owned == */kelda-widgets ]] || fail "the RPM owns $owned, which is not its own"
done < <(rpm -qpl "$rpm" 2>/dev/null)

# Errors and warnings fail, and so does any hardening tag: the programs are built as Debian hardens
# its own (fortified functions, bind-now, relro, PIE). What is left is information.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>/dev/null ||
  { cat "$work/lintian.txt" >&2; fail "lintian found errors or warnings (above)"; }
! grep -q 'hardening-' "$work/lintian.txt" || fail "lintian: $(grep 'hardening-' "$work/lintian.txt")"
echo "package-test: $(basename "$deb") is sound"
