// Writes a synthetic lat-long sky as a Radiance RGBE file: a horizon gradient,
// cloud-like noise and a sun disc of known direction and colour.
//
//   make_sky <out.hdr> [width W] [height H] [sun X Y Z] [color R G B]
//            [radius DEG] [uniform R G B] [seed N]
//
// "uniform" replaces gradient and clouds by one constant colour (a dim sky
// around a sun, or with "color 0 0 0" a constant sky). Directions follow the
// converter: +Z is up, the middle column looks along +X.
#include "Lib/Util/Rgbe.h"
#include "Lib/Util/tools/texture_conversion_util.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
  double x, y, z;
};

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Normalized(const Vec3& v) {
  const double len = std::sqrt(Dot(v, v));
  return {v.x / len, v.y / len, v.z / len};
}

// Smooth value noise on a lattice, hashed from the integer corners.
double Hash(int64_t x, int64_t y, int64_t z, uint32_t seed) {
  uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x165667B19E3779F9ull ^ seed;
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return static_cast<double>(h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double ValueNoise(const Vec3& p, uint32_t seed) {
  const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const auto ix = static_cast<int64_t>(fx), iy = static_cast<int64_t>(fy), iz = static_cast<int64_t>(fz);
  auto fade = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const double tx = fade(p.x - fx), ty = fade(p.y - fy), tz = fade(p.z - fz);
  double result = 0.0;
  for (int corner = 0; corner < 8; ++corner) {
    const int dx = corner & 1, dy = (corner >> 1) & 1, dz = corner >> 2;
    const double w = (dx ? tx : 1.0 - tx) * (dy ? ty : 1.0 - ty) * (dz ? tz : 1.0 - tz);
    result += w * Hash(ix + dx, iy + dy, iz + dz, seed);
  }
  return result;
}

// Noise sampled on the sphere, so the clouds have no seam at the panorama's edge.
double Clouds(const Vec3& d, uint32_t seed) {
  double sum = 0.0, amplitude = 0.5, frequency = 3.0;
  for (int octave = 0; octave < 5; ++octave) {
    sum += amplitude * ValueNoise({d.x * frequency, d.y * frequency, d.z * frequency}, seed + octave);
    amplitude *= 0.5;
    frequency *= 2.0;
  }
  return sum;
}

struct Options {
  std::string path;
  int width = 1024;
  int height = 512;
  Vec3 sun = {0.6, 0.4, 0.5};
  Vec3 color = {2.0 * 5000.0, 1.0 * 5000.0, 0.5 * 5000.0};
  double radiusDegrees = 1.5;
  bool uniform = false;
  Vec3 uniformColor = {0.05, 0.05, 0.05};
  uint32_t seed = 1;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.path = argv[1];
  auto number = [&](int i) { return std::strtod(argv[i], nullptr); };
  for (int i = 2; i < argc; ++i) {
    const std::string key = argv[i];
    const int left = argc - i - 1;
    if (key == "width" && left >= 1) {
      options.width = std::atoi(argv[++i]);
    } else if (key == "height" && left >= 1) {
      options.height = std::atoi(argv[++i]);
    } else if (key == "sun" && left >= 3) {
      options.sun = {number(i + 1), number(i + 2), number(i + 3)};
      i += 3;
    } else if (key == "color" && left >= 3) {
      options.color = {number(i + 1), number(i + 2), number(i + 3)};
      i += 3;
    } else if (key == "radius" && left >= 1) {
      options.radiusDegrees = number(++i);
    } else if (key == "uniform" && left >= 3) {
      options.uniform = true;
      options.uniformColor = {number(i + 1), number(i + 2), number(i + 3)};
      i += 3;
    } else if (key == "seed" && left >= 1) {
      options.seed = static_cast<uint32_t>(std::atoi(argv[++i]));
    } else {
      return false;
    }
  }
  return options.width > 0 && options.height > 0 && Dot(options.sun, options.sun) > 0.0;
}

Vec3 SkyColour(const Vec3& d, const Options& options) {
  if (options.uniform) return options.uniformColor;
  // Bright hazy horizon, deeper blue towards the zenith, dark ground below.
  const double up = d.z;
  if (up < 0.0) {
    const double t = std::min(1.0, -up * 4.0);
    return {0.35 - 0.25 * t, 0.32 - 0.22 * t, 0.28 - 0.2 * t};
  }
  const double t = std::pow(up, 0.45);
  Vec3 sky = {0.9 - 0.75 * t, 1.0 - 0.6 * t, 1.2 - 0.3 * t};
  const double cover = std::max(0.0, Clouds(d, options.seed) - 0.45) * 2.5;
  const double c = std::min(1.0, cover) * std::min(1.0, up * 8.0);
  return {sky.x * (1.0 - c) + 1.4 * c, sky.y * (1.0 - c) + 1.4 * c, sky.z * (1.0 - c) + 1.45 * c};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: make_sky <out.hdr> [width W] [height H] [sun X Y Z] [color R G B] [radius DEG]"
                 " [uniform R G B] [seed N]"
              << std::endl;
    return 2;
  }
  const Vec3 sun = Normalized(options.sun);
  const double cosRadius = std::cos(options.radiusDegrees * kPi / 180.0);
  // A black disc would be a hole in the sky: "color 0 0 0" means no sun.
  const bool hasDisc = options.color.x != 0.0 || options.color.y != 0.0 || options.color.z != 0.0;
  const int w = options.width, h = options.height;

  tex_util::RawTextureContainer<float> image(tex_util::Extent(w, h), 3);
  float* pixels = image.GetData();
  for (int row = 0; row < h; ++row) {
    // Row 0 is the bottom of the picture (-Z), the last row its top (+Z).
    const double theta = kPi * (1.0 - (h > 1 ? static_cast<double>(row) / (h - 1) : 0.5));
    for (int col = 0; col < w; ++col) {
      const double phi = kPi * (1.0 - 2.0 * (w > 1 ? static_cast<double>(col) / (w - 1) : 0.5));
      const Vec3 d = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
      const Vec3 c = hasDisc && Dot(d, sun) >= cosRadius ? options.color : SkyColour(d, options);
      float* p = pixels + (static_cast<size_t>(row) * w + col) * 3;
      p[0] = static_cast<float>(c.x);
      p[1] = static_cast<float>(c.y);
      p[2] = static_cast<float>(c.z);
    }
  }
  tex_util::SaveRgbe(options.path, image);
  return 0;
}
