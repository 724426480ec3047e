/*
 * Holds the help text as one string literal with static storage, so the returned pointer stays
 * valid for the whole run and the caller frees nothing. No number in it is computed: several
 * repeat what other code holds, and a change there needs the same change here. The 7 levels of
 * sun.dds are kRadianceLevels, the debug file pattern is that of DebugFaceName, the level table of
 * skybox.dds follows SkyboxLevels, the luminance weights are those of Luminance, and the native
 * drawing goes with kNativeQuarterTurns.
 */
#include "src/usage_text.h"

// The skybox.dds level table agrees with SkyboxLevels for mips of 7: a top edge of 6 runs 6, 3, 1
// and has 3 levels, 64 reaches 1 at its seventh, and 2048 would have 12 but is cut to 7. The
// sun.dds wording follows GenerateRadiance, which halves the source edge while the half is still
// at least envSize: from 2048, an envSize of 1024 is met exactly and that level is used
// unfiltered, while 1000 also stops at 1024 and is filtered to 1000 with power 10^6.
const char* UsageText() {
  // The text starts right after the opening parenthesis, so it has no blank first line, and its
  // final newline is the one before the closing parenthesis. Everything between is kept as typed:
  // a backslash is no escape, and indentation and line breaks are part of the output, which the
  // two unfolded drawings need to stay aligned. Quotes may stand in the text, but a closing
  // parenthesis directly followed by a quote would end the literal there.
  return R"(Usage: envcube [OPTION VALUE]... [--] IMAGE...
       envcube -h | --help | --version

Turns an HDR sky (Radiance RGBE .hdr images) into the DDS environment
textures of a real-time renderer: a BC6H sky box, two radiance cube maps
filtered with cosine-power lobes, and an estimate of the sun.

Options (each a word followed by its value, before the images):
  envSize N        edge of sun.dds and shadow.dds, 128..1024 (default 1024)
  skySize N        largest face edge of skybox.dds and face edge of a
                   resampled panorama, 1..2048 (default 2048)
  outDir DIR       where every output goes (default: the images' directory);
                   created with its missing parents
  debugFaces 0|1   0: no debug files and no debug directories (default 1)
  faceOrientation native|dds
                   how six face images are laid out (default native)
  --               ends the options: an image whose name starts with '-'
  -h, --help       this text
  --version        the version
A size outside its range is clamped, with a warning; a size that is not a
power of two is used as given, with a warning.

Input images (one directory; the images are read from there):
  one image        a lat-long (equirectangular) panorama, normally 2:1; an
                   image of other proportions is converted all the same, with
                   a warning
  six images       the cube's faces x_pos, x_neg, y_pos, y_neg, z_pos, z_neg:
                   square, all of one edge. When a name contains "x_pos",
                   each face takes the first name that contains its word
                   (case-sensitive); otherwise the command-line order is the
                   face order.

Outputs (into the output directory; an existing file is replaced):
  skybox.dds       BC6H cube map of the sky; its top level is the face edge,
                   at most skySize; levels halve (rounding down) to 1 x 1
                   but stop at 7 (a top edge of 1: 1 level, 2 or 3: 2,
                   4 to 7: 3, ..., 64 and up: 7)
  sun.dds          BC6H cube map of edge envSize with 7 levels (edges halve,
                   rounding down): level 0 is the sky itself at envSize
                   (filtered with power 10^6 when no level of the sky has
                   that edge), level i the sky filtered with cosine power
                   10^(6-i) (level 1: 10^5 ... level 6: 1)
  shadow.dds       as sun.dds, from the sky clamped to 0..5.0 per channel
  debug/sun/, debug/shadow/
                   each face level of sun.dds and shadow.dds as a 2D BC6H
                   DDS file, radiance_<face>_face_<n>_mm_<level>.dds (n the
                   face's number 0..5 in the order above, level 0..6)
  tmp_skybox.dds   the sky as a 32-bit float RGBA cube with up to 7 levels,
                   which exists only during a run
The BC6H files have the DX10 header, format BC6H_UF16 (unsigned: negative
values become 0).

Conventions:
  +Z is up. The panorama's top row is +Z and its bottom row -Z; its centre
  column looks along +X, column (w-1)/4 along +Y, column 3(w-1)/4 along -Y,
  its first and last columns along -X.
  Face x_pos looks along +X, x_neg along -X, y_pos along +Y, y_neg along
  -Y, z_pos along +Z (up), z_neg along -Z (down).

  faceOrientation native: each face as seen from the cube's centre, the side
  faces upright (+Z at their top). Unfolded, each picture upright:
                +-------+
                | z_pos |  its top edge meets x_neg
        +-------+-------+-------+-------+
        | y_pos | x_pos | y_neg | x_neg |
        +-------+-------+-------+-------+
                | z_neg |  its bottom edge meets x_neg
                +-------+

  faceOrientation dds: each face as a DDS (Direct3D) cube map stores it,
  the picture's top row being the stored row 0: the orientation of
  skybox.dds itself, so that the faces of one of its levels, saved as
  images, give that cube back. Unfolded, each picture's top row up:
                +-------+
                | y_pos |
        +-------+-------+-------+-------+
        | x_neg | z_pos | x_pos | z_neg |
        +-------+-------+-------+-------+
                | y_neg |
                +-------+
  In dds the top of x_pos, x_neg, z_pos and z_neg is +Y; the top of y_pos is
  -Z and of y_neg +Z.

Report (the last lines printed; directions in the +Z-up world):
  sun dir:          unit vector towards the sun: the centre of the
                    brightest texel of level 2 of tmp_skybox.dds (its last
                    level when it has fewer)
  sun color norm.:  that texel's colour divided by its luminance
                    0.299 R + 0.587 G + 0.144 B
  ref. brightness:  the luminance of the mean colour of face z_pos of the
                    last level (6) of sun.dds

Exit status: 0 done, 1 the run failed (the reason is on standard error),
2 a bad command line.
)";
}
