#!/usr/bin/env bash
# The trace comparison (tools/compare_traces.py) on small traces: numbers one unit of
# their last digit apart and NaNs of either sign agree; a number further apart, a
# readout's text or a missing row disagree, each named.
#
#   compare_traces_test.sh COMPARE_SCRIPT
set -euo pipefail
compare=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "compare_traces_test: $*" >&2; exit 1; }

header='frame,time,gauge,element,step,kind,visible,failure,value,angle,picture,x,y,rotation,text'
trace() { printf '%s\n0,0.000,A!b,0,0,needle,1,0,%s,%s,0x0,0.0000,0.0000,0.000,\n0,0.000,A!b,1,1,string,1,0,%s,0.000,0x0,0.0000,0.0000,0.000,"%s"\n' \
  "$header" "$1" "$2" "$3" "$4" > "$5"; }
trace 123.456 10.000 nan 29.92 reference.csv

# case NAME EXPECTED_STATUS WORDS_IN_OUTPUT VALUE ANGLE READOUT_VALUE READOUT_TEXT
case_of() {
  local name=$1 expected=$2 words=$3
  trace "$4" "$5" "$6" "$7" "$name.csv"
  local status=0
  python3 "$compare" reference.csv "$name.csv" > "$name.out" || status=$?
  [[ $status == "$expected" ]] || fail "$name: exit status $status, not $expected: $(cat "$name.out")"
  grep -qF "$words" "$name.out" || fail "$name: no \"$words\" in: $(cat "$name.out")"
}
case_of within_rounding 0 "every element agrees" 123.457 10.001 -nan 29.92
case_of angle_beyond_rounding 1 "disagrees: frame 0, A!b element 0: angle 10.000 against 10.003" 123.456 10.003 nan 29.92
case_of value_beyond_rounding 1 "value 123.456 against 123.458" 123.458 10.000 nan 29.92
case_of readout_text 1 "text '29.92' against '29.93'" 123.456 10.000 nan 29.93
case_of nan_against_a_number 1 "value nan against 0" 123.456 10.000 0 29.92

head -2 reference.csv > short.csv
status=0
python3 "$compare" reference.csv short.csv > short.out || status=$?
[[ $status == 1 ]] && grep -q "2 rows against 1" short.out || fail "missing row: status $status, $(cat short.out)"
echo "compare_traces_test: passed"
