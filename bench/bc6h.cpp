// BC6H encoder throughput and quality on two real HDR photographs, and its quality on the
// small faces of a radiance cube.
//
// Prints, per image, the encode speed on one thread and on all cores (best of several
// runs) and two error figures of the decoded result against the input clamped to
// [0, 65504] and rounded to half:
//   RMSLE = sqrt(mean over texels and R, G, B of (ln(1 + decoded) - ln(1 + reference))^2)
//   mPSNR = 10 log10(255^2 / mean over exposures e = -8..8 of MSE_e), where MSE_e compares
//           clamp(round(255 (2^e v)^(1/2.2)), 0, 255) of decoded and reference values.
//
// The small faces are levels 4 to 6 (64, 32 and 16 texels) of a 1024 radiance cube of the
// sample sky as the conversion makes it by default: the panorama resampled into a cube
// (256 texels: the lobes of these levels span many of them) and filtered with the level's
// cosine power. Their RMSLE is over the six faces of a level.
//
// ENVCUBE_BC6H_PATH=baseline|avx2|avx512 forces an instruction-set path of the encoder
// (the figures of a narrower path on a machine that has a wider one).
#include "bc6h/bc6h.h"
#include "bc6h/bc6h_format.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#include <stb/stb_image.h>

#include "Lib/Util/Rgbe.h"
#include "src/cube_image_data.h"
#include "src/cubemap/cosine_power_filter.h"
#include "src/latlong_input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Splits each photograph into three float planes, encodes it repeatedly into one block buffer and
// decodes that buffer to measure the error. main sizes the buffer, times the single-threaded runs
// and then the multi-threaded ones, and only then calls Measure, so the quality figures describe
// the output of the last multi-threaded run. A photograph that fails to load ends the program with
// status 1.
struct Image {
  int width = 0, height = 0;
  std::vector<float> planes[3];
};

// The final argument 3 makes stb return three channels whatever the file holds, so n is not used.
// Only the first maxHeight rows are kept.
bool Load(const std::string& path, int maxHeight, Image& image) {
  int w, h, n;
  float* data = stbi_loadf(path.c_str(), &w, &h, &n, 3);
  if (!data) return false;
  image.width = w;
  image.height = std::min(h, maxHeight);
  for (int c = 0; c < 3; ++c) {
    image.planes[c].resize(size_t(image.width) * image.height);
    for (size_t i = 0; i < image.planes[c].size(); ++i) image.planes[c][i] = data[i * 3 + c];
  }
  stbi_image_free(data);
  return true;
}

// The faces of a radiance level, one image each.
std::vector<Image> RadianceFaces(const nvtt2::CubeSurface& source, int edge, float power) {
  const nvtt2::CubeSurface level = source.cosinePowerFilter(unsigned(edge), power, nvtt2::EdgeFixup_None);
  std::vector<Image> faces(6);
  for (int f = 0; f < 6; ++f) {
    faces[f].width = faces[f].height = edge;
    for (int c = 0; c < 3; ++c) {
      const float* plane = level.face(f).channel(c);
      faces[f].planes[c].assign(plane, plane + size_t(edge) * edge);
    }
  }
  return faces;
}

// The sample panorama as a cube of `edge` texels, as the lat-long input makes it.
nvtt2::CubeSurface SampleCube(const std::string& path, int edge) {
  const tex_util::RawTextureContainer<float> panorama = tex_util::LoadRgbe(path);
  const LatLongImage image{int(panorama.GetExtent().width), int(panorama.GetExtent().height), panorama.GetData()};
  CubeImageData faces;
  ResampleLatLong(image, edge, faces, nullptr);
  nvtt2::CubeSurface cube;
  cube.body()->allocate(uint32_t(edge));
  for (int f = 0; f < 6; ++f)
    for (int c = 0; c < 4; ++c) {
      float* plane = cube.face(f).channel(c);
      for (size_t i = 0; i < size_t(edge) * edge; ++i) plane[i] = faces.faces[f][i * 4 + c];
    }
  return cube;
}

// The fastest run is the one least disturbed by other work. blocks must already hold 16 bytes for
// each 4 x 4 block, partial ones included.
double BestSeconds(const Image& image, std::vector<uint8_t>& blocks, int threads, int runs) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    nvtt::bc6h::EncodeImage(image.planes[0].data(), image.planes[1].data(), image.planes[2].data(),
                            image.width, image.height, blocks.data(), threads);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

struct Quality {
  double rmsle, mpsnr;
};

