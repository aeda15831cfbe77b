#include "platform/shell/Addresses.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool IsWebScheme(const QString &scheme)
{
    static const QStringList web{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp")};
    return web.contains(scheme.toLower());
}

// The text without a leading "scheme:" (any case), when it carries one.
QString WithoutScheme(const QString &text, const QString &scheme)
{
    const QString prefix = scheme + QLatin1Char(':');
    return text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()).trimmed() : text;
}

// scheme:text with the text taken literally, as its path; a "scheme:" the
// text already carries is not doubled.
QUrl LiteralAddress(const QString &scheme, const QString &text)
{
    const QString path = WithoutScheme(text.trimmed(), scheme);
    if (path.isEmpty())
        return {};
    QUrl url;
    url.setScheme(scheme);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

}  // namespace

namespace Shell {

QUrl WebAddress(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1Char('~')) ||
        address.startsWith(QLatin1Char('.')) || address.contains(QLatin1Char('\\')))
        return {};
    // "name:" at the start is a scheme unless a port number follows it
    // ("example.org:8080/path" is a host and its port).
    static const QRegularExpression schemeAtStart(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d+(/|$))"));
    QString written = address;
    const bool schemeGiven = schemeAtStart.match(address).hasMatch();
    if (!schemeGiven) {
        const bool ftpHost = address.startsWith(QStringLiteral("ftp."), Qt::CaseInsensitive);
        written.prepend(ftpHost ? QStringLiteral("ftp://") : QStringLiteral("http://"));
    }
    QUrl url(written, QUrl::TolerantMode);
    if (!url.isValid() || !IsWebScheme(url.scheme()) || url.host().isEmpty() ||
        !written.mid(url.scheme().size()).startsWith(QStringLiteral("://")))
        return {};
    // "https//example.com" is a mistyped scheme, not a host named "https".
    if (!schemeGiven && url.path().startsWith(QStringLiteral("//")))
        return {};
    return url;
}

QUrl DialAddress(const QString &number)
{
    return LiteralAddress(QStringLiteral("tel"), number);
}

QUrl MailAddress(const QString &address)
{
    return LiteralAddress(QStringLiteral("mailto"), address);
}

LinkRule RuleForLink(const QUrl &url)
{
    if (!url.isValid())
        return LinkRule::Refuse;
    if (IsWebScheme(url.scheme()))
        return url.host().isEmpty() ? LinkRule::Refuse : LinkRule::Follow;
    if (url.scheme().compare(QStringLiteral("mailto"), Qt::CaseInsensitive) == 0)
        return LinkRule::OpenOutside;
    return LinkRule::Refuse;
}

}  // namespace Shell
