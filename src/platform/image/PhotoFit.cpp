#include "platform/image/PhotoFit.h"

QSize FitPhoto(QSize image, QSize box)
{
    if (image.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    // Each ratio is rounded to single precision; the sizes are then divided
    // in full precision and truncated. This is what makes 300 x 200 in a
    // 134 x 166 box come out 133 wide, not 134.
    const float ratioWidth = float(double(image.width()) / box.width());
    const float ratioHeight = float(double(image.height()) / box.height());
    const float scale = ratioWidth > ratioHeight ? ratioWidth : ratioHeight;
    return QSize(int(image.width() / double(scale)), int(image.height() / double(scale)));
}

QRect PlacePhoto(QSize image, QSize box, QSize panel)
{
    const QSize size = FitPhoto(image, box);
    return QRect(QPoint((panel.width() - size.width()) / 2, (panel.height() - size.height()) / 2), size);
}
