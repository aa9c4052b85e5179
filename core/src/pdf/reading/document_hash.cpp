/*
 * Gives a 64-bit SipHash-1-3 of a byte string preceded by its length as eight little-endian bytes.
 * Bytes gather in a pending word that is mixed into the state each time it fills, so the result
 * does not depend on how the input is split between writes; finishing mixes in the remainder and
 * comes last.
 */
#include <bit>

#include "zephane/pdf/text_layer.h"

namespace zephane::pdf {

namespace {

// SipHash with one compression and three finalisation rounds, keys (0, 0).
class SipHash13 {
 public:
  void write(std::string_view bytes) {
    for (const char byte : bytes) {
      // Without the unsigned cast, a byte from 0x80 up could sign-extend over its neighbours.
      pending_ |= std::uint64_t{static_cast<unsigned char>(byte)} << (8 * (length_ % 8));
      if (++length_ % 8 == 0) {
        compress(pending_);
        pending_ = 0;
      }
    }
  }

  std::uint64_t finish() {
    // At most seven bytes are pending, so the top one is free for the length modulo 256: 11 bytes
    // written put 0x0b there.
    compress(pending_ | (length_ << 56));
    v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void compress(std::uint64_t m) {
    v3_ ^= m;
    round();
    v0_ ^= m;
  }

  void round() {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13) ^ v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16) ^ v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21) ^ v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17) ^ v2_;
    v2_ = std::rotl(v2_, 32);
  }

  std::uint64_t v0_ = 0x736f6d6570736575;
  std::uint64_t v1_ = 0x646f72616e646f6d;
  std::uint64_t v2_ = 0x6c7967656e657261;
  std::uint64_t v3_ = 0x7465646279746573;
  std::uint64_t pending_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

std::uint64_t document_hash(std::string_view bytes) {
  char length[8];
  std::uint64_t count = bytes.size();
  for (char& byte : length) {
    byte = static_cast<char>(count & 0xff);
    count >>= 8;
  }
  SipHash13 hash;
  hash.write(std::string_view(length, sizeof length));
  hash.write(bytes);
  return hash.finish();
}

}  // namespace zephane::pdf
