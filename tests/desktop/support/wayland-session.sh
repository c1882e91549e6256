# Shared by the scripts that run the host under a Wayland compositor. Source it after setting
# `name` (for messages) and `work` (the scratch folder, removed at the end).

fail() {
    echo "$name: $*" >&2
    exit 1
}

requireTools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing; scripts/setup.sh installs it"
    done
}

# The programs the script started: each is ended and awaited when it exits, then `work` goes.
pids=()
stopStarted() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || :
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || :
    done
    rm -rf "$work"
}

# Compositors that refuse root (sway) run as nobody, who must reach everything it runs and reads
# while the build folder may sit in a private home: the tool, the host program beside it and
# RESOURCES are copied under `work`. Sets `runtime`, `home` and `shots`, and `asUser`, a command
# prefix (not a function, so that $! names the program itself) giving a private, fixed environment
# without X display or accessibility bus, whose daemons the session bus would leave behind.
prepareUnprivileged() {
    local program=$1 resources=$2
    chmod 755 "$work"
    runtime=$work/runtime
    home=$work/home
    shots=$work/shots
    mkdir -m 700 "$runtime" "$home" "$shots"
    mkdir "$work/bin" "$work/container"
    cp "$program" "$work/bin/kelda-widgets"
    cp "$(dirname "$program")/kelda-widgets-host" "$work/bin/"
    cp -R "$resources" "$work/resources"
    chmod -R a+rX "$work/bin" "$work/resources" "$work/container"
    asUser=(env -i)
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:"$(id -g nobody)" "$runtime" "$home" "$shots"
        asUser=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env -i)
    fi
    asUser+=(PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/config"
        XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" KELDA_RESOURCES="$work/resources" NO_AT_BRIDGE=1)
    keepSanitizerOptions asUser
}

# For compositors run as the test's own user: sets `runtime` and `base`, a command prefix giving a
# private, fixed environment under `work` without accessibility bus, with the extra VAR=VALUE
# arguments, on a session bus of its own, started here. Makes `work`'s home and container folders.
startSessionBus() {
    runtime=$work/runtime
    mkdir -m 700 "$runtime" "$work/home" "$work/container"
    base=(env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime"
        XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" XDG_DATA_HOME="$work/home/data"
        KELDA_RESOURCES="$resources" NO_AT_BRIDGE=1 "$@" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
    keepSanitizerOptions base
    "${base[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
    pids+=($!)
    awaitSocket "$runtime/bus" 10 dbus-daemon
}

# Appends to the array named $1 (a command prefix that starts with `env -i`) a sanitized build's
# options, with a copy of the leak suppressions that any user can read: without them, what
# fontconfig keeps for good fails the run.
keepSanitizerOptions() {
    local -n into=$1
    local name options suppressions
    for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        options=${!name:-}
        [ -n "$options" ] || continue
        if [[ $options =~ (^|:)suppressions=([^:]+) ]]; then
            suppressions=${BASH_REMATCH[2]}
            cp "$suppressions" "$work/$name.supp"
            chmod a+r "$work/$name.supp"
            options=${options/suppressions=$suppressions/suppressions=$work/$name.supp}
        fi
        into+=("$name=$options")
    done
}

# Waits up to SECONDS for the socket at PATH, else fails naming WHAT would have opened it.
awaitSocket() {
    local path=$1 seconds=$2 what=$3 tries=$(($2 * 10))
    until [ -S "$path" ]; do
        [ "$tries" -gt 0 ] || fail "$what opened no socket within $seconds s"
        tries=$((tries - 1))
        sleep 0.1
    done
}

# Waits for the sway started as process PID to open its Wayland display and IPC socket in FOLDER
# (`runtime` unless given); sets `display` and `ipc`. Fails with the end of LOG ($work/sway.log
# unless given) when sway ends.
awaitSway() {
    local pid=$1 folder=${2:-$runtime} log=${3:-$work/sway.log} tries=200 socket
    display=
    ipc=
    while [ -z "$display" ] || [ -z "$ipc" ]; do
        kill -0 "$pid" 2>/dev/null || { tail -n 20 "$log" >&2; fail "sway ended at start"; }
        [ "$tries" -gt 0 ] || fail "sway opened no Wayland display within 20 s"
        tries=$((tries - 1))
        sleep 0.1
        for socket in "$folder"/wayland-* "$folder"/sway-ipc.*.sock; do
            [ -S "$socket" ] || continue
            case $socket in
                */wayland-*) display=${socket##*/} ;;
                *) ipc=$socket ;;
            esac
        done
    done
}
