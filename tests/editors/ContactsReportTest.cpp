/*
 * Tests for the contacts report: ReportPhotoSize fitting a photo to its box, ReadContactReport
 * taking the current contact without filtering or moving the table, and TContactsReportForm
 * rendering, previewing and printing it. Each fixture test builds a fresh database in a temporary
 * folder holding two contacts. Rendered PDFs are read back through the external pdftotext and
 * pdfimages tools, so both must be runnable. Modal dialogs are answered through the inherited
 * SetModalScript hook, and shown messages are checked in Messages.
 */
#include "editors/ContactsReport.h"
#include "editors/Photo.h"
#include "platform/core/DateTime.h"
#include "platform/db/Table.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "store/Datamodule.h"
#include "support/NewDatabase.h"
#include "support/Pictures.h"
#include "support/RecordedDesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

TEST(ReportPhotoSizeTest, FitsTheBoxKeepingTheAspect)
{
    // Pairs of photo size and expected box size: 400x500 halves exactly to 200x250, a smaller
    // photo is enlarged (133x165 to 199x248), and an empty size yields the whole 200x250 box.
    const std::pair<QSize, QSize> cases[] = {
        {{400, 500}, {200, 250}}, {{300, 200}, {200, 133}}, {{640, 480}, {199, 149}},
        {{133, 165}, {199, 248}}, {{}, {200, 250}},
    };
    // The photo's size is streamed on failure so the failing case can be identified.
    for (const auto &[photo, box] : cases)
        EXPECT_EQ(ReportPhotoSize(photo), box) << photo.width() << "x" << photo.height();
}

namespace {

class ContactsReportTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        // Each test gets its own database file inside Dir, so tests never share records.
        OpenNewDatabase(Module, Dir.filePath("report.mdb"), "report key");
        db::Table &contacts = Module.ContactsTable;
        contacts.Open();
        // Ann is posted after Bob and stays the current record, which is why the report tests
        // expect Ann and never Bob.
        for (const char *first : {"Bob", "Ann"}) {
            contacts.Append();
            contacts.FieldByName("FirstName")->SetAsString(first);
            contacts.FieldByName("LastName")->SetAsString("Lee");
            // One value is set per report section (personal city, business fax, birthday), so each
            // section has something to print.
            contacts.FieldByName("PersonalCity")->SetAsString("Oakdale");
            contacts.FieldByName("BusinessFax")->SetAsString("555-0199");
            contacts.FieldByName("BirthdayFlag")->SetAsBoolean(true);
            contacts.FieldByName("Birthday")->SetAsDateTime(DateTime::FromDate(QDate(1980, 5, 17)));
            contacts.Post();
        }
    }

    // Dir is declared before Module, so Module is destroyed first and closes the database before
    // the temporary folder is removed.
    QTemporaryDir Dir;
    TDM Module;
};

}  // namespace

// The report carries the current contact's texts, and the table is neither
// filtered nor moved by making it.
TEST_F(ContactsReportTest, PrintsTheCurrentContactAndLeavesTheTableAsItWas)
{
    db::Table &contacts = Module.ContactsTable;
    // The current record's ID is taken first, so the check after reading can show the cursor did
    // not move.
    const int32_t current = contacts.FieldByName("ID")->AsInteger();
    const TContactReport report = ReadContactReport(contacts, "Ann Lee (home)");
    EXPECT_FALSE(contacts.Filtered());
    EXPECT_EQ(contacts.FieldByName("ID")->AsInteger(), current);

    TContactsReportForm form;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = Dir.filePath("report.pdf");
    printer.setOutputFileName(pdf);
    form.Render(printer, report);

    QProcess pdftotext;
    // "-layout" keeps the page's reading order, and "-" sends the text to standard output.
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    // waitForFinished also returns false when the process cannot start, so a missing pdftotext
    // fails here rather than later.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *expected : {"Ann Lee (home)", "General", "Personal", "Business", "First Name:", "Ann", "Oakdale",
                                 "555-0199", "Birthday:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Bob is the other record; his name appearing would mean the report read more than the current
    // contact.
    EXPECT_FALSE(text.contains("Bob"));
    // Only the year is checked, so the test holds whatever date format the report prints.
    EXPECT_TRUE(text.contains("1980"));
}

