#!/usr/bin/env bash
# The program's window under a virtual display: opened on the 2 x 2 determinant, it must show a
# window titled "QELVON Linear Algebra" with the computed answer drawn (the "Answer" label in the
# theme's success colour), in the default, light and dark themes, and end with status 0 when the
# window is closed; without a display it must fail with status 1 and its message. Then capabilities
# given the longest inputs they take (pasted into the first value box, or a question of the longest
# length read) are computed and their answers scrolled through to the end: no text the window draws,
# however long, may stop it. Last, while the machine is busy: BackSpaces typed at key-repeat speed
# into a filled value box must each delete one character, text typed fast (after Tab, before a
# click, into a scalar box) must reach the box it was typed into whole and in order, and so must
# text typed without a pause before a shortcut typed at once (Ctrl+A, Ctrl+Enter).
# usage: window_test.sh <qelvon> <qv_close_window> <qv_hold_clipboard> <qv_read_clipboard>   (exit 77:
# skipped, Xvfb is not installed)
# WINDOW_TEST_SHOTS=<folder> keeps the last screenshot of each run there. The program shows its window
# only once the first frame is drawn, so the time to the window being mapped is the start-up time.
set -uo pipefail

usage="usage: window_test.sh <qelvon> <qv_close_window> <qv_hold_clipboard> <qv_read_clipboard>"
qelvon=${1:?$usage}
closer=${2:?$usage}
clipboard=${3:?$usage}
clipboard_reader=${4:?$usage}
title="QELVON Linear Algebra"
open_arg="linear_algebra/determinant_2x2"
# The success colour's pixels of the bold "Answer" label; a label this size gives several hundred,
# a window without the answer none.
min_answer_pixels=60
# Every wait polls up to a minute: a loaded 2-core machine can take many seconds to start the
# program, compute or close it, and a case that passes ends its wait at once.
step_limit_s=60
map_limit_s=$step_limit_s
answer_limit_s=$step_limit_s
close_limit_s=$step_limit_s

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit 77
fi
for tool in xdotool import convert "$closer" "$clipboard" "$clipboard_reader"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
clipboard_pid=""
load_pids=()
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$clipboard_pid" ] && kill "$clipboard_pid" 2>/dev/null
  [ "${#load_pids[@]}" -gt 0 ] && kill "${load_pids[@]}" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The program run under a sanitizer build must not fail on the GL driver's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Xvfb picks a free display itself and writes its number once it accepts clients. Without -noreset
# it would reset itself whenever its last client (a probe of xdotool) leaves, and a program that
# connects during the reset finds no display.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1400x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if ! [ -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export DISPLAY

# Pixels of the screenshot within a small distance of colour (anti-aliased edges are not counted).
colour_pixels() {
  convert "$1" -alpha off -fuzz 6% -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}

