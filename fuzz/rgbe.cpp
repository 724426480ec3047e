// Loads arbitrary bytes as an RGBE file through the public loader. A thrown
// error is the expected outcome for most inputs; crashes, over-reads, failed
// assertions and allocations the input cannot back are the findings.
#include "Lib/Util/Rgbe.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader's error lines would flood the log; libFuzzer and the
  // sanitizers report through the C stream, which stays open.
  std::cerr.setstate(std::ios::badbit);
  const char* tmp = getenv("TMPDIR");
  g_path = std::string(tmp ? tmp : "/tmp") + "/fuzz_rgbe_" + std::to_string(getpid()) + ".hdr";
  atexit([] { std::remove(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(g_path.c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
  try {
    const tex_util::RawTextureContainer<float> image = tex_util::LoadRgbe(g_path);
    const tex_util::Extent extent = image.GetExtent();
    if (image.GetNumChannels() != 3 || extent.width == 0 || extent.height == 0) abort();
  } catch (const AssertException&) {
    abort();
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
  return 0;
}
