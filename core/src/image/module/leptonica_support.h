#pragma once

// Ownership of Leptonica objects and its error texts, for the picture code of this folder.

#include <leptonica/allheaders.h>

#include <memory>
#include <string>
#include <string_view>

namespace zephane::ocr_module {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

// Leptonica reports failures only as text for standard error. While one of these lives,
// the texts reported on the calling thread are kept for it instead (they are dropped from
// standard error on every thread).
class LeptonicaErrors {
 public:
  LeptonicaErrors();
  LeptonicaErrors(const LeptonicaErrors&) = delete;
  LeptonicaErrors& operator=(const LeptonicaErrors&) = delete;

  // The French `cause`, then the first error reported since construction (without
  // Leptonica's "Error in " prefix) after "Détail : " when one was.
  std::string cause(std::string_view cause) const;
};

}  // namespace zephane::ocr_module
