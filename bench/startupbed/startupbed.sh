#!/bin/bash
# Start-up reads of many devices in the network test bed: N devsim devices (default: every address
# the bed holds, 192.0.2.10 to .254) that announce every 2 s and answer at once, and the real
# controller (offscreen, a fresh program folder and home) started against them. Per run it prints
#   - the controller's CPU share (all its threads, of one core) in 10-s windows from its start,
#   - the start-up reads (getVersion, getDebugInfo, getAllChNameRx/Tx, getAllPhyChNameRx/Tx) sent
#     in each 10-s window, when the last device got its first read of each sent and answered,
#     and when the last of them at all was (the network page asks "getDebugInfo" every 5 s), from
#     devsim's request log,
#   - how many of each were sent per device (fewest / median / most) over the run,
#   - the controller's peak memory (VmHWM) and the datagrams the kernel dropped for a full receive
#     buffer on either side over the run (RcvbufErrors of each namespace; the controller's also by
#     its socket's local port).
# The controller is taken from a program folder given with --bin, so that two builds can be run
# the same way one after the other; devsim is always this tree's.
#
# usage (as root): bench_startupbed [--bin DIR] [--devices N] [--seconds S] [--runs R] [--keep DIR]
#   --bin      the folder holding TambrelLink3 and its program files (default: this build's bin/)
#   --devices  simulated devices, 1 to 245 (default 245)
#   --seconds  how long the controller runs (default 60)
#   --runs     runs one after the other, each in a bed of its own (default 1)
#   --keep     keep each run's request log, controller output and figures in DIR/run<n>/
set -u

src=@CMAKE_SOURCE_DIR@
build=@CMAKE_BINARY_DIR@
bin=$build/bin
devsim=$build/testbin/devsim
devices=245
seconds=60
runs=1
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
    --bin) bin=$2; shift 2 ;;
    --devices) devices=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --inner) shift; break ;;
    *) echo "usage: $0 [--bin DIR] [--devices N] [--seconds S] [--runs R] [--keep DIR]" >&2; exit 2 ;;
    esac
done
[ "$devices" -ge 1 ] && [ "$devices" -le 245 ] || { echo "devices: 1 to 245" >&2; exit 2; }
[ -x "$bin/TambrelLink3" ] || { echo "no controller at $bin/TambrelLink3" >&2; exit 2; }
[ -x "$devsim" ] || { echo "no devsim at $devsim (build the target devsim)" >&2; exit 2; }

if [ -z "${TL_BED_RUN:-}" ]; then
    echo "controller: $bin/TambrelLink3 ($devices devices announcing every 2 s, answering at once, $seconds s)"
    for r in $(seq 1 "$runs"); do
        out=""
        [ -n "$keep" ] && out="$keep/run$r" && mkdir -p "$out"
        echo "--- run $r"
        TL_BED_RUN=$r TL_BED_KEEP="$out" "$src/tests/bed/netbed.sh" --devices "$devices" \
            "$0" --bin "$bin" --devices "$devices" --seconds "$seconds" || exit $?
    done
    exit 0
fi

