/*
 * Cuts three float planes into 4 x 4 blocks and encodes them row by row of blocks. Workers draw
 * row numbers from a shared counter, and each block has its own 16 bytes of output, so the writes
 * need no lock.
 */
#include "bc6h/bc6h.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "parallel.h"

namespace nvtt {
namespace bc6h {

namespace {

void EncodeBlockRow(const float* r, const float* g, const float* b, int width, int height, int by,
                    Search search, uint8_t* out) {
  const float* planes[3] = {r, g, b};
  int blocksX = (width + 3) / 4;
  float texels[16][3];
  for (int bx = 0; bx < blocksX; ++bx) {
    for (int y = 0; y < 4; ++y) {
      // With height 6, block row 1 reads rows 4, 5, 5, 5.
      int sy = std::min(by * 4 + y, height - 1);
      for (int x = 0; x < 4; ++x) {
        int sx = std::min(bx * 4 + x, width - 1);
        for (int c = 0; c < 3; ++c) texels[y * 4 + x][c] = planes[c][size_t(sy) * width + sx];
      }
    }
    // At width 10 a row has 3 blocks, so block 1 of row 2 starts at byte 112.
    EncodeBlock(texels, out + (size_t(by) * blocksX + bx) * 16, search);
  }
}

}  // namespace

void EncodeImage(const float* r, const float* g, const float* b, int width, int height, uint8_t* out,
                 int threads) {
  if (width <= 0 || height <= 0) return;
  int blocksY = (height + 3) / 4;
  // hardware_concurrency may return 0 when the count is unknown.
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min(threads, blocksY);
  // Rows of blocks are handed out one at a time (their costs differ widely); each
  // block's bytes depend only on its texels and the image's search.
  const Search search = ImageSearch(width, height);
  std::atomic<int> next{0};
  parallelFor(size_t(threads), 1, [&](size_t begin, size_t end) {
    // An index stands for a worker, not a row; one that starts after the rows run out does
    // nothing.
    for (size_t i = begin; i < end; ++i)
      for (int by; (by = next.fetch_add(1)) < blocksY;) EncodeBlockRow(r, g, b, width, height, by, search, out);
  }, threads);
}

void EncodeImage(const float* r, const float* g, const float* b, int width, int height, uint8_t* out) {
  EncodeImage(r, g, b, width, height, out, 0);
}

}  // namespace bc6h
}  // namespace nvtt
