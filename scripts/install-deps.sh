#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Silent and quick
# when everything is already there; needs root (or sudo) only when it installs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev libqt6opengl6-dev qt6-multimedia-dev qt6-svg-dev libqscintilla2-qt6-dev libgl-dev libx11-dev
  libssl-dev socat poppler-utils
  xvfb xauth libgl1-mesa-dri
  xdotool  # the exit and restart tests click the real programs' menus
  openbox x11-utils  # the window tests run the programs under a real window manager (frames, title bars, placement)
  hardinfo  # the system information program that Help, About, System Info... starts
  fonts-dejavu-core fonts-noto-mono  # the editor font tests choose among these faces
  locales
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The settings files are written in the C locale whatever the user's locale;
# the tests prove it under a German locale, so that one must exist.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi
