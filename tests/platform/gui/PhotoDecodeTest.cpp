#include "platform/image/ImageDecoder.h"
#include "platform/image/PhotoFit.h"
#include "support/Pictures.h"

#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <vector>

namespace {

const QString Fixtures = QStringLiteral(TANDREL_FIXTURES "/photos/");

QByteArray Fixture(const char *name)
{
    QFile file(Fixtures + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The same picture with other dimensions written into its frame header.
QByteArray WithHeaderSize(QByteArray jpeg, int width, int height)
{
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    EXPECT_GT(frame, 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

void ExpectColour(const QImage &image, QRgb expected, int tolerance = 6)
{
    const QRgb got = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(qRed(got), qRed(expected), tolerance);
    EXPECT_NEAR(qGreen(got), qGreen(expected), tolerance);
    EXPECT_NEAR(qBlue(got), qBlue(expected), tolerance);
}

// A figure of /proc/self/status, in bytes.
qint64 StatusBytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(strlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// How much memory work adds at its peak, or -1 where the peak cannot be reset.
template <class F> qint64 PeakMemoryOf(F work)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    reset.close();
    const qint64 before = StatusBytes("VmRSS:");
    work();
    return StatusBytes("VmHWM:") - before;
}

}  // namespace

TEST(PhotoDecode, FixturesDecodeByTheirStoredType)
{
    QString error;
    const QImage bitmap = DecodePhoto(Fixture("tiny.bmp"), QStringLiteral("bmp"), &error);
    ASSERT_FALSE(bitmap.isNull()) << error.toStdString();
    EXPECT_EQ(bitmap.size(), QSize(4, 3));
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap.pixel(3, 2), qRgb(0, 0, 255));

    QSize fullSize;
    const QImage jpeg = DecodePhoto(Fixture("tiny.jpg"), QStringLiteral("JPG"), &error, QSize(), &fullSize);
    ASSERT_FALSE(jpeg.isNull()) << error.toStdString();
    EXPECT_EQ(jpeg.size(), QSize(16, 12));
    EXPECT_EQ(fullSize, QSize(16, 12));
}

TEST(PhotoDecode, ColourSpacesOfJpegPictures)
{
    QString error;
    const QImage rgb = DecodeJpeg(EncodeJpeg(24, 16, JCS_RGB, {200, 40, 90}), &error);
    ASSERT_FALSE(rgb.isNull()) << error.toStdString();
    ExpectColour(rgb, qRgb(200, 40, 90));

    const QImage grey = DecodeJpeg(EncodeJpeg(24, 16, JCS_GRAYSCALE, {77}), &error);
    ASSERT_FALSE(grey.isNull()) << error.toStdString();
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    ExpectColour(grey, qRgb(77, 77, 77));

    // libjpeg marks CMYK output as Adobe's, whose inks are stored inverted:
    // no cyan, full magenta and yellow, no black is red.
    const QImage cmyk = DecodeJpeg(EncodeJpeg(24, 16, JCS_CMYK, {255, 0, 0, 255}), &error);
    ASSERT_FALSE(cmyk.isNull()) << error.toStdString();
    ExpectColour(cmyk, qRgb(255, 0, 0));
}

TEST(PhotoDecode, DamagedPicturesGiveAReasonAndNoImage)
{
    const QByteArray jpeg = Fixture("tiny.jpg");
    const struct {
        const char *Name;
        QByteArray Bytes;
        QString Type;
        const char *Reason;
    } cases[] = {
        {"truncated fixture", Fixture("truncated.jpg"), QStringLiteral("jpg"), "ends too early"},
        {"cut after the header", jpeg.left(jpeg.indexOf("\xFF\xDA") + 20), QStringLiteral("jpg"), "ends too early"},
        {"not a JPEG at all", QByteArray("plain text, not a picture"), QStringLiteral("jpeg"), "Cannot read the JPEG"},
        {"empty", QByteArray(), QStringLiteral("jpg"), "Cannot read the JPEG"},
        {"bitmap bytes under the JPEG type", Fixture("tiny.bmp"), QStringLiteral("jpg"), "Cannot read the JPEG"},
        {"JPEG bytes under the bitmap type", jpeg, QStringLiteral("bmp"), "Cannot read the BMP"},
        {"bitmap cut short", Fixture("tiny.bmp").left(20), QStringLiteral("bmp"), "Cannot read the BMP"},
        {"unknown bytes, unknown type", QByteArray("\x00\x01\x02\x03", 4), QString(), "not a JPEG, bitmap or GIF"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_TRUE(DecodePhoto(c.Bytes, c.Type, &error).isNull()) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String(c.Reason))) << c.Name << ": " << error.toStdString();
    }
    // No error text asked for: still no crash and no image.
    EXPECT_TRUE(DecodePhoto(Fixture("truncated.jpg"), QStringLiteral("jpg")).isNull());
}

TEST(PhotoDecode, AbsurdDimensionsAreRefusedFromTheHeader)
{
    const QByteArray jpeg = EncodeJpeg(16, 16, JCS_RGB, {1, 2, 3});
    for (const QSize size : {QSize(60000, 60000), QSize(12001, 10), QSize(11000, 11000)}) {
        QString error;
        QSize fullSize;
        EXPECT_TRUE(DecodeJpeg(WithHeaderSize(jpeg, size.width(), size.height()), &error, QSize(), &fullSize).isNull());
        EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
        EXPECT_FALSE(fullSize.isValid());
    }
    // A bitmap header asking for more than the limit is refused the same way.
    QByteArray bitmap = Fixture("tiny.bmp");
    const qint32 side = 13000;             // Qt itself would read this far
    memcpy(bitmap.data() + 18, &side, 4);  // little-endian width and height
    memcpy(bitmap.data() + 22, &side, 4);
    QString error;
    EXPECT_TRUE(DecodePhoto(bitmap, QStringLiteral("bmp"), &error).isNull());
    EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
}

// declares-12000x8333.jpg is a 16 x 16 progressive picture whose frame header
// was then given that size; many-scans.jpg splits a 64 x 64 grey picture into
// 137 scans by successive approximation. Both were made once with libjpeg.
TEST(PhotoDecode, HostilePicturesAreStoppedBeforeTheyCost)
{
    const QByteArray baseline = WithHeaderSize(EncodeJpeg(16, 16, JCS_RGB, {1, 2, 3}), 12000, 8333);
    const struct {
        const char *Name;
        QByteArray Bytes;
        QSize Target;
        const char *Reason;  // none: decoded at the size shown
        QSize Decoded;
    } cases[] = {
        {"progressive, shown small", Fixture("declares-12000x8333.jpg"), QSize(200, 150), "too large", QSize()},
        {"progressive, full size", Fixture("declares-12000x8333.jpg"), QSize(), "too large", QSize()},
        {"baseline, full size", baseline, QSize(), "too large", QSize()},
        {"baseline, shown small", baseline, QSize(200, 150), nullptr, QSize(1500, 1042)},
        {"too many scans", Fixture("many-scans.jpg"), QSize(64, 64), "Cannot read this photo", QSize()},
    };
    for (const auto &c : cases) {
        QString error;
        QImage image;
        const qint64 peak = PeakMemoryOf([&] { image = DecodeJpeg(c.Bytes, &error, c.Target); });
        if (peak >= 0) {
            EXPECT_LT(peak, 32 << 20) << c.Name;
        }
        if (c.Reason) {
            EXPECT_TRUE(image.isNull()) << c.Name;
            EXPECT_TRUE(error.contains(QLatin1String(c.Reason))) << c.Name << ": " << error.toStdString();
        } else {
            EXPECT_EQ(image.size(), c.Decoded) << c.Name;
        }
    }
    // Real progressive pictures, with their ten scans, still decode.
    QString error;
    const QImage progressive = DecodeJpeg(EncodeJpeg(64, 48, JCS_RGB, {200, 30, 30}, true), &error, QSize(64, 48));
    EXPECT_EQ(progressive.size(), QSize(64, 48)) << error.toStdString();
    ExpectColour(progressive, qRgb(200, 30, 30));
}

TEST(PhotoDecode, UnknownTypeIsTakenFromTheFirstBytes)
{
    // Qt can read GIF but not write it; a minimal 1 x 1 GIF by hand.
    const QByteArray gifBytes =
        QByteArray::fromHex("47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    for (const auto &[bytes, size] :
         {std::pair{Fixture("tiny.bmp"), QSize(4, 3)}, std::pair{Fixture("tiny.jpg"), QSize(16, 12)},
          std::pair{gifBytes, QSize(1, 1)}}) {
        QString error;
        EXPECT_EQ(DecodePhoto(bytes, QStringLiteral("3"), &error).size(), size) << error.toStdString();
        EXPECT_EQ(DecodePhoto(bytes, QString(), &error).size(), size) << error.toStdString();
    }
}

TEST(PhotoDecode, ScaledDecodingNeverGoesBelowTheShownSize)
{
    const QByteArray jpeg = EncodeJpeg(1600, 1200, JCS_RGB, {10, 200, 10});
    const struct {
        QSize Target;
        QSize Decoded;
    } cases[] = {
        {QSize(), QSize(1600, 1200)},            // no target: full size
        {QSize(134, 166), QSize(200, 150)},      // 1/8: still wider than the 134 it is shown at
        {QSize(500, 500), QSize(600, 450)},      // 3/8: 2/8 would be 400 wide, less than shown
        {QSize(1000, 1000), QSize(1000, 750)},   // 5/8, exactly the size shown
        {QSize(1001, 1000), QSize(1200, 900)},   // 6/8: 5/8 falls one pixel short
        {QSize(3000, 3000), QSize(1600, 1200)},  // enlarged when shown: never decoded smaller
    };
    for (const auto &c : cases) {
        QString error;
        QSize fullSize;
        const QImage image = DecodePhoto(jpeg, QStringLiteral("jpg"), &error, c.Target, &fullSize);
        EXPECT_EQ(image.size(), c.Decoded) << c.Target.width();
        EXPECT_EQ(fullSize, QSize(1600, 1200));
        ExpectColour(image, qRgb(10, 200, 10));
        const QSize shown = FitPhoto(fullSize, c.Target).boundedTo(fullSize);
        EXPECT_GE(image.width(), shown.width());
        EXPECT_GE(image.height(), shown.height());
    }
}

TEST(PhotoFit, SinglePrecisionRatiosAndCentring)
{
    const QSize box(134, 166), panel(138, 170);
    const struct {
        QSize Image;
        QRect Placed;
    } cases[] = {
        {QSize(300, 200), QRect(2, 40, 133, 89)},  // the single-precision ratio costs a pixel
        {QSize(400, 300), QRect(2, 35, 134, 100)},
        {QSize(50, 50), QRect(2, 18, 134, 134)},  // small photos are enlarged
        {QSize(268, 100), QRect(2, 60, 134, 50)},
        {QSize(67, 83), QRect(2, 2, 134, 166)},
        {QSize(100, 300), QRect(41, 2, 55, 165)},
        {QSize(134, 166), QRect(2, 2, 134, 166)},
        {QSize(0, 0), QRect(69, 85, 0, 0)},  // no picture: no size, no crash
        {QSize(0, 50), QRect(69, 85, 0, 0)},
        {QSize(50, 0), QRect(69, 85, 0, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FitPhoto(c.Image, box), c.Placed.size()) << c.Image.width() << "x" << c.Image.height();
        EXPECT_EQ(PlacePhoto(c.Image, box, panel), c.Placed) << c.Image.width() << "x" << c.Image.height();
    }
    EXPECT_EQ(FitPhoto(QSize(300, 200), QSize(0, 0)), QSize(0, 0));
}
