#!/usr/bin/env bash
# Checks that 32-bit Windows files run on a Pentium MMX, the processor of the simulators'
# period machines: disassembles the code of each file and fails on any instruction beyond
# the Pentium MMX's set (the Pentium's integer instructions, the x87 and MMX), naming the
# file, the instruction and how often it stands there. The Pentium Pro's CMOVcc, FCMOVcc,
# FCOMI, FUCOMI and long NOPs, and every SSE instruction, stop a Pentium MMX with an
# invalid-opcode fault.
#
#   audit_pentium.sh FILE...      (.gau modules, .exe programs, .obj objects, .a libraries)
#
# In a linked file the code ends where the linker's constructor and destructor lists
# begin: what follows them in the code section (the lists, exception tables) is data.
# With GAUGE_AUDIT_LIST=1 each instruction is listed with its address and the function
# holding it, where the file keeps its symbols. Exit status 1 when any file holds such an
# instruction, 2 when a file cannot be read.
set -euo pipefail
if (($# == 0)); then
  echo "usage: audit_pentium.sh FILE..." >&2
  exit 2
fi
objdump=${GAUGE_OBJDUMP:-i686-w64-mingw32-objdump}
command -v "$objdump" > /dev/null || { echo "audit_pentium.sh: $objdump is missing (binutils-mingw-w64-i686)" >&2; exit 2; }

exec python3 - "$objdump" "${GAUGE_AUDIT_LIST:-0}" "$@" <<'PY'
import re
import struct
import subprocess
import sys
from collections import Counter

objdump, show_each, files = sys.argv[1], sys.argv[2] == "1", sys.argv[3:]

# The Pentium MMX's instructions in objdump's Intel syntax: the 8086 to Pentium integer
# set (with CPUID, RDTSC, RDMSR, WRMSR, RDPMC, CMPXCHG8B and RSM), the x87 up to the
# 387's FUCOM and FSIN, and MMX on MMX registers.
INTEGER = """aaa aad aam aas adc add and arpl bound bsf bsr bswap bt btc btr bts call cbw cwde cdq
cwd clc cld cli clts cmc cmp cmpsb cmpsw cmpsd cmps cmpxchg cmpxchg8b cpuid daa das dec div enter
hlt idiv imul in inc insb insw insd ins int int3 into invd invlpg iret iretd iretw ja jae jb jbe
jc jcxz jecxz je jg jge jl jle jmp jna jnae jnb jnbe jnc jne jng jnge jnl jnle jno jnp jns jnz jo
jp jpe jpo js jz lahf lar lds lea leave les lfs lgdt lgs lidt lldt lmsw lodsb lodsw lodsd lods
loop loope loopne loopz loopnz lsl lss ltr mov movsb movsw movsd movs movsx movzx mul neg nop not
or out outsb outsw outsd outs pop popa popad popf popfd popfw push pusha pushad pushf pushfd
pushfw rcl rcr rdmsr rdpmc rdtsc ret retf retw rol ror rsm sahf sal sar sbb scasb scasw scasd
scas seta setae setb setbe setc sete setg setge setl setle setna setnae setnb setnbe setnc setne
setng setnge setnl setnle setno setnp setns setnz seto setp setpe setpo sets setz sgdt shl shld
shr shrd sidt sldt smsw stc std sti stosb stosw stosd stos str sub test verr verw wait fwait
wbinvd wrmsr xadd xchg xlat xlatb xor"""
X87 = """f2xm1 fabs fadd faddp fiadd fbld fbstp fchs fclex fnclex fcom fcomp fcompp fcos fdecstp fdiv
fdivp fidiv fdivr fdivrp fidivr ffree ficom ficomp fild fincstp finit fninit fist fistp fld fld1
fldcw fldenv fldl2e fldl2t fldlg2 fldln2 fldpi fldz fmul fmulp fimul fnop fpatan fprem fprem1
fptan frndint frstor fsave fnsave fscale fsin fsincos fsqrt fst fstcw fnstcw fstenv fnstenv fstp
fstsw fnstsw fsub fsubp fisub fsubr fsubrp fisubr ftst fucom fucomp fucompp fxam fxch fxtract
fyl2x fyl2xp1"""
MMX = """emms movd movq packssdw packsswb packuswb paddb paddd paddsb paddsw paddusb paddusw paddw
pand pandn pcmpeqb pcmpeqd pcmpeqw pcmpgtb pcmpgtd pcmpgtw pmaddwd pmulhw pmullw por pslld psllq
psllw psrad psraw psrld psrlq psrlw psubb psubd psubsb psubsw psubusb psubusw psubw punpckhbw
punpckhdq punpckhwd punpcklbw punpckldq punpcklwd pxor"""
ALLOWED = set(" ".join((INTEGER, X87, MMX)).split())
# Prefixes objdump prints before the instruction they change.
PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "data16", "data32", "addr16", "addr32",
            "cs", "ds", "es", "fs", "gs", "ss"}
SSE_REGISTER = re.compile(r"\b[xyz]mm\d+\b")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")


def code_end(path):
    """Where the code of a linked PE file's code section ends: at the constructor list
    the linker puts after it (-1, constructor addresses, 0, then the destructor list the
    same way), the last place in the section where both lists stand. None for a file
    that is no PE image, or holds no such lists."""
    data = open(path, "rb").read()
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    image_base = struct.unpack_from("<I", data, optional + 28)[0]
    reloc_rva, reloc_size = struct.unpack_from("<II", data, optional + 96 + 5 * 8)
    table = optional + optional_size
    headers = [struct.unpack_from("<8sIIII12xI", data, table + 40 * i) for i in range(sections)]

    def file_offset(rva):
        for _, size, address, raw_size, raw, _ in headers:
            if address <= rva < address + min(size, raw_size):
                return raw + rva - address
        return None

    relocated = set()
    at, end = file_offset(reloc_rva), None
    if at is not None:
        end = at + reloc_size
        while at + 8 <= end:
            page, block = struct.unpack_from("<II", data, at)
            if block < 8:
                break
            for (entry,) in struct.iter_unpack("<H", data[at + 8:at + block]):
                if entry >> 12 == 3:  # a 32-bit address
                    relocated.add(page + (entry & 0xFFF))
            at += block
    for name, size, address, raw_size, raw, flags in headers:
        if not flags & 0x20000000:  # not executable
            continue
        words = struct.unpack_from(f"<{min(size, raw_size) // 4}I", data, raw)
        code = range(image_base + address, image_base + address + size)

        def address_list(index):
            # -1, addresses of code that the loader relocates, 0: the index after it, or None.
            if index >= len(words) or words[index] != 0xFFFFFFFF:
                return None
            index += 1
            while index < len(words) and words[index] != 0:
                if words[index] not in code or (relocated and address + 4 * index not in relocated):
                    return None
                index += 1
            return index + 1 if index < len(words) else None

        for index in range(len(words) - 1, -1, -1):
            after_constructors = address_list(index)
            if after_constructors is not None and address_list(after_constructors) is not None:
                return image_base + address + 4 * index
    return None


status = 0
for path in files:
    try:
        listing = subprocess.run([objdump, "-d", "-M", "intel", "--no-show-raw-insn", "-w", path],
                                 capture_output=True, text=True, check=True).stdout
        end = code_end(path)
    except (OSError, subprocess.CalledProcessError, struct.error) as error:
        message = error.stderr.strip().splitlines()[0] if getattr(error, "stderr", None) else str(error)
        print(f"audit_pentium.sh: {path}: {message}", file=sys.stderr)
        sys.exit(2)
    beyond, places, function = Counter(), [], "?"
    for line in listing.splitlines():
        match = FUNCTION.match(line)
        if match:
            function = match.group(1)
            continue
        match = INSTRUCTION.match(line)
        if not match:
            continue
        address, text = int(match.group(1), 16), match.group(2)
        if end is not None and address >= end:
            continue
        words = text.split()
        while words and words[0] in PREFIXES:
            words.pop(0)
        if not words:
            continue  # a prefix on a line of its own, before the instruction it changes
        mnemonic, operands = words[0], " ".join(words[1:])
        if mnemonic == "nop" and operands:
            mnemonic = "nop (long form)"
        elif mnemonic in ALLOWED and SSE_REGISTER.search(operands):
            mnemonic += " (SSE)"
        elif mnemonic in ALLOWED:
            continue
        beyond[mnemonic] += 1
        places.append(f"  {address:x} {function}: {text}")
    if beyond:
        status = 1
        counts = ", ".join(f"{name} {count}" for name, count in sorted(beyond.items(), key=lambda item: (-item[1], item[0])))
        print(f"{path}: {sum(beyond.values())} instructions beyond the Pentium MMX: {counts}")
        if show_each:
            print("\n".join(places))
    else:
        print(f"{path}: runs on a Pentium MMX")
sys.exit(status)
PY
