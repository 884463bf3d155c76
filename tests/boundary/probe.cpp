// A front end's view of the emulation: one header, named by TENBROOK_PROBE_HEADER as a front end
// would write it, compiled with only what linking tenbrook_emulation and the project root give.
// A public header compiles; an internal one must stop at its first include.
#include TENBROOK_PROBE_HEADER
