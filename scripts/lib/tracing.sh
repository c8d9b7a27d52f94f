# Recording rendering stages with a tracing service of our own. Needs common.sh, and a temporary folder in $scratch.

tracing_tools=$root/build/tracing-service/bin
recorder_pid=

# A background job in a session of its own, so that Ctrl-C does not end it before the trace is written.
start_tracing_tool() {
    setpriv --pdeathsig TERM setsid -- "$tracing_tools/$1" "${@:2}" >>"$scratch/tracing.log" 2>&1 &
}

fail_with_tracing_log() {
    cat "$scratch/tracing.log" >&2
    fail "$@"
}

# Programs that are started afterwards find the service through their environment.
start_tracing_service() {
    "$root/scripts/get-tracing-service"
    export PERFETTO_PRODUCER_SOCK_NAME=$scratch/producer PERFETTO_CONSUMER_SOCK_NAME=$scratch/consumer
    start_tracing_tool traced
    until "$tracing_tools/perfetto" --query >/dev/null 2>&1; do
        kill -0 $! 2>/dev/null || fail_with_tracing_log "the tracing service did not start"
        sleep 0.05
    done
}

# recording_config PROGRAM
# The file is written as the run goes, so its length has no limit. The larger shared memory lets a fast program
# outrun the service for a while without losing packets. The service knows the program by the first word of its
# command line, so PROGRAM is named as it is started: a path if it is started by one.
recording_config() {
    cat <<CONFIG
buffers { size_kb: 65536 }
data_sources { config { name: "gpu.renderstages" } }
producers { producer_name: "$(printf %s "$1" | tr -d '"\\\n')" shm_size_kb: 4096 }
write_into_file: true
file_write_period_ms: 1000
CONFIG
}

# start_recorder FILE PROGRAM
# Returns once the recording has begun, which the recorder announces with a zero byte. SIGTERM ends it.
start_recorder() {
    recording_config "$2" >"$scratch/config"
    start_tracing_tool perfetto --txt -c "$scratch/config" -o "$1" --notify-fd 3 3>"$scratch/started"
    recorder_pid=$!
    until read -r -d '' <"$scratch/started"; do
        kill -0 "$recorder_pid" 2>/dev/null || fail_with_tracing_log "cannot record to '$1'"
        sleep 0.05
    done
}

# count_surfaces FILE
# Every surface in a trace carries an attribute of this name.
count_surfaces() {
    { grep -aoF numberOfBins "$1" || true; } | wc -l
}