# Inside the bed (controller's namespace).
ulimit -n 65536 2>/dev/null || ulimit -n 8192
work=$(mktemp -d)
ctl=""
sim=""
finish() {
    [ -n "$ctl" ] && kill "$ctl" 2>/dev/null && wait "$ctl" 2>/dev/null
    [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
    if [ -n "${TL_BED_KEEP:-}" ]; then
        cp "$work"/requests.jsonl "$work"/controller.log "$work"/cpu.txt "$work"/udp.txt "$TL_BED_KEEP"/ 2>/dev/null
    fi
    rm -rf "$work"
}
trap finish EXIT

python3 - "$devices" "$work/devices.json" <<'PY'
import json, sys
n, path = int(sys.argv[1]), sys.argv[2]
devs = [{"devId": "SB-%04d" % i, "ip": "192.0.2.%d" % (10 + i), "name": "Box %d" % i,
         "model": "kvr1616", "announce": True, "announceMs": 2000} for i in range(n)]
json.dump({"devices": devs}, open(path, "w"))
PY

ip netns exec "$TL_NS_DEV" "$devsim" --config "$work/devices.json" --log "$work/requests.jsonl" \
    >"$work/devsim.out" 2>&1 </dev/null &
sim=$!
for _ in $(seq 1 300); do
    grep -q "devsim ready" "$work/devsim.out" 2>/dev/null && break
    kill -0 "$sim" 2>/dev/null || { cat "$work/devsim.out" >&2; exit 1; }
    sleep 0.1
done
grep -q "devsim ready" "$work/devsim.out" || { echo "devsim did not start" >&2; exit 1; }

mkdir -p "$work/prog" "$work/home"
cp "$bin/TambrelLink3" "$work/prog/"
for f in appConfig.txt UserConfig.ini icon.ico title.png qt_cn.qm qt_en.qm; do
    [ -e "$bin/$f" ] && cp "$bin/$f" "$work/prog/"
done

tck=$(getconf CLK_TCK)
t0=$(date +%s%N)
HOME="$work/home" XDG_RUNTIME_DIR="$work/home" QT_QPA_PLATFORM=offscreen \
    "$work/prog/TambrelLink3" >"$work/controller.log" 2>&1 </dev/null &
ctl=$!
# CPU ticks (user + system, every thread) once a second, at whole seconds from the start.
: >"$work/cpu.txt"
for s in $(seq 0 "$seconds"); do
    now=$(date +%s%N)
    left=$(( (t0 + s * 1000000000 - now) / 1000 ))
    [ "$left" -gt 0 ] && sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
    [ -r "/proc/$ctl/stat" ] || { echo "the controller ended after $s s" >&2; break; }
    ticks=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$ctl/stat")
    echo "$s $(date +%s%N) $ticks" >>"$work/cpu.txt"
done
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$ctl/status" 2>/dev/null)
# Datagrams the kernel dropped for a full receive buffer, on either side (per namespace).
drops_ctl=$(awk '/^Udp:/ { if (!n++) { for (i = 1; i <= NF; ++i) if ($i == "RcvbufErrors") c = i } else print $c }' /proc/net/snmp)
# The same per socket of the controller's side (the last column of /proc/net/udp), by local port.
cp /proc/net/udp "$work/udp.txt"
drops_dev=$(ip netns exec "$TL_NS_DEV" awk '/^Udp:/ { if (!n++) { for (i = 1; i <= NF; ++i) if ($i == "RcvbufErrors") c = i } else print $c }' /proc/net/snmp)
kill "$ctl" 2>/dev/null
wait "$ctl" 2>/dev/null
ctl=""
kill "$sim" 2>/dev/null
wait "$sim" 2>/dev/null
sim=""

python3 - "$work/cpu.txt" "$work/requests.jsonl" "$t0" "$tck" "${hwm:-0}" "$devices" "$seconds" \
    "${drops_ctl:-?}" "${drops_dev:-?}" "$work/udp.txt" <<'PY'
import json, statistics, sys
cpu_path, log_path, t0, tck, hwm, ndev, seconds, drops_ctl, drops_dev, udp_path = sys.argv[1:]
t0, tck, hwm, ndev, seconds = int(t0) / 1e6, int(tck), int(hwm), int(ndev), int(seconds)

rows = [l.split() for l in open(cpu_path) if l.strip()]
samples = {int(s): (int(ns) / 1e9, int(ticks)) for s, ns, ticks in rows}
shares = []
for a in range(0, seconds, 10):
    b = min(a + 10, seconds)
    if a in samples and b in samples:
        (wa, ca), (wb, cb) = samples[a], samples[b]
        shares.append("%d-%ds %3.0f%%" % (a, b, 100.0 * (cb - ca) / tck / (wb - wa)))
print("CPU of one core:", " | ".join(shares))

reads = ["getVersion", "getDebugInfo", "getAllChNameRx", "getAllChNameTx", "getAllPhyChNameTx",
         "getAllPhyChNameRx"]
sent = {r: {} for r in reads}          # ops -> device -> requests
first_in = {}                          # (ops, device) -> first request
first_out = {}                         # (ops, device) -> first answer after it
last_in = last_out = 0.0
windows = {r: {} for r in reads}
for line in open(log_path, errors="replace"):
    try:
        e = json.loads(line)
        if e.get("dir") not in ("in", "out"):
            continue
        body = json.loads(e.get("text", ""))
        ops = body.get("ops") if isinstance(body, dict) else None
    except ValueError:
        continue
    if ops not in sent:
        continue
    t = (float(e["t"]) - t0) / 1000.0
    key = (ops, e.get("dev"))
    if e["dir"] == "in":
        if not e.get("peer", "").startswith("192.0.2.1:"):
            continue
        sent[ops][e["dev"]] = sent[ops].get(e["dev"], 0) + 1
        first_in.setdefault(key, t)
        last_in = max(last_in, t)
        w = int(t // 10) * 10
        windows[ops][w] = windows[ops].get(w, 0) + 1
    else:
        if key in first_in:
            first_out.setdefault(key, t)
        last_out = max(last_out, t)
spans = list(range(0, seconds, 10))
print("reads sent per 10 s:  " + "".join("%8s" % ("%d-%ds" % (w, w + 10)) for w in spans))
for r in reads:
    print("  %-18s " % r + "".join("%8d" % windows[r].get(w, 0) for w in spans))
missing = ndev * len(reads) - len(first_out)
late_in = max(first_in.items(), key=lambda kv: kv[1], default=(("-", "-"), 0.0))
late_out = max(first_out.items(), key=lambda kv: kv[1], default=(("-", "-"), 0.0))
print("every device's first read of each: last sent %.1f s (%s), last answered %.1f s (%s)%s"
      % (late_in[1], late_in[0][0], late_out[1], late_out[0][0],
         "" if missing == 0 else "; %d of a device never sent or never answered" % missing))
print("any of these reads: last sent %.1f s, last answered %.1f s" % (last_in, last_out))
for r in reads:
    counts = [sent[r].get("SB-%04d" % i, 0) for i in range(ndev)]
    print("  %-18s per device: fewest %3d, median %5.1f, most %3d (%d in all)"
          % (r, min(counts), statistics.median(counts), max(counts), sum(counts)))
print("peak memory (VmHWM): %.1f MiB" % (hwm / 1024.0))
drops_ports = ", ".join("%d %s" % (int(f[1].split(":")[1], 16), f[-1])
                        for f in (l.split() for l in list(open(udp_path))[1:]) if f[-1] != "0")
print("datagrams dropped for a full receive buffer: controller's side %s%s, devices' side %s"
      % (drops_ctl, " (by the controller's local port: %s)" % drops_ports if drops_ports else "", drops_dev))
PY
