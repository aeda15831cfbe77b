#include "platform/core/VersionInfo.h"

#include "VersionBlock.h"
#include "platform/core/Exception.h"

namespace {
// "4.1.0.4100" gives "4.1" and "4100": the first dot is kept, a "0" after
// the second dot is dropped, and everything after the third dot is the build.
void SplitFileVersion(const QString &fileVersion, QString &version, QString &build)
{
    int dots = 0;
    for (const QChar c : fileVersion) {
        if (c == u'.') {
            if (dots == 0)
                version += c;
            ++dots;
        } else if (dots >= 3) {
            build += c;
        } else if (!(dots == 2 && c == u'0')) {
            version += c;
        }
    }
}

// The major number less two, then the dot and the minor number's first digit.
QString DisplayedVersion(const QString &version)
{
    const QString first = version.left(1);
    if (first.isEmpty() || first[0] < u'0' || first[0] > u'9')
        throw Exception(QString("'%1' is not a valid integer value").arg(first));
    return QString::number(first[0].unicode() - u'0' - 2) + version.mid(1, 2);
}
}  // namespace

VersionInfo ReadVersionInfo(const QString &fileVersion, const QString &legalCopyright)
{
    VersionInfo info;
    SplitFileVersion(fileVersion, info.VersionText, info.BuildText);
    info.VersionText = DisplayedVersion(info.VersionText);
    info.LegalCopyright = legalCopyright;
    return info;
}

VersionInfo ProgramVersionInfo()
{
    return ReadVersionInfo(QStringLiteral(TANDREL_FILE_VERSION), QStringLiteral(TANDREL_LEGAL_COPYRIGHT));
}