TEST_F(ContactsReportTest, PreviewShowsAndPrintingWithoutAPrinterSaysSo)
{
    TContactsReportForm form;
    bool previewShown = false;
    // The script stands in for the user: it records whether the dialog shown is a print preview
    // and accepts it.
    SetModalScript([&](QDialog *dialog) {
        previewShown = qobject_cast<QPrintPreviewDialog *>(dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    const TContactReport report = ReadContactReport(Module.ContactsTable, "Ann Lee");
    form.Preview(report);
    EXPECT_TRUE(previewShown);

    form.Print(report);  // the test machine has no printer
    // Exactly one message is expected, so a second warning from the same call also fails.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.startsWith("No printer is set up."));
}

namespace {

// A word pdftotext found on the page, in points from the page's top left.
struct PdfWord {
    QRectF Box;
    QString Text;
};

// Runs pdftotext with "-bbox", whose output marks each word with its box, and parses those marks
// into PdfWord values.
std::vector<PdfWord> WordsOf(const QString &pdf)
{
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-bbox", pdf, "-"});
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Built once; the word text is taken raw, so entities such as "&amp;" stay escaped until the
    // caller undoes them.
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const auto found = match.next();
        const QPointF topLeft(found.captured(1).toDouble(), found.captured(2).toDouble());
        const QPointF bottomRight(found.captured(3).toDouble(), found.captured(4).toDouble());
        words.push_back({QRectF(topLeft, bottomRight), found.captured(5)});
    }
    return words;
}

// 72 points per inch divided by 25.4 mm per inch, about 2.835 points per millimetre.
constexpr double PointsPerMm = 72 / 25.4;

// The captions a language file gives the report; English is the report's own.
void LoadCaptions(TContactsReportForm &form, const QString &languageFile)
{
    const TIniFile file(languageFile);
    const QString section = QStringLiteral("ContactsReportForm");
    // Every key of the section except one named like the section itself is passed to SetCaption as
    // a component name with its text.
    for (const QString &component : file.ReadSection(section))
        if (component != section)
            form.SetCaption(component, file.ReadString(section, component, QString()));
}

class ContactsReportLayoutTest : public ContactsReportTest {
protected:
    // PrintTo must report success; the PDF goes into the fixture's temporary folder, and reusing a
    // name overwrites the earlier file.
    QString RenderToPdf(TContactsReportForm &form, const TContactReport &report, const QString &name)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = Dir.filePath(name);
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(form.PrintTo(printer, report));
        return pdf;
    }
};

}  // namespace

// Every field filled with long values, some without a space to break at, in
// every language the program ships: no two words print over each other, no
// word runs into the photo, and what is wrapped keeps every character.
TEST_F(ContactsReportLayoutTest, LongValuesNeverOverprintInAnyShippedLanguage)
{
    db::Table &contacts = Module.ContactsTable;
    // Edits the current record, Ann, so the report below reads these values.
    contacts.Edit();
    const QString address = QStringLiteral("Hauptstraße 123, Hinterhaus, 3. Etage links, App 7");  // 50 characters
    const QString email = QStringLiteral("maximilian.mustermann.longname@subdomain.example-company.org");
    for (const char *column : {"FirstName", "MiddleName", "LastName", "Nickname", "Company", "Department", "Position",
                               "PersonalCity", "BusinessCity", "PersonalState", "BusinessState"})
        contacts.FieldByName(column)->SetAsString(QStringLiteral("Константин-Александр Ёлкин-Щербаков Ω"));
    for (const char *column : {"PersonalAddress", "BusinessAddress", "PersonalCountry", "BusinessCountry"})
        contacts.FieldByName(column)->SetAsString(address);
    for (const char *column : {"PersonalEmail", "BusinessEmail", "PersonalWeb", "BusinessWeb", "PersonalICQ"})
        contacts.FieldByName(column)->SetAsString(email);
    for (const char *column : {"PersonalZIP", "BusinessZIP", "PersonalPhone", "PersonalMobile", "BusinessPhone",
                               "BusinessMobile", "BusinessFax"})
        contacts.FieldByName(column)->SetAsString(QStringLiteral("+49 (0) 30 1234567-890 ext. 4711"));
    contacts.FieldByName("PhotoType")->SetAsInteger(ptJpeg);
    // A 400x500 JPEG gives the report a photo, so the photo box is occupied.
    contacts.FieldByName("Photo")->SetAsBytes(EncodeJpeg(400, 500, JCS_RGB, {30, 90, 160}));
    contacts.Post();

    // The empty entry means no language file is loaded.
    QStringList languages{QString()};  // the report's own English
    const QDir shipped(QStringLiteral(TANDREL_DATA_DIR "/Languages"));
    for (const QFileInfo &file : shipped.entryInfoList({"*.lng"}, QDir::Files))
        languages << file.absoluteFilePath();
    // At least two shipped files besides English are required, so a wrong data folder fails at
    // once.
    ASSERT_GE(languages.size(), 3) << "no shipped language files in " << shipped.path().toStdString();

    const QString longTitle = QStringLiteral("Prof. Dr. Maximilian Alexander Konstantin Freiherr von und zu "
                                             "Mustermann-Schwarzenberg-Hohenlohe (Константин Ёлкин)");
    // The photo box, from the page's fixed places: 10 mm margin, the title
    // band, the box's own place in the detail band.
    const QRectF photoBox(QPointF((10 + 71.4) * PointsPerMm, (10 + 13.2 + 5.3) * PointsPerMm),
                          QSizeF(52.9 * PointsPerMm, 66.1 * PointsPerMm));
    for (const QString &language : languages) {
        for (const QString &title : {QStringLiteral("Ann Lee"), longTitle}) {
            SCOPED_TRACE((QFileInfo(language).baseName() + " / " + title).toStdString());
            TContactsReportForm form;
            if (!language.isEmpty())
                LoadCaptions(form, language);
            const TContactReport report = ReadContactReport(contacts, title);
            ASSERT_FALSE(report.Photo.isNull());
            const std::vector<PdfWord> words = WordsOf(RenderToPdf(form, report, "layout.pdf"));
            // Over 60 words guards against an empty or broken extraction passing the overlap
            // checks trivially.
            ASSERT_GT(words.size(), 60u);

            // Every pair of words is compared; an overlap counts only when it exceeds 0.5 points
            // across and 1.5 points down, so boxes that merely touch or round into each other
            // pass.
            for (size_t i = 0; i < words.size(); ++i)
                for (size_t j = i + 1; j < words.size(); ++j) {
                    const QRectF both = words[i].Box.intersected(words[j].Box);
                    EXPECT_FALSE(both.width() > 0.5 && both.height() > 1.5)
                        << words[i].Text.toStdString() << " overprints " << words[j].Text.toStdString();
                }
            // Running into the photo is checked only with the short title, against the box
            // computed above.
            if (title == u"Ann Lee") {
                for (const PdfWord &word : words)
                    EXPECT_FALSE(word.Box.intersects(photoBox)) << word.Text.toStdString() << " runs into the photo";
            }

            QString page;
            // Words are joined without spaces, so pieces of a wrapped value rejoin into the
            // original text.
            for (const PdfWord &word : words)
                page += word.Text;
            page.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            EXPECT_TRUE(page.contains(email)) << "an e-mail beside the photo lost characters";
            // The address is compared with its spaces removed to match the joined words; an
            // ellipsis (U+2026) is accepted in its place.
            EXPECT_TRUE(page.contains(QString(address).remove(' ')) || page.contains(QChar(0x2026)));
        }
    }
}

// A photo above what the decoder holds at full size still prints, decoded
// and embedded at the size its box needs.
TEST_F(ContactsReportLayoutTest, APhotoAboveTheDecodersCapPrintsSmall)
{
    // 9000 x 8000 is 72,000,000 pixels.
    const QSize huge(9000, 8000);  // 72 megapixels
    db::Table &contacts = Module.ContactsTable;
    contacts.Edit();
    contacts.FieldByName("PhotoType")->SetAsInteger(ptJpeg);
    contacts.FieldByName("Photo")->SetAsBytes(EncodeJpeg(huge.width(), huge.height(), JCS_RGB, {30, 90, 160}));
    contacts.Post();

    const TContactReport report = ReadContactReport(contacts, "Ann Lee");
    ASSERT_FALSE(report.Photo.isNull()) << "the photo printed as an empty frame";
    // PhotoSize keeps the stored photo's full dimensions while Photo holds the smaller decoded
    // image, here at most 1250 pixels wide.
    EXPECT_EQ(report.PhotoSize, huge);
    EXPECT_LE(report.Photo.width(), 2 * 625);

    TContactsReportForm form;
    const QString pdf = RenderToPdf(form, report, "photo.pdf");
    QProcess pdfimages;
    // "-list" prints two header lines, then one line per embedded image.
    pdfimages.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(pdfimages.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(pdfimages.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();  // the header and one picture
    // Index 3 is the image's width in pixels and index 4 its height.
    const QStringList fields = lines[2].simplified().split(' ');
    ASSERT_GT(fields.size(), 4);
    // The box is 52.9 x 47 mm: at most 300 dots an inch.
    EXPECT_GT(fields[3].toInt(), 100);
    // 52.9 mm at 300 dpi is 52.9 / 25.4 * 300, about 625 pixels, so 626 leaves room for rounding.
    EXPECT_LE(fields[3].toInt(), 626);
    EXPECT_LE(fields[4].toInt(), 626);
    // The whole PDF must stay under 1 MiB (1,048,576 bytes).
    EXPECT_LT(QFileInfo(pdf).size(), 1 << 20);
}

// A printer that takes no job says so; the preview carries the report's
// translated caption.
TEST_F(ContactsReportLayoutTest, APrinterFailureIsShownAndThePreviewIsTitledInTheLanguage)
{
    TContactsReportForm form;
    const TContactReport report = ReadContactReport(Module.ContactsTable, "Ann Lee");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the PDF cannot be written and PrintTo must return false.
    printer.setOutputFileName(Dir.filePath("no such folder/report.pdf"));
    EXPECT_FALSE(form.PrintTo(printer, report));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "The printer did not accept the report.");
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);

    form.setWindowTitle("Kontaktbericht");  // as a language file sets it
    QString previewTitle;
    // The script only records the title the preview dialog carries and closes it with Rejected.
    SetModalScript([&](QDialog *dialog) {
        previewTitle = dialog->windowTitle();
        return int(QDialog::Rejected);
    });
    form.Preview(report);
    // The preview dialog takes its title from the form's window title.
    EXPECT_EQ(previewTitle, "Kontaktbericht");
}
