# The find, select and copy part of the acceptance run, sourced by acceptance.sh (its helpers,
# scratch folder and screen): on the fixture it finds a word with Ctrl+F, reads the number of
# matches the find bar shows through the accessibility bus, goes to the next match with F3,
# closes the bar and checks that page 1 shows without marks again; then it drags the selection
# tool along a line, copies it with Ctrl+C and reads the clipboard with xclip, drags from the
# middle of that line to the middle of the next and copies the text between, and copies the
# whole page with Ctrl+A and Ctrl+C.

readonly POINTER_BUTTON="171 65"
readonly TEXT_PX_PER_MM=$(awk 'BEGIN { printf "%.6f", 1.25 * 1.34 * 72 / 25.4 }')

# What the find bar's count shows, read through the accessibility bus.
find_count() {
  "$accessiblenames" | awk -F'\t' '$2 == "查找结果" { print $1 }'
}

expect_count() {  # expect_count TEXT
  local shown=
  for _ in $(seq 80); do
    shown=$(find_count)
    if [ "$shown" = "$1" ]; then
      echo "the find bar shows $shown"
      return 0
    fi
    sleep 0.25
  done
  fail "the find bar shows \"$shown\", not \"$1\""
}

expect_clipboard() {  # expect_clipboard TEXT
  local copied=
  for _ in $(seq 20); do
    copied=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ "$copied" = "$1" ] && return 0
    sleep 0.25
  done
  fail "the clipboard holds \"$copied\", not \"$1\""
}

word=sample
matches=$("$tool" text "$fixture" | grep -io "$word" | wc -l)
[ "$matches" -ge 2 ] || fail "the fixture holds $word $matches times"
echo "== find, select and copy in $fixture"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_viewer "$fixture"
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
# The accessibility bus starts once the viewer's window is up: the viewer joins it as it
# appears (a viewer started with the bus already there may talk to it before it is connected).
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1800 1000
expect_page "$fixture" 1 1.25 >/dev/null
sleep 1

keys ctrl+f
xdotool type --delay 50 "$word"
expect_count "第 1 / $matches 处"
shot find
keys F3
expect_count "第 2 / $matches 处"
keys Escape
keys Home
# The bar is gone and the marks with it: the page shows as drawn.
where=$(expect_page "$fixture" 1 1.25) || exit 1
read -r page_x page_y _ <<< "${where##*= }"

# Along the line holding "quick", from before its start to past its end, through its middle.
line=$("$tool" text "$fixture" --pages 1 | grep quick)
read -r lx ly lw lh < <("$tool" text "$fixture" --json --pages 1 |
  jq -r '.pages[0].lines[] | select(.text | test("quick")) | .box | @tsv')
read -r from_x row to_x < <(awk -v ox="$page_x" -v oy="$page_y" -v x="$lx" -v y="$ly" -v w="$lw" -v h="$lh" \
  -v s="$TEXT_PX_PER_MM" 'BEGIN { printf "%d %d %d\n", ox + (x - 3) * s, oy + (y + h / 2) * s, ox + (x + w + 3) * s }')
click_window "$POINTER_BUTTON"
xdotool mousemove --sync "$from_x" "$row" mousedown 1
xdotool mousemove --sync $(((from_x + to_x) / 2)) "$row"
xdotool mousemove --sync "$to_x" "$row" mouseup 1
sleep 0.5
shot selection
keys ctrl+c
expect_clipboard "$line"
echo "a drag along a line copies \"$line\""

# From the middle of that line to the middle of the next: the end of the one and the start of
# the other, in reading order, not a rectangle.
IFS=$'\t' read -r next nx ny nw nh < <("$tool" text "$fixture" --json --pages 1 |
  jq -r '.pages[0].lines as $l | ($l | map(.text | test("quick")) | index(true)) as $i | $l[$i + 1] |
         [.text] + .box | @tsv')
read -r mid_x mid_row next_x next_row < <(awk -v ox="$page_x" -v oy="$page_y" -v s="$TEXT_PX_PER_MM" \
  -v x="$lx" -v y="$ly" -v w="$lw" -v h="$lh" -v nx="$nx" -v ny="$ny" -v nw="$nw" -v nh="$nh" \
  'BEGIN { printf "%d %d %d %d\n", ox + (x + w / 2) * s, oy + (y + h / 2) * s, ox + (nx + nw / 2) * s, oy + (ny + nh / 2) * s }')
xdotool mousemove --sync "$mid_x" "$mid_row" mousedown 1
xdotool mousemove --sync "$next_x" "$next_row" mouseup 1
sleep 0.5
shot flow-selection
keys ctrl+c
sleep 0.5
copied=$(xclip -o -selection clipboard)
head=$(printf '%s\n' "$copied" | head -1)
tail=$(printf '%s\n' "$copied" | tail -1)
[ "$(printf '%s\n' "$copied" | wc -l)" = 2 ] && [ -n "$head" ] && [ "$head" != "$line" ] && [ "${line%"$head"}" != "$line" ] &&
  [ -n "$tail" ] && [ "$tail" != "$next" ] && [ "${next#"$tail"}" != "$next" ] ||
  fail "a drag from mid-line to mid-line copied \"$copied\", not the end of \"$line\" and the start of \"$next\""
echo "a drag from mid-line to mid-line copies \"$copied\""
keys ctrl+a
sleep 0.5
keys ctrl+c
# The tool ends each page with a form feed.
expect_clipboard "$("$tool" text "$fixture" --pages 1 | tr -d '\f')"
echo "Ctrl+A and Ctrl+C copy the page"
quit_viewer
