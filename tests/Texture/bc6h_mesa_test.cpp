// Cross-checks the BC6H decoder and the encoder's output against Mesa's software
// OpenGL decoder (llvmpipe through OSMesa), an independent implementation of the format.
#include "bc6h/bc6h.h"

#include <GL/osmesa.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

// Mesa keeps a few hundred bytes of its framebuffer state past OSMesaDestroyContext; the
// leak checker of the sanitizer build reads this hook and ignores leaks from inside it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

namespace {

using nvtt::bc6h::DecodeBlock;

constexpr int kBlocksPerRow = 64;

class Bc6hMesa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
    if (!s_context) return;
    if (!OSMesaMakeCurrent(s_context, s_buffer, GL_UNSIGNED_BYTE, 4, 4)) return;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    s_bptc = ext && std::strstr(ext, "GL_ARB_texture_compression_bptc");
  }
  static void TearDownTestSuite() {
    if (s_context) {
      OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
      OSMesaDestroyContext(s_context);
    }
    s_context = nullptr;
  }
  void SetUp() override {
    if (!s_bptc) GTEST_SKIP() << "no OSMesa context with GL_ARB_texture_compression_bptc";
  }

  // Decodes blocks laid out kBlocksPerRow to a row; returns RGB floats, row by row.
  static std::vector<float> MesaDecode(const std::vector<uint8_t>& blocks, int width, int height) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, width, height, 0,
                           GLsizei(blocks.size()), blocks.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<float> out(size_t(width) * height * 3, -1.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, out.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &tex);
    return out;
  }

  // Requires our decoder to give the same float bits as Mesa for every texel of every block.
  static void ExpectSameAsMesa(const std::vector<uint8_t>& blocks) {
    int count = int(blocks.size() / 16);
    int rows = (count + kBlocksPerRow - 1) / kBlocksPerRow;
    std::vector<uint8_t> padded(blocks);
    padded.resize(size_t(rows) * kBlocksPerRow * 16, 0);  // padding decodes as mode 1, compared too
    int width = kBlocksPerRow * 4, height = rows * 4;
    std::vector<float> mesa = MesaDecode(padded, width, height);
    int mismatches = 0;
    for (int i = 0; i < rows * kBlocksPerRow && mismatches < 10; ++i) {
      float ours[16][3];
      DecodeBlock(&padded[size_t(i) * 16], ours);
      int bx = i % kBlocksPerRow, by = i / kBlocksPerRow;
      for (int t = 0; t < 16; ++t)
        for (int c = 0; c < 3; ++c) {
          float theirs = mesa[(size_t(by * 4 + t / 4) * width + bx * 4 + t % 4) * 3 + c];
          if (std::memcmp(&theirs, &ours[t][c], 4) != 0 && mismatches++ < 10) {
            ADD_FAILURE() << "block " << i << " (mode byte 0x" << std::hex << int(padded[size_t(i) * 16])
                          << std::dec << ") texel " << t << " channel " << c << ": ours " << ours[t][c]
                          << ", Mesa " << theirs;
          }
        }
    }
  }

  static OSMesaContext s_context;
  static bool s_bptc;
  static uint8_t s_buffer[4 * 4 * 4];
};

OSMesaContext Bc6hMesa::s_context = nullptr;
bool Bc6hMesa::s_bptc = false;
uint8_t Bc6hMesa::s_buffer[4 * 4 * 4];

// Random bits under every mode value: the 14 modes (two-bit and five-bit) and the reserved ones.
TEST_F(Bc6hMesa, RandomBlocksOfEveryModeDecodeIdentically) {
  const int fiveBitModes[] = {0x02, 0x06, 0x0A, 0x0E, 0x12, 0x16, 0x1A, 0x1E,
                              0x03, 0x07, 0x0B, 0x0F, 0x13, 0x17, 0x1B, 0x1F};
  std::mt19937 rng(6);
  std::vector<uint8_t> blocks;
  auto addRandom = [&](int modeValue, int modeBits) {
    for (int n = 0; n < 256; ++n) {
      uint8_t block[16];
      for (auto& byte : block) byte = uint8_t(rng());
      block[0] = uint8_t((block[0] & ~((1 << modeBits) - 1)) | modeValue);
      blocks.insert(blocks.end(), block, block + 16);
    }
  };
  addRandom(0x0, 2);
  addRandom(0x1, 2);
  for (int m : fiveBitModes) addRandom(m, 5);
  ExpectSameAsMesa(blocks);
}

// Endpoints at the extremes of their ranges exercise the unquantisation edge cases and
// the wrap-around of deltas, which random bits reach only rarely.
TEST_F(Bc6hMesa, ExtremeFieldValuesDecodeIdentically) {
  std::mt19937 rng(66);
  std::vector<uint8_t> blocks;
  const int modeValues[] = {0x0, 0x1, 0x02, 0x06, 0x0A, 0x0E, 0x12, 0x16, 0x1A, 0x1E, 0x03, 0x07, 0x0B, 0x0F};
  for (int m : modeValues) {
    for (int n = 0; n < 64; ++n) {
      uint8_t block[16];
      // Mostly-ones or mostly-zeros bytes push fields to their maximum or minimum.
      for (auto& byte : block) {
        uint32_t r = rng();
        byte = (n & 1) ? uint8_t(0xFF & ~(r & r >> 8 & r >> 16)) : uint8_t(r & r >> 8 & r >> 16);
      }
      int bits = m < 2 ? 2 : 5;
      block[0] = uint8_t((block[0] & ~((1 << bits) - 1)) | m);
      blocks.insert(blocks.end(), block, block + 16);
    }
  }
  ExpectSameAsMesa(blocks);
}

// A synthetic HDR picture with smooth skies, hard edges, noise over a wide range and suns,
// so that the encoder picks many modes and partitions.
TEST_F(Bc6hMesa, EncoderOutputDecodesIdentically) {
  const int width = 256, height = 128;
  std::vector<float> planes[3];
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (auto& p : planes) p.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      size_t i = size_t(y) * width + x;
      int region = (x / 32 + y / 32) % 4;
      float base = std::exp2(float(x) / 16.0f - 8.0f);
      for (int c = 0; c < 3; ++c) {
        float v = 0.0f;
        switch (region) {
          case 0: v = base * (1.0f + 0.3f * c); break;
          case 1: v = ((x + y) % 7 < 3 ? 0.05f : 20.0f) * (1.0f + 0.5f * c); break;
          case 2: v = std::exp2(unit(rng) * 24.0f - 12.0f); break;
          case 3: v = (x % 9 == 0 && y % 11 == 0) ? 50000.0f : 0.8f + 0.1f * c + 0.01f * unit(rng); break;
        }
        planes[c][i] = v;
      }
    }
  std::vector<uint8_t> blocks(size_t(width / 4) * (height / 4) * 16);
  nvtt::bc6h::EncodeImage(planes[0].data(), planes[1].data(), planes[2].data(), width, height, blocks.data());
  ExpectSameAsMesa(blocks);
}

}  // namespace