# run_case <name> <success colour> [extra arguments...]
run_case() {
  local name=$1 colour=$2
  shift 2
  local start window="" mapped_ms answer_ms pixels=0 shot="$work/$name.png" status
  start=$(now_ms)
  "$qelvon" --open "$open_arg" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  while [ $(($(now_ms) - start)) -lt $((map_limit_s * 1000)) ]; do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.02
  done
  if [ -z "$window" ]; then
    fail "$name: no window named \"$title\" within ${map_limit_s}s"
    cat "$work/$name.err"
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
    return
  fi
  mapped_ms=$(($(now_ms) - start))

  # The computation runs on a worker, so the answer comes a few frames after the window.
  while [ $(($(now_ms) - start)) -lt $(((map_limit_s + answer_limit_s) * 1000)) ]; do
    import -window root "$shot" 2>/dev/null && pixels=$(colour_pixels "$shot" "$colour")
    [ "$pixels" -ge "$min_answer_pixels" ] && break
    sleep 0.1
  done
  answer_ms=$(($(now_ms) - start))
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && cp "$shot" "$WINDOW_TEST_SHOTS/window_${name}.png"
  if [ "$pixels" -ge "$min_answer_pixels" ]; then
    echo "$name: first frame on screen (window mapped) after ${mapped_ms} ms, answer seen after ${answer_ms} ms ($pixels pixels of $colour)"
  else
    cp "$shot" "$PWD/window_test_${name}.png" 2>/dev/null
    fail "$name: the answer is not drawn: $pixels pixels of $colour (need $min_answer_pixels); screenshot: $PWD/window_test_${name}.png"
  fi

  "$closer" "$window" || fail "$name: the close request could not be sent"
  for _ in $(seq $((close_limit_s * 10))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$name: still running ${close_limit_s}s after its window was closed"
    kill "$app_pid" 2>/dev/null
  fi
  wait "$app_pid"
  status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "$name: exit status $status after closing the window"
  if [ -s "$work/$name.err" ]; then
    echo "$name: standard error:"
    cat "$work/$name.err"
  fi
}

# The toolkit's own default theme is the dark one.
run_case default "#3dd69b"
run_case light "#128a5e" --theme light
run_case dark "#3dd69b" --theme dark

# ---- Long inputs ----

# The window of a running program, waited for; empty when it did not appear.
find_window() {
  local start window=""
  start=$(now_ms)
  while [ $(($(now_ms) - start)) -lt $((map_limit_s * 1000)) ]; do
    window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "$window"
}

# Sets the caller's `window` to the started program's window; without one within the limit the case
# fails and the program is stopped.
await_window() {
  window=$(find_window)
  [ -n "$window" ] && return 0
  fail "$1: no window"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=""
  return 1
}

# A key tapped: pressed and released at once, which the window queues for frames of their own. A
# key held down for a moment instead could, on a busy machine, stay down long enough for the X
# server to repeat it (a Ctrl+C whose C outlived the Ctrl typed a "c").
press() {
  xdotool key "$1"
  sleep 0.05
}

# Scrolls the central column from the top to its end a few lines at a time, a frame drawn at each
# step, so that every card and row of the answer is drawn at least once.
scroll_through() {
  xdotool mousemove 900 500 click --repeat "${1:-$scroll_steps}" --delay 25 5
  sleep 0.3
}

# Closes the program's window and checks that it ran to the end: alive after the scroll and status 0
# once closed (an abort of the toolkit is status 134).
close_and_check() {
  local name=$1 window=$2 status
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid"
    status=$?
    app_pid=""
    fail "$name: the program stopped with status $status while the answer was drawn"
    tail -n 5 "$work/$name.err"
    return
  fi
  [ -n "${WINDOW_TEST_SHOTS:-}" ] && import -window root "$WINDOW_TEST_SHOTS/window_${name}.png" 2>/dev/null
  "$closer" "$window" || fail "$name: the close request could not be sent"
  for _ in $(seq $((close_limit_s * 10))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && kill "$app_pid" 2>/dev/null
  wait "$app_pid"
  status=$?
  app_pid=""
  if [ "$status" -eq 0 ]; then
    echo "$name: computed and drawn to the end"
  else
    fail "$name: exit status $status"
    tail -n 5 "$work/$name.err"
  fi
}

# Pastes the file's text into the first value box of the capability on screen: a click in the
# column, Tab to the box, select all, paste.
# The holder keeps the text for as long as any step may take on a loaded machine (the case releases
# it once the program has it), and its "ready" is waited for as long: a paste sent before it owns the
# selection pastes nothing.
paste_into_first_box() {
  "$clipboard" "$1" "$step_limit_s" >"$work/clipboard.out" 2>&1 &
  clipboard_pid=$!
  for _ in $(seq $((step_limit_s * 20))); do
    grep -q ready "$work/clipboard.out" 2>/dev/null && break
    kill -0 "$clipboard_pid" 2>/dev/null || break
    sleep 0.05
  done
  focus_first_box
  press ctrl+a
  press ctrl+v
}

# The first value box of the capability on screen focused: a click in the column, Tab.
focus_first_box() {
  xdotool mousemove 700 150 click 1
  press Tab
}

# Gives up the clipboard once the program has the pasted text: the holder says "sent" when it has
# answered the program's request. Stopped before that, between the request and the answer, it would
# leave the program waiting for an answer that never comes (the toolkit's clipboard read has no
# deadline), and a loaded machine can take long to get the paste to the program.
release_clipboard() {
  for _ in $(seq $((step_limit_s * 20))); do
    grep -q sent "$work/clipboard.out" 2>/dev/null && break
    kill -0 "$clipboard_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$clipboard_pid" 2>/dev/null
  wait "$clipboard_pid" 2>/dev/null
  clipboard_pid=""
}

# long_case <name> <capability> <file with the value of its first input>: the capability opened,
# the value pasted into its first value box, computed with Enter and scrolled through.
long_case() {
  local name=$1 key=$2 value=$3 window
  "$qelvon" --open "linear_algebra/$key" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  sleep 0.5
  paste_into_first_box "$value"
  press Return
  release_clipboard
  # The answer, its explanation and its figures (each within its 250 ms budget).
  sleep "$answer_wait_s"
  scroll_through
  close_and_check "$name" "$window"
}

# ask_case <name> <file with a question>: the question routed with --ask and the screen it leads to
# scrolled through (`steps` clicks of the wheel): read (the reader takes at most 2000 characters),
# its values are echoed in the route banner; refused, the whole question is echoed on the notice card.
ask_case() {
  local name=$1 question=$2 steps=${3:-$scroll_steps} window
  "$qelvon" --ask "$(cat "$question")" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  sleep "$answer_wait_s"
  scroll_through "$steps"
  close_and_check "$name" "$window"
}

scroll_steps=60
answer_wait_s=2
# The values: numbers with all seventeen digits a float keeps, so that results and explanations
# are as long as those inputs make them.
awk -v work="$work" '
  function number(i) { return sprintf("%.17g", ((i * 7919) % 1000 + 1) / 997.0) }
  BEGIN {
    vector = number(0)
    for (i = 1; i < 3000; i++) vector = vector ", " number(i)
    printf "%s", vector > (work "/vector.txt")
    matrix = "["
    for (i = 0; i < 50; i++) {
      row = "["
      for (j = 0; j < 50; j++) row = row (j ? ", " : "") (i == j ? "100.0" : number(i * 50 + j))
      matrix = matrix (i ? ", " : "") row "]"
    }
    printf "%s]", matrix > (work "/matrix50.txt")
    # The longest question the reader takes (2000 characters), and one thirty times longer.
    entries = number(0)
    for (i = 1; length("Find the unit vector of [" entries ", " number(i) "].") <= 2000; i++) entries = entries ", " number(i)
    printf "Find the unit vector of [%s].", entries > (work "/question.txt")
    printf "Find the unit vector of [%s].", substr(vector, 1, 60000) > (work "/long_question.txt")
  }'

# A vector has no length limit: 3000 entries give a result row, its tooltip and an explanation far
# past what one text item of the toolkit can hold; the largest matrix, 50 x 50 in sparse form.
long_case unit_vector unit_vector "$work/vector.txt"
long_case csr_format csr_format "$work/matrix50.txt"
ask_case question "$work/question.txt"
# 60,000 characters echoed: about 11,000 points of text to scroll through.
ask_case long_question "$work/long_question.txt" 200

# ---- Keys faster than frames ----

# How long a busy window may take to work through the keys and clicks waiting for it.
settle_limit_s=$step_limit_s

# copy_until <text> <seconds>: copies the focused value box to the clipboard (select all, copy) and
# reads it back, again and again until it holds the text or the seconds have passed, for a busy
# window works through the keys it was sent in its own time. The copy's keys come after every key
# sent before, so a copy the window made already holds what they typed. Sets `copied` to the last
# text read, `copy_note` to the reader's complaint when it read none, and `copied_ms` to the time.
copy_until() {
  local expected=$1 limit_ms=$(($2 * 1000)) start
  start=$(now_ms)
  while :; do
    press ctrl+a
    press ctrl+c
    copy_note=""
    copied=$("$clipboard_reader" 2 2>"$work/reader.err") || copy_note=$(cat "$work/reader.err")
    [ "$copied" = "$expected" ] && break
    [ $(($(now_ms) - start)) -ge "$limit_ms" ] && break
    sleep 0.2
  done
  copied_ms=$(($(now_ms) - start))
  [ "$copied" = "$expected" ]
}

# Every core the test may use kept busy (twice over) until stop_load.
start_load() {
  for _ in $(seq $((2 * $(nproc)))); do
    (while :; do :; done) &
    load_pids+=($!)
  done
}

stop_load() {
  kill "${load_pids[@]}" 2>/dev/null
  wait "${load_pids[@]}" 2>/dev/null
  load_pids=()
}

# expect_box <case> <what> <text>: the focused value box, copied until it holds the text.
expect_box() {
  if copy_until "$3" "$settle_limit_s"; then
    echo "$1: $2 reads \"$3\" (settled after ${copied_ms} ms)"
  else
    fail "$1: $2 reads \"$copied\", expected \"$3\" (after ${copied_ms} ms) $copy_note"
  fi
}

# A busy machine draws frames further apart than keys repeat, so several presses of one key come
# between two frames: each must still reach the value box. Its 60 characters pasted, 40 BackSpaces
# at 30 ms apart (about an X server's key-repeat rate) while every core is kept busy must leave the
# first 20, as a copy of the box to the clipboard shows.
backspace_case() {
  local name=backspaces window value="$work/digits.txt" kept i
  printf '%s' "123456789012345678901234567890123456789012345678901234567890" >"$value"
  "$qelvon" --open "linear_algebra/unit_vector" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  sleep 0.5
  paste_into_first_box "$value"
  copy_until "$(cat "$value")" "$settle_limit_s" || fail "$name: the pasted value reads \"$copied\" $copy_note"
  release_clipboard
  # The copy left the whole value selected: the caret goes to its end.
  press End
  start_load
  xdotool key --delay 30 $(for i in $(seq 40); do printf 'BackSpace '; done)
  stop_load
  if copy_until "12345678901234567890" "$settle_limit_s"; then
    echo "$name: 40 BackSpaces under load deleted 40 characters (the box settled after ${copied_ms} ms)"
  else
    kept=$copied
    fail "$name: 40 BackSpaces under load left \"$kept\" ($((60 - ${#kept})) characters deleted) after ${copied_ms} ms $copy_note"
  fi
  close_and_check "$name" "$window"
}
backspace_case

# Typing faster than a busy window draws frames: every character must reach the box that had the
# focus when it was typed, whole and in order. In the 2 x 2 system, A typed, Tab and b typed at
# once (the characters after Tab go to b, none to A); then 25 digits typed into A and a click on b
# sent while they still wait, and 9 typed into b (the digits all go to A, the 9 to b). The boxes
# are where the window lays them out at its opening size.
box_a=(585 429)
box_b=(1037 429)
typing_case() {
  local name=typing window digits=1234567890123456789012345
  "$qelvon" --open "linear_algebra/solve_2x2_system" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  focus_first_box
  start_load
  xdotool type --delay 5 '[[3, 2], [1, -4]]'
  xdotool key Tab
  xdotool type --delay 5 '7, 0'
  stop_load
  expect_box "$name" "b, typed at once after Tab," "7, 0"
  press shift+Tab
  expect_box "$name" "A, typed before Tab," "[[3, 2], [1, -4]]"

  xdotool mousemove "${box_a[@]}" click 1
  press ctrl+a
  start_load
  xdotool type --delay 5 "$digits"
  xdotool mousemove "${box_b[@]}" click 1 key ctrl+a type 9
  stop_load
  expect_box "$name" "b, clicked while the digits for A waited," "9"
  press shift+Tab
  expect_box "$name" "A, typed before the click," "$digits"
  close_and_check "$name" "$window"
}
typing_case

# A number typed fast into a form's scalar box: matrix power's k, the box after A, Tab and the
# digits sent at once.
scalar_case() {
  local name=scalar window
  "$qelvon" --open "linear_algebra/matrix_power" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  focus_first_box
  start_load
  xdotool key Tab type --delay 5 1000000
  stop_load
  expect_box "$name" "k, typed fast," "1000000"
  close_and_check "$name" "$window"
}
scalar_case

# Keys sent without a pause, as an input method or a remote desktop sends them: the window system
# leaves out the second press of one key within a millisecond but still sends its character, so a
# text ending in a repeated key reaches the window as characters after their last key. Each must
# reach its box before the Ctrl of a shortcut typed at once goes down (Ctrl+A) and before Ctrl+Enter
# computes what the box holds: in matrix power, 100 typed into k and computed at once is refused
# (k is at most 64), where the 10 left by a lost key would be answered.
# The keysyms that type the text (digits, brackets, commas, blanks, signs and points), for `xdotool
# key`, which can send a shortcut at once after them as `xdotool type` cannot.
keysyms() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      "[") printf 'bracketleft ' ;;
      "]") printf 'bracketright ' ;;
      ",") printf 'comma ' ;;
      " ") printf 'space ' ;;
      "-") printf 'minus ' ;;
      ".") printf 'period ' ;;
      *) printf '%s ' "$c" ;;
    esac
  done
}

