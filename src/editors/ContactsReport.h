#pragma once

#include "platform/forms/Components.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

namespace db {
class DataSet;
}
class QPainter;
class QPrinter;

// What one contact's report shows: the title, the bound values by column,
// the birthday text and the photo.
struct TContactReport {
    QString Title;
    QString Birthday;                // empty without a birthday
    QImage Photo;                    // null without a photo; decoded for the report's box
    QSize PhotoSize;                 // the photo's own size, whatever scale was decoded
    QHash<QString, QString> Values;  // by column name
};

// The report of the contacts table's current row; the table is only read,
// never filtered or moved.
TContactReport ReadContactReport(db::DataSet &contacts, const QString &title);

// The photo box of the report: the photo scaled, up or down, to fit 200 x 250
// with its aspect kept, the ratios held in single precision; no photo fills
// the whole box.
QSize ReportPhotoSize(QSize photo);

// The one-page A4 report. Its captions are components, so language files
// translate them; the window itself is never shown.
class TContactsReportForm : public QWidget {
    Q_OBJECT
public:
    explicit TContactsReportForm(QWidget *parent = nullptr);

    // Draws the report on the printer's first page; false when the printer
    // took no page or failed the job.
    bool Render(QPrinter &printer, const TContactReport &report) const;
    // The caption of a label component (section headings and row labels).
    QString Caption(const QString &component) const;
    void SetCaption(const QString &component, const QString &caption);

    // Runs the card's current contact into the preview window or to the
    // default printer (a clear message when there is none).
    void Preview(const TContactReport &report);
    void Print(const TContactReport &report);
    // Prints on the given printer; a printer that refuses the job is shown.
    bool PrintTo(QPrinter &printer, const TContactReport &report);

private:
    QHash<QString, QString> Captions;
    TComponents Components;
    TWindowRegistration Registration{this};
};

extern TContactsReportForm *ContactsReportForm;
