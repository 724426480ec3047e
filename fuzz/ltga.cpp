// Loads arbitrary bytes as a TGA file and halves what loads. A failed load is
// the expected outcome for most inputs; crashes, over-reads, failed assertions,
// pixels the buffer cannot hold and allocations the input cannot back are the
// findings.
#include "Lib/Util/io/LTGA.h"

#include "Lib/Core/exc_util.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {
int g_fd = -1;
std::string g_path;

// Reads every byte the image claims, so a buffer shorter than its fields say shows up.
void TouchPixels(const LTGA& t) {
  const uint64_t bytes = uint64_t(t.m_width) * t.m_height * (t.m_bpp / 8);
  unsigned sum = 0;
  for (uint64_t i = 0; i < bytes; ++i) sum += t.m_pixels[i];
  volatile unsigned sink = sum;
  (void)sink;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader's lines would flood the log; libFuzzer and the sanitizers
  // report through the C streams, which stay open.
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
  g_fd = memfd_create("fuzz_ltga", 0);
  if (g_fd < 0) abort();
  g_path = "/proc/self/fd/" + std::to_string(g_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(g_fd, 0) != 0) abort();
  if (size && pwrite(g_fd, data, size, 0) != ssize_t(size)) abort();
  try {
    LTGA t;
    if (!t.Load(g_path)) {
      if (t.m_loaded || t.m_pixels) abort();
      return 0;
    }
    if (!t.m_loaded || !t.m_pixels || t.m_Type == LImageType::itUndefined) abort();
    // A run packet of at most 5 bytes stands for at most 128 pixels.
    if (uint64_t(t.m_width) * t.m_height * (t.m_bpp / 8) > 128 * uint64_t(size)) abort();
    TouchPixels(t);
    if (t.m_width >= 2 && t.m_height >= 2) {
      const uint32_t width = t.m_width / 2, height = t.m_height / 2;
      t.ScaleDown();
      if (t.m_width != width || t.m_height != height) abort();
      TouchPixels(t);
    }
  } catch (const AssertException&) {
    abort();
  }
  return 0;
}
