#include "zephane/text/term_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "text/alphanumeric_steps.h"
#include "text/folded_search.h"

namespace zephane::text {

namespace {

// The end of the token that starts at `at`: the run of letters and digits there, or the
// one other character.
std::size_t token_end(std::string_view text, std::size_t at) {
  std::size_t end = at;
  if (!step_over_alphanumeric(text, end)) return end;
  for (std::size_t next = end; next < text.size() && step_over_alphanumeric(text, next);) {
    end = next;
  }
  return end;
}

std::size_t edge_hash(std::uint32_t parent, std::string_view token) {
  const std::size_t h = std::hash<std::string_view>()(token);
  return h ^ (parent * 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace

// A term is the path of its tokens from the root of a trie; a node lists the terms that end
// there. The edges are found by their parent and token through open addressing.
struct TermSet::Trie {
  static constexpr std::uint32_t none = 0xFFFFFFFF;

  struct Term {
    std::size_t offset = 0;  // in `bytes`
    std::size_t size = 0;
    std::uint32_t next_at_node = none;
    bool overlaps_itself = false;
  };
  struct Node {
    std::uint32_t first_term = none;
    std::uint32_t last_term = none;
  };
  // An edge from `parent` by the token bytes[offset, offset + size).
  struct Edge {
    std::uint32_t parent = 0;
    std::uint32_t child = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t hash = 0;
  };

  std::string bytes;  // the terms one after another
  std::vector<Term> terms;
  std::vector<Node> nodes{Node{}};  // the root first
  std::vector<Edge> edges;
  std::vector<std::uint32_t> slots;  // an edge's index plus one, 0 for a free slot
  // A bit for the hash of each first token, a few bits for each: in a large set most words
  // of a text begin no term, and the bits tell so without a look into the far bigger slots.
  std::vector<std::uint64_t> first_tokens;
  std::size_t first_token_count = 0;

  static constexpr std::size_t bits_per_first_token = 16;

  std::size_t first_token_bit(std::size_t hash) const {
    return (hash * 0x9e3779b97f4a7c15ULL) >> 32 & (first_tokens.size() * 64 - 1);
  }
  bool may_be_first_token(std::size_t hash) const {
    const std::size_t bit = first_token_bit(hash);
    return (first_tokens[bit / 64] >> (bit % 64) & 1) != 0;
  }
  void mark_first_token(std::size_t hash) {
    const std::size_t bit = first_token_bit(hash);
    first_tokens[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  void add_first_token(std::size_t hash) {
    ++first_token_count;
    if (first_token_count * bits_per_first_token > first_tokens.size() * 64) {
      first_tokens.assign(std::max<std::size_t>(8, 2 * first_tokens.size()), 0);
      for (const Edge& edge : edges) {
        if (edge.parent == 0) mark_first_token(edge.hash);
      }
    }
    mark_first_token(hash);
  }

  std::string_view token(const Edge& edge) const {
    return std::string_view(bytes).substr(edge.offset, edge.size);
  }

  std::uint32_t child_of(std::uint32_t parent, std::string_view token_text,
                         std::size_t hash) const {
    if (slots.empty()) return none;
    for (std::size_t slot = hash & (slots.size() - 1); slots[slot] != 0;
         slot = (slot + 1) & (slots.size() - 1)) {
      const Edge& edge = edges[slots[slot] - 1];
      if (edge.hash == hash && edge.parent == parent && token(edge) == token_text) {
        return edge.child;
      }
    }
    return none;
  }

  void place(std::uint32_t edge_index) {
    std::size_t slot = edges[edge_index].hash & (slots.size() - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (slots.size() - 1);
    slots[slot] = edge_index + 1;
  }

  std::uint32_t add_child(std::uint32_t parent, std::size_t offset, std::size_t size,
                          std::size_t hash) {
    if (2 * (edges.size() + 1) > slots.size()) {
      slots.assign(slots.empty() ? 64 : 2 * slots.size(), 0);
      for (std::uint32_t k = 0; k < edges.size(); ++k) place(k);
    }
    const auto child = static_cast<std::uint32_t>(nodes.size());
    nodes.emplace_back();
    edges.push_back({parent, child, offset, size, hash});
    place(static_cast<std::uint32_t>(edges.size() - 1));
    if (parent == 0) add_first_token(hash);
    return child;
  }
};

TermSet::TermSet() : trie_(std::make_unique<Trie>()) {}
TermSet::~TermSet() = default;
TermSet::TermSet(TermSet&&) noexcept = default;
TermSet& TermSet::operator=(TermSet&&) noexcept = default;

std::size_t TermSet::add(std::string_view term) {
  Trie& trie = *trie_;
  const auto number = static_cast<std::uint32_t>(trie.terms.size());
  const std::size_t offset = trie.bytes.size();
  trie.bytes.append(term);
  trie.terms.push_back({offset, term.size(), Trie::none, overlaps_itself_at_word_start(term)});
  if (term.empty()) return number;

  const std::string_view stored = std::string_view(trie.bytes).substr(offset, term.size());
  std::uint32_t node = 0;
  for (std::size_t at = 0; at < stored.size();) {
    const std::size_t end = token_end(stored, at);
    const std::string_view token = stored.substr(at, end - at);
    const std::size_t hash = edge_hash(node, token);
    const std::uint32_t child = trie.child_of(node, token, hash);
    node = child != Trie::none ? child : trie.add_child(node, offset + at, end - at, hash);
    at = end;
  }
  Trie::Node& last = trie.nodes[node];
  if (last.first_term == Trie::none) {
    last.first_term = number;
  } else {
    trie.terms[last.last_term].next_at_node = number;
  }
  last.last_term = number;
  return number;
}

std::size_t TermSet::size() const { return trie_->terms.size(); }

std::string_view TermSet::term(std::size_t number) const {
  const Trie::Term& term = trie_->terms[number];
  return std::string_view(trie_->bytes).substr(term.offset, term.size);
}

bool TermSet::overlaps_itself(std::size_t number) const {
  return trie_->terms[number].overlaps_itself;
}

std::vector<TermHit> TermSet::find_all(std::string_view text) const {
  const Trie& trie = *trie_;
  std::vector<TermHit> hits;
  if (trie.edges.empty()) return hits;
  // From each place where a whole word can begin, the tokens of the text are followed down
  // the trie for as long as they match. The tokens of a text and of a term fall alike, so a
  // term ending with a run of letters or digits ends where the text's run does.
  struct WordStart {
    std::size_t start;
    std::size_t end;
    std::size_t hash;
  };
  const auto walk = [&](const WordStart& word) {
    std::uint32_t node = 0;
    std::size_t hash = word.hash;
    for (std::size_t at = word.start, end = word.end;;) {
      node = trie.child_of(node, text.substr(at, end - at), hash);
      if (node == Trie::none) return;
      for (std::uint32_t t = trie.nodes[node].first_term; t != Trie::none;
           t = trie.terms[t].next_at_node) {
        if (!alphanumeric_at(text, end)) hits.push_back({t, word.start, end});
      }
      if (end >= text.size()) return;
      at = end;
      end = token_end(text, at);
      hash = edge_hash(node, text.substr(at, end - at));
    }
  };
  // The words that may begin a term go by batches: their slots are fetched together, then
  // the edges the slots name, then the words are walked. In a set larger than the caches,
  // each word would otherwise wait for memory twice in turn.
  constexpr std::size_t batch = 16;
  std::array<WordStart, batch> pending;
  std::size_t pending_count = 0;
  const std::size_t slot_mask = trie.slots.size() - 1;
  const auto walk_pending = [&] {
    for (std::size_t k = 0; k < pending_count; ++k) {
      const std::uint32_t edge = trie.slots[pending[k].hash & slot_mask];
      if (edge != 0) __builtin_prefetch(&trie.edges[edge - 1]);
    }
    for (std::size_t k = 0; k < pending_count; ++k) walk(pending[k]);
    pending_count = 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    const bool alphanumeric = alphanumeric_at(text, at);
    const std::size_t end = token_end(text, at);
    const std::size_t hash = edge_hash(0, text.substr(at, end - at));
    if (trie.may_be_first_token(hash)) {
      __builtin_prefetch(&trie.slots[hash & slot_mask]);
      pending[pending_count++] = {at, end, hash};
      if (pending_count == batch) walk_pending();
    }
    at = end;
    // The character that ends a run of letters or digits begins no word.
    if (alphanumeric && at < text.size()) at += decode_at(text, at).length;
  }
  walk_pending();
  return hits;
}

}  // namespace zephane::text
