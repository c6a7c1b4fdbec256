#!/usr/bin/env bash
# Stops the throwaway PostgreSQL cluster of scripts/start-postgres.sh (same BP_PG_DIR). Pass
# --remove to delete its data directory as well. Does nothing when it is not running.
set -euo pipefail

dir="${BP_PG_DIR:-${TMPDIR:-/tmp}/brawlpitch-pg-$(id -u)}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
as_owner=()
if [[ $(id -u) -eq 0 ]]; then as_owner=(runuser -u postgres --); fi

if [[ -n "$bin" && -f "$dir/data/PG_VERSION" ]] && "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
fi
if [[ "${1:-}" == "--remove" ]]; then rm -rf "$dir"; fi
