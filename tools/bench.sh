#!/bin/sh
# make bench: sizes, DOS reads, video traffic and instruction counts of the
# build in BUILD (default build), printed as a Markdown table.  A report, not
# a test: nothing here fails on a number.
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(cd "${1:-$top/build}" && pwd) || exit 1
dos=$build/dos
cmake --build "$build" --target bench_host -j "${JOBS:-4}" >/dev/null 2>&1 ||
    echo "bench_host did not build: host rows are n/a" >&2

row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

echo "| Measure | Value | Expected |"
echo "|---|---|---|"

# ---------------------------------------------------------------- sizes
budget="at most 58,368 (57 KiB)"
if [ -f "$dos/POPHELP.COM" ]; then
    com=$(wc -c <"$dos/POPHELP.COM" | tr -d ' ')
    row "POPHELP.COM file size" "$com bytes" "at most 20,480 (20 KiB)"
else
    row "POPHELP.COM file size" "n/a (not built)" "at most 20,480 (20 KiB)"
fi
# The build's size report (dos/sizes.txt): one figure per line, "name value".
size() { sed -n "s/^ *$1  *\([0-9][0-9]*\).*/\1/p" "$dos/sizes.txt"; }
if [ -f "$dos/sizes.txt" ]; then
    row "Code, resident" "$(size code) bytes" "-"
    row "Constants and initialised data" "$(size data) bytes" "-"
    row "Bss (buffers and variables)" "$(size bss) bytes" "-"
    row "Popup stack" "$(size stack) bytes" "1,024: at least twice the deepest use measured on real DOS (306)"
    row "Start-up only (code and texts, given back at keep-resident)" "$(size transient) bytes" "not resident"
    row "Memory while starting (the resident part, the start-up part above it)" "$(size image) bytes" "an upper memory block this large loads it high"
    est=$(sed -n 's/^ *resident *\([0-9]*\) bytes = \([0-9]*\) paragraphs.*/\1 bytes (\2 paragraphs)/p' "$dos/sizes.txt")
    [ -n "$est" ] && row "Resident size, the build's figure" "$est" "$budget: PSP, code, data to the top of the popup stack"
fi
res="n/a"
if command -v dosbox >/dev/null 2>&1; then
    out=$(POPHELP_DOS="$dos" timeout 90 python3 "$here/bench/resident.py" 2>/dev/null | head -1)
    case "$out" in
        [0-9]*) set -- $out
                if [ "$2" -eq 0 ]; then env="environment given back"; else env="environment $(($2 * 16)) bytes"; fi
                res="$(($1 * 16)) bytes ($1 paragraphs), $env" ;;
        n/a*) res="$out" ;;
    esac
else
    res="n/a (no dosbox)"
fi
row "Resident size, MCB walk in DOSBox" "$res" "$budget, the build's figure exactly"

# ---------------------------------------------------------------- guest instructions
# FreeDOS under QEMU, instructions counted exactly (tools/bench/instructions.py).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
if [ -f "$top/../shared/freedos/FDBOOT.IMG" ] && command -v qemu-system-i386 >/dev/null 2>&1; then
    ins=$(POPHELP_DOS="$dos" POPHELP_SOURCE="$top" timeout 300 python3 "$here/bench/instructions.py" 2>/dev/null)
else
    ins="n/a no FreeDOS image or no QEMU"
fi
i() { echo "$ins" | awk -v k="$1" '$1 == k { print $2 }'; }
read1=$(i read1) load=$(i load) read50=$(i read50) find=$(i find)
why=$(echo "$ins" | sed -n 's/^n\/a *//p' | head -1)
na="n/a${why:+ ($why)}"
if [ -n "$read1" ] && [ -n "$load" ] && [ -n "$read50" ] && [ -n "$find" ]; then
    load="$load ($(ratio "$load" "$read1") times DOS's read)"
    find="$find ($(ratio "$find" "$read50") times DOS's read)"
else
    read1=$na load=$na read50=$na find=$na
fi
row "Instructions, DOS's own read of a 19,999-byte document (FreeDOS under QEMU: open, 4096-byte reads, close)" "$read1" "-"
row "Instructions, PopHelp loading it on Enter over a link (open to close)" "$load" "at most 3 times DOS's read"
row "Instructions, DOS's own read of 50 such documents" "$read50" "-"
row "Instructions, Find of a text only the last of them holds (the page shown to the found one loaded)" "$find" "at most 2 times DOS's read"

# ---------------------------------------------------------------- host counters
bench=$build/bench_host
if [ -x "$bench" ]; then
    counts=$("$bench" counts)
    for n in 1 4096 4097 19999; do
        r=$(echo "$counts" | awk -v n=$n '$1 == "reads" && $2 == n { print $3 }')
        data=$(( (n + 4095) / 4096 ))
        row "DOS reads (3Fh) to load a $n-byte document" "${r:-n/a}" "$data with data + 2 at end of file"
    done
    v() { echo "$counts" | awk -v k="$1" '$1 == "video" && $2 == k { print $3 }'; }
    row "Video bytes, Down to the next link" "$(v down)" "4000 (one redraw)"
    row "Video bytes, Enter on a link" "$(v enter)" "4000 (one redraw)"
    row "Video bytes, PgDn that beeps" "$(v pgdn-beep)" "0"
    row "Video bytes, unknown key (beeps)" "$(v x-beep)" "0"
    if command -v valgrind >/dev/null 2>&1; then
        # The count depends on where the stack's buffers fall, which the
        # environment's size and the program's path move (string copies
        # take other paths on other alignments): an empty environment and
        # the same path in every tree and on every run.
        tmp=$(mktemp -d /tmp/pophelp-bench-XXXXXX)
        cp "$bench" "$tmp/bench_host"
        ir=$(cd "$tmp" && env -i timeout 300 "$(command -v valgrind)" --tool=callgrind \
                 --callgrind-out-file=cg --toggle-collect='load_and_draw()' ./bench_host load 2>&1 |
             sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
        rm -rf "$tmp"
        row "Instructions, load 400 lines / 19,999 bytes and draw page 1 (host, callgrind)" "${ir:-n/a}" "-"
    else
        row "Instructions, load and draw the largest document" "n/a (no valgrind)" "-"
    fi
else
    row "Host measurements" "n/a (bench_host not built)" "-"
fi
