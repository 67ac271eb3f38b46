# The stamping part of the acceptance run, sourced by acceptance.sh (its helpers, scratch
# folder and screen): stamps a three-page document through the viewer's dialogs with the
# software key, saves it as a new file and checks the result with the tool.

# Places of the toolbar and the stamp popup from the window's top-left corner (the toolbar is
# laid out from the left at a fixed height).
readonly STAMP_BUTTON="898 65" STAMP_MORE="930 65" RIDING_ENTRY="910 225"
readonly ROTATE_RIGHT="368 65" ROTATE_LEFT="322 65"
readonly PIN=123456
readonly PX_PER_MM=$(awk 'BEGIN { printf "%.6f", 1.25 * 1.34 * 72 / 25.4 }')

click_page() {  # click_page ORIGIN-X ORIGIN-Y MM-X MM-Y: a click at a point of the page shown at 125 %
  read -r x y < <(awk -v ox="$1" -v oy="$2" -v mx="$3" -v my="$4" -v s="$PX_PER_MM" \
    'BEGIN { printf "%d %d\n", ox + mx * s + 0.5, oy + my * s + 0.5 }')
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool click 1
}

wait_for_cursor() {  # the stamping cursor, far wider than an ordinary one, is on
  for _ in $(seq 40); do
    [ "$("$cursorwidth")" -gt 64 ] && return 0
    sleep 0.25
  done
  fail "no stamping cursor"
}

settle() { sleep 4; }  # the stamp job ends and the page is drawn again

origin() {  # origin FILE PAGE: "X Y" of the page on the screen at 125 %
  expect_page "$1" "$2" 1.25 | sed -n 's/.*rows = \([0-9]*\) \([0-9]*\) .*/\1 \2/p'
}

open_at_origin() {  # open_at_origin FILE: the viewer on FILE at the screen's corner; x1 y1 = page 1's place
  start_viewer "$1"
  xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1800 1000
  read -r x1 y1 <<<"$(origin "$1" 1)"
  sleep 1
}

log_in_and_stamp() {  # log_in_and_stamp MM-X MM-Y: PIN dialog, seal preview, stamping cursor, a click on page 1
  click_window "$STAMP_BUTTON"
  sleep 1
  xdotool type --delay 50 "$PIN"
  shot pin
  xdotool key Return
  # The key logs in on a job of its own; the seal preview follows.
  preview=$(timeout 60 xdotool search --sync --name "^印章设置$" | head -1) || fail "no seal preview"
  sleep 1
  shot seal-preview
  xdotool windowfocus --sync "$preview" key Return  # the preview's OK, at the seal's own size
  wait_for_cursor
  click_page "$x1" "$y1" "$1" "$2"
  settle
}

export SOLVANE_SOFTKEY=$scratch/key
"$tool" softkey demo "$SOLVANE_SOFTKEY" --pin "$PIN" >/dev/null
three=$scratch/three.ofd
"$makedocument" "$three" 3
echo "== stamping $three"
open_at_origin "$three"

# 1. A seal on page 1 centred at (60, 80) mm: PIN dialog, seal preview, stamping cursor, click.
log_in_and_stamp 60 80

# 2. Page 2 turned clockwise: a seal centred at (150, 50) mm of the page.
keys Next
where=$(origin "$three" 2)
read -r x2 y2 <<<"$where"
click_window "$ROTATE_RIGHT"
sleep 3
# The turned page is centred where the upright one was, at the top of the view (below the
# verdict bar, which shows since the first stamp); page point (x, y) shows at (297 - y, x)
# millimetres of the turned image.
read -r w0 h0 < <(identify -format '%w %h\n' "$scratch/expected-2-1.25/page-2.png")
xr=$((x2 + (w0 - h0) / 2))
click_window "$STAMP_BUTTON"
wait_for_cursor
click_page "$xr" "$y2" 247 150
settle
click_window "$ROTATE_LEFT"
sleep 3

# 3. A seal across the right edge of pages 1 to 3, centred 120 mm from the top.
keys Next
where=$(origin "$three" 3)
read -r x3 y3 <<<"$where"
click_window "$STAMP_MORE"
sleep 1
click_window "$RIDING_ENTRY"
sleep 1
xdotool type --delay 50 "1-3"
shot stamp-pages
xdotool key Return
wait_for_cursor
click_page "$x3" "$y3" 100 120
settle

stamped=$scratch/stamped.ofd
keys ctrl+shift+s
sleep 2
xdotool key ctrl+a
xdotool type --delay 20 "$stamped"
xdotool key Return
for _ in $(seq 40); do [ -f "$stamped" ] && break; sleep 0.25; done
[ -f "$stamped" ] || fail "save as wrote no file"
sleep 1
quit_viewer

