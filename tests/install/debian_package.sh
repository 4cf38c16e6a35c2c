#!/usr/bin/env bash
# The Debian package, built with cpack from the build: its name, its fields
# (dependencies from the binaries), its contents (what the install rules
# name, under /usr), lintian without errors, a valid menu entry; then, on its
# files unpacked into a temporary root, its maintainer scripts as dpkg runs
# them (DPKG_ROOT): the postinst registers the control in the root's system
# registry, the unpacked Voltaryx finds it there and shows the emulator's
# slots, the prerm removes the registration and the purge what is left.
# Installing the package on this machine is not needed.
#
#   debian_package.sh BUILD_DIR SOURCE_DIR LIBDIR VERSION DRIVE_PLUGINS
#
# The crate listens on 127.0.33.0/24, which no other test uses.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
libdir=$3
version=$4
plugins=$(realpath "$5")
unset LD_LIBRARY_PATH

network=127.0.33
crate_user=packager
crate_password=debian-package-test
# shellcheck source=tests/install/common.sh
source "$source_dir/tests/install/common.sh"

arch=$(dpkg --print-architecture)
timeout 300 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$work/cpack/voltaryx_${version}_$arch.deb
[ -f "$deb" ] || { ls "$work/cpack" >&2; fail "cpack made no voltaryx_${version}_$arch.deb"; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = voltaryx ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = "$arch" ] ||
  fail "the package's name, version or architecture"
depends=$(field Depends)
for needed in libc6 libstdc++6 libqt6widgets6 libqcustomplot2.1-qt6; do
  [[ $depends == *"$needed "* ]] || fail "Depends lacks $needed: $depends"
done
field Description | grep -q '^ \.$' || fail "the description has no long part"

dpkg-deb --contents "$deb" >"$work/contents"
while read -r path link; do
  if [ -n "$link" ]; then pattern="^l.* \./usr/$path -> "; else pattern="^-.* \./usr/$path$"; fi
  grep -q "$pattern" "$work/contents" || fail "the package lacks /usr/$path"
done < <(expected_files "$source_dir/tests/install/installed_files.txt" "$libdir" "$version")
! grep -v ' \./usr/\| \./$' "$work/contents" || fail "the package holds files outside /usr"

dpkg-deb --control "$deb" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "the package has no $script"
done
grep -q '^activate-noawait ldconfig' "$work/control/triggers" || fail "the package does not trigger ldconfig"
grep -q "^libmf4410lib ${version%%.*} voltaryx" "$work/control/shlibs" || fail "the package's shlibs"

# lintian: no error. Its warnings are printed for the record.
timeout 300 lintian --fail-on error "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian" >&2; fail "lintian reports errors"; }
cat "$work/lintian"

root=$work/root
dpkg-deb --extract "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/voltaryx.desktop" || fail "desktop-file-validate"

# The maintainer scripts as dpkg runs them on the root $DPKG_ROOT.
registry=$root/etc/xdg/automation/classes.reg
maintainer() {
  env DPKG_ROOT="$root" PATH="$root/usr/bin:$PATH" sh "$work/control/$1" "${@:2}" >"$work/script.out" 2>&1 ||
    { cat "$work/script.out" >&2; fail "$1 $2"; }
}
maintainer postinst configure
grep -qF "$root/usr/$libdir/voltaryx/TOLM_Tenvolt.so" "$registry" || fail "postinst did not register the control"
start_crate "$root/usr/bin/cratesim"
check_installed_program "$root/usr/bin/Voltaryx" "$root/etc/xdg" "$plugins" "$root/usr"
stop_crate
maintainer prerm remove
! grep -q 'TOLM_Tenvolt' "$registry" || fail "prerm left the registration"
maintainer postrm remove
[ -e "$registry" ] || fail "postrm remove took the system registry"
maintainer postrm purge
[ ! -e "$root/etc/xdg/automation" ] || { ls -la "$root/etc/xdg/automation" >&2; fail "purge left the registry's folder"; }
# A registry that holds another module's class stays.
mkdir -p "${registry%/*}"
printf 'REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n[HKEY_CLASSES_ROOT\\Other.Class]\n@="Other Class"\n' >"$registry"
cp "$registry" "$work/other.reg"
maintainer postrm purge
cmp -s "$registry" "$work/other.reg" || fail "purge changed a registry with another module's class"
echo "debian_package: $(basename "$deb") holds what it should, passes lintian and registers the control"
