#!/usr/bin/env bash
# Acceptance run of the real viewer: under its own Xvfb screen it opens a fixture and a
# corpus file, checks that the first page shows at 125 % pixel for pixel as
# `solvane-ofd render --zoom 1.25` draws it, moves to the next page with the keyboard, zooms
# in, closes the tab and quits, and checks that no temporary folder is left behind.
# Then it stamps a three-page document with the software key through the real dialogs: one
# seal on a page, one on a page turned by 90 degrees, one across the right edge of all three
# pages; saves it as a new file and checks with the tool that every signature is valid, that
# each seal lies where it was clicked and that the strips of the cross-page seal meet at the
# page edges and make up the seal. On a signed corpus file it opens the signature panel and
# the details dialog of its seal, and keeps screenshots of both (copied to
# $SOLVANE_ACCEPTANCE_SHOTS when that is set). On the fixture it finds, selects and copies
# text (text.sh), reading the find bar through the accessibility bus of its own session bus.
# A generated 20,000-page document is zoomed out and shown at its last page with End, and the
# first page of a large-format document (4500 mm square) is zoomed to 400 %.
# Last, saving, undo and a second launch (daily.sh).
# Usage: acceptance.sh VIEWER TOOL FIND-PAGE FIXTURE.ofd CORPUS-DIR MAKE-DOCUMENT CURSOR-WIDTH ACCESSIBLE-NAMES
set -euo pipefail

# Always on a screen of known size, so that the window is laid out the same every time.
if [ -z "${SOLVANE_ACCEPTANCE_SCREEN:-}" ]; then
  export SOLVANE_ACCEPTANCE_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@"
fi

viewer=$1 tool=$2 findpage=$3 fixture=$4 corpus=$5 makedocument=$6 cursorwidth=$7 accessiblenames=$8
scratch=$(mktemp -d)
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A fresh home: no settings or window geometry of earlier runs; temporary folders in one place.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
# Its own trust folder too: the demo key's maker is trusted there, never in the real user's.
export XDG_DATA_HOME=$scratch/data
unset SOLVANE_TRUST
export TMPDIR=$scratch/tmp XDG_RUNTIME_DIR=$scratch/run
unset QT_QPA_PLATFORM
mkdir -p "$HOME" "$TMPDIR"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The leak checker runs in the widget tests; here the X11 plugin's lifetime objects would show,
# and the strict string checks trip over the X11 keyboard library's reading of its tables.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0:strict_string_checks=0"
title="SolvaneOFD印章阅读器"

fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_page FILE PAGE ZOOM: waits until page PAGE of FILE at ZOOM shows on the screen.
expect_page() {
  local expected=$scratch/expected-$2-$3
  mkdir -p "$expected"
  "$tool" render "$1" -o "$expected" --zoom "$3" --pages "$2" >/dev/null
  for _ in $(seq 120); do
    import -window root "$scratch/screen.png"
    if where=$("$findpage" "$scratch/screen.png" "$expected/page-$2.png" 2>/dev/null); then
      echo "page $2 at zoom $3 shows at x y rows = $where"
      return 0
    fi
    sleep 0.5
  done
  cp "$scratch/screen.png" "${SOLVANE_FAILED_SCREEN:-/tmp/solvane-acceptance-failed.png}" 2>/dev/null || true
  fail "page $2 of $1 at zoom $3 did not show"
}

start_viewer() {
  "$viewer" "$1" &
  viewer_pid=$!
  window=$(timeout 60 xdotool search --sync --name "$title" | head -1) || fail "no viewer window"
}

# shot NAME: keeps a screenshot of the screen.
shot() {
  import -window root "$scratch/$1.png"
  if [ -n "${SOLVANE_ACCEPTANCE_SHOTS:-}" ]; then
    mkdir -p "$SOLVANE_ACCEPTANCE_SHOTS"
    cp "$scratch/$1.png" "$SOLVANE_ACCEPTANCE_SHOTS/"
  fi
}

click_window() {  # click_window "X Y": a click at that place of the window
  read -r x y <<<"$1"
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$@"
}

# quit_viewer [SECONDS]: closes the tab and quits, waiting up to SECONDS (20) for the end;
# a document of many pages takes a while to remove from the temporary folder.
quit_viewer() {
  keys ctrl+w
  sleep 0.5
  keys ctrl+q
  for _ in $(seq $((${1:-20} * 5))); do
    kill -0 "$viewer_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$viewer_pid" 2>/dev/null && fail "the viewer did not quit"
  wait "$viewer_pid" || fail "the viewer exited with status $?"
  viewer_pid=
  left=$(ls -A "$TMPDIR" "$XDG_RUNTIME_DIR" | grep SolvaneOFD || true)
  [ -z "$left" ] || fail "temporary folders left: $left"
}

