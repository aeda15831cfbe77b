#include "editors/ContactsReport.h"

#include "app/MessageTexts.h"
#include "editors/Photo.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/forms/Dialogs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

TContactsReportForm *ContactsReportForm = nullptr;

namespace {

// One row of the detail band: its top in millimetres, the label component
// and its English caption, and the column printed beside it (none for a
// section heading, which gets a line under it).
struct ReportRow {
    double Top;
    const char *Label;
    const char *Caption;
    const char *Column;
};

// clang-format off
const ReportRow Rows[] = {
    {0.0, "GeneralQRLabel", "General", nullptr},
    {7.9, "FirstNameQRLabel", "First Name:", "FirstName"},
    {11.9, "MiddleNameQRLabel", "Middle Name:", "MiddleName"},
    {15.9, "LastNameQRLabel", "Last Name:", "LastName"},
    {19.8, "NicknameQRLabel", "Nickname:", "Nickname"},
    {26.5, "PersonalQRLabel", "Personal", nullptr},
    {34.4, "BirthdayQRLabel", "Birthday:", "Birthday"},
    {38.1, "PersonalAddressQRLabel", "Address:", "PersonalAddress"},
    {42.3, "PersonalCityQRLabel", "City:", "PersonalCity"},
    {46.3, "PersonalStateQRLabel", "State:", "PersonalState"},
    {50.3, "PersonalCountryQRLabel", "Country:", "PersonalCountry"},
    {54.2, "PersonalZIPQRLabel", "ZIP:", "PersonalZIP"},
    {58.2, "PersonalPhoneQRLabel", "Phone:", "PersonalPhone"},
    {62.2, "PersonalMobileQRLabel", "Mobile:", "PersonalMobile"},
    {66.1, "PersonalICQQRLabel", "ICQ:", "PersonalICQ"},
    {70.1, "PersonalEmailQRLabel", "E-mail:", "PersonalEmail"},
    {74.1, "PersonalWebQRLabel", "Web:", "PersonalWeb"},
    {80.7, "BusinessQRLabel", "Business", nullptr},
    {88.6, "CompanyQRLabel", "Company", "Company"},
    {92.6, "DepartmentQRLabel", "Department:", "Department"},
    {96.6, "PositionQRLabel", "Position:", "Position"},
    {100.5, "BusinessAddressQRLabel", "Address:", "BusinessAddress"},
    {104.5, "BusinessCityQRLabel", "City:", "BusinessCity"},
    {108.5, "BuisnessStateQRLabel", "State:", "BusinessState"},
    {112.4, "BusinessZIPQRLabel", "ZIP:", "BusinessZIP"},
    {116.4, "BusinessCountryQRLabel", "Country:", "BusinessCountry"},
    {120.4, "BusinessPhoneQRLabel", "Phone:", "BusinessPhone"},
    {124.4, "BusinessMobileQRLabel", "Mobile:", "BusinessMobile"},
    {128.3, "BusinessFaxQRLabel", "Fax:", "BusinessFax"},
    {132.3, "BusinessEmailQRLabel", "E-mail:", "BusinessEmail"},
    {136.3, "BusinessWebQRLabel", "Web:", "BusinessWeb"},
};
// clang-format on

constexpr double TitleBandHeight = 13.2;  // millimetres
constexpr double BandWidth = 190.0;
constexpr double ValueLeft = 23.8;
constexpr double HeadingLineOffset = 5.3, HeadingLineLength = 66.1, HeadingLineHeight = 1.1;
constexpr double PhotoLeft = 71.4, PhotoTop = 5.3;
constexpr QSize PhotoBoxPixels(200, 250);
constexpr double MillimetresPerInch = 25.4;
constexpr double MillimetresPerPixel = MillimetresPerInch / 96.0;  // the layout's pixels are screen pixels
constexpr double PhotoFrameWidth = 0.3;                            // millimetres
// Space between a label and its value, and between a value and the photo.
constexpr double LabelGap = 1.5, PhotoGap = 1.0;
// A translated label may widen its column this far, no further: the values
// beside the photo keep room.
constexpr double WidestLabelColumn = 45.0;
// The layout's rows are 4.5 mm boxes set about 4 mm apart: text that reaches
// this little into the next row's box is not yet an overlap.
constexpr double RowSlack = 0.3;
// A photo is printed at no more than this resolution: more adds size to the
// print job, not detail to the paper.
constexpr int PhotoDotsPerInch = 300;

QFont ReportFont(int points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The lines a text takes within a width: wrapped at word boundaries (or
// anywhere, for an address without spaces), at most maxLines of them, the
// last one elided with "…" when the text goes on.
QStringList FitLines(const QString &text, const QFont &font, QPaintDevice *device, qreal width, int maxLines)
{
    QString flowing = text;
    flowing.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    flowing.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowing, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0, end = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        lines << flowing.mid(lastStart, line.textLength());
    }
    layout.endLayout();
    if (end < flowing.size() && !lines.isEmpty()) {
        const QString rest = flowing.mid(lastStart).replace(QChar::LineSeparator, QLatin1Char(' '));
        lines.last() = QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, width);
    }
    for (QString &line : lines) {
        line.remove(QChar::LineSeparator);
        line = line.trimmed();
    }
    return lines;
}

// A text the report draws: its lines, in its box, in device units.
struct PlacedText {
    QRectF Box;
    QString Text;
    QFont Font;
};

// Everything the report draws, in the printer's units, rows moved down where
// a row above has grown.
struct ReportLayout {
    std::vector<PlacedText> Texts;
    std::vector<QRectF> Lines;
    QRectF Photo;
    qreal Bottom = 0;
};

}  // namespace

