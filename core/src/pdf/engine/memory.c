/* The engine's allocator. MuPDF allocates through it, decoders included, so
 * it is where an operation is held to its limits: past the deadline every
 * allocation fails, and none may bring the memory in use above the
 * engine's cap. MuPDF then empties its cache and asks again; when that
 * does not help it unwinds, or, where it goes on without what it asked for
 * (an image it leaves out), the refusal is kept so that the operation still
 * fails. */

#include <stddef.h>
#include <stdlib.h>

#include "internal.h"

/* Each block starts with its size, kept on a boundary as aligned as malloc's. */
#define HEADER_SIZE (sizeof(max_align_t) > sizeof(size_t) ? sizeof(max_align_t) : sizeof(size_t))

static size_t *header_of(void *block) { return (size_t *)((char *)block - HEADER_SIZE); }

/* Requests this large are met with the clock read: much work follows them. */
#define LARGE_REQUEST (1u << 20)

/* Whether `more` bytes fit for a request of `size` bytes in all. */
static int may_take(zpe_engine *engine, size_t size, size_t more) {
  if (size >= LARGE_REQUEST ? zpe_past_deadline_now(engine) : zpe_past_deadline(engine)) return 0;
  if (more <= engine->memory_limit && engine->memory_in_use <= engine->memory_limit - more) {
    if (engine->refused_size == size) engine->refused_size = 0;
    return 1;
  }
  engine->refused_size = size;
  return 0;
}

static void *with_header(zpe_engine *engine, size_t *header, size_t size) {
  *header = size;
  engine->memory_in_use += size;
  return (char *)header + HEADER_SIZE;
}

static void *engine_malloc(void *user, size_t size) {
  zpe_engine *engine = user;
  if (size > SIZE_MAX - HEADER_SIZE || !may_take(engine, size, size)) return NULL;
  size_t *header = malloc(HEADER_SIZE + size);
  return header != NULL ? with_header(engine, header, size) : NULL;
}

static void engine_free(void *user, void *block) {
  zpe_engine *engine = user;
  if (block == NULL) return;
  size_t *header = header_of(block);
  engine->memory_in_use -= *header;
  free(header);
}

static void *engine_realloc(void *user, void *block, size_t size) {
  zpe_engine *engine = user;
  if (block == NULL) return engine_malloc(user, size);
  if (size == 0) {
    engine_free(user, block);
    return NULL;
  }
  size_t *header = header_of(block);
  size_t old = *header;
  if (size > SIZE_MAX - HEADER_SIZE || !may_take(engine, size, size > old ? size - old : 0)) {
    return NULL;
  }
  size_t *moved = realloc(header, HEADER_SIZE + size);
  if (moved == NULL) return NULL;
  engine->memory_in_use -= old;
  return with_header(engine, moved, size);
}

fz_alloc_context zpe_allocator(zpe_engine *engine) {
  fz_alloc_context alloc = {engine, engine_malloc, engine_realloc, engine_free};
  return alloc;
}
