#!/bin/sh
# Installs what the build and the tests need from Debian's packages when it is
# missing and we run as root; otherwise says what to install.
need=""
have() { command -v "$1" >/dev/null 2>&1; }
have cmake   || need="$need cmake"
have g++     || need="$need g++"
have ld      || need="$need binutils"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
have dosbox  || need="$need dosbox"
have Xvfb    || need="$need xvfb"
have xdotool || need="$need xdotool"
have xwd     || need="$need x11-apps"
have tmux    || need="$need tmux"
have python3 || need="$need python3"
have qemu-system-i386 || need="$need qemu-system-x86"
have mcopy   || need="$need mtools"
have clang++ || need="$need clang"
have valgrind || need="$need valgrind"
# the processor-check test runs the start-up code in a CPU emulator
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import unicorn" 2>/dev/null || need="$need python3-unicorn"
have zip     || need="$need zip"
# mkhelp reads Markdown with GitHub's own parser
[ -f /usr/include/cmark-gfm.h ] || need="$need libcmark-gfm-dev"
[ -f /usr/include/cmark-gfm-core-extensions.h ] || need="$need libcmark-gfm-extensions-dev"
# screenshots go through ImageMagick; a bare `convert` on PATH may be something else
if have dpkg; then dpkg -s imagemagick >/dev/null 2>&1 || need="$need imagemagick"; fi
[ -z "$need" ] && exit 0
if [ "$(id -u)" = 0 ] && have apt-get; then
    echo "installing:$need"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq $need >/dev/null || {
        echo "apt-get install failed for:$need" >&2; exit 1; }
else
    echo "PopHelp needs these Debian packages:$need" >&2
    echo "install them with: sudo apt-get install$need" >&2
    exit 1
fi