QSize ReportPhotoSize(QSize photo)
{
    if (photo.isEmpty())
        return PhotoBoxPixels;
    const float a = float(photo.width() * 0.005);
    const float b = float(photo.height() * 0.004);
    const float scale = a > b ? a : b;
    // The division is made in double precision, as the layout was computed.
    return QSize(int(std::trunc(photo.width() / double(scale))), int(std::trunc(photo.height() / double(scale))));
}

TContactReport ReadContactReport(db::DataSet &contacts, const QString &title)
{
    TContactReport report;
    report.Title = title;
    for (const ReportRow &row : Rows) {
        if (row.Column && qstrcmp(row.Column, "Birthday") != 0) {
            const QString column = QString::fromLatin1(row.Column);
            report.Values.insert(column, contacts.FieldByName(column)->AsString());
        }
    }
    if (contacts.FieldByName(QStringLiteral("BirthdayFlag"))->AsBoolean())
        report.Birthday = DateTime::ToDateTime(contacts.FieldByName(QStringLiteral("Birthday"))->AsDateTime())
                              .date()
                              .toString(FormatSettings().ShortDateFormat);
    // A photo that cannot be decoded prints as the empty box.
    // Decoded at the scale the printed box needs: a photo the card accepts
    // may be far larger than the decoder would hold at full size.
    const QSize printedBox(int(std::ceil(PhotoBoxPixels.width() * PhotoDotsPerInch / 96.0)),
                           int(std::ceil(PhotoBoxPixels.height() * PhotoDotsPerInch / 96.0)));
    report.Photo = CurrentPhoto(contacts, printedBox, &report.PhotoSize);
    return report;
}

TContactsReportForm::TContactsReportForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactsReportForm"));
    setWindowTitle(QStringLiteral("Contacts Report"));
    for (const ReportRow &row : Rows) {
        const QString name = QString::fromLatin1(row.Label);
        Captions.insert(name, QString::fromUtf8(row.Caption));
        Components.Register(name, QStringLiteral("TQRLabel"),
                            [this, name](const QString &text) { Captions.insert(name, text); });
    }
    RegisterTranslatableWindow(objectName(), this, &Components);
}

QString TContactsReportForm::Caption(const QString &component) const
{
    return Captions.value(component);
}

void TContactsReportForm::SetCaption(const QString &component, const QString &caption)
{
    Captions.insert(component, caption);
}

