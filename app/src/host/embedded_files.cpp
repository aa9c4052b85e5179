/*
 * Unpacks Brotli-compressed files held in memory and names the MIME type of a path. The
 * constructor indexes the table by path without copying its data, so the table's texts and bytes
 * must outlive the object. A lookup finds the compressed bytes there and streams them through a
 * new decoder, so lookups share no unpacked copy.
 */
#include "host/embedded_files.h"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>

namespace zephane::app {

namespace {

struct DecoderFree {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

Result<std::string> unpacked(std::span<const unsigned char> compressed) {
  const std::unique_ptr<BrotliDecoderState, DecoderFree> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return fail("Décompression impossible : mémoire insuffisante");
  std::string bytes;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::array<std::uint8_t, 16384> chunk{};
  while (true) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is tested, because the last, successful round can also carry
    // bytes.
    bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return bytes;
    // The whole input was handed over at the start, so a decoder asking for more of it means
    // cut-off data and fails like corrupt data. Only a full chunk starts another round: 20000
    // unpacked bytes need at least two.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      return fail("Décompression impossible : données intégrées altérées");
    }
  }
}

}  // namespace

EmbeddedFiles::EmbeddedFiles(std::span<const EmbeddedFile> table) {
  // A path listed twice keeps its first entry, since emplace does not overwrite.
  for (const EmbeddedFile& file : table) files_.emplace(file.path, file.compressed);
}

Result<std::string> EmbeddedFiles::lookup(std::string_view path) const {
  const auto found = files_.find(path);
  if (found == files_.end()) return fail("Fichier introuvable : " + std::string(path));
  return unpacked(found->second);
}

std::vector<std::string_view> EmbeddedFiles::paths() const {
  std::vector<std::string_view> paths;
  for (const auto& [path, data] : files_) paths.push_back(path);
  return paths;
}

std::string_view mime_type_of(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view mime;
  };
  constexpr std::array<Type, 11> types = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  // The match is case-sensitive. The leading dot keeps the extensions apart, so their order does
  // not matter: "/a.mjs" does not end in ".js".
  for (const Type& type : types) {
    if (path.ends_with(type.extension)) return type.mime;
  }
  return "application/octet-stream";
}

}  // namespace zephane::app
