# Shared by the scripts: where the project is, and how missing packages are installed.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# Every script begins with comments that say how it is used; -h or --help as its first argument prints them.
offer_help() {
    [[ ${1:-} == -h || ${1:-} == --help ]] || return 0
    sed -n '2,/^set /s/^# \{0,1\}//p' "$0"
    exit 0
}

# Installs those of the named Debian packages that are missing.
install_packages() {
    local package missing=()
    command -v dpkg-query >/dev/null || {
        echo "This is not Debian; make sure that you have the equivalent of: $*" >&2
        return 0
    }
    for package in "$@"; do
        dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    local as_root=()
    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "root or sudo is needed to install: ${missing[*]}"
        as_root=(sudo)
    fi
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -qq -y --no-install-recommends "${missing[@]}" >&2
}

# Runs a command in a network namespace of its own, with only a loopback device. The shim listens on a fixed TCP
# port and on abstract sockets, so two test runs on one machine, or a test run beside a profiled application, would
# otherwise answer each other's connections. Where the namespace is refused, as it is to a user other than root, it
# is made inside a user namespace, if the kernel allows those. Where neither can be had, the command shares the
# machine's network, and says so.
isolated() {
    install_packages iproute2 util-linux
    # A user's PATH often lacks the folders where ip lives.
    local set_up='PATH=$PATH:/usr/sbin:/sbin ip link set lo up' namespace
    for namespace in "unshare --net" "unshare --user --map-root-user --net"; do
        # shellcheck disable=SC2086 # the words of the command
        if $namespace sh -c "$set_up" 2>/dev/null; then
            $namespace sh -c "$set_up"' && exec "$@"' isolated "$@"
            return
        fi
    done
    echo "Isolation is off: this system gives $(id -un) no network namespace of its own, so this run shares the" \
        "machine's network, where another run or a profiled application can answer its connections." >&2
    "$@"
}
