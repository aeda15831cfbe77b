// The settings a start reads, 45 values from a heavy user's settings file
// (a long database list): the program's reads against one plain read and
// split of the same file.
#include "Bench.h"
#include "platform/ini/IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int ReadsPerStart = 45;
constexpr int ListedDatabases = 20000;

QString WriteSettings(const QTemporaryDir &dir)
{
    QByteArray text = "[General]\nLanguage=English\nAutosort=1\nMode=2\n[Options]\nXMinimize=0\n"
                      "RunMinimized=0\nShowTipsOnStartup=0\n[MainForm]\nLeft=10\nTop=10\nWidth=800\nHeight=600\n"
                      "[Databases]\nActiveDatabase=0\n";
    text += "DatabaseCount=" + QByteArray::number(ListedDatabases) + '\n';
    for (int i = 0; i < ListedDatabases; ++i)
        text += "Database" + QByteArray::number(i) + "=/home/ann/Documents/Archive/" + QByteArray::number(i) +
                "/contacts.mdb\n";
    const QString path = dir.filePath(QStringLiteral("Tandrel.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

double ProgramReadsNs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    TIniFile ini(path);
    qint64 sum = 0;
    for (int i = 0; i < ReadsPerStart; ++i)
        sum += ini.ReadString(QStringLiteral("Databases"), QStringLiteral("Database%1").arg(i * 400), QString()).size();
    const double elapsed = double(timer.nsecsElapsed());
    return sum > 0 ? elapsed : -1;
}

// The floor: the file read once, decoded and cut into lines.
double BaselineNs(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    qint64 lines = 0;
    if (file.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(file.readAll()).split(u'\n').size();
    const double elapsed = double(timer.nsecsElapsed());
    return lines > 0 ? elapsed : -1;
}

double SettingsReadsRatio()
{
    QTemporaryDir dir;
    const QString path = WriteSettings(dir);
    return PairedRatio([&] { return ProgramReadsNs(path); }, [&] { return BaselineNs(path); },
                       {.Runs = 15, .Warmups = 2});
}

const BenchFigure settingsReads("settings-reads", "ratio", 4, SettingsReadsRatio);

}  // namespace
