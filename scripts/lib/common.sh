# Shared by the scripts: where the project is, and how missing packages are installed.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# The library logs as Android does, a line a message with its priority and tag. On a workstation that tells mostly
# of the device files that it lacks, so the scripts keep it out of sight unless something fails.
library_log='^[DIWE]/[[:alnum:]_.]*: '

# Every script begins with comments that say how it is used; -h or --help as its first argument prints them.
offer_help() {
    [[ ${1:-} == -h || ${1:-} == --help ]] || return 0
    sed -n '2,/^set /s/^# \{0,1\}//p' "$0"
    exit 0
}

# at_exit COMMAND [ARG...]
# Runs the command, with its arguments as they are now, as the script ends, however it ends; the last one given runs
# first.
exit_commands=()
at_exit() {
    exit_commands=("$(printf '%q ' "$@")" "${exit_commands[@]}")
    trap run_exit_commands EXIT
}

run_exit_commands() {
    local command
    for command in "${exit_commands[@]}"; do eval "$command" || true; done
}

# What a run as root makes in build/ is given to the owner of the checkout, where that is another user, as through
# sudo: the owner's next run must be able to write there.
give_build_to_checkout_owner() {
    [[ -d $root/build ]] || return 0
    find "$root/build" -user 0 -exec chown -h --reference="$root" -- {} + 2>/dev/null
}
if ((EUID == 0)) && [[ $(stat -c %u -- "$root") != 0 ]]; then at_exit give_build_to_checkout_owner; fi

# A run as root by an older version of the scripts left build/ to root. Whatever this user may not write there is
# named, with the way to give it back, before the run writes there and fails on it in the shell's own words.
require_writable_build() {
    ((EUID != 0)) && [[ -d $root/build ]] || return 0
    local blocker user group
    blocker=$(find "$root/build" ! -user "$EUID" ! -writable -print -quit 2>/dev/null) || true
    [[ -n $blocker ]] || return 0
    user=$(id -un 2>/dev/null) || user=$EUID
    group=$(id -gn 2>/dev/null) || group=$(id -g)
    fail "'$blocker' belongs to $(stat -c %U -- "$blocker"), perhaps from a run through sudo, and $user may not" \
        "write there: give build/ back with 'sudo chown -R $user:$group $(printf %q "$root/build")' and run this again"
}

# What the steps of a run print, such as installing packages or building, goes to one log for the script that the
# user started, to which the scripts that it runs add. A copy of the scripts in another project keeps its own.
if [[ ${ZYV_LOG:-} != "$root/build/logs/"* ]]; then
    ZYV_LOG=$root/build/logs/${0##*/}.log
    ZYV_LOG_HEADER="Log of ${0##*/}${*:+ $*}, started $(date '+%F %T') as process $$"
    export ZYV_LOG ZYV_LOG_HEADER
fi

# The log is emptied by the first step of a run, which is the first to write in build/.
open_log() {
    [[ $(head -n 1 "$ZYV_LOG" 2>/dev/null) != "$ZYV_LOG_HEADER" ]] || return 0
    require_writable_build
    mkdir -p "${ZYV_LOG%/*}"
    echo "$ZYV_LOG_HEADER" >"$ZYV_LOG"
}

# step TEXT COMMAND...
# Says in one line what is being done, and runs the command in a subshell, so that a failure cannot end the script
# before it is reported, with its output in the log. Where it fails, what it printed is shown from the line where
# ninja or apt says what failed, or else its end, and in CI all of it, as nobody can open the log afterwards.
step() {
    local text=$1 first status=0
    shift
    open_log
    echo "$text" >&2
    first=$(($(wc -l <"$ZYV_LOG") + 3))
    printf '\n%s\n' "$text" >>"$ZYV_LOG"
    ("$@") >>"$ZYV_LOG" 2>&1 || status=$?
    ((status)) || return 0

    local shown
    if [[ ${CI:-} == true ]]; then
        shown=$(tail -n "+$first" "$ZYV_LOG")
    else
        shown=$(tail -n "+$first" "$ZYV_LOG" | sed -n '/^FAILED: \|^E: /,$p' | head -n 60) || true
        [[ -n $shown ]] || shown=$(tail -n "+$first" "$ZYV_LOG" | tail -n 20)
    fi
    echo "$shown" >&2
    echo "$(basename "$0"): that failed with exit status $status; all that it printed is in $ZYV_LOG" >&2
    return "$status"
}

# install_packages REASON PACKAGE...
# Installs those of the named Debian packages that are missing. REASON says what they are for.
install_packages() {
    local reason=$1 package missing=()
    shift
    command -v dpkg-query >/dev/null || {
        echo "This is not Debian; make sure that you have the equivalent of: $*" >&2
        return 0
    }
    for package in "$@"; do
        dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    local installer=apt-get
    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "root or sudo is needed to install: ${missing[*]}"
        installer="sudo apt-get"
    fi
    step "Installing ${missing[*]} $reason, with $installer" apt_install "${missing[@]}"
}

apt_install() {
    as_root apt-get update && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@"
}

# Runs a command as root: through sudo, unless this is root.
as_root() {
    if ((EUID != 0)); then sudo "$@"; else "$@"; fi
}

# Runs a command in a network namespace of its own, with only a loopback device. The shim listens on a fixed TCP
# port and on abstract sockets, so two test runs on one machine, or a test run beside a profiled application, would
# otherwise answer each other's connections. Where the namespace is refused, as it is to a user other than root, it
# is made inside a user namespace, if the kernel allows those. Where neither can be had, the command shares the
# machine's network, and says so.
isolated() {
    install_packages "to run the tests apart from the machine's network" iproute2 util-linux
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