echo "== fixture $fixture"
start_viewer "$fixture"
expect_page "$fixture" 1 1.25
ls "$XDG_RUNTIME_DIR" | grep -q '^SolvaneOFDReader-' || fail "no private temporary folder while a document is open"
sleep 1  # the busy indicator is gone once the neighbouring pages are drawn
keys Next
expect_page "$fixture" 2 1.25
keys ctrl+equal
expect_page "$fixture" 2 1.5
quit_viewer
. "$(dirname "$0")/text.sh"

echo "== a 20,000-page document"
long=$scratch/long.ofd
"$makedocument" "$long" 20000
start_viewer "$long"
expect_page "$long" 1 1.25
# At 50 % the last page shows whole at the bottom of the view.
keys ctrl+minus ctrl+minus ctrl+minus
expect_page "$long" 1 0.5
keys End
expect_page "$long" 20000 0.5
quit_viewer 180

# black_pixels: how many pixels of the viewer's window are (nearly) black.
black_pixels() {
  import -window "$window" "$scratch/screen.png"
  printf '%.0f' "$(convert "$scratch/screen.png" -colorspace Gray -threshold 8% -negate -format "%[fx:mean*w*h]" info:)"
}

# wait_for_black MIN MAX: waits until the window has between MIN and MAX black pixels.
wait_for_black() {
  local count=0
  for _ in $(seq 120); do
    count=$(black_pixels)
    [ "$count" -ge "$1" ] && [ "$count" -le "$2" ] && return 0
    sleep 0.5
  done
  cp "$scratch/screen.png" "${SOLVANE_FAILED_SCREEN:-/tmp/solvane-acceptance-failed.png}" 2>/dev/null || true
  fail "expected $1 to $2 black pixels, found $count"
}

echo "== a large-format page"
large=$scratch/large.ofd
"$makedocument" "$large" 2 --large
start_viewer "$large"
# The black square of 50 mm at the page's corner: 237 pixels wide at 125 %, 760 at 400 %.
wait_for_black 45000 150000
keys ctrl+equal ctrl+equal ctrl+equal ctrl+equal ctrl+equal
wait_for_black 500000 700000
shot large-format-400
quit_viewer

signed="$corpus/ofd/keyword2.ofd"
if [ -f "$signed" ]; then
  echo "== signed corpus $signed"
  start_viewer "$signed"
  where=$(expect_page "$signed" 1 1.25) || exit 1
  read -r page_x page_y _ <<< "${where##*= }"
  # The verdict bar above the document says what verification found, in the colour of the
  # verdict once it is done: a band of one of the three colours across the document's width.
  sleep 3
  shot verdict-bar
  bar=0
  for colour in "rgb(232,245,233)" "rgb(255,248,225)" "rgb(253,236,234)"; do
    pixels=$(convert "$scratch/verdict-bar.png" -fill black +opaque "$colour" -fill white -opaque "$colour" \
      -format "%[fx:round(mean*w*h)]" info:)
    bar=$((bar + pixels))
  done
  [ "$bar" -gt 20000 ] || fail "no verdict bar above the signed document ($bar pixels of its colours)"
  # The signature button of the side panel: third in the strip below the toolbar.
  click_window "23 232"
  where=$(expect_page "$signed" 1 1.25) || exit 1
  read -r shifted_x page_y _ <<< "${where##*= }"
  [ "$shifted_x" -gt "$page_x" ] || fail "the signature panel did not open beside the page"
  sleep 2
  shot signature-panel
  # The seal's box is 90 8 30 20 mm; at 125 % a millimetre is 1.25 × 1.34 × 72 / 25.4 pixels.
  xdotool mousemove --sync $((shifted_x + 498)) $((page_y + 85)) click 1
  dialog=$(timeout 20 xdotool search --sync --name "签名验证信息" | head -1) || fail "no details dialog for the seal"
  sleep 2
  shot seal-details
  xdotool windowfocus --sync "$dialog" key --clearmodifiers Escape
  sleep 0.5
  quit_viewer
else
  echo "corpus absent: skipped the signed file"
fi

invoice="$corpus/ofd/发票示例.ofd"
if [ -f "$invoice" ]; then
  echo "== corpus $invoice"
  start_viewer "$invoice"
  expect_page "$invoice" 1 1.25
  sleep 1
  quit_viewer
else
  echo "corpus absent: skipped the invoice"
fi
. "$(dirname "$0")/stamping.sh"
. "$(dirname "$0")/daily.sh"
echo "acceptance passed"
