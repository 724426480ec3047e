#include "Lib/Util/Rgbe.h"

#include "Lib/Util/RgbeDecode.h"
#include "Lib/Util/fopen_utf8.h"

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

namespace tex_util {

RawTextureContainer<float> LoadRgbe(const std::string& path) {
  rgbe_detail::FileHandle file(fopen_utf8(path.c_str(), "rb"));  // closed on every way out
  if (!file) rgbe_detail::ThrowOpenError(path);
  int32_t width = 0, height = 0;
  if (RGBE_ReadHeader(file.get(), &width, &height, nullptr) != 0) {
    std::cerr << "RGBE_ReadHeader error" << std::endl;
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe header read error"));
  }
  // Zero counts as negative: there is no empty image. The handle closes the
  // stream as the exception leaves.
  if (width <= 0 || height <= 0) {
    std::cerr << "Rgbe::Load: width / height negative" << std::endl;
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe read error: negative width/height"));
  }
  // The pixels go straight into bottom-up rows. A file too short for the
  // claimed size is decoded without an image: it fails as any truncated file
  // fails, with the same lines and the same error first, but allocates
  // nothing.
  std::optional<RawTextureContainer<float>> image;
  const int status = rgbe_detail::ReadPixelsBottomUp(file.get(), width, height, image);
  file.reset();
  if (status != 0) {
    std::cerr << "RGBE_ReadPixels_RLE error" << std::endl;
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe RLE read error"));
  }
  LIB_ASSERT(image);
  return std::move(*image);
}

// Writes flat pixels only; RGBE_WritePixels_RLE is there for other callers.
// The file is written from the image's last row, so that a load returns the
// rows in the order they were saved.
void SaveRgbe(const std::string& path, const RawTexture<float>& img) {
  // Checked before the file is opened, so a refused image leaves a file untouched.
  LIB_ASSERT(img.GetNumChannels() == 3);
  rgbe_detail::FileHandle file(fopen_utf8(path.c_str(), "wb"));
  if (!file) rgbe_detail::ThrowOpenError(path);
  const Extent extent = img.GetExtent();
  if (RGBE_WriteHeader(file.get(), extent.width, extent.height, nullptr) != 0) {
    file.reset();
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe header write error"));
  }
  RawTextureContainer<float> flipped(img.GetLayout());
  Flip(img, flipped);
  const int64_t pixels = int64_t(extent.width) * extent.height;
  int status = RGBE_WritePixels(file.get(), flipped.GetData(), pixels);
  // Buffered pixels reach the disk only at the close: a full disk may first
  // show there, and is then the same data write error as a failed write, not
  // a file reported as written.
  if (status == 0 && fclose(file.release()) != 0) status = RgbeError(rgbe_write_error, nullptr);
  file.reset();
  if (status != 0) {
    std::cerr << "RGBE_WritePixels error" << std::endl;
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe data write error"));
  }
  std::cout << "wrote " << path << std::endl;
}

}  // namespace tex_util

// ---------------------------------------------------------------------------
// C-style routines

int RgbeError(int rgbe_error_code, const char* msg) {
  if (!msg) msg = "";
  switch (rgbe_error_code) {
    case rgbe_read_error: std::cerr << "RGBE read error" << std::endl; break;
    case rgbe_write_error: std::cerr << "RGBE write error" << std::endl; break;
    case rgbe_format_error: std::cerr << "RGBE bad file format: " << msg << std::endl; break;
    default: std::cerr << "RGBE error: " << msg << std::endl; break;
  }
  return -1;
}