zero_delay_case() {
  local name=zero_delay window start refused=0 solved=0 shot="$work/zero_delay.png"
  local matrix="[[1, -1], [2, 0.25]]" ten
  ten=$(awk 'BEGIN { printf "["; for (i = 0; i < 10; i++) { printf "%s[", (i ? ", " : "");
        for (j = 0; j < 10; j++) printf "%s%d", (j ? ", " : ""), (i == j ? 100 + i : 10 + i + j); printf "]" } printf "]" }')
  "$qelvon" --open "linear_algebra/matrix_power" >"$work/$name.out" 2>"$work/$name.err" &
  app_pid=$!
  await_window "$name" || return
  focus_first_box
  press ctrl+a
  start_load
  xdotool key --delay 0 $(keysyms "$matrix") ctrl+a
  stop_load
  expect_box "$name" "A, typed without a pause before Ctrl+A," "$matrix"
  press Tab
  start_load
  xdotool key --delay 0 $(keysyms 1000000) ctrl+a
  stop_load
  expect_box "$name" "k, typed without a pause before Ctrl+A," "1000000"
  start_load
  xdotool key --delay 0 $(keysyms 100) ctrl+Return
  stop_load
  expect_box "$name" "k, typed without a pause before Ctrl+Enter," "100"
  start=$(now_ms)
  while [ $(($(now_ms) - start)) -lt $((answer_limit_s * 1000)) ]; do
    import -window root "$shot" 2>/dev/null && refused=$(colour_pixels "$shot" "#ff8a7a") &&
      solved=$(colour_pixels "$shot" "#3dd69b")
    [ "$refused" -ge "$min_answer_pixels" ] && [ "$solved" -lt "$min_answer_pixels" ] && break
    sleep 0.2
  done
  if [ "$refused" -ge "$min_answer_pixels" ] && [ "$solved" -lt "$min_answer_pixels" ]; then
    echo "$name: Ctrl+Enter computed k = 100 (refused: $refused pixels of #ff8a7a)"
  else
    cp "$shot" "$PWD/window_test_${name}.png" 2>/dev/null
    fail "$name: Ctrl+Enter did not compute k = 100 ($refused pixels of #ff8a7a, $solved of #3dd69b); screenshot: $PWD/window_test_${name}.png"
  fi
  press shift+Tab
  press ctrl+a
  start_load
  xdotool key --delay 0 $(keysyms "$ten") ctrl+a
  stop_load
  expect_box "$name" "A, a 10 x 10 typed without a pause," "$ten"
  close_and_check "$name" "$window"
}
zero_delay_case

# Without a display the window cannot open.
env -u DISPLAY -u WAYLAND_DISPLAY "$qelvon" --open "$open_arg" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
[ "$status" -eq 1 ] || fail "without a display: exit status $status, expected 1"
grep -q "^QELVON could not open its window: " "$work/nodisplay.err" ||
  fail "without a display: standard error is \"$(cat "$work/nodisplay.err")\""
[ "$failures" -eq 0 ] && echo "without a display: $(cat "$work/nodisplay.err")"

if [ "$failures" -ne 0 ]; then
  echo "window test: $failures failure(s)"
  exit 1
fi
echo "window test: passed"
