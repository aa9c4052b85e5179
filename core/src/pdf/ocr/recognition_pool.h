#pragma once

// Pictures recognised on worker threads while the calling thread makes the next ones and
// takes the results in order.

#include <cstddef>
#include <functional>
#include <vector>

#include "pdf/ocr/ocr_recognition.h"
#include "zephane/image/pixels.h"
#include "zephane/result.h"

namespace zephane::pdf {

// The most threads one reading starts: each holds an engine of about 100 MB at work.
inline constexpr std::size_t max_recognition_threads = 8;

// For k from 0 to count - 1: `make(k)` gives picture k, or the error that stands for its
// result; the picture is recognised (recognize_picture) on one of up to `threads` worker
// threads, each with its own engine; `take(k, result)` gets the results in the order of k
// and answers whether to go on. `make` and `take` run on the calling thread only, and at
// most `threads` pictures are made and not yet taken at any time, so the pictures held
// follow the threads, not the count. After `take` answers false no picture is made, and
// the call returns once the recognitions under way are over. One thread, or a count of one,
// runs everything on the calling thread.
void recognise_in_order(
    std::size_t count, std::size_t threads,
    const std::function<Result<image::RgbImage>(std::size_t)>& make,
    const std::function<bool(std::size_t, Result<std::vector<ScannedLine>>)>& take);

// The threads a reading of `pages` pictures uses on this machine.
std::size_t recognition_threads(std::size_t pages);

}  // namespace zephane::pdf
