#!/bin/sh
# The tests' private PostgreSQL server: "start DIR PORT [ADDRESS]" makes a fresh cluster in DIR (owned by the
# postgres user when run as root) listening on a unix socket in DIR, and on ADDRESS when given (the
# Windows tests under wine reach it over TCP only), without fsync;
# "stop DIR" stops it and removes DIR. A machine without the server fails the start, and with it
# every test that needs the server.
set -eu
action=$1
dir=$2
port=${3:-5439}
address=${4:-}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "No PostgreSQL server installed (postgresql-15); run scripts/deps.sh" >&2
  exit 1
fi
as=""
if [ "$(id -u)" -eq 0 ]; then
  as="runuser -u postgres --"
fi

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    $as "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  stop
  mkdir -p "$dir"
  chmod 700 "$dir"
  if [ -n "$as" ]; then
    chown postgres:postgres "$dir"
  fi
  $as "$bin/initdb" -D "$dir/data" -U postgres --auth=trust --locale=C --encoding=WIN1251 -N >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  $as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=$address -k $dir -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  echo "PostgreSQL test server on $dir port $port"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|stop DIR [PORT [ADDRESS]]" >&2
  exit 2
  ;;
esac
