# Sourced by ./run and ./test: `step WHAT_TO_DO COMMAND...` runs COMMAND and, when it fails,
# stops the script with one line that names the command and says what to do.
step() {
  local todo=$1
  shift
  if ! "$@"; then
    echo "${0##*/}: '$*' failed: $todo" >&2
    exit 1
  fi
}

# Runs a command with its output hidden unless it fails.
quiet() {
  local log status
  log=$(mktemp)
  "$@" >"$log" 2>&1
  status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}
