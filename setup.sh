#!/bin/sh
# Installs what GLIMMON needs to build and test on Debian 12; prints the
# exact command instead when not root and something is missing.
set -e
need="cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev man-db dpkg-dev"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Optional: ALSA for real tones (the terminal bell serves without it).
for p in libasound2-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || optional="$optional $p"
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
