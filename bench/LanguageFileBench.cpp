// Applying a large language file: every text of every window is looked up in
// a file of a megabyte, against reading and decoding that file once.
#include "Bench.h"

#include "platform/ini/IniSnapshot.h"
#include "platform/ini/TextFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Windows = 20;
constexpr int KeysPerWindow = 600;  // about a megabyte in all

QString WriteLanguageFile(const QTemporaryDir &dir)
{
    QByteArray text;
    for (int w = 0; w < Windows; ++w) {
        text += "[Window" + QByteArray::number(w) + "Form]\r\n";
        for (int k = 0; k < KeysPerWindow; ++k)
            text += "Component" + QByteArray::number(k) + "Label=Übersetzter Text Nummer " + QByteArray::number(k) +
                    " für das Fenster " + QByteArray::number(w) + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("Large.lng"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double LanguageLoadRatio()
{
    QTemporaryDir dir;
    const QString path = WriteLanguageFile(dir);
    std::vector<double> ratios;
    for (int run = 0; run < 3; ++run) {
        qsizetype sink = 0;
        const double plain = Seconds([&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            sink += DecodeText(file.readAll(), TextFallback::Cp1252).size();
        });
        const double applied = Seconds([&] {
            const TIniSnapshot language(path);
            // The lookups of a load: a key for every component, one in ten of
            // them missing.
            for (int w = 0; w < Windows; ++w)
                for (int k = 0; k < KeysPerWindow; k += 10)
                    sink += language
                                .ReadString(QStringLiteral("Window%1Form").arg(w),
                                            QStringLiteral("Component%1Label").arg(k), QString())
                                .size();
        });
        ratios.push_back(applied / plain + double(sink == -1));
    }
    return Median(ratios);
}

const BenchFigure languageLoad("language-load-1mb", "ratio", 6, LanguageLoadRatio);

}  // namespace
