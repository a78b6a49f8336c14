#!/usr/bin/env bash
# The processor audit (tools/audit_pentium.sh) on files made here: a module of Pentium MMX
# code (integer, x87, MMX) with a constructor list, stripped, passes; code with the
# Pentium Pro's and later instructions fails with each named; a missing file is an error.
#
#   audit_pentium_test.sh AUDIT_SCRIPT
set -euo pipefail
audit=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "audit_pentium_test: $*" >&2; exit 1; }

cat > pentium.s <<'ASM'
.text
.globl _entry
_entry:
  cpuid
  rdtsc
  lock cmpxchg8b (%esi)
  rep movsb
  fsin
  fucompp
  fnstsw %ax
  paddw %mm1, %mm0
  movq %mm0, (%edi)
  emms
  movl $1, %eax
  ret $12
_constructor:
  ret
.section .ctors,"w"
  .long _constructor
ASM
i686-w64-mingw32-as pentium.s -o pentium.o
i686-w64-mingw32-ld -shared -s -e _entry pentium.o -o pentium.gau
bash "$audit" pentium.gau > out.txt || fail "Pentium MMX code refused: $(cat out.txt)"
grep -q "pentium.gau: runs on a Pentium MMX" out.txt || fail "no verdict: $(cat out.txt)"

cat > later.s <<'ASM'
.text
  cmove %edx, %eax
  fcmovb %st(1), %st
  fcomi %st(1), %st
  fucomip %st(1), %st
  nopl 0(%eax)
  movaps %xmm0, %xmm1
  movd %eax, %xmm0
  ret
ASM
i686-w64-mingw32-as later.s -o later.o
status=0
bash "$audit" later.o > out.txt || status=$?
[[ $status == 1 ]] || fail "later code: exit status $status, not 1"
expected="later.o: 7 instructions beyond the Pentium MMX: cmove 1, fcmovb 1, fcomi 1, fucomip 1, movaps 1, movd (SSE) 1, nop (long form) 1"
[[ $(cat out.txt) == "$expected" ]] || fail "later code: $(cat out.txt)"

status=0
bash "$audit" missing.gau 2> err.txt || status=$?
[[ $status == 2 ]] && grep -q "missing.gau" err.txt || fail "missing file: status $status, $(cat err.txt)"
echo "audit_pentium_test: passed"