namespace {

constexpr int kMinRleWidth = 8;
constexpr int kMaxRleWidth = 0x7fff;
// Largest value the format holds: mantissa 255 with the top exponent.
const float kMaxRgbe = std::ldexp(255.0f, 127 - 8);

bool IsRleWidth(int64_t width) { return width >= kMinRleWidth && width <= kMaxRleWidth; }

// 2^(e-136) for each exponent byte, 0 for e = 0: the same products as RgbeToFloat.
struct ExponentFactors {
  float f[256];
  ExponentFactors() {
    f[0] = 0.0f;
    for (int e = 1; e < 256; ++e) f[e] = static_cast<float>(std::ldexp(1.0, e - (128 + 8)));
  }
};
const float* Factors() {
  static const ExponentFactors table;
  return table.f;
}

void DecodeFlat(const unsigned char* in, float* out, size_t pixels) {
  const float* factors = Factors();
  for (size_t i = 0; i < pixels; ++i, in += 4, out += 3) {
    const float f = factors[in[3]];
    out[0] = in[0] * f;
    out[1] = in[1] * f;
    out[2] = in[2] * f;
  }
}

// Byte sources of the decoder. Get hands out up to n bytes and consumes them;
// fewer than n only at the end of the data or on a read error.
struct MemorySource {
  const unsigned char* p;
  const unsigned char* end;
  size_t Get(const unsigned char** data, size_t n) {
    const size_t k = std::min(n, static_cast<size_t>(end - p));
    *data = p;
    p += k;
    return k;
  }
};

struct FileSource {
  FILE* f;
  std::vector<unsigned char> buffer;
  size_t Get(const unsigned char** data, size_t n) {
    if (buffer.size() < n) buffer.resize(n);
    *data = buffer.data();
    return fread(buffer.data(), 1, n, f);
  }
};

constexpr size_t kChunkPixels = 1 << 14;

// Flat pixels in chunks; pixels before a short read are kept. A null out discards.
template <class Source>
int ReadFlat(Source& src, float* out, int64_t count) {
  while (count > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(count, kChunkPixels));
    const unsigned char* data;
    const size_t got = src.Get(&data, want * 4) / 4;
    if (out) {
      DecodeFlat(data, out, got);
      out += 3 * got;
    }
    if (got < want) return RgbeError(rgbe_read_error, nullptr);
    count -= static_cast<int64_t>(got);
  }
  return 0;
}

// Where scanline y goes: rows + y * stride floats; null rows discard.
struct Rows {
  float* rows;
  ptrdiff_t stride;
  float* Row(int64_t y) const { return rows ? rows + y * stride : nullptr; }
};

// Flat pixels from column x of scanline y to the end of the image.
template <class Source>
int ReadFlatRows(Source& src, Rows out, int64_t width, int64_t y, int64_t x, int64_t scanlines) {
  for (; y < scanlines; ++y, x = 0) {
    float* row = out.Row(y);
    if (ReadFlat(src, row ? row + 3 * x : nullptr, width - x) != 0) return -1;
  }
  return 0;
}

