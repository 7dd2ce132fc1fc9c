#!/usr/bin/env bash
# stop-servers.sh DIR: stops what start-servers.sh DIR started and removes DIR.
set -u
dir=$1
[ -d "$dir" ] || exit 0
pg_bin=$(sed -n 's/^pg_bin=//p' "$dir/servers.txt" 2>/dev/null)
pg_dir=$(sed -n 's/^pg_dir=//p' "$dir/servers.txt" 2>/dev/null)
[ -n "$pg_dir" ] || pg_dir="$dir/pg"
if [ -f "$pg_dir/data/postmaster.pid" ]; then
  if [ -n "$pg_bin" ] && [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop > /dev/null 2>&1
  elif [ -n "$pg_bin" ]; then
    "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate -w stop > /dev/null 2>&1
  fi
  pid=$(head -n 1 "$pg_dir/data/postmaster.pid" 2>/dev/null)
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
fi
if [ -f "$dir/my/mariadbd.pid" ]; then
  pid=$(cat "$dir/my/mariadbd.pid")
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
  kill -9 "$pid" 2>/dev/null
fi
# The server folder may lie outside DIR (see start-servers.sh).
case "$pg_dir" in "$dir"/*) ;; *) rm -rf "$pg_dir" ;; esac
rm -rf "$dir"
exit 0
