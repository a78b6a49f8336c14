// Windows: the MinGW start code of a module calls _pei386_runtime_relocator to patch
// runtime pseudo-relocations, references to another DLL's data that the linker could not
// bind. The modules are linked with --disable-runtime-pseudo-reloc, which refuses any,
// so there is nothing to patch; this stands in for the runtime's own relocator, which is
// built for the Pentium Pro and would not run on the simulators' Pentium.
extern "C" void _pei386_runtime_relocator() {}