template <class Source>
int ReadRle(Source& src, Rows out, int32_t width, int32_t scanlines) {
  if (!IsRleWidth(width)) {
    if (width > 0 && scanlines > 0 && out.stride != 3 * int64_t(width))
      return ReadFlatRows(src, out, width, 0, 0, scanlines);
    return ReadFlat(src, out.rows, int64_t(width) * scanlines);
  }
  std::vector<unsigned char> planes;  // allocated at the first run-length scanline
  for (int64_t y = 0; y < scanlines; ++y) {
    const unsigned char* head;
    if (src.Get(&head, 4) < 4) return RgbeError(rgbe_read_error, nullptr);
    float* row = out.Row(y);
    if (head[0] != 2 || head[1] != 2 || (head[2] & 0x80)) {
      // Not a run-length head: the rest of the file is flat, from this pixel on.
      const unsigned char pixel[4] = {head[0], head[1], head[2], head[3]};
      if (row) RgbeToFloat(&row[0], &row[1], &row[2], pixel);
      return ReadFlatRows(src, out, width, y, 1, scanlines);
    }
    if (((head[2] << 8) | head[3]) != width) return RgbeError(rgbe_format_error, "wrong scanline width");
    if (planes.empty()) {
      try {
        planes.resize(4 * size_t(width));
      } catch (const std::bad_alloc&) {
        return RgbeError(rgbe_memory_error, "unable to allocate buffer space");
      }
    }
    for (int c = 0; c < 4; ++c) {
      unsigned char* plane = planes.data() + size_t(c) * width;
      int32_t filled = 0;
      while (filled < width) {
        const unsigned char* packet;
        if (src.Get(&packet, 2) < 2) return RgbeError(rgbe_read_error, nullptr);
        int count = packet[0];
        const unsigned char value = packet[1];
        if (count > 128) {
          count -= 128;
          if (count > width - filled) return RgbeError(rgbe_format_error, "bad scanline data");
          std::memset(plane + filled, value, count);
          filled += count;
        } else {
          if (count == 0 || count > width - filled) return RgbeError(rgbe_format_error, "bad scanline data");
          plane[filled++] = value;
          if (--count > 0) {
            const unsigned char* literal;
            if (src.Get(&literal, count) < size_t(count)) return RgbeError(rgbe_read_error, nullptr);
            std::memcpy(plane + filled, literal, count);
            filled += count;
          }
        }
      }
    }
    if (row) {
      const float* factors = Factors();
      const unsigned char *r = planes.data(), *g = r + width, *b = g + width, *e = b + width;
      for (int32_t i = 0; i < width; ++i) {
        const float f = factors[e[i]];
        row[3 * i + 0] = r[i] * f;
        row[3 * i + 1] = g[i] * f;
        row[3 * i + 2] = b[i] * f;
      }
    }
  }
  return 0;
}

// The reader's sscanf("-Y %d +X %d") with numbers that must fit an int:
// a blank in the pattern skips any white space, %d skips leading white space.
bool ParseResolution(const char* s, int32_t* height, int32_t* width) {
  auto skipSpace = [&] {
    while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  };
  auto literal = [&](char c) { return *s == c ? (++s, true) : false; };
  auto number = [&](int32_t* value) {
    skipSpace();
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) {
      v = v * 10 + (*s - '0');
      if (v > int64_t(INT_MAX) + 1) return false;
    }
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN) return false;
    *value = static_cast<int32_t>(v);
    return true;
  };
  if (!literal('-') || !literal('Y')) return false;
  skipSpace();
  if (!number(height)) return false;
  skipSpace();
  if (!literal('+') || !literal('X')) return false;
  skipSpace();
  return number(width);
}

}  // namespace

void FloatToRgbe(unsigned char rgbe[4], float red, float green, float blue) {
  // No sign in the format: negatives and NaN are stored as 0, and values
  // past the largest representable one saturate instead of wrapping.
  auto clamp = [](float c) { return c > 0.0f ? std::min(c, kMaxRgbe) : 0.0f; };
  red = clamp(red);
  green = clamp(green);
  blue = clamp(blue);
  const float v = std::max(red, std::max(green, blue));
  if (static_cast<double>(v) < 1e-32) {
    rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
    return;
  }
  int e;
  const float scale = static_cast<float>(std::frexp(static_cast<double>(v), &e)) * 256.0f / v;
  rgbe[0] = static_cast<unsigned char>(static_cast<int>(red * scale));
  rgbe[1] = static_cast<unsigned char>(static_cast<int>(green * scale));
  rgbe[2] = static_cast<unsigned char>(static_cast<int>(blue * scale));
  rgbe[3] = static_cast<unsigned char>(e + 128);
}

void RgbeToFloat(float* red, float* green, float* blue, const unsigned char rgbe[4]) {
  if (rgbe[3] == 0) {
    *red = *green = *blue = 0.0f;
    return;
  }
  const float f = static_cast<float>(std::ldexp(1.0, rgbe[3] - (128 + 8)));
  *red = rgbe[0] * f;
  *green = rgbe[1] * f;
  *blue = rgbe[2] * f;
}

