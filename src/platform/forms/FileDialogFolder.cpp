/*
 * Remembers the folder of the last accepted file dialog choice and opens later file dialogs in it;
 * a dialog marked by KeepOwnFolder keeps the folder its caller set. The memory lasts for the
 * process and starts empty.
 */
#include "platform/forms/FileDialogFolder.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
constexpr const char *OwnFolder = "keepsOwnFolder";

QString &Remembered()
{
    static QString folder;
    return folder;
}
}  // namespace

QString LastFolder()
{
    const QString &folder = Remembered();
    // The home folder is used when nothing has been remembered yet or the remembered folder no
    // longer exists.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void StartInLastFolder(QDialog *dialog)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files || files->property(OwnFolder).toBool())
        return;
    // The name a caller proposed stays proposed in the new folder.
    const QStringList proposed = files->selectedFiles();
    // Only a file name carries over; a proposed "/tmp/report.txt" becomes "report.txt" in the last
    // folder, while a proposed directory carries nothing.
    const QString name =
        proposed.isEmpty() || QFileInfo(proposed.first()).isDir() ? QString() : QFileInfo(proposed.first()).fileName();
    files->setDirectory(LastFolder());
    if (!name.isEmpty())
        files->selectFile(name);
}

void KeepOwnFolder(QFileDialog *dialog)
{
    dialog->setProperty(OwnFolder, true);
}

void RememberFolder(QDialog *dialog, int result)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    if (!files || result != QDialog::Accepted || files->selectedFiles().isEmpty())
        return;
    const QFileInfo chosen(files->selectedFiles().constFirst());
    // A chosen folder is remembered as itself, a chosen file as the folder that holds it.
    Remembered() = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
}
