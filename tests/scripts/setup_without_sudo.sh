#!/usr/bin/env bash
# scripts/setup as a user who is not root and has no sudo, with a package missing: it must
# name the package and the apt-get line to run as root, and fail, rather than stop at
# "sudo: command not found". `id` and `dpkg-query` are stand-ins; the rest is the real tool.
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
cat >"$work/dpkg-query" <<'STUB'
#!/bin/sh
# Every package installed but lua5.4.
for a; do p=$a; done
[ "$p" = lua5.4 ] && { echo 'unknown ok not-installed'; exit 0; }
echo 'install ok installed'
STUB
chmod 755 "$work/id" "$work/dpkg-query"
for tool in bash grep; do ln -s "$(command -v $tool)" "$work/$tool"; done

status=0
PATH=$work "$work/bash" "$setup" >"$work/out" 2>&1 || status=$?
fail() { echo "setup_without_sudo: $*"; cat "$work/out"; exit 1; }
[ "$status" -ne 0 ] || fail "setup exited 0"
grep -q 'sudo: command not found' "$work/out" && fail "setup ran sudo"
grep -q 'missing: lua5.4$' "$work/out" || fail "the missing package is not named"
grep -qx '  apt-get update && apt-get install -y --no-install-recommends lua5.4' "$work/out" \
  || fail "no apt-get line to run as root"
echo "setup_without_sudo: ok"
