# Finds the Debian archive this machine's apt already uses, so the set-up fetches through the same
# mirror (and the proxies apt is set up for) instead of an address of our own. Sourced by
# fetch-juce.sh; the tests source it too and call it on fixture folders.
#
# orvane_debian_mirror LIST PARTS: prints the URI of the first Debian "main" entry in the one-line
# sources list LIST and then in PARTS/*.list and PARTS/*.sources (deb822), in apt's order; fails when
# there is none. An entry counts as Debian when its suite is one of Debian's names (bookworm,
# bookworm-updates, stable, sid, ...); the security archive is skipped: it has no source packages of
# other suites.

orvane_debian_mirror() {
    local list="$1" parts="$2" files=()
    [ -f "$list" ] && files+=("$list")
    if [ -d "$parts" ]; then
        local f
        # apt reads the parts in the C locale's order and ignores other file names.
        while IFS= read -r f; do files+=("$f"); done < <(
            find "$parts" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) | LC_ALL=C sort)
    fi
    [ ${#files[@]} -gt 0 ] || return 1

    local uri
    uri="$(awk '
        function debian_suite(s) {
            sub(/\/$/, "", s)
            sub(/-(updates|backports|backports-sloppy|proposed-updates)$/, "", s)
            return s ~ /^(buster|bullseye|bookworm|trixie|forky|duke|sid|experimental|oldoldstable|oldstable|stable|testing|unstable)$/
        }
        function usable(type, uri, suite, comps) {
            return (type == "deb" || type == "deb-src") && uri !~ /^cdrom:/ && uri !~ /security/ &&
                   suite !~ /-security$/ && debian_suite(suite) && (" " comps " ") ~ / main /
        }
        function consider(type, uri, suite, comps) {
            if (!found && usable(type, uri, suite, comps)) { found = uri; print uri; exit }
        }
        # A deb822 stanza ends at a blank line or at the end of its file.
        function end_stanza(   t, u, s, nt, nu, ns, i, j, k) {
            if (in_stanza && tolower(f["enabled"]) != "no") {
                nt = split(f["types"], t, " "); nu = split(f["uris"], u, " "); ns = split(f["suites"], s, " ")
                for (i = 1; i <= nt; i++) for (j = 1; j <= nu; j++) for (k = 1; k <= ns; k++)
                    consider(t[i], u[j], s[k], f["components"])
            }
            delete f; in_stanza = 0; last = ""
        }
        FNR == 1 { end_stanza(); deb822 = FILENAME ~ /\.sources$/ }
        {
            sub(/\r$/, "")
            if (!deb822) {
                sub(/#.*/, "")
                if (NF == 0) next
                line = $0
                # Options in brackets say nothing about the archive.
                gsub(/\[[^]]*\]/, " ", line)
                n = split(line, w, " ")
                comps = ""
                for (i = 4; i <= n; i++) comps = comps " " w[i]
                consider(w[1], w[2], w[3], comps)
                next
            }
            if ($0 ~ /^#/) next
            if ($0 ~ /^[ \t]*$/) { end_stanza(); next }
            if ($0 ~ /^[ \t]/) { if (last != "") f[last] = f[last] " " $0; next }
            key = tolower($0); sub(/:.*/, "", key)
            value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            f[key] = value; last = key; in_stanza = 1
        }
        END { if (!found) end_stanza() }
    ' "${files[@]}")"
    [ -n "$uri" ] || return 1
    printf '%s\n' "${uri%/}"
}
