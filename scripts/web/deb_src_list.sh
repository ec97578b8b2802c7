#!/usr/bin/env bash
# Prints deb-src entries (one-line form) for the archives that this machine's
# apt installs from, read from its own configuration (/etc/apt/sources.list and
# the .list and .sources files of /etc/apt/sources.list.d/), same archives,
# suites and components, keyrings kept. Security pockets are left out.
set -euo pipefail
shopt -s nullglob
root="${APT_ETC:-/etc/apt}"

skip_suite() { case "$1" in *-security|*/updates) return 0 ;; *) return 1 ;; esac; }

one_line() {  # entries of a .list file
  local type options rest uri suite comps
  while read -r line; do
    line="${line%%#*}"
    [ -n "${line// /}" ] || continue
    read -r type rest <<<"$line"
    [ "$type" = deb ] || continue
    options=""
    if [[ "$rest" == \[* ]]; then
      options="${rest%%]*}]"
      rest="${rest#*]}"
    fi
    read -r uri suite comps <<<"$rest"
    skip_suite "$suite" && continue
    echo "deb-src ${options:+$options }$uri $suite $comps"
  done <"$1"
}

deb822() {  # stanzas of a .sources file
  awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no") {
        n = split(suites, s, " ")
        for (i = 1; i <= n; i++) {
          if (s[i] ~ /-security$/ || s[i] ~ /\/updates$/) continue
          m = split(uris, u, " ")
          for (j = 1; j <= m; j++)
            printf "deb-src %s%s %s %s\n", (signed != "" ? "[signed-by=" signed "] " : ""), u[j], s[i], comps
        }
      }
      types = uris = suites = comps = signed = enabled = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      field = tolower($1); sub(/:$/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      if (field == "types") types = value
      else if (field == "uris") uris = value
      else if (field == "suites") suites = value
      else if (field == "components") comps = value
      else if (field == "signed-by") signed = value
      else if (field == "enabled") enabled = tolower(value)
    }
    END { flush() }
  ' "$1"
}

[ -f "$root/sources.list" ] && one_line "$root/sources.list"
for file in "$root"/sources.list.d/*.list; do one_line "$file"; done
for file in "$root"/sources.list.d/*.sources; do deb822 "$file"; done
