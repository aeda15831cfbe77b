#include "platform/richtext/NoteFile.h"

#include "platform/core/ByteSizes.h"
#include "platform/core/OutsideFile.h"
#include "platform/ini/TextFile.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <vector>

namespace {

QString Extension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// A picture file beside a web page is read only when it is a regular file
// of a size a note can hold.
constexpr qint64 MaxPictureFileSize = qint64(64) << 20;  // 64 MB

// The local file a picture name of a page in folder points to; empty for a
// picture elsewhere (on the web) or one already carrying its data.
QString LocalPicturePath(const QString &name, const QString &folder)
{
    const QUrl url(name);
    if (name.isEmpty() || url.scheme() == QLatin1String("data"))
        return {};
    if (url.isLocalFile())
        return url.toLocalFile();
    if (!url.scheme().isEmpty() && url.scheme().size() > 1)  // one letter: a drive, not a scheme
        return {};
    const QString path = url.scheme().isEmpty() ? url.path(QUrl::FullyDecoded) : name;
    return QFileInfo(path).isAbsolute() ? path : QDir(folder).filePath(path);
}

// Pictures named by file go into the note with their data, so the note
// shows them wherever the program starts and after the files move.
void EmbedPictures(QTextDocument &document, const QString &folder)
{
    struct Picture {
        int Position, Length;
        QTextImageFormat Format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextImageFormat format = it.fragment().charFormat().toImageFormat(); format.isValid())
                pictures.push_back({it.fragment().position(), it.fragment().length(), format});
    QHash<QString, QString> embedded;  // name in the page -> data URL, empty when unreadable
    for (Picture &picture : pictures) {
        const QString name = picture.Format.name();
        if (!embedded.contains(name)) {
            QString dataUrl;
            const QFileInfo file(LocalPicturePath(name, folder));
            if (file.isFile() && file.size() <= MaxPictureFileSize) {
                const QImage image(file.filePath());
                if (!image.isNull())
                    dataUrl = PictureDataUrl(image);
                if (!dataUrl.isEmpty())
                    document.addResource(QTextDocument::ImageResource, QUrl(dataUrl), image);
            }
            embedded.insert(name, dataUrl);
        }
        const QString dataUrl = embedded.value(name);
        if (dataUrl.isEmpty())
            continue;
        picture.Format.setName(dataUrl);
        QTextCursor cursor(&document);
        cursor.setPosition(picture.Position);
        cursor.setPosition(picture.Position + picture.Length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.Format);
    }
}

// HTML with every picture written beside it as "<file name>N.png".
QByteArray HtmlWithPictureFiles(const QTextDocument &document, const QString &path, bool &ok)
{
    QTextDocument copy;
    copy.setHtml(document.toHtml());
    copy.setMetaInformation(QTextDocument::DocumentTitle, path);
    int number = 0;
    QHash<QString, QString> written;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (written.contains(name))
                continue;
            const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
            const QImage image = resource.value<QImage>();
            if (image.isNull())
                continue;
            const QString file = path + QString::number(++number) + QStringLiteral(".png");
            ok = ok && image.save(file, "PNG");
            written.insert(name, QFileInfo(file).fileName());
        }
    }
    QString html = copy.toHtml();
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        html.replace(QStringLiteral("src=\"") + it.key().toHtmlEscaped() + QLatin1Char('"'),
                     QStringLiteral("src=\"") + it.value().toHtmlEscaped() + QLatin1Char('"'));
    return html.toUtf8();
}

}  // namespace

QString PictureDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

bool LoadNoteFile(QTextDocument &document, const QString &path, QString &error)
{
    // Measured before a byte is read: a pipe or a huge file is refused at once.
    const OutsideFileRead file = ReadOutsideFileIfSafe(path, MaxNoteFileSize);
    switch (file.Status) {
    case OutsideFileStatus::Read:
        break;
    case OutsideFileStatus::Missing:
    case OutsideFileStatus::Unreadable:
        error = file.Error;
        return false;
    case OutsideFileStatus::NotRegular:
        error = QStringLiteral("it is not a regular file");
        return false;
    case OutsideFileStatus::TooLarge:
        error = QStringLiteral("it is larger than %1 MB").arg(MaxNoteFileSize / Megabyte);
        return false;
    }
    const QByteArray &bytes = file.Bytes;
    // What the file holds decides how it is read; its name only tells a web
    // page without a heading from text.
    const QString extension = Extension(path);
    const bool webPage = extension == QLatin1String("htm") || extension == QLatin1String("html");
    const QString folder = QFileInfo(path).absolutePath();
    document.setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    const bool read = RichText::LoadFile(document, bytes, webPage);
    if (read)
        EmbedPictures(document, folder);
    document.setBaseUrl(QUrl());
    if (!read)
        error = QStringLiteral("it is not a document");
    return read;
}

bool SaveNoteFile(const QTextDocument &shown, const QString &path)
{
    const std::unique_ptr<QTextDocument> joined = RichText::JoinedPieces(shown);
    const QTextDocument &document = joined ? *joined : shown;
    const QString extension = Extension(path);
    bool ok = true;
    QByteArray bytes;
    if (extension == QLatin1String("txt"))
        bytes = document.toPlainText().toUtf8();
    else if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        bytes = HtmlWithPictureFiles(document, path, ok);
    else
        bytes = Rtf::Write(document);
    QSaveFile file(path);
    return ok && file.open(QIODevice::WriteOnly) && WriteAndCommit(file, bytes);
}
