# The saving, undo and one-window part of the acceptance run, sourced by acceptance.sh after
# stamping.sh (its helpers, key and three-page document): Ctrl+S on an unchanged document
# leaves its bytes as they were; a stamp marks the window title with "*" and Ctrl+Z takes it
# back, so that the file keeps no signature; a second launch opens its file in the first
# window and ends; printing to a PDF file writes text that pdftotext finds; saving a large
# document leaves the window answering.

window_name() { xdotool getwindowname "$window"; }

expect_title() {  # expect_title TEXT: the window title becomes TEXT
  for _ in $(seq 40); do
    [ "$(window_name)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "the window title is \"$(window_name)\", not \"$1\""
}

plain=$scratch/plain.ofd
"$makedocument" "$plain" 3
cp "$plain" "$scratch/plain-before.ofd"
echo "== saving and undo on $plain"
open_at_origin "$plain"
expect_title "plain.ofd - $title"
keys ctrl+s
sleep 2
cmp -s "$plain" "$scratch/plain-before.ofd" || fail "Ctrl+S rewrote an unchanged document"
echo "Ctrl+S left the unchanged file as it was"

log_in_and_stamp 60 80
expect_title "*plain.ofd - $title"
shot stamped-unsaved
keys ctrl+z
settle
expect_title "plain.ofd - $title"
keys ctrl+s
sleep 2
cmp -s "$plain" "$scratch/plain-before.ofd" || fail "the stamp taken back with Ctrl+Z was saved"
unzip -l "$plain" | grep -q 'Signature' && fail "the file keeps a signature after Ctrl+Z"
echo "a stamp taken back with Ctrl+Z leaves no signature"

# A second launch with the fixture: it ends, and the first window shows the fixture.
timeout 30 "$viewer" "$fixture" || fail "the second launch did not end by itself"
expect_title "$(basename "$fixture") - $title"
[ "$(xdotool search --name "$title" | wc -l)" = 1 ] || fail "a second viewer window opened"
echo "a second launch opened its file in the first window"
shot second-launch

# Printing the fixture to a file: the print dialog offers a PDF file named after the document
# in the home folder; its text is the document's, ideographs included.
printed=$HOME/$(basename "$fixture" .ofd).pdf
keys ctrl+p
timeout 20 xdotool search --sync --name "^(打印|Print)$" >/dev/null || fail "no print dialog"
sleep 1
shot print-dialog
xdotool key Return
for _ in $(seq 80); do [ -s "$printed" ] && break; sleep 0.25; done
[ -s "$printed" ] || fail "printing to a file wrote no $printed"
sleep 1
squeeze() { tr -d ' \t\n\f'; }
found=$(pdftotext "$printed" - | squeeze)
while read -r expected; do
  [ -n "$expected" ] || continue
  case "$found" in *"$(printf '%s' "$expected" | squeeze)"*) ;; *) fail "pdftotext does not find \"$expected\" in the printed file" ;; esac
done < <("$tool" text "$fixture" | tr -d '\f' | head -4)  # the title, the Chinese and the English lines
echo "the printed file's text is found by pdftotext"
quit_viewer

# Saving a changed document of 60 MB: until the title loses its "*", the viewer keeps
# answering the accessibility bus (a window whose interface thread is stuck does not).
heavy=$scratch/heavy.ofd
"$makedocument" "$heavy" 2 --padding 60
echo "== saving $heavy while the window answers"
open_at_origin "$heavy"
log_in_and_stamp 60 80
expect_title "*heavy.ofd - $title"
keys ctrl+s
answers=0
while [ "$(window_name)" != "heavy.ofd - $title" ]; do
  timeout 3 "$accessiblenames" >/dev/null || fail "the window did not answer while saving"
  answers=$((answers + 1))
  [ "$answers" -lt 400 ] || fail "saving did not end"
done
"$tool" verify "$heavy" >/dev/null || fail "the saved document does not verify"
echo "the window answered $answers times while saving"
quit_viewer
