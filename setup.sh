#!/bin/sh
# Installs what GLIMMON needs on Debian 12; prints the exact command instead
# when not root and something is missing.
#   ./setup.sh        to build, test and package (everything below)
#   ./setup.sh run    only to build and run the two programs
set -e
run="cmake g++ make pkg-config libncurses-dev"
# The tests read the real program's screen through libvterm; the install
# tests render the manual pages with man, build the package with dpkg-dev
# (cpack finds the programs to scan for it with file) and check it with
# lintian; the name-order tests compile a collating locale from the sources
# in locales.
test="libgtest-dev libvterm-dev man-db dpkg-dev file lintian locales"
case "${1:-test}" in
  run) need="$run" ;;
  test) need="$run $test" ;;
  *) echo "Usage: ./setup.sh [run|test]" >&2; exit 2 ;;
esac
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=""
for p in $need; do
  installed "$p" || missing="$missing $p"
done
# Optional: ALSA for real tones (the terminal bell serves without it).
optional=""
for p in libasound2-dev; do
  installed "$p" || optional="$optional $p"
done
if [ -n "$missing$optional" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq $missing $optional >/dev/null || apt-get install -y -qq $missing
  elif [ -n "$missing" ]; then
    echo "GLIMMON needs:$missing" >&2
    echo "Run: sudo apt-get install -y$missing$optional" >&2
    exit 1
  fi
fi
