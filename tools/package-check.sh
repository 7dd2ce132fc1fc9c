#!/usr/bin/env bash
# Builds the Debian package of a built build folder (cpack -G DEB) and checks
# what it holds: the programs, the manual page and the collation list under
# /usr, the package name and the version of the top CMakeLists' project().
#   tools/package-check.sh BUILD
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/package"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
shopt -s nullglob
debs=("$out"/pagewright_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one pagewright_*.deb in $out, found ${#debs[@]}" >&2; exit 1; }
deb="${debs[0]}"

version="$(sed -n 's/^project(Pagewright VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
status=0
fail() { echo "$deb: $*" >&2; status=1; }
[ "$(dpkg-deb -f "$deb" Package)" = "pagewright" ] || fail "package name is not pagewright"
[ -n "$version" ] && [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
# dpkg-shlibdeps fills Depends from the libraries the programs link.
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends lacks libc6 (dpkg-shlibdeps did not run?)"

contents="$(dpkg-deb -c "$deb" | awk '{print $NF}')"
expected=(./usr/bin/pagewright-cli ./usr/share/man/man1/pagewright-cli.1 ./usr/share/pagewright/collation.txt
          ./usr/share/doc/pagewright/README.md)
[ -x "$build/pagewright" ] && expected+=(./usr/bin/pagewright)
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "lacks $path"
done
[ $status -eq 0 ] && echo "package ok: $(basename "$deb") ($(dpkg-deb -f "$deb" Depends))"
exit $status