namespace {

// The header's text before the pixels, at most this many bytes: a file that
// never ends its header (a device, a foreign format) is refused, not waited on.
constexpr size_t kMaxHeaderBytes = size_t(64) << 10;

enum class LineResult { ok, end, tooLong };

// One line, its line feed included, whatever its length; `budget` is what is
// left of the header's bytes.
LineResult ReadLine(FILE* fp, std::string& line, size_t& budget) {
  line.clear();
  for (;;) {
    if (budget == 0) return LineResult::tooLong;
    const int c = getc(fp);
    if (c == EOF) return LineResult::end;
    --budget;
    line.push_back(static_cast<char>(c));
    if (c == '\n') return LineResult::ok;
  }
}

int LineError(LineResult result) {
  return result == LineResult::tooLong ? RgbeError(rgbe_format_error, "header too long")
                                       : RgbeError(rgbe_read_error, nullptr);
}

}  // namespace

int RGBE_ReadHeader(FILE* fp, int32_t* width, int32_t* height, RgbeHeaderInfo* info) {
  if (info) {
    info->valid = 0;
    info->programtype[0] = 0;
    info->gamma = info->exposure = 1.0f;
  }
  size_t budget = kMaxHeaderBytes;
  std::string line;
  LineResult result = ReadLine(fp, line, budget);
  if (result != LineResult::ok) return LineError(result);
  if (info && line.compare(0, 2, "#?") == 0) {
    info->valid |= RGBE_VALID_PROGRAMTYPE;
    size_t i = 0;
    for (; i + 1 < sizeof(info->programtype) && i + 2 < line.size(); ++i) {
      const char c = line[i + 2];
      if (c == 0 || std::isspace(static_cast<unsigned char>(c))) break;
      info->programtype[i] = c;
    }
    info->programtype[i] = 0;
  }
  do {
    result = ReadLine(fp, line, budget);
    if (result != LineResult::ok) return LineError(result);
  } while (line != "\n");
  result = ReadLine(fp, line, budget);
  // The resolution line is the last of the header; the end of the file may end it.
  if (result == LineResult::tooLong || line.empty()) return LineError(result);
  if (!ParseResolution(line.c_str(), height, width))
    return RgbeError(rgbe_format_error, "missing image size specifier");
  return 0;
}

int RGBE_WriteHeader(FILE* fp, int32_t width, int32_t height, const RgbeHeaderInfo* info) {
  const char* programtype = "RGBE";
  if (info && (info->valid & RGBE_VALID_PROGRAMTYPE)) programtype = info->programtype;
  if (fprintf(fp, "#?%s\n", programtype) < 0) return RgbeError(rgbe_write_error, nullptr);
  if (info && (info->valid & RGBE_VALID_GAMMA) && fprintf(fp, "GAMMA=%g\n", double(info->gamma)) < 0)
    return RgbeError(rgbe_write_error, nullptr);
  if (info && (info->valid & RGBE_VALID_EXPOSURE) && fprintf(fp, "EXPOSURE=%g\n", double(info->exposure)) < 0)
    return RgbeError(rgbe_write_error, nullptr);
  if (fprintf(fp, "FORMAT=32-bit_rle_rgbe\n\n") < 0) return RgbeError(rgbe_write_error, nullptr);
  if (fprintf(fp, "-Y %d +X %d\n", height, width) < 0) return RgbeError(rgbe_write_error, nullptr);
  return 0;
}

int RGBE_ReadPixels(FILE* fp, float* data, int64_t numpixels) {
  FileSource src{fp, {}};
  return ReadFlat(src, data, numpixels);
}

int RGBE_WritePixels(FILE* fp, const float* data, int64_t numpixels) {
  std::vector<unsigned char> chunk(4 * std::min<int64_t>(std::max<int64_t>(numpixels, 0), kChunkPixels));
  while (numpixels > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(numpixels, kChunkPixels));
    for (size_t i = 0; i < n; ++i, data += 3) FloatToRgbe(&chunk[4 * i], data[0], data[1], data[2]);
    if (fwrite(chunk.data(), 4, n, fp) != n) return RgbeError(rgbe_write_error, nullptr);
    numpixels -= static_cast<int64_t>(n);
  }
  return 0;
}

