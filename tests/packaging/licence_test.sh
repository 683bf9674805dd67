#!/usr/bin/env bash
# QUARN's licence, the GNU GPL version 3 or later, said alike wherever it is said: COPYING at
# the top (with the way to the licence's text on Debian), the copyright file's paragraph for
# the game's own files (DEP-5: "License: GPL-3+" and its stand-alone paragraph with Debian's
# pointer), the metainfo (SPDX: GPL-3.0-or-later) and the README.
# Usage: licence_test.sh <source folder>
set -euo pipefail
source=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

copying="$source/COPYING"
[ -f "$copying" ] || fail "no COPYING at the top"
grep -q "GNU General Public License" "$copying" || fail "COPYING does not name the GNU General Public License"
tr '\n' ' ' <"$copying" | grep -qE "either version 3 of the License, or \(at your option\) +any later version" ||
    fail "COPYING does not say version 3 or later"
grep -qF /usr/share/common-licenses/GPL-3 "$copying" || fail "COPYING does not point to /usr/share/common-licenses/GPL-3"

# The licence of the paragraph "Files: *", and the stand-alone paragraph that gives its text.
copyright="$source/packaging/copyright.in"
own=$(awk -v RS= '/^Files: \*\n/' "$copyright" | grep -E '^License:' || true)
[ "$own" = "License: GPL-3+" ] || fail "the game's own files are under '$own' in the copyright file, not GPL-3+"
text=$(awk -v RS= '/^License: GPL-3\+\n/' "$copyright")
echo "$text" | tr '\n' ' ' | grep -qE "either version 3 of the License, or \(at your option\) +any later version" ||
    fail "the copyright file's GPL-3+ paragraph does not say version 3 or later"
grep -qF '"/usr/share/common-licenses/GPL-3"' <<<"$text" ||
    fail "the copyright file's GPL-3+ paragraph does not point to /usr/share/common-licenses/GPL-3"
grep -qx "  <project_license>GPL-3.0-or-later</project_license>" "$source/packaging/quarn.metainfo.xml.in" ||
    fail "the metainfo does not give GPL-3.0-or-later as the project's licence"
grep -q "GNU General Public License, version 3 or later" "$source/README.md" || fail "the README does not say the licence"
echo "PASS"
