# The shipping target: 32-bit Windows DLLs built with the MinGW-w64 cross compiler, and
# the host for a Windows PC.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_STRIP i686-w64-mingw32-strip)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The host's C++ runtime inside it: a Windows PC has no MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The simulators run on a Pentium (the 98 simulator asks for a Pentium 90, the 2000 one
# for a Pentium 166): no Pentium Pro instructions (CMOVcc, FCMOVcc, FCOMI, FUCOMI), which
# the cross compiler emits by default; tools/audit_pentium.sh checks the files. Square
# roots on the x87's own instruction, never through the runtime's sqrt, which is built for
# the Pentium Pro and is called only to set errno, which nothing reads.
set(CMAKE_C_FLAGS_INIT "-march=pentium-mmx -fno-math-errno")
set(CMAKE_CXX_FLAGS_INIT "-march=pentium-mmx -fno-math-errno")
