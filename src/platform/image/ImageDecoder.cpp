#include "platform/image/ImageDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <csetjmp>
#include <cstdio>

// jpeglib.h expects size_t and FILE to be declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool WithinLimits(qint64 width, qint64 height)
{
    return width <= MaxPictureSide && height <= MaxPictureSide && width * height <= MaxPicturePixels;
}

QString TooLargeText(qint64 width, qint64 height)
{
    return QStringLiteral("The picture is too large (%1 x %2 pixels).").arg(width).arg(height);
}

// The smallest libjpeg scale, in eighths (1 to 8), that still leaves the
// picture at least as large as it is shown when fitted into target.
int ScaleEighths(QSize full, QSize target)
{
    if (!target.isValid() || target.isEmpty())
        return 8;
    for (int eighths = 1; eighths < 8; ++eighths)
        if (eighths * qint64(full.width()) >= 8 * qint64(target.width()) ||
            eighths * qint64(full.height()) >= 8 * qint64(target.height()))
            return eighths;
    return 8;
}

// ---- libjpeg ----

// libjpeg reports a fatal error by calling error_exit, which must not
// return; the default one ends the process. Ours jumps back to the decoder.
struct JpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool Truncated;
    bool TooManyScans;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    manager->Base.format_message(info, manager->Message);
    std::longjmp(manager->Jump, 1);
}

// Warnings are not printed. A picture that ends early is decoded by libjpeg
// with grey filling the rest; we count it as damaged.
void JpegEmitMessage(j_common_ptr info, int level)
{
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    if (level < 0 && manager->Base.msg_code == JWRN_JPEG_EOF)
        manager->Truncated = true;
}

// Called by libjpeg as the scans come in: a picture with more scans than any
// real one is stopped before it costs more passes.
void JpegProgress(j_common_ptr info)
{
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= MaxJpegScans)
        return;
    auto *manager = reinterpret_cast<JpegErrorManager *>(info->err);
    manager->TooManyScans = true;
    std::longjmp(manager->Jump, 1);
}

struct JpegSession {
    jpeg_decompress_struct Info{};
    JpegErrorManager Errors;
    jpeg_progress_mgr Progress{};
    QImage Image;
    QSize FullSize;
    bool TooLarge = false;
};

void CmykRowToRgb(const JSAMPLE *in, uchar *out, JDIMENSION width, bool adobeInverted)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        // Adobe's writers store the inks inverted (255 = no ink).
        const int c = adobeInverted ? in[0] : 255 - in[0];
        const int m = adobeInverted ? in[1] : 255 - in[1];
        const int y = adobeInverted ? in[2] : 255 - in[2];
        const int k = adobeInverted ? in[3] : 255 - in[3];
        *out++ = uchar(c * k / 255);
        *out++ = uchar(m * k / 255);
        *out++ = uchar(y * k / 255);
    }
}

// Every libjpeg call happens here, after setjmp: a longjmp back skips no C++
// object, and everything the caller reads afterwards lives in the session.
bool RunJpegDecode(JpegSession &session, const QByteArray &bytes, QSize target)
{
    jpeg_decompress_struct &info = session.Info;
    if (setjmp(session.Errors.Jump))
        return false;
    jpeg_create_decompress(&info);
    info.progress = &session.Progress;  // creating the decompressor clears it
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);

    session.FullSize = QSize(int(info.image_width), int(info.image_height));
    if (!WithinLimits(info.image_width, info.image_height)) {
        session.TooLarge = true;
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    info.scale_num = unsigned(ScaleEighths(session.FullSize, target));
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    const qint64 imageBytes = qint64(info.output_width) * info.output_height * 3;
    if (imageBytes > MaxDecodeBytes) {
        session.TooLarge = true;
        return false;
    }
    // libjpeg's own buffers get what the image leaves of the limit: past it,
    // libjpeg asks for a backing store it does not have and fails.
    info.mem->max_memory_to_use = long(MaxDecodeBytes - imageBytes);
    jpeg_start_decompress(&info);

    const QImage::Format format =
        info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    session.Image = QImage(int(info.output_width), int(info.output_height), format);
    if (session.Image.isNull())
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    JSAMPARRAY cmykRow =
        cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
             : nullptr;
    while (info.output_scanline < info.output_height) {
        uchar *line = session.Image.scanLine(int(info.output_scanline));
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            CmykRowToRgb(cmykRow[0], line, info.output_width, info.saw_Adobe_marker);
        } else {
            JSAMPROW row = line;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_decompress(&info);
    return !session.Errors.Truncated;
}

// ---- Qt's readers ----

QImage DecodeWithQt(const QByteArray &bytes, const char *format, QString *error, QSize *fullSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid() && !WithinLimits(size.width(), size.height())) {
        SetError(error, TooLargeText(size.width(), size.height()));
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull())
        SetError(error, QStringLiteral("Cannot read the %1 picture: %2.")
                            .arg(QString::fromLatin1(format).toUpper(), reader.errorString()));
    else if (fullSize)
        *fullSize = image.size();
    return image;
}

// The type a picture's first bytes show.
QString SniffType(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return QString();
}

}  // namespace

QImage DecodeJpeg(const QByteArray &bytes, QString *error, QSize target, QSize *fullSize)
{
    JpegSession session;
    session.Info.err = jpeg_std_error(&session.Errors.Base);
    session.Errors.Base.error_exit = JpegErrorExit;
    session.Errors.Base.emit_message = JpegEmitMessage;
    session.Errors.Message[0] = '\0';
    session.Errors.Truncated = false;
    session.Errors.TooManyScans = false;
    session.Progress.progress_monitor = JpegProgress;

    const bool decoded = RunJpegDecode(session, bytes, target);
    jpeg_destroy_decompress(&session.Info);
    if (fullSize)
        *fullSize = decoded ? session.FullSize : QSize();
    if (decoded)
        return session.Image;
    if (session.TooLarge || session.Errors.Base.msg_code == JERR_NO_BACKING_STORE)
        SetError(error, TooLargeText(session.FullSize.width(), session.FullSize.height()));
    else if (session.Errors.TooManyScans)
        SetError(error, QStringLiteral("Cannot read this photo: it has more than %1 scans.").arg(MaxJpegScans));
    else if (session.Errors.Truncated)
        SetError(error, QStringLiteral("Cannot read the JPEG picture: the file ends too early."));
    else
        SetError(
            error,
            QStringLiteral("Cannot read the JPEG picture: %1.").arg(QString::fromLocal8Bit(session.Errors.Message)));
    return QImage();
}

QImage DecodePhoto(const QByteArray &bytes, const QString &type, QString *error, QSize target, QSize *fullSize)
{
    if (fullSize)
        *fullSize = QSize();
    QString kind = type.toLower();
    if (kind != QLatin1String("jpg") && kind != QLatin1String("jpeg") && kind != QLatin1String("bmp") &&
        kind != QLatin1String("gif"))
        kind = SniffType(bytes);
    if (kind == QLatin1String("jpg") || kind == QLatin1String("jpeg"))
        return DecodeJpeg(bytes, error, target, fullSize);
    if (kind.isEmpty()) {
        SetError(error, QStringLiteral("The file is not a JPEG, bitmap or GIF picture."));
        return QImage();
    }
    return DecodeWithQt(bytes, kind.toLatin1().constData(), error, fullSize);
}