// Goes through the image row by row, so a block is decoded again for each of its rows; this is
// outside the timed part.
Quality Measure(const Image& image, const std::vector<uint8_t>& blocks) {
  int blocksX = (image.width + 3) / 4;
  double logSum = 0.0;
  const int kExposures = 17;
  double mse[kExposures] = {};
  double count = 0.0;
  for (int y = 0; y < image.height; ++y)
    for (int bx = 0; bx < blocksX; ++bx) {
      float decoded[16][3];
      nvtt::bc6h::DecodeBlock(&blocks[(size_t(y / 4) * blocksX + bx) * 16], decoded);
      // Texels that pad the last block are left out. A width of 10 gives three blocks, and the
      // third contributes only x = 8 and 9.
      for (int x = bx * 4; x < std::min(bx * 4 + 4, image.width); ++x) {
        const float* texel = decoded[(y % 4) * 4 + x % 4];
        for (int c = 0; c < 3; ++c) {
          float input = image.planes[c][size_t(y) * image.width + x];
          // The reference takes the same trip through half floats, so rounding to half is not
          // counted as encoder error.
          double ref = nvtt::bc6h::HalfToFloat(nvtt::bc6h::FloatToHalf(input));
          double dec = texel[c];
          double d = std::log1p(dec) - std::log1p(ref);
          logSum += d * d;
          for (int e = 0; e < kExposures; ++e) {
            // Index 0 is exposure -8 and index 16 is +8; index 8 leaves the value unscaled.
            double scale = std::exp2(double(e - 8));
            auto tone = [&](double v) {
              return std::clamp(std::round(255.0 * std::pow(scale * v, 1.0 / 2.2)), 0.0, 255.0);
            };
            double q = tone(dec) - tone(ref);
            mse[e] += q * q;
          }
          count += 1.0;
        }
      }
    }
  double meanMse = 0.0;
  // count grows once per channel, so it is three times the number of texels and gives a mean per
  // value.
  for (double m : mse) meanMse += m / count;
  meanMse /= kExposures;
  return {std::sqrt(logSum / count), 10.0 * std::log10(255.0 * 255.0 / meanMse)};
}

// The path ENVCUBE_BC6H_PATH names, or false when it names none the CPU has.
bool ChoosePath(const char*& name) {
  using nvtt::bc6h::EncoderPath;
  const struct {
    const char* name;
    EncoderPath path;
  } paths[] = {{"baseline", EncoderPath::Baseline}, {"avx2", EncoderPath::Avx2}, {"avx512", EncoderPath::Avx512}};
  name = std::getenv("ENVCUBE_BC6H_PATH");
  if (!name) {
    name = "best";
    return true;
  }
  for (const auto& p : paths)
    if (std::strcmp(name, p.name) == 0 && nvtt::bc6h::HasEncoderPath(p.path)) {
      nvtt::bc6h::SelectEncoderPath(p.path);
      return true;
    }
  return false;
}

}  // namespace

int main() {
  const char* pathName;
  if (!ChoosePath(pathName)) {
    std::printf("ENVCUBE_BC6H_PATH=%s: no such path on this CPU (baseline, avx2, avx512)\n", pathName);
    return 1;
  }
  const std::string dir = std::string(ENVCUBE_SOURCE_DIR) + "/../shared/images/";
  struct Case {
    const char* name;
    int maxHeight;
  } cases[] = {{"desk.hdr", 872}, {"memorial.hdr", 1 << 30}};
  int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  std::printf("%-14s %9s %11s %10s %10s %9s\n", "image", "size", "1 thr Mpix/s", "all Mpix/s", "RMSLE",
              "mPSNR");
  for (const Case& c : cases) {
    Image image;
    if (!Load(dir + c.name, c.maxHeight, image)) {
      std::printf("cannot load %s%s\n", dir.c_str(), c.name);
      return 1;
    }
    std::vector<uint8_t> blocks(size_t((image.width + 3) / 4) * ((image.height + 3) / 4) * 16);
    double mpix = double(image.width) * image.height / 1e6;
    double single = BestSeconds(image, blocks, 1, 3);
    double all = BestSeconds(image, blocks, cores, 5);
    Quality q = Measure(image, blocks);
    std::printf("%-14s %4dx%-4d %12.2f %10.2f %10.5f %9.3f\n", c.name, image.width, image.height,
                mpix / single, mpix / all, q.rmsle, q.mpsnr);
  }
  std::printf("(all = %d threads; encoder path: %s)\n", cores, pathName);

  const nvtt2::CubeSurface sky = SampleCube(std::string(ENVCUBE_SOURCE_DIR) + "/sample/sky.hdr", 256);
  std::printf("\n%-14s %9s %10s\n", "radiance level", "face", "RMSLE");
  for (int level = 4; level <= 6; ++level) {
    const float power = nvtt2::radianceCosinePower(level);
    const int edge = 1024 >> level;
    double squares = 0.0;
    for (const Image& face : RadianceFaces(sky, edge, power)) {
      std::vector<uint8_t> blocks(size_t((edge + 3) / 4) * ((edge + 3) / 4) * 16);
      nvtt::bc6h::EncodeImage(face.planes[0].data(), face.planes[1].data(), face.planes[2].data(), edge, edge,
                              blocks.data(), 1);
      double rmsle = Measure(face, blocks).rmsle;
      squares += rmsle * rmsle / 6.0;
    }
    std::printf("%-14d %4dx%-4d %10.5f\n", level, edge, edge, std::sqrt(squares));
  }
  return 0;
}
