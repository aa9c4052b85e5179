/*
 * Passes one reply to the caller's callback and empties each callback as it is used, which is how
 * later calls and the destructor know what is left to do.
 */
#include "host/responder.h"

#include <cstdio>
#include <utility>

namespace zephane::app {

Responder::~Responder() {
  // Also empty after a move, so only the last holder answers.
  if (!send_) return;
  std::fputs("zephane: une commande s'est terminée sans réponse\n", stderr);
  send(Reply::error(unanswered_call_message));
}

void Responder::send(Reply reply) {
  if (!send_) {
    std::fputs("zephane: seconde réponse à une commande ignorée\n", stderr);
    return;
  }
  // Emptied before the call, so a second send made from inside the callback is dropped.
  Send send = std::exchange(send_, nullptr);
  send(std::move(reply));
}

void Responder::send_ahead(std::string json) {
  if (!ahead_ || !send_) return;
  Ahead ahead = std::exchange(ahead_, nullptr);
  ahead(std::move(json));
}

}  // namespace zephane::app