int RGBE_ReadPixels_RLE(FILE* fp, float* data, int32_t scanline_width, int32_t num_scanlines) {
  FileSource src{fp, {}};
  return ReadRle(src, Rows{data, 3 * ptrdiff_t(scanline_width)}, scanline_width, num_scanlines);
}

int RGBE_WriteRuns(FILE* fp, const unsigned char* data, int32_t numbytes) {
  constexpr int kMinRunLength = 4;
  int32_t cur = 0;
  while (cur < numbytes) {
    int32_t begRun = cur, runCount = 0, oldRunCount = 0;
    while (runCount < kMinRunLength && begRun < numbytes) {
      begRun += runCount;
      oldRunCount = runCount;
      runCount = 1;
      while (begRun + runCount < numbytes && runCount < 127 && data[begRun + runCount] == data[begRun]) runCount++;
    }
    // A short run just before the long one is cheaper as a run than as a literal.
    if (oldRunCount > 1 && oldRunCount == begRun - cur) {
      const unsigned char packet[2] = {static_cast<unsigned char>(128 + oldRunCount), data[cur]};
      if (fwrite(packet, 2, 1, fp) < 1) return RgbeError(rgbe_write_error, nullptr);
      cur = begRun;
    }
    while (cur < begRun) {
      const int32_t nonrunCount = std::min(begRun - cur, 128);
      const unsigned char count = static_cast<unsigned char>(nonrunCount);
      if (fwrite(&count, 1, 1, fp) < 1) return RgbeError(rgbe_write_error, nullptr);
      if (fwrite(&data[cur], 1, nonrunCount, fp) < size_t(nonrunCount)) return RgbeError(rgbe_write_error, nullptr);
      cur += nonrunCount;
    }
    if (runCount >= kMinRunLength) {
      const unsigned char packet[2] = {static_cast<unsigned char>(128 + runCount), data[begRun]};
      if (fwrite(packet, 2, 1, fp) < 1) return RgbeError(rgbe_write_error, nullptr);
      cur += runCount;
    }
  }
  return 0;
}

