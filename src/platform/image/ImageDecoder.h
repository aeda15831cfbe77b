#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures larger than this are refused from their header, before any pixel
// memory is allocated: a few bytes of a crafted file could otherwise ask for
// gigabytes.
constexpr int MaxPictureSide = 12000;
constexpr qint64 MaxPicturePixels = 100'000'000;
// One decode may hold at most this much memory (the decoded image and, for a
// progressive picture, libjpeg's buffer of the whole picture's coefficients):
// a file of a few kilobytes may declare a picture that needs gigabytes.
constexpr qint64 MaxDecodeBytes = 192LL << 20;
// Every scan of a progressive picture passes over the whole picture again;
// real files have about ten, a crafted one thousands.
constexpr int MaxJpegScans = 50;

// Decodes a JPEG picture through libjpeg. A damaged, truncated or oversized
// picture gives a null image and, when error is set, the reason.
// target: the box the picture will be shown in, aspect kept. When it is valid
// and the picture is larger, the picture is decoded at the smallest of
// libjpeg's scales (1/8, 2/8, ... 7/8 of its size) that is not smaller than
// it will be shown.
// fullSize, when set, receives the picture's own size (for the photo fit,
// which works on that size whatever scale was decoded), or an invalid size
// when nothing was decoded.
QImage DecodeJpeg(const QByteArray &bytes, QString *error, QSize target = QSize(), QSize *fullSize = nullptr);

// Decodes a picture by its type: "jpg" or "jpeg" through libjpeg, "bmp" and
// "gif" through Qt's readers (any case). Any other type, the empty one
// included, is recognised by the picture's first bytes. Never throws.
QImage DecodePhoto(const QByteArray &bytes, const QString &type, QString *error = nullptr, QSize target = QSize(),
                   QSize *fullSize = nullptr);
