#include "shell/pending_parts.h"

#include <iterator>
#include <utility>

namespace zephane::app::shell {

std::uint64_t PendingParts::open() {
  answers_.emplace(++last_, Answer{});
  return last_;
}

void PendingParts::fill(std::uint64_t ticket, std::vector<std::string> parts) {
  const auto answer = answers_.find(ticket);
  if (answer == answers_.end()) return;
  answer->second.parts.assign(std::make_move_iterator(parts.begin()),
                              std::make_move_iterator(parts.end()));
  answer->second.cut = true;
  if (auto waiting = std::exchange(answer->second.waiting, std::nullopt)) {
    serve(answer, std::move(*waiting));
  }
}

void PendingParts::next(std::uint64_t ticket, PageReply request) {
  const auto answer = answers_.find(ticket);
  if (answer == answers_.end() || answer->second.waiting) {
    std::move(request).answer(Reply::error("réponse illisible"));
  } else if (!answer->second.cut) {
    answer->second.waiting.emplace(std::move(request));
  } else {
    serve(answer, std::move(request));
  }
}

void PendingParts::serve(std::map<std::uint64_t, Answer>::iterator answer, PageReply request) {
  std::deque<std::string>& parts = answer->second.parts;
  if (parts.empty()) {
    answers_.erase(answer);
    std::move(request).answer(Reply::error("réponse illisible"));
    return;
  }
  std::string part = std::move(parts.front());
  parts.pop_front();
  const std::size_t rest = parts.size();
  if (rest == 0) answers_.erase(answer);
  std::move(request).part(std::move(part), rest);
}

}  // namespace zephane::app::shell
