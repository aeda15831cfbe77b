#pragma once

#include <QByteArray>
#include <QSize>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

// The bytes of a JPEG file of that size, all one colour, as a photo file
// the user picks would hold.
QByteArray JpegOfSize(QSize size);

// A JPEG made by libjpeg's own compressor: width x height pixels, every one
// of them `pixel` (components as the colour space has them). Written a row at
// a time, so a picture larger than memory would hold decoded can be made.
QByteArray EncodeJpeg(int width, int height, J_COLOR_SPACE space, std::vector<JSAMPLE> pixel, bool progressive = false);
