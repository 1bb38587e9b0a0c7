#!/bin/sh
# The bundle's Turtle against the LV2 schemas that Debian's lv2-dev installs (only those: other
# plug-ins' bundles in the same folder are not ours to judge). Usage: sord_validate.sh <bundle>
set -u
bundle=$1
schemas=$(dpkg -L lv2-dev 2>/dev/null | grep '\.ttl$')
[ -n "$schemas" ] || schemas=$(find /usr/lib/lv2 /usr/share/lv2 -path '*/schemas.lv2/*.ttl' -o -path '*/core.lv2/*.ttl' 2>/dev/null)
# shellcheck disable=SC2086
sord_validate $schemas "$bundle"/*.ttl 2>&1