namespace {

// Lays the report out from the top of the page: the title, then the detail
// band's rows at their places, each row moved down as far as the rows above
// it have grown. Values wrap within their column, at most maxLines lines.
ReportLayout LayOutReport(QPainter &painter, const TContactReport &report, const QHash<QString, QString> &captions,
                          int maxLines)
{
    QPaintDevice *device = painter.device();
    const double dotsPerMm = device->logicalDpiY() / 25.4;
    const auto mm = [dotsPerMm](double value) { return value * dotsPerMm; };
    ReportLayout layout;
    const auto place = [&](qreal left, qreal top, qreal width, const QString &text, const QFont &font, int lines) {
        const QString fitted = FitLines(text, font, device, width, lines).join(QLatin1Char('\n'));
        painter.setFont(font);
        const QRectF box =
            painter.boundingRect(QRectF(left, top, width, mm(300)), Qt::AlignLeft | Qt::AlignTop, fitted);
        if (!fitted.isEmpty())
            layout.Texts.push_back({box, fitted, font});
        return fitted.isEmpty() ? top : box.bottom();
    };

    const qreal titleBottom = place(0, 0, mm(BandWidth), report.Title, ReportFont(15, true), 2);
    const qreal band = std::max(mm(TitleBandHeight), titleBottom + mm(1));

    // The label column fits the widest label of the language shown.
    const QFont rowFont = ReportFont(9, false);
    const QFontMetricsF rowMetrics(rowFont, device);
    qreal labelWidth = 0;
    for (const ReportRow &row : Rows)
        if (row.Column)
            labelWidth =
                std::max(labelWidth, rowMetrics.horizontalAdvance(captions.value(QString::fromLatin1(row.Label))));
    const qreal valueLeft = std::clamp(labelWidth + mm(LabelGap), mm(ValueLeft), mm(WidestLabelColumn));

    const QSize photo = ReportPhotoSize(report.PhotoSize.isValid() ? report.PhotoSize : report.Photo.size());
    layout.Photo = QRectF(mm(PhotoLeft), band + mm(PhotoTop), mm(photo.width() * MillimetresPerPixel),
                          mm(photo.height() * MillimetresPerPixel));

    qreal shift = 0, previousBottom = 0;
    for (const ReportRow &row : Rows) {
        const qreal top = std::max(band + mm(row.Top) + shift, previousBottom - mm(RowSlack));
        shift = top - band - mm(row.Top);
        const QString caption = captions.value(QString::fromLatin1(row.Label));
        if (!row.Column) {
            const qreal bottom = place(0, top, mm(BandWidth), caption, ReportFont(11, true), 1);
            const QRectF line(0, std::max(top + mm(HeadingLineOffset), bottom), mm(HeadingLineLength),
                              mm(HeadingLineHeight));
            layout.Lines.push_back(line);
            previousBottom = line.bottom() + mm(RowSlack);
            continue;
        }
        // Values beside the photo stop short of it.
        const qreal right = top < layout.Photo.bottom() ? layout.Photo.left() - mm(PhotoGap) : mm(BandWidth);
        const QString column = QString::fromLatin1(row.Column);
        const QString value = column == u"Birthday" ? report.Birthday : report.Values.value(column);
        const qreal labelBottom = place(0, top, valueLeft - mm(LabelGap), caption, rowFont, maxLines);
        const qreal valueBottom = place(valueLeft, top, right - valueLeft, value, rowFont, maxLines);
        previousBottom = std::max({labelBottom, valueBottom, top + rowMetrics.height()});
    }
    layout.Bottom = std::max(previousBottom, layout.Photo.bottom());
    return layout;
}

// The photo as the printer gets it: no more pixels than its box holds at the
// printer's resolution (at most PhotoDotsPerInch).
QImage PrintedPhoto(const QImage &photo, const QRectF &box, int printerDpi)
{
    const double dpi = std::min(printerDpi, PhotoDotsPerInch);
    const QSize pixels(std::max(1, int(std::ceil(box.width() * dpi / printerDpi))),
                       std::max(1, int(std::ceil(box.height() * dpi / printerDpi))));
    if (photo.width() <= pixels.width() && photo.height() <= pixels.height())
        return photo;
    return photo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

bool TContactsReportForm::Render(QPrinter &printer, const TContactReport &report) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Long values take more lines while the page has room; when it has not,
    // they keep fewer and end in "…".
    ReportLayout layout;
    for (int maxLines = 4; maxLines >= 1; --maxLines) {
        layout = LayOutReport(painter, report, Captions, maxLines);
        if (layout.Bottom <= printer.height())
            break;
    }
    painter.setPen(Qt::black);
    for (const PlacedText &text : layout.Texts) {
        painter.setFont(text.Font);
        painter.drawText(text.Box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text.Text);
    }
    for (const QRectF &line : layout.Lines)
        painter.fillRect(line, Qt::black);
    if (!report.Photo.isNull())
        painter.drawImage(layout.Photo, PrintedPhoto(report.Photo, layout.Photo, printer.resolution()));
    painter.save();
    painter.setPen(QPen(Qt::black, printer.resolution() * PhotoFrameWidth / MillimetresPerInch));
    painter.drawRect(layout.Photo);
    painter.restore();
    return painter.end() && printer.printerState() != QPrinter::Error;
}

namespace {
void SetUpPage(QPrinter &printer, const QString &title)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(title);
}

void ShowPrintFailure()
{
    MessageDlg(MessageString(&TMessageTexts::PrintFailedString), MessageString(&TMessageTexts::ErrorString),
               TMsgDlgType::mtError, mbOK);
}
}  // namespace

void TContactsReportForm::Preview(const TContactReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer, windowTitle());
    QPrintPreviewDialog preview(&printer, this);
    // The caption the language files give the report.
    preview.setWindowTitle(windowTitle());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &report](QPrinter *target) { Render(*target, report); });
    ShowModal(&preview);
}

void TContactsReportForm::Print(const TContactReport &report)
{
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    if (destination.isNull()) {
        MessageDlg(MessageString(&TMessageTexts::NoPrinterString), MessageString(&TMessageTexts::ErrorString),
                   TMsgDlgType::mtError, mbOK);
        return;
    }
    // A stopped queue would take the job and never print it.
    if (destination.state() == QPrinter::Error) {
        ShowPrintFailure();
        return;
    }
    QPrinter printer(destination, QPrinter::HighResolution);
    PrintTo(printer, report);
}

bool TContactsReportForm::PrintTo(QPrinter &printer, const TContactReport &report)
{
    SetUpPage(printer, windowTitle());
    if (Render(printer, report))
        return true;
    ShowPrintFailure();
    return false;
}
