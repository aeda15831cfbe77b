// Choosing a language whose file is a megabyte: the whole change the user
// waits for (every window's texts, the message texts, Qt's own texts and
// locale, the setting written), against the floor of the same change: the
// file read, decoded and cut into lines, the same number of texts
// set on plain labels, and the settings file written once.
#include "Bench.h"
#include "Program.h"
#include "app/MessageTexts.h"
#include "platform/forms/Components.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString LanguageName = QStringLiteral("German");
constexpr qsizetype FileBytes = 1024 * 1024;

// A key of a language file: its section and its name.
struct TextKey {
    QString Section;
    QString Name;
};

// The language file, with a text for the caption of every window there is
// and for nine components in ten (the tenth is missing, as in a file made
// for an older version), every message text, and the texts of windows this
// version lacks up to a megabyte. Answers the keys a change looks up that
// the file holds.
std::vector<TextKey> WriteLanguageFile(const QString &path)
{
    std::vector<TextKey> present;
    QByteArray text;
    auto add = [&](const QString &section, const QString &name, const QString &value) {
        text += (name + u'=' + value + QStringLiteral("\r\n")).toUtf8();
        present.push_back({section, name});
    };
    for (const TTranslatableWindow &window : TranslatableWindows()) {
        text += (u'[' + window.Name + QStringLiteral("]\r\n")).toUtf8();
        add(window.Name, window.Name, QStringLiteral("Fenster ") + window.Name);
        int number = 0;
        for (const TComponents::Entry &entry : window.Components->Entries())
            if (++number % 10 != 0)
                add(window.Name, entry.Name, QStringLiteral("Übersetzter Text für ") + entry.Name);
    }
    text += "[Strings]\r\n";
    for (const QString &key : TMessageTexts::TranslatedKeys())
        add(QStringLiteral("Strings"), key, QStringLiteral("Übersetzte Meldung ") + key);
    for (int window = 0; text.size() < FileBytes; ++window) {
        text += "[OlderWindow" + QByteArray::number(window) + "Form]\r\n";
        for (int k = 0; k < 600; ++k)
            text += "Component" + QByteArray::number(k) + "Label=Übersetzter Text Nummer " + QByteArray::number(k) +
                    " für das Fenster " + QByteArray::number(window) + "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw BenchFailure("cannot write the language file");
    return present;
}

// The floor: the file read, decoded and cut into lines, a text set on a
// plain label for each key the change finds, and the settings file written
// whole.
class PlainChange {
public:
    PlainChange(QString languagePath, QString settingsPath, size_t texts)
        : LanguagePath(std::move(languagePath)), SettingsPath(std::move(settingsPath))
    {
        for (size_t i = 0; i < texts; ++i)
            Labels.push_back(std::make_unique<QLabel>());
    }

    bool Apply()
    {
        QFile file(LanguagePath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromUtf8(file.readAll());
        const QList<QStringView> lines = QStringView(text).split(u'\n');
        // As many texts set as the change sets, each a line of the file.
        qsizetype set = 0;
        for (size_t i = 0; i < Labels.size(); ++i) {
            Labels[i]->setText(lines[qsizetype(i) % lines.size()].toString());
            set += !Labels[i]->text().isEmpty();
        }
        QFile settings(SettingsPath);
        QSaveFile written(SettingsPath + QStringLiteral(".plain"));
        return settings.open(QIODevice::ReadOnly) && written.open(QIODevice::WriteOnly) &&
               written.write(settings.readAll() + "Language=" + LanguageName.toUtf8() + '\n') > 0 && written.commit() &&
               set == qsizetype(Labels.size());
    }

private:
    QString LanguagePath;
    QString SettingsPath;
    std::vector<std::unique_ptr<QLabel>> Labels;
};

double LanguageLoadRatio()
{
    Program program;
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("Languages")));
    const QString path = folder.filePath(QStringLiteral("Languages/") + LanguageName + QStringLiteral(".lng"));
    const std::vector<TextKey> keys = WriteLanguageFile(path);
    program.Form->Session.Program.ExeDir = folder.path() + u'/';
    const QString settings = program.Home.filePath(QStringLiteral("data/Corvessa Software/Tandrel/Tandrel.ini"));
    PlainChange plain(path, settings, keys.size());
    const auto change = [&] {
        return TimedNs("language change", [&] {
            program.Form->LanguageMenuItemClick(LanguageName);
            return program.Form->Session.Settings.Language == LanguageName;
        });
    };
    return PairedRatio(change, [&] { return TimedNs("plain change", [&] { return plain.Apply(); }); },
                       {.Runs = 9, .Warmups = 2});
}

const BenchFigure languageLoad("language-load-1mb", "ratio", 6, LanguageLoadRatio);

}  // namespace
