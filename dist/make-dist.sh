#!/bin/sh
# Makes what a DOS user downloads, in OUT:
#   POPHELP.ZIP  a FreeDOS package: APPINFO\POPHELP.LSM, BIN\POPHELP.COM and
#                POPCFG.COM, DOC\POPHELP\README.TXT and LICENSE.TXT, the
#                help set (with DEMO.COM beside its documents) in
#                HELP\POPHELP\
#   POPHELP.IMG  a 1.44 MB diskette with the programs, the help set,
#                README.TXT and LICENSE.TXT in its root, ready to run
# Usage: make-dist.sh SOURCE DOS_BUILD OUT
set -eu
export MTOOLS_SKIP_CHECK=1
src=$1 dos=$2 out=$3
pkg=$out/pkg
rm -rf "$pkg" "$out/POPHELP.ZIP" "$out/POPHELP.IMG"
mkdir -p "$pkg/APPINFO" "$pkg/BIN" "$pkg/DOC/POPHELP" "$pkg/HELP/POPHELP"

# DOS text files: CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
crlf "$src/dist/POPHELP.LSM" "$pkg/APPINFO/POPHELP.LSM"
crlf "$src/dist/README.TXT" "$pkg/DOC/POPHELP/README.TXT"
crlf "$src/LICENSE" "$pkg/DOC/POPHELP/LICENSE.TXT"
cp "$dos/POPHELP.COM" "$dos/POPCFG.COM" "$pkg/BIN/"
cp -R "$src/helpset/." "$pkg/HELP/POPHELP/"
cp "$dos/DEMO.COM" "$pkg/HELP/POPHELP/"

# zip -k: DOS names and attributes, as FreeDOS packages are made.
(cd "$pkg" && zip -q -9 -r -k -X ../POPHELP.ZIP APPINFO BIN DOC HELP)

img=$out/POPHELP.IMG
mformat -C -i "$img" -f 1440 -v POPHELP ::
mcopy -i "$img" "$pkg/BIN/POPHELP.COM" "$pkg/BIN/POPCFG.COM" "$pkg/DOC/POPHELP/README.TXT" \
    "$pkg/DOC/POPHELP/LICENSE.TXT" ::/
mcopy -s -i "$img" "$pkg/HELP/POPHELP/"* ::/
echo "dist: $out/POPHELP.ZIP, $out/POPHELP.IMG"
