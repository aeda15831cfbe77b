/*
 * Makes JPEG bytes in two ways. JpegOfSize fills a Qt image with one colour and saves it through
 * Qt's JPEG writer into a memory buffer. EncodeJpeg drives libjpeg directly into a memory
 * destination and hands the same single row to every scanline, so memory use stays one row wide.
 */
#include "support/Pictures.h"

#include <QBuffer>
#include <QImage>
#include <cstdlib>

QByteArray JpegOfSize(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(30, 90, 160));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

QByteArray EncodeJpeg(int width, int height, J_COLOR_SPACE space, std::vector<JSAMPLE> pixel, bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // The component count is the length of pixel, e.g. three values for JCS_RGB.
    info.input_components = int(pixel.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // width copies of pixel side by side, e.g. width 2 and {1,2,3} give {1,2,3,1,2,3}.
    std::vector<JSAMPLE> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), pixel.begin(), pixel.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    // jpeg_mem_dest allocates out with malloc, so it is freed once copied into the QByteArray.
    free(out);
    return bytes;
}
