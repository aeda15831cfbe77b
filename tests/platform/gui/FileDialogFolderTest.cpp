// Where the program's file dialogs open.
#include "platform/forms/FileDialogFolder.h"
#include "platform/forms/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FileDialogFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Started = QDir::currentPath();
        QDir::setCurrent(QStringLiteral("/"));  // as when started from a desktop menu
    }
    void TearDown() override
    {
        SetModalScript({});
        QDir::setCurrent(Started);
    }

    // Runs a new dialog, noting where it opened and what name it proposed,
    // and answers it with chosen (empty: cancel).
    QString Run(QFileDialog::AcceptMode mode, const QString &proposed, const QString &chosen)
    {
        QFileDialog dialog;
        dialog.setAcceptMode(mode);
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        SetModalScript([&](QDialog *) {
            OpenedIn = dialog.directory().absolutePath();
            Proposed = dialog.selectedFiles().value(0);
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            dialog.selectFile(chosen);
            return int(QDialog::Accepted);
        });
        return ChosenFile(&dialog);
    }

    QString Started;
    QString OpenedIn;
    QString Proposed;
};

TEST_F(FileDialogFolderTest, DialogsOpenInTheLastFolderUsedElseTheHomeFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    QFile(file).open(QIODevice::WriteOnly);

    Run(QFileDialog::AcceptOpen, {}, {});
    EXPECT_EQ(OpenedIn, QDir::homePath());
    EXPECT_EQ(Run(QFileDialog::AcceptOpen, {}, file), file);

    // A save dialog opens there too, with the name its caller proposed.
    Run(QFileDialog::AcceptSave, QStringLiteral("report.txt"), {});
    EXPECT_EQ(QDir(OpenedIn), QDir(dir.path()));
    EXPECT_EQ(QFileInfo(Proposed).fileName(), QStringLiteral("report.txt"));
    EXPECT_EQ(QDir(LastFolder()), QDir(dir.path()));  // a cancel changes nothing

    // A folder that is gone gives the home folder again.
    dir.remove();
    Run(QFileDialog::AcceptOpen, {}, {});
    EXPECT_EQ(OpenedIn, QDir::homePath());
}

}  // namespace
