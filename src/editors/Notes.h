#pragma once

#include "platform/forms/Components.h"

#include <QString>
#include <QWidget>

class QFileDialog;
class QLabel;
class QStatusBar;
class QToolBar;
class TAction;
class TDBRichEdit;
class TRichEditActions;

class TNotesForm;
extern TNotesForm *NotesForm;

// The note page: the rich-text editor of the selected note item, bound to the
// Memo of the current Notes row, with its command bars, the caret's line and
// column, and commands that fill the note from a file or write it to one.
class TNotesForm : public QWidget {
    Q_OBJECT
public:
    explicit TNotesForm(QWidget *parent = nullptr);

    QWidget *MainDock;
    QToolBar *MainToolbar, *SecondToolbar;
    TDBRichEdit *DBRichViewEdit;
    QStatusBar *StatusBar;
    QLabel *LinePanel, *ColumnPanel;
    QFileDialog *OpenDialog, *SaveDialog;
    TAction *OpenAction, *SaveAction;
    TRichEditActions *RichViewActions;
    TAction *rvActionBackground;

    // The name Save proposes; the main window sets it from the note's title.
    QString FileName;

    // Replaces the note with the file's contents and posts it. A file that
    // cannot be read is reported and leaves the note as it was.
    bool OpenFile(const QString &path);
    // Writes the note by the name's extension (RTF for any unknown one); a
    // failure is reported as "Cannot save file!".
    bool SaveDocument(const QString &fileName);

    void OpenActionExecute();
    void SaveActionExecute();
    void rvActionBackgroundExecute();
    void DBRichViewEditCaretMove();
    void OpenDialogTypeChange(int filterIndex);
    void SaveDialogTypeChange(int filterIndex);

private:
    void CreateActions();
    void CreateDialogs();
    void TypeChange(QFileDialog *dialog, int filterIndex);

    TComponents Components;
    TWindowRegistration Registration{this, NotesForm};
};

// The file name Save writes for the name typed and the file type chosen
// (1 RTF, 2 text, 3 web page, 4 any file).
QString SaveFileName(const QString &name, int filterIndex);
// The typed name with the extension of a newly chosen file type; "Any file"
// leaves it ending in a bare dot.
QString TypeChangedName(const QString &name, int filterIndex);
