#pragma once

// Owners of libzip handles, shared by the archive reader and the package writer.

#include <zip.h>

#include <memory>

namespace zephane::office::detail {

struct ZipDiscard {
  void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipSourceFree {
  void operator()(zip_source_t* source) const noexcept { zip_source_free(source); }
};
using ZipSourceHandle = std::unique_ptr<zip_source_t, ZipSourceFree>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileClose>;

// A zip_error_t that is always finalised.
class ZipErrorBox {
 public:
  ZipErrorBox() { zip_error_init(&error_); }
  ~ZipErrorBox() { zip_error_fini(&error_); }
  ZipErrorBox(const ZipErrorBox&) = delete;
  ZipErrorBox& operator=(const ZipErrorBox&) = delete;
  zip_error_t* get() { return &error_; }

 private:
  zip_error_t error_;
};

// The French cause of a libzip error.
const char* zip_cause(const zip_error_t* error);

}  // namespace zephane::office::detail
