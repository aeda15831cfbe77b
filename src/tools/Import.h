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
    QPushButton *CancelButton;  // never enabled: an import runs to its end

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
