/*
 * Keeps the settings file's list of database files and turns file facts into what the database
 * manager shows. The whole list is written in one save, a file chosen in a dialog becomes the name
 * that is stored, and a file's length becomes the text of the size column.
 */
#include "store/DatabaseList.h"

#include "platform/core/ByteSizes.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("Databases");
}

void WriteDatabaseList(TIniFile &ini, const QStringList &paths, int activeIndex)
{
    // One save: a list cut short between keys would lose or misnumber files.
    QList<std::pair<QString, QString>> values{{QStringLiteral("ActiveDatabase"), QString::number(activeIndex)},
                                              {QStringLiteral("DatabaseCount"), QString::number(paths.size())}};
    for (int i = 0; i < paths.size(); ++i)
        values.append({QStringLiteral("Database%1").arg(i), paths[i]});
    ini.WriteStrings(Section, values);
}

QString StoredDatabaseName(const QString &settingsDir, const QString &chosen)
{
    const qsizetype slash = chosen.lastIndexOf(u'/');
    // left(slash + 1) keeps the folder with its trailing slash, so settingsDir must end in '/' to
    // match; a name with no slash gives slash -1 and left(0) empty.
    QString name = chosen.left(slash + 1) == settingsDir ? chosen.mid(slash + 1) : chosen;
    // Only the last path part's suffix is tested, so a dot in a folder name does not count as an
    // extension.
    if (QFileInfo(name.mid(name.lastIndexOf(u'/') + 1)).suffix().isEmpty())
        name += QStringLiteral(".mdb");
    return name;
}

QString DatabaseSizeText(qint64 length, QChar decimalSeparator)
{
    if (length >= Megabyte)
        return QString::number(double(length) / Megabyte, 'f', 1).replace(u'.', decimalSeparator) +
               QStringLiteral(" Mb");
    return QString::number(length / Kilobyte) + QStringLiteral(" Kb");
}

qint64 DatabaseFileLength(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.size() : -1;
}
