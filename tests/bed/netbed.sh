#!/bin/bash
# Network test bed: two private network namespaces joined by a veth pair.
#   controller side: tl0 192.0.2.1/24      device side: tl1 192.0.2.10/24 and up
# Runs the given command in the controller's namespace with
#   TL_NS_CTRL, TL_NS_DEV   the namespace names (use "ip netns exec $TL_NS_DEV ..." for devsim)
#   TL_BED_CTRL_IP          192.0.2.1
#   TL_BED_DEV_IPS          the device-side addresses, blank-separated
# Both namespaces are removed when the command ends, also on failure or a signal.
# Exit status 77 means skipped (CTest's SKIP_RETURN_CODE): the bed needs root.
#
# usage: netbed.sh [--devices N] [--] command [args...]
set -u

ndev=8
while [ $# -gt 0 ]; do
    case "$1" in
    --devices) ndev=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--devices N] [--] command [args...]" >&2; exit 2; }

if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: the network test bed needs root to make network namespaces; run the tests as root"
    exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
    echo "SKIPPED: the network test bed needs iproute2 (ip)"
    exit 77
fi

id="$$-$RANDOM"
NSC="tlc-$id"
NSD="tld-$id"
cleanup() {
    # Whatever still runs inside the bed (a simulator left in the background) ends with it.
    for ns in "$NSC" "$NSD"; do
        pids=$(ip netns pids "$ns" 2>/dev/null)
        [ -n "$pids" ] && kill $pids 2>/dev/null
    done
    sleep 0.2
    for ns in "$NSC" "$NSD"; do
        pids=$(ip netns pids "$ns" 2>/dev/null)
        [ -n "$pids" ] && kill -9 $pids 2>/dev/null
    done
    ip netns del "$NSC" 2>/dev/null
    ip netns del "$NSD" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT TERM

set -e
ip netns add "$NSC"
ip netns add "$NSD"
ip -n "$NSC" link add tl0 type veth peer name tl1 netns "$NSD"
ip -n "$NSC" addr add 192.0.2.1/24 brd 192.0.2.255 dev tl0
devips=""
for i in $(seq 0 $((ndev - 1))); do
    addr="192.0.2.$((10 + i))"
    ip -n "$NSD" addr add "$addr/24" brd 192.0.2.255 dev tl1
    devips="$devips $addr"
done
for ns in "$NSC" "$NSD"; do
    ip -n "$ns" link set lo up
done
ip -n "$NSC" link set tl0 multicast on up
ip -n "$NSD" link set tl1 multicast on up
ip -n "$NSC" route add 224.0.0.0/4 dev tl0
ip -n "$NSD" route add 224.0.0.0/4 dev tl1
ip -n "$NSC" route add default dev tl0
ip -n "$NSD" route add default dev tl1
set +e

export TL_NS_CTRL="$NSC" TL_NS_DEV="$NSD" TL_BED_CTRL_IP=192.0.2.1 TL_BED_DEV_IPS="${devips# }"
ip netns exec "$NSC" "$@"
exit $?
