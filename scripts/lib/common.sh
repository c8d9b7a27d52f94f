# Shared by the scripts: where the project is, and how missing packages are installed.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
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

# Runs a command in a network namespace of its own, with only a loopback device, where the system allows it.
# The shim listens on a fixed TCP port and on abstract sockets, so two test runs on one machine, or a test run
# beside a profiled application, would otherwise answer each other's connections.
isolated() {
    if command -v unshare >/dev/null && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
        unshare --net sh -c 'ip link set lo up && exec "$@"' isolated "$@"
    else
        "$@"
    fi
}
