#!/usr/bin/env bash
# The manual page keeps step with the README: every key of the README's keyboard table has an
# entry of its own under KEYS, and every option the README names (--track, --replay, ...) one
# under OPTIONS. Usage: manual_page_test.sh <README.md> <quarn.6.in>
set -euo pipefail
readme=$1
page=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The entries of one section of the page: the word lines (.B, .BI) after each .TP, with
# groff's escaped minus signs as plain ones and the argument dropped ("--track N" is --track).
entries() {
    awk -v section="$1" '
        /^\.SH / { inside = ($2 == section); next }
        inside && previous == ".TP" && /^\.B/ { print }
        { previous = $0 }
    ' "$page" | sed -e 's/^\.[A-Z]* //' -e 's/\\-/-/g' -e 's/"//g' -e 's/\\f[BIR]//g' | tr ',' '\n' |
        awk 'NF { print $1 }' | sed -e 's/=.*//' | sort -u
}

# The README's keyboard table: the first column of each row, "UP / DOWN" as UP and DOWN.
readme_keys=$(awk '/^### Keyboard/ { inside = 1; next } /^#/ { inside = 0 } inside && /^\| [^-]/' "$readme" |
    awk -F'|' 'NR > 1 { print $2 }' | tr '/' '\n' | awk '{ print $1 }' | grep -v '^$' | sort -u)
# Options in the README's commands that start the game ("quarn --track 3"), not the tools'.
readme_options=$(grep -oE '(^|[ `])quarn [^`#|]*' "$readme" | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ "$(echo "$readme_keys" | wc -l)" -ge 20 ] || fail "found only these keys in the README: $readme_keys"
[ -n "$readme_options" ] || fail "found no options in the README"

page_keys=$(entries KEYS | tr ',' '\n')
page_options=$(entries OPTIONS)
missing=""
for key in $readme_keys; do
    echo "$page_keys" | grep -qxF -- "$key" || missing="$missing key $key;"
done
for option in $readme_options; do
    echo "$page_options" | grep -qxF -- "$option" || missing="$missing option $option;"
done
[ -z "$missing" ] || fail "the manual page lacks what the README lists:$missing"
echo "PASS"
