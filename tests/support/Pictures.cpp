#include "support/Pictures.h"

#include <QBuffer>
#include <QImage>

QByteArray JpegOfSize(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(30, 90, 160));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}
