#pragma once

#include "platform/forms/Components.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a note import: the importer sets the label, shows the
// window, reports how far it has read and closes it at the end.
class TImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportForm(QWidget *parent = nullptr);

    QLabel *ImportLabel;
    QProgressBar *ImportProgressBar;
    QPushButton *CancelButton;  // enabled only for work that may be stopped

    // The bar at the share of the file read, truncated to whole percents,
    // and the window drawn at once.
    void ShowPosition(qint64 position, qint64 size);

private:
    TComponents Components;
    TWindowRegistration Registration{this};
};

// The share of size that position is, in whole percents truncated toward
// zero; an empty file counts as read to its end.
int ProgressPercent(qint64 position, qint64 size);

extern TImportForm *ImportForm;

// The import window over work the user may stop: modal for the scope's
// life, its Cancel asks the work to stop (StopRequest), and a click on it is
// taken each time the work tells how far it is.
class StoppableProgressScope {
public:
    explicit StoppableProgressScope(const QString &label);
    ~StoppableProgressScope();
    StoppableProgressScope(const StoppableProgressScope &) = delete;
    StoppableProgressScope &operator=(const StoppableProgressScope &) = delete;

    void ShowProgress(qint64 done, qint64 total);
};
