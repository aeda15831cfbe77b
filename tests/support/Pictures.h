#pragma once

#include <QByteArray>
#include <QSize>

// The bytes of a JPEG file of that size, all one colour, as a photo file
// the user picks would hold.
QByteArray JpegOfSize(QSize size);