int RGBE_WritePixels_RLE(FILE* fp, const float* data, int32_t scanline_width, int32_t num_scanlines) {
  if (!IsRleWidth(scanline_width)) return RGBE_WritePixels(fp, data, int64_t(scanline_width) * num_scanlines);
  std::vector<unsigned char> buffer;
  try {
    buffer.resize(4 * size_t(scanline_width));
  } catch (const std::bad_alloc&) {
    return RGBE_WritePixels(fp, data, int64_t(scanline_width) * num_scanlines);
  }
  const size_t w = size_t(scanline_width);
  for (int32_t y = 0; y < num_scanlines; ++y) {
    const unsigned char head[4] = {2, 2, static_cast<unsigned char>(scanline_width >> 8),
                                   static_cast<unsigned char>(scanline_width & 0xFF)};
    if (fwrite(head, 4, 1, fp) < 1) return RgbeError(rgbe_write_error, nullptr);
    for (size_t i = 0; i < w; ++i, data += 3) {
      unsigned char rgbe[4];
      FloatToRgbe(rgbe, data[0], data[1], data[2]);
      for (size_t c = 0; c < 4; ++c) buffer[c * w + i] = rgbe[c];
    }
    for (size_t c = 0; c < 4; ++c)
      if (RGBE_WriteRuns(fp, &buffer[c * w], scanline_width) != 0) return -1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The reader behind LoadRgbe

namespace rgbe_detail {

namespace {

// Bounds on the pixel data of a width x height image (both positive): the
// fewest bytes any valid encoding takes, and the most the reader can consume.
uint64_t MinPixelBytes(int32_t width, int32_t height) {
  // Every packet costs at least 2 bytes and stands for at most 127 plane bytes
  // more cheaply than a literal would; flat scanlines are longer than that.
  const uint64_t w = uint64_t(width), perScanline = IsRleWidth(width) ? 4 + 4 * 2 * ((w + 126) / 127) : 4 * w;
  return perScanline * uint64_t(height);
}

uint64_t MaxPixelBytes(int32_t width, int32_t height) {
  // At worst every plane byte is a literal of its own.
  const uint64_t w = uint64_t(width), perScanline = IsRleWidth(width) ? 4 + 4 * 2 * w : 4 * w;
  return perScanline * uint64_t(height);
}

// A stream read ahead in large chunks; the reader consumes more of the stream
// than it hands out, so it suits only a caller that closes the stream after.
class ChunkedFileSource {
 public:
  explicit ChunkedFileSource(FILE* f) : m_file(f), m_buffer(new unsigned char[kCapacity]) {}
  size_t Get(const unsigned char** data, size_t n) {
    if (m_end - m_pos < n) Refill(n);
    const size_t k = std::min(n, m_end - m_pos);
    *data = m_buffer.get() + m_pos;
    m_pos += k;
    return k;
  }

 private:
  // Larger than any single request of the decoder.
  static constexpr size_t kCapacity = size_t(1) << 20;
  void Refill(size_t n) {
    std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    while (m_end < n && !m_atEnd) {
      const size_t got = fread(m_buffer.get() + m_end, 1, kCapacity - m_end, m_file);
      m_end += got;
      m_atEnd = got == 0;
    }
  }
  FILE* m_file;
  std::unique_ptr<unsigned char[]> m_buffer;
  size_t m_pos = 0, m_end = 0;
  bool m_atEnd = false;
};

// The rest of a stream whose size is unknown, at most limit bytes.
std::vector<unsigned char> ReadRest(FILE* f, uint64_t limit) {
  std::vector<unsigned char> bytes;
  unsigned char chunk[1 << 16];
  while (bytes.size() < limit) {
    const size_t got = fread(chunk, 1, std::min<uint64_t>(sizeof(chunk), limit - bytes.size()), f);
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

template <class Source>
int ReadImage(Source& src, bool enoughBytes, int32_t width, int32_t height,
              std::optional<tex_util::RawTextureContainer<float>>& image) {
  Rows rows{nullptr, 0};
  if (enoughBytes) {
    image.emplace(tex_util::Extent(width, height), 3);
    const ptrdiff_t rowLength = 3 * ptrdiff_t(width);
    rows = Rows{image->GetData() + (height - 1) * rowLength, -rowLength};
  }
  const int status = ReadRle(src, rows, width, height);
  // Too few bytes cannot decode: every scanline takes at least MinPixelBytes / height.
  LIB_ASSERT(status != 0 || enoughBytes);
  return status;
}

}  // namespace

void ThrowOpenError(const std::string& path) {
  const std::string reason = std::strerror(errno);  // of the failed open, before anything else can set it
  THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("RGBe open error: " + reason)
                                  << error_infos::io::FileName(path));
}

int ReadPixelsBottomUp(FILE* f, int32_t width, int32_t height, std::optional<tex_util::RawTextureContainer<float>>& image) {
  const uint64_t needed = MinPixelBytes(width, height);
  struct stat st;
  const long pos = ftell(f);
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && pos >= 0) {
    ChunkedFileSource src(f);
    return ReadImage(src, uint64_t(std::max<int64_t>(st.st_size - pos, 0)) >= needed, width, height, image);
  }
  // A pipe or device tells nothing of its length: take in what it holds first.
  const std::vector<unsigned char> bytes = ReadRest(f, MaxPixelBytes(width, height));
  MemorySource src{bytes.data(), bytes.data() + bytes.size()};
  return ReadImage(src, bytes.size() >= needed, width, height, image);
}

}  // namespace rgbe_detail
