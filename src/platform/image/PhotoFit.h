#pragma once

#include <QRect>
#include <QSize>

// The size a photo is shown at in a box: scaled, up or down, until it fills
// the box in one direction with its aspect kept. The ratios are kept in single
// precision, as stored layouts were computed, so a 300 x 200 photo in a
// 134 x 166 box is 133 x 89. A photo or box without area gives an empty size.
QSize FitPhoto(QSize image, QSize box);

// The photo's bounds in a panel: fitted to box and centred in the panel.
QRect PlacePhoto(QSize image, QSize box, QSize panel);
