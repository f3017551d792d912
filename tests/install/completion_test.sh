#!/usr/bin/env bash
# The bash completion as a user meets it: each case a command line typed so
# far and the words a Tab offers (or must not offer), in a scratch folder of
# archives, files and folders. Also: every option the man page documents is
# offered somewhere, so the two cannot drift apart.
# Usage: completion_test.sh COMPLETION_FILE MAN_SOURCE
set -uo pipefail
completion=$(realpath "$1")
man_source=$(realpath "$2")
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
  echo "bash-completion is not installed; skipping"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vorpa-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir Fotos
touch a.pak.bz2 notes.txt notes.txt.bz2 c.tbz2 g.Bz2

# offered LINE: the words a Tab after LINE offers, one a line, sorted.
offered() {
  bash --norc --noprofile -c '
    source "$1" && source "$2" || exit 1
    read -r -a COMP_WORDS <<<"$3"
    [[ $3 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$3 COMP_POINT=${#3}
    _vorpa vorpa "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$bash_completion" "$completion" "$1"
}

failures=0
# LINE | words that must be offered | words that must not be
cases=(
  "vorpa |backup compress list restore uncompress verify test help notes.txt Fotos|-T"
  "vorpa ba|backup|compress"
  "vorpa -|--help --version --decompress --keep -9 --fast -T --no-progress|--dry-run"
  "vorpa -d |notes.txt.bz2 Fotos|notes.txt"
  "vorpa -k |notes.txt notes.txt.bz2|"
  "vorpa notes.txt |notes.txt.bz2 notes.txt|backup compress"
  "vorpa -q test |notes.txt.bz2|notes.txt"
  "vbunzip2 |notes.txt.bz2|notes.txt compress"
  "vbzip2 -|--keep --stdout|--dry-run"
  "vorpa backup --no-r|--no-recursion|--no-times"
  "vorpa backup --one|--one-file-system|--window"
  "vorpa restore --|--keep-old-files|--one-file-system"
  "vorpa backup -|--dry-run --exclude --exclude-from --ignore-failed-read -r --threads --window|-k -l"
  "vorpa restore --k|--keep-newer-files --keep-old-files|--force"
  "vorpa list -|-l --quiet --verbose|--force"
  "vorpa compress -|-c --stdout -o --output -f|--dry-run"
  "vorpa compress -T |1|0"
  "vorpa list |a.pak.bz2 Fotos|notes.txt notes.txt.bz2"
  "vorpa restore a.pak.bz2 |Fotos|notes.txt a.pak.bz2"
  "vorpa verify -q a.pak.bz2 |Fotos|notes.txt"
  "vorpa uncompress |notes.txt.bz2 a.pak.bz2 g.Bz2 Fotos|notes.txt c.tbz2"
  "vorpa uncompress -o x |c.tbz2 notes.txt.bz2|"
  "vorpa -q uncompress -c |c.tbz2|"
  "vorpa -|--no-progress|--window"
  "vorpa restore -|--window --no-times|--dry-run"
  "vorpa list -|-l|--window"
  "vorpa restore -|--exclude --wildcards --strip-components --overwrite-images|--dry-run -l"
  "vorpa list -|--exclude --wildcards|--strip-components --overwrite-images"
  "vorpa verify -|--exclude --strip-components --overwrite-images|--wildcards --window"
  "vorpa restore --strip-components 1 a.pak.bz2 |Fotos|notes.txt a.pak.bz2"
  "vorpa compress -|-f|--window"
  "vorpa -T 2 backup Fotos |notes.txt Fotos|"
  "vorpa -v backup |Fotos|notes.txt"
  "vorpa help |backup restore list|notes.txt help"
  "vorpa backup |Fotos|notes.txt"
  "vorpa backup Fotos |notes.txt Fotos|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r line wanted unwanted <<<"$case"
  got=$(offered "$line")
  for word in $wanted; do
    grep -qxF -- "$word" <<<"$got" || {
      echo "FAILED: '$line' does not offer $word (offers: $(echo $got))"
      failures=$((failures + 1))
    }
  done
  for word in $unwanted; do
    if grep -qxF -- "$word" <<<"$got"; then
      echo "FAILED: '$line' offers $word"
      failures=$((failures + 1))
    fi
  done
done

# Options the man page documents (its *-x* and *--long* marks in OPTIONS and
# in BZIP2'S COMMAND LINE).
documented=$(sed -n "/^# BZIP2'S COMMAND LINE/,/^# EXIT STATUS/p" "$man_source" |
  grep -o '^\*-[^*]*\*\(, \*--[^*]*\*\)\?' | grep -o -- '-[-a-zA-Z0-9]*' | sort -u)
offered_anywhere=$(for command in compress uncompress backup restore list verify test ""; do
  offered "vorpa $command -"
done | sort -u)
for option in $documented; do
  grep -qxF -- "$option" <<<"$offered_anywhere" || [ "$option" = --version ] || {
    echo "FAILED: the man page documents $option, the completion never offers it"
    failures=$((failures + 1))
  }
done
[ -n "$documented" ] || { echo "FAILED: no options found in $man_source"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures completion check(s) failed"
  exit 1
fi
echo "completion: all cases passed"
