// Feeds GCC's own coverage instrumentation (-fsanitize-coverage=trace-pc, a call at the
// start of every basic block) into the edge map of the AFL++ run time, which then drives
// the fuzzer as its compiler plugins would.

#include <stdint.h>

void __afl_trace(uint32_t location);

void __sanitizer_cov_trace_pc(void) {
  // The block's address, spread over the 16 bits of the default map.
  const uintptr_t block = (uintptr_t)__builtin_return_address(0);
  __afl_trace((uint32_t)((block * 0x9E3779B97F4A7C15ull) >> 48));
}
