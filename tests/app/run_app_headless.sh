#!/bin/sh
# Runs the dev server on a free port and the app against it, headless, until the app logs
# the entry URL (ten minutes at most: a far bound, for a machine whose cores are busy many
# times over); passes when the app logged the entry URL of the game configuration the
# server answered.
set -u
devserver="$1"
app="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/home" "$work/game"
printf '<html><body></body></html>\n' > "$work/game/index.html"

"$devserver" --port 0 --root "$work/game" > "$work/devserver.out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null' EXIT
root=""
# Waited for while it runs: a busy machine may take long to start it.
for _ in $(seq 1 1200); do
  root=$(sed -n 's/^devserver http \([^ ]*\) .*/\1/p' "$work/devserver.out")
  [ -n "$root" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
[ -n "$root" ] || { echo "devserver did not start"; cat "$work/devserver.out"; exit 1; }

"$app" --home "$work/home" --gl-backend=headless --service-root "$root" --seconds 600 \
  --until-log gameRunnerUrl: --linger 0 > "$work/app.log" 2>&1
status=$?
grep -v '^ALSA\|^AL lib' "$work/app.log"
[ $status -eq 0 ] || { echo "nimbo-app exited with $status"; exit 1; }
grep -q "gameRunnerUrl:$root/index.html" "$work/app.log" || { echo "no entry URL in the log"; exit 1; }
echo "entry URL logged: $root/index.html"
