#!/usr/bin/env bash
# Starts a throwaway PostgreSQL cluster on loopback for the game server's tests and benchmarks and
# prints its postgresql:// URL on stdout. Running it again while the cluster runs only prints the URL.
# Settings: BP_PG_DIR (data directory, default $TMPDIR/brawlpitch-pg-<uid>), BP_PG_PORT (default 54329),
# BP_PG_CPUS (a taskset core list the database's processes are held to, e.g. 6-14, so that they keep
# off the cores a benchmark measures on; default: any core). It applies when the cluster starts.
# As root, the cluster runs as the "postgres" system user. Stop it with scripts/stop-postgres.sh.
# The cluster trusts loopback connections without a password: it is for tests on this machine only.
set -euo pipefail

dir="${BP_PG_DIR:-${TMPDIR:-/tmp}/brawlpitch-pg-$(id -u)}"
port="${BP_PG_PORT:-54329}"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)"
if [[ -z "$bin" || ! -x "$bin/pg_ctl" ]]; then
  echo "PostgreSQL server binaries not found; install the postgresql package (scripts/setup.sh)" >&2
  exit 1
fi

as_owner=()
if [[ $(id -u) -eq 0 ]]; then
  as_owner=(runuser -u postgres --)
fi

mkdir -p "$dir"
if [[ ${#as_owner[@]} -gt 0 ]]; then chown postgres: "$dir"; fi
chmod 700 "$dir"

if [[ ! -f "$dir/data/PG_VERSION" ]]; then
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U bp --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
fi

pinned=()
if [[ -n "${BP_PG_CPUS:-}" ]]; then
  pinned=(taskset -c "$BP_PG_CPUS")
fi

if ! "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
  "${pinned[@]}" "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c max_connections=300 -c shared_buffers=256MB" \
    start >/dev/null || { tail -n 20 "$dir/server.log" >&2; exit 1; }
fi

echo "postgresql://bp@127.0.0.1:$port/postgres"
