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
}
