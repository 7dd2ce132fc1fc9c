#!/usr/bin/env bash
# start-servers.sh DIR: starts a throwaway PostgreSQL and a throwaway MariaDB
# owned by the test run, with their data, sockets and logs in DIR, and
# writes DIR/servers.txt (key=value) saying how to reach each, or why it
# did not start. Always exits 0: the tests decide what a missing server
# means (a failure in CI, a skip elsewhere). stop-servers.sh DIR ends them.
set -u
dir=$1
mkdir -p "$dir"
chmod 755 "$dir"
status="$dir/servers.txt"
: > "$status"

# PostgreSQL refuses to run as root: as "nobody" then.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_server=()
if [ "$(id -u)" -eq 0 ]; then as_server=(runuser -u nobody --); fi
if [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ]; then
  # As root the server runs as "nobody", who may not pass through the
  # folders above DIR (a checkout under /root): its folder is then a fresh
  # one under /tmp, named in servers.txt and removed by stop-servers.sh.
  pg_dir="$dir/pg"
  if [ "$(id -u)" -eq 0 ]; then
    pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/pagewright-pg.XXXXXX")
    chmod 755 "$pg_dir"
    chown nobody "$pg_dir"
  fi
  mkdir -p "$pg_dir"
  echo "pg_dir=$pg_dir" >> "$status"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  if "${as_server[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
       -E UTF8 --no-locale > "$pg_dir/initdb.log" 2>&1 &&
     "${as_server[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 60 \
       -o "-k $pg_dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
       start > "$pg_dir/pg_ctl.log" 2>&1 &&
     "$pg_bin/psql" -h "$pg_dir" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -q \
       -c "CREATE DATABASE pw" -c "CREATE ROLE reader LOGIN" >> "$pg_dir/setup.log" 2>&1; then
    echo "pg_socket_dir=$pg_dir" >> "$status"
    echo "pg_port=$port" >> "$status"
    echo "pg_bin=$pg_bin" >> "$status"
  else
    echo "pg_error=PostgreSQL did not start (logs in $pg_dir)" >> "$status"
  fi
else
  echo "pg_error=PostgreSQL is not installed (tools/install-deps.sh installs postgresql)" >> "$status"
fi

# MariaDB: mariadbd runs as root only when told so.
if command -v mariadbd > /dev/null 2>&1 && command -v mariadb-install-db > /dev/null 2>&1; then
  mkdir -p "$dir/my"
  sock="$dir/my/mariadb.sock"
  if mariadb-install-db --no-defaults --datadir="$dir/my/data" --user="$(id -un)" --auth-root-authentication-method=socket \
       --skip-test-db > "$dir/my/install.log" 2>&1; then
    mariadbd --no-defaults --datadir="$dir/my/data" --socket="$sock" --skip-networking --user="$(id -un)" \
      --pid-file="$dir/my/mariadbd.pid" --log-error="$dir/my/server.log" --innodb-flush-log-at-trx-commit=2 \
      --innodb-buffer-pool-size=256M --max-allowed-packet=64M > /dev/null 2>&1 &
    for _ in $(seq 1 120); do
      if mariadb-admin --no-defaults --socket="$sock" -u "$(id -un)" ping > /dev/null 2>&1; then break; fi
      sleep 0.5
    done
    if mariadb --no-defaults --socket="$sock" -u "$(id -un)" -e \
         "CREATE DATABASE pw CHARACTER SET utf8mb4; CREATE USER reader@localhost IDENTIFIED BY 'reader';
          GRANT SELECT ON pw.* TO reader@localhost; CREATE USER loader@localhost IDENTIFIED BY 'loader';
          GRANT ALL ON pw.* TO loader@localhost;" > "$dir/my/setup.log" 2>&1; then
      echo "my_socket=$sock" >> "$status"
      echo "my_user=$(id -un)" >> "$status"
    else
      echo "my_error=MariaDB did not start (logs in $dir/my)" >> "$status"
    fi
  else
    echo "my_error=MariaDB data folder could not be made (logs in $dir/my)" >> "$status"
  fi
else
  echo "my_error=MariaDB is not installed (tools/install-deps.sh installs mariadb-server)" >> "$status"
fi
exit 0
