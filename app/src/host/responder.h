#pragma once

// The one answer a call gets, and the channel that carries it back to the caller.

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace zephane::app {

// An answer is a JSON text; an error is one French message shown as it is. A long
// opening's answer has its first screen beside it, for the page to draw first.
struct Reply {
  bool ok = false;
  std::string text;
  std::optional<std::string> first_screen{};

  static Reply answer(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string message) { return {false, std::move(message)}; }
  friend bool operator==(const Reply&, const Reply&) = default;
};

inline constexpr const char* unanswered_call_message =
    "Erreur interne : la commande n'a pas donné de réponse.";

// A one-shot channel back to the caller, usable from any thread. It answers exactly once:
// a second answer is dropped and reported on standard error; a responder destroyed
// without answering sends the internal error above.
class Responder {
 public:
  using Send = std::move_only_function<void(Reply)>;

  explicit Responder(Send send) : send_(std::move(send)) {}
  Responder(Responder&& other) noexcept : send_(std::exchange(other.send_, nullptr)) {}
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void send(Reply reply);

 private:
  Send send_;
};

}  // namespace zephane::app