# Three valid signatures; each seal lies where it was clicked.
"$tool" verify "$stamped" || fail "the stamped file does not verify"
[ "$("$tool" verify "$stamped" | grep -c '：有效，')" = 3 ] || fail "not three valid signatures"
# Where the demo maker is not trusted, the same signatures are unconfirmed, never valid.
status=0
SOLVANE_TRUST=$scratch/nowhere "$tool" verify "$stamped" >/dev/null || status=$?
[ "$status" = 3 ] || fail "signatures of an untrusted maker verify with status $status, not 3"
unpacked=$scratch/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$stamped")
annots() {  # annots SIGN-FOLDER: "PAGE-REF X Y W H [CLIP-X CLIP-Y CLIP-W CLIP-H]" per stamp annotation
  grep -o '<ofd:StampAnnot [^>]*>' "$unpacked/Doc_0/Signs/$1/Signature.xml" |
    sed -E 's/.*Boundary="([^"]*)".*PageRef="([^"]*)"( Clip="([^"]*)")?.*/\2 \1 \4/'
}
within_mm() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d <= 1 && d >= -1) }'; }
check_centre() {  # check_centre SIGN-FOLDER MM-X MM-Y
  read -r _ x y w h < <(annots "$1")
  within_mm "$(awk -v x="$x" -v w="$w" 'BEGIN { print x + w / 2 }')" "$2" &&
    within_mm "$(awk -v y="$y" -v h="$h" 'BEGIN { print y + h / 2 }')" "$3" ||
    fail "$1: the seal at $x $y $w $h mm is not centred on ($2, $3)"
  echo "$1: seal at $x $y $w $h mm, clicked at ($2, $3)"
}
check_centre Sign_0 60 80
check_centre Sign_1 150 50

# The cross-page seal: one signature, three strips, each flush with its page's right edge,
# in the seal's order, at the height clicked.
[ "$(annots Sign_2 | wc -l)" = 3 ] || fail "the cross-page seal does not have three stamp annotations"
k=0
while read -r _ x y w h cx _ cw _; do
  within_mm "$(awk -v x="$x" -v c="$cx" -v cw="$cw" 'BEGIN { print x + c + cw }')" 210 ||
    fail "strip $k does not end at the page edge"
  within_mm "$cx" "$(awk -v k="$k" -v w="$w" 'BEGIN { print k * w / 3 }')" || fail "strip $k is not part $k of the seal"
  within_mm "$(awk -v y="$y" -v h="$h" 'BEGIN { print y + h / 2 }')" 120 || fail "strip $k is not at the height clicked"
  k=$((k + 1))
done < <(annots Sign_2)
echo "cross-page seal: $(annots Sign_2 | tr '\n' ';')"

# Cut from the rendered pages and laid side by side, the strips are the seal as the tool
# stamps it whole on a page.
read -r _ _ top width height _ < <(annots Sign_2)
"$tool" stamp "$three" -o "$scratch/reference.ofd" --page 1 --x 100 --y "$top" --width "$width" --pin "$PIN" >/dev/null
zoom=$(awk 'BEGIN { printf "%.6f", 3 * 25.4 / 72 }')  # 3 pixels per millimetre
"$tool" render "$stamped" -o "$scratch/strips" --zoom "$zoom" --pages 1-3 >/dev/null
"$tool" render "$scratch/reference.ofd" -o "$scratch/reference" --zoom "$zoom" --pages 1 >/dev/null
read -r strip side sealtop < <(awk -v w="$width" -v h="$height" -v t="$top" \
  'BEGIN { printf "%d %d %d\n", w + 0.5, h * 3 + 0.5, t * 3 + 0.5 }')
for page in 1 2 3; do
  convert "$scratch/strips/page-$page.png" -crop "${strip}x${side}+$((630 - strip))+$sealtop" +repage "$scratch/strip-$page.png"
done
convert "$scratch/strip-1.png" "$scratch/strip-2.png" "$scratch/strip-3.png" +append "$scratch/joined.png"
convert "$scratch/reference/page-1.png" -crop "$((3 * strip))x${side}+300+$sealtop" +repage "$scratch/whole.png"
differing=$(compare -metric AE -fuzz 25% "$scratch/joined.png" "$scratch/whole.png" null: 2>&1 || true)
echo "cross-page seal: $differing of $((3 * strip * side)) pixels differ from the seal stamped whole"
[ "${differing%.*}" -lt $((3 * strip * side / 50)) ] || fail "the strips laid side by side do not make up the seal"
