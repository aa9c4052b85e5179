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

// The pictures made ahead of the threads, so that a thread that frees finds its next one
// ready: about 18 MB each for an A4 page (2065 × 2922 pixels).
inline constexpr std::size_t recognition_pictures_ahead = 2;

// For k from 0 to count - 1: `make(k)` gives picture k, or the error that stands for its
// result; the picture is recognised (recognize_picture) on one of up to `threads` worker
// threads, each with its own engine; `take(k, result)` gets the results in the order of k
// and answers whether to go on. `make` and `take` run on the calling thread only, and at
// most `threads` + recognition_pictures_ahead pictures are made and not yet taken at any
// time, so the pictures held follow the threads, not the count. After `take` answers false
// no picture is made, and the call returns once the recognitions under way are over. Where
// no thread can be started, everything runs on the calling thread.
void recognise_in_order(
    std::size_t count, std::size_t threads,
    const std::function<Result<image::RgbImage>(std::size_t)>& make,
    const std::function<bool(std::size_t, Result<std::vector<ScannedLine>>)>& take);

// The threads a reading of `pages` pictures uses on this machine.
std::size_t recognition_threads(std::size_t pages);

}  // namespace zephane::pdf
