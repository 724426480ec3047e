// How many levels "skybox.dds" gets, worked out the way the texture library's
// mip generation does, so that the report can say it before the file exists.
#pragma once

// Faces of edge `faceEdge` shrunk to at most `size` on a side, halved down to
// 1 x 1 but into no more than `mips` levels.
int SkyboxLevels(int faceEdge, int size, int mips);
