#!/usr/bin/env bash
# The manual page keeps step with the README and the code: every key of the README's keyboard
# table has an entry of its own under KEYS, every option the README names (--track, --replay,
# ...) one under OPTIONS, every file of the player's it names (best_time, ghost_track1, ...)
# one under FILES, and every environment variable it names or the game's code reads one
# under ENVIRONMENT. Usage: manual_page_test.sh <README.md> <quarn.6.in> <source folder>
set -euo pipefail
readme=$1
page=$2
source=$3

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

# The player's files the README names (records, settings), by their names: a track's number
# as N, and the set-aside copies as the page writes them.
readme_files=$(grep -oE '`[^`]*(best_time|ghost_track|\.segments|set-aside|quarn/settings|\.lock)[^`]*`' "$readme" |
    tr -d '`' | sed -e 's|.*/||' -e 's/[0-9][0-9]*$/N/' -e 's/^\.set-aside$/*.set-aside/' | sort -u)
# Environment variables the README names: "$XDG_DATA_HOME", or set before the game is started
# ("LIBGL_ALWAYS_SOFTWARE=1 quarn"); and those the game's code reads.
readme_environment=$(grep -oE '\$[A-Z][A-Z_]+|[A-Z][A-Z_]+=[^ `]* quarn' "$readme" | sed -e 's/^\$//' -e 's/=.*//' | sort -u)
code_environment=$(cat "$source"/{app,scene,trial,gfx,sound,physics}/*.cpp |
    grep -oE 'getenv\("[A-Z_]+"\)' | sed -E 's/getenv\("(.*)"\)/\1/' | sort -u)
[ -n "$readme_files" ] || fail "found no player's files in the README"
[ -n "$code_environment" ] || fail "found no environment variable read by the code"

# The FILES entries as names: each tag line without its request, quotes and spaces, its
# alternatives apart, the folders dropped ("$XDG_DATA_HOME/quarn/best_time, best_time_track N"
# is best_time and best_time_trackN).
page_files=$(awk '/^\.SH / { inside = ($2 == "FILES"); next }
                  inside && previous == ".TP" && /^\./ { print }
                  { previous = $0 }' "$page" |
    sed -e 's/^\.[A-Z]* //' -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/[" ]//g' | tr ',' '\n' | sed 's|.*/||' | sort -u)
page_keys=$(entries KEYS | tr ',' '\n')
page_options=$(entries OPTIONS)
page_environment=$(entries ENVIRONMENT)
missing=""
for key in $readme_keys; do
    grep -qxF -- "$key" <<<"$page_keys" || missing="$missing key $key;"
done
for option in $readme_options; do
    grep -qxF -- "$option" <<<"$page_options" || missing="$missing option $option;"
done
for file in $readme_files; do
    grep -qxF -- "$file" <<<"$page_files" || missing="$missing file $file;"
done
for variable in $readme_environment $code_environment; do
    grep -qxF -- "$variable" <<<"$page_environment" || missing="$missing variable $variable;"
done
[ -z "$missing" ] || fail "the manual page lacks what the README lists or the code reads:$missing"
echo "PASS"
