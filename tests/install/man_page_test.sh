#!/usr/bin/env bash
# vorpa(1) against the tool: every command and option that `vorpa --help`
# lists is documented in the man page's source, and the built page renders
# without a warning from man.
# Usage: man_page_test.sh TOOL MAN_SOURCE [BUILT_PAGE]
set -uo pipefail
tool=$1
man_source=$2
built_page=${3:-}
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

help=$("$tool" --help) || fail "vorpa --help exits with $?"
commands=$(sed -n '/^Commands:/,/^$/p' <<<"$help" | awk 'NF && !/^Commands:/ && /^  [a-z]/ {print $1}')
# The option column: "  -x, --long" or "      --long", then the text.
options=$(sed -n '/^Options:/,/^$/p' <<<"$help" | grep -oE '^ +(-[a-zA-Z], )?--?[a-zA-Z][-a-zA-Z]*' |
  grep -oE -- '--?[a-zA-Z][-a-zA-Z]*')
[ -n "$commands" ] || fail "no commands found in vorpa --help"
[ -n "$options" ] || fail "no options found in vorpa --help"
for command in $commands; do
  grep -qE "^\\*$command\\* \\[?_" "$man_source" || fail "command $command has no entry under COMMANDS"
done
for option in $options; do
  grep -qF -- "*$option*" "$man_source" || fail "option $option is not documented"
done

if [ -n "$built_page" ] && command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$built_page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $built_page: $warnings"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures man page check(s) failed"
  exit 1
fi
echo "man page: every command and option of vorpa --help is documented"
