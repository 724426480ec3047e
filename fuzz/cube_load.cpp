// Fuzzes CubeSurface::load: the input is written to a ".dds" file and loaded at
// a level taken from its first byte; a load that succeeds must give six faces
// of the level's edge, and one that fails must leave the cube as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/cubemap/cube_surface.h"
#include "src/cubemap/cube_surface_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz_cube_load_" + std::to_string(getpid()) + ".dds";
  if (size < 1) return 0;
  const int mip = data[0] % 16;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  nvtt2::CubeSurface cube;
  cube.body()->allocate(1);
  if (cube.load(path.c_str(), mip)) {
    const int e = cube.edgeLength();
    if (e < 1) std::abort();
    for (int i = 0; i < 6; i++) {
      if (cube.face(i).width() != e || cube.face(i).height() != e) std::abort();
      volatile float last = cube.face(i).channel(3)[e * e - 1];  // the whole face is readable
      (void)last;
    }
  } else if (cube.edgeLength() != 1) {
    std::abort();
  }
  return 0;
}
