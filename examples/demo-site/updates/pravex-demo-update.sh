#!/bin/sh
# The demo update program: it notes which product it updated in the demo folder's update record.
# The build appends a signature after its last line, which the shell never reaches.
record="${PRAVEX_DEMO_RECORD:-${TMPDIR:-/tmp}/pravex-demo-updates.txt}"
echo "updated: $*" >> "$record"
exit 0
