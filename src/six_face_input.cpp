/*
 * Loads six images into the faces of one cube, with FaceLayoutOf supplying the flips and quarter
 * turns for an orientation. Each image is loaded, checked, flipped if asked, widened and turned,
 * in that order, because the turns are meant for the rows as the flip leaves them.
 */
#include "src/six_face_input.h"

#include "Lib/Util/Rgbe.h"
#include "Lib/Util/tools/texture_conversion_util.h"
#include "src/failure.h"

#include <iostream>

FaceLayout FaceLayoutOf(FaceOrientation orientation) {
  if (orientation == FaceOrientation::kDds) return FaceLayout{std::vector<bool>(6, true), {0, 0, 0, 0, 0, 0}};
  return FaceLayout{std::vector<bool>(6, false), kNativeQuarterTurns};
}

// dir is joined as it is, so unless empty it must end in a separator; files and flips need six
// entries each.
void GetCubeImageData(const std::string& dir, const std::vector<std::string>& files, const std::vector<bool>& flips,
                      CubeImageData& data, const std::array<int, 6>& quarterTurns) {
  for (int i = 0; i < 6; ++i) {
    const std::string path = dir + files[i];
    tex_util::RawTextureContainer<float> img(tex_util::Extent(0, 0), 3);
    int w = 0, h = 0;
    try {
      img = tex_util::LoadRgbe(path);
      w = static_cast<int>(img.GetExtent().width);
      h = static_cast<int>(img.GetExtent().height);
      std::cout << "num channels " << img.GetNumChannels() << std::endl;
      LIB_ASSERT(h == w);
      LIB_ASSERT(img.GetNumChannels() == 3);
      // A negative edge means none is set yet: the first face sets it and the later ones must
      // match.
      if (data.edgeLen < 0) {
        data.edgeLen = w;
      } else {
        LIB_ASSERT(w == data.edgeLen);
      }
    } catch (Exception& e) {
      NameInput(e, path);
      // The bare throw passes on the caught object itself, with its full type.
      throw;
    }
    std::cout << path << ", " << w << " x " << h << std::endl;

    if (flips[i]) {
      tex_util::RawTextureContainer<float> flipped(img.GetLayout());
      tex_util::Flip(img, flipped);
      img = std::move(flipped);
    }
    tex_util::RawTextureContainer<float> rgba(img.GetExtent(), 4);
    tex_util::Swizzle(img, rgba, tex_util::Swizzles{{0, 1, 2, 3}});

    const float* texels = rgba.GetData();
    // The cast comes first so that the product is not computed in int.
    data.faces[i].assign(texels, texels + static_cast<std::size_t>(w) * h * 4);
    Rotate<float, 4>(data.faces[i], data.edgeLen, quarterTurns[i]);
  }
}
