#include "editors/ContactsReport.h"

#include "editors/Photo.h"
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/forms/Dialogs.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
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
constexpr double MillimetresPerPixel = 25.4 / 96.0;  // the layout's pixels are screen pixels

QFont ReportFont(int points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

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
    report.Photo = HasPhoto(contacts) ? CurrentPhoto(contacts) : QImage();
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

TContactsReportForm::~TContactsReportForm()
{
    UnregisterTranslatableWindow(this);
}

QString TContactsReportForm::Caption(const QString &component) const
{
    return Captions.value(component);
}

void TContactsReportForm::Render(QPrinter &printer, const TContactReport &report) const
{
    QPainter painter(&printer);
    const double dotsPerMm = printer.resolution() / 25.4;
    const auto mm = [dotsPerMm](double value) { return int(std::lround(value * dotsPerMm)); };
    const auto text = [&](double left, double top, double width, const QString &value, const QFont &font) {
        painter.setFont(font);
        painter.drawText(QRect(mm(left), mm(top), mm(width), mm(30)), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         value);
    };
    painter.setPen(Qt::black);
    text(0, 0, BandWidth, report.Title, ReportFont(15, true));

    const double band = TitleBandHeight;
    const QSize photo = ReportPhotoSize(report.Photo.size());
    const QRect box(mm(PhotoLeft), mm(band + PhotoTop), mm(photo.width() * MillimetresPerPixel),
                    mm(photo.height() * MillimetresPerPixel));
    if (!report.Photo.isNull())
        painter.drawImage(box, report.Photo);
    painter.save();
    painter.setPen(QPen(Qt::black, mm(0.3)));
    painter.drawRect(box);
    painter.restore();

    for (const ReportRow &row : Rows) {
        const QString caption = Captions.value(QString::fromLatin1(row.Label));
        if (!row.Column) {
            text(0, band + row.Top, BandWidth, caption, ReportFont(11, true));
            painter.fillRect(
                QRect(mm(0), mm(band + row.Top + HeadingLineOffset), mm(HeadingLineLength), mm(HeadingLineHeight)),
                Qt::black);
            continue;
        }
        // Values beside the photo stop short of it.
        const double right =
            band + row.Top < band + PhotoTop + photo.height() * MillimetresPerPixel ? PhotoLeft - 1 : BandWidth;
        const QString column = QString::fromLatin1(row.Column);
        const QString value = column == u"Birthday" ? report.Birthday : report.Values.value(column);
        text(0, band + row.Top, ValueLeft, caption, ReportFont(9, false));
        text(ValueLeft, band + row.Top, right - ValueLeft, value, ReportFont(9, false));
    }
}

namespace {
void SetUpPage(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Contacts Report"));
}
}  // namespace

void TContactsReportForm::Preview(const TContactReport &report)
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPage(printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Contacts Report"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &report](QPrinter *target) { Render(*target, report); });
    ShowModal(&preview);
}

void TContactsReportForm::Print(const TContactReport &report)
{
    const QPrinterInfo destination = QPrinterInfo::defaultPrinter();
    if (destination.isNull()) {
        MessageDlg(QStringLiteral("No printer is set up. Install a printer, or use Preview Report to look at "
                                  "the report."),
                   QStringLiteral("Error"), TMsgDlgType::mtError, mbOK);
        return;
    }
    QPrinter printer(destination, QPrinter::HighResolution);
    SetUpPage(printer);
    Render(printer, report);
}
