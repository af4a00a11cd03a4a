#!/usr/bin/env bash
# A tour run whose app dies mid-way is named in the demo's summary: nimbo-app plays a
# scenario, shoots a screen and is sent SIGABRT while it waits in its third step; its log
# says of which signal it died, in which step, and its stack, and its report holds the
# screen it shot, without a result. scripts/tour-summary then ends the run's report with how
# it ended and sums up the orientation as failed, naming the run, the signal and the step,
# and counting the screens the run shot beside those of a run of the orientation that
# passed; the tour's index shows them. A run that died before its report began gets one in
# its place, and a run that died after writing its report that it passed fails its
# orientation too.
# usage: tour-summary-test.sh NIMBO_APP SOURCE_DIR WORK_DIR
set -u
app=$1
source_dir=$2
work=$3
rm -rf "$work"
mkdir -p "$work/home" "$work/portrait"
fail() {
  echo "FAILED: $*"
  echo "--- the app's log:"
  cat "$work/portrait/tour.log" 2>/dev/null
  exit 1
}

# Without a server the app soon says it cannot connect.
printf 'wait 网络错误\nshot start | 网络错误\nwait-log a line this app never logs\n' >"$work/dies.scenario"
ALSOFT_DRIVERS=null NIMBO_WEB_ENGINE=none "$app" --home "$work/home" --service-root http://127.0.0.1:9 \
  --scenario "$work/dies.scenario" --shots "$work/portrait" >"$work/portrait/tour.log" 2>&1 &
pid=$!
# Sent once the shot is taken: the third step waits two minutes of the clock.
for _ in $(seq 1200); do
  grep -q '^scenario line 2: shot start | 网络错误: ok' "$work/portrait/tour.log" && break
  kill -0 "$pid" 2>/dev/null || fail "the app ended before its third step"
  sleep 0.1
done
sleep 0.5
kill -ABRT "$pid"
wait "$pid"
echo "$?" >"$work/portrait/tour.status"

[ "$(cat "$work/portrait/tour.status")" = 134 ] || fail "the app's status is $(cat "$work/portrait/tour.status"), not 134"
grep -q '^nimbo-app: died of signal 6 (SIGABRT) in thread [0-9]* "[^"]*", the main thread$' "$work/portrait/tour.log" ||
  fail "the log does not say of which signal the app died"
grep -q '^nimbo-app: it was playing scenario line 3: wait-log a line this app never logs$' "$work/portrait/tour.log" ||
  fail "the log does not name the step"
grep -q '^nimbo-app: its stack:$' "$work/portrait/tour.log" || fail "the log holds no stack"
grep -q "^shot	start	网络错误$" "$work/portrait/report.txt" || fail "the dead run's report does not hold its shot"
! grep -q "^result	" "$work/portrait/report.txt" || fail "the dead run's report has a result"

# The orientation's other run passed with two screens.
printf 'orientation\tportrait\nshot\ta\tA\nshot\tb\tB\nresult\tpassed\n' >"$work/portrait/report-update.txt"
echo "scenario passed" >"$work/portrait/tour-update.log"
echo 0 >"$work/portrait/tour-update.status"

# The summary of ORIENTATION names its run that died of SIGNAL while it was DOING and says
# the orientation failed with its SCREENS.
expect_summary() {
  local orientation=$1 signal=$2 doing=$3 screens=$4 summary expected
  summary=$(bash "$source_dir/scripts/tour-summary" "$orientation" "$work/$orientation")
  echo "$summary"
  expected="demo: $orientation: the tour died of $signal $doing; its stack and log: $work/$orientation/tour.log"
  grep -qxF "$expected" <<<"$summary" || fail "the summary does not name the dead run: expected \"$expected\""
  grep -qx "demo: $orientation: failed, $screens screens, 0 new layout faults, 0 known, 0 no longer seen" <<<"$summary" ||
    fail "the summary does not say the $orientation orientation failed"
}
expect_summary portrait SIGABRT "playing scenario line 3: wait-log a line this app never logs" 3
grep -q "^result	failed$" "$work/portrait/report.txt" || fail "the dead run's report does not say it failed"
# The tour's index shows the dead run's screen, and the run as failed.
"$app" --tour-index "$work" >/dev/null || fail "no index was written"
grep -q 'src="portrait/start.png"' "$work/index.html" || fail "the index does not show the dead run's screen"

# A run that died before its report began (here: of a signal its status names) gets one in
# its place.
mkdir -p "$work/early"
printf '%s\n' "scenario line 1: wait 网络错误: ok" >"$work/early/tour.log"
echo 137 >"$work/early/tour.status"
expect_summary early SIGKILL "past scenario line 1: wait 网络错误" 0
grep -q "^result	failed$" "$work/early/report.txt" || fail "no report stands for the run that died early"

# A run that wrote its report, passed, and then died on its way out (its log as the app
# writes it then) fails its orientation as well.
mkdir -p "$work/landscape"
printf 'orientation\tlandscape\nshot\ta\tA\nshot\tb\tB\nshot\tc\tC\nresult\tpassed\n' >"$work/landscape/report.txt"
printf '%s\n' "scenario line 3: shot c | C: ok" "scenario passed" \
  'nimbo-app: died of signal 11 (SIGSEGV) in thread 7 "nimbo-app", the main thread' \
  "nimbo-app: it was ending the scenario's run" "nimbo-app: its stack:" >"$work/landscape/tour.log"
echo 139 >"$work/landscape/tour.status"
expect_summary landscape SIGSEGV "ending the scenario's run" 3
echo "the dead run is named in the summary"
