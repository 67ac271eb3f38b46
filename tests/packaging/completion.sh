#!/usr/bin/env bash
# completion.sh TOOL COMPLETION: the bash completion of solvane-ofd, loaded the way
# bash-completion loads it, completes the commands `TOOL --help` lists, options, their words
# and the kinds of file each place takes.
set -eo pipefail
tool=$1
source /usr/share/bash-completion/bash_completion
source "$2"
complete -p solvane-ofd | grep -q ' -F _solvane_ofd solvane-ofd$'
commands=$("$tool" --help | grep -o 'solvane-ofd [a-z]\+' | cut -d' ' -f2 | sort -u | xargs)

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
mkdir keys
touch a.ofd b.pdf c.esl d.pem notes.txt

# Completes LINE (the word at its end, empty after a space) and prints the sorted choices.
choices() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _solvane_ofd solvane-ofd "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

failed=0
expect() {
  local got
  got=$(choices "$1")
  if [ "$got" != "$2" ]; then
    echo "'$1': expected '$2', got '$got'"
    failed=1
  fi
}

expect "solvane-ofd " "--help --version $commands"
expect "solvane-ofd ve" "verify"
expect "solvane-ofd softkey " "create demo"
expect "solvane-ofd info " "a.ofd keys"
expect "solvane-ofd verify " "a.ofd keys"
expect "solvane-ofd info a.ofd --" "--json"
expect "solvane-ofd render a.ofd --format " "jpg png"
expect "solvane-ofd render a.ofd -o " "keys"
expect "solvane-ofd topdf a.ofd -o " "b.pdf keys"
expect "solvane-ofd stamp a.ofd --riding " "bottom left right"
expect "solvane-ofd stamp a.ofd --pin " ""
expect "solvane-ofd softkey create keys --seal " "c.esl keys"
expect "solvane-ofd softkey create keys --key " "d.pem keys"
exit $failed
