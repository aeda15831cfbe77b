#include "editors/ContactsReport.h"
#include "platform/core/DateTime.h"
#include "platform/db/Table.h"
#include "platform/forms/Dialogs.h"
#include "store/Datamodule.h"
#include "support/NewDatabase.h"
#include "support/RecordedDesktop.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ReportPhotoSizeTest, FitsTheBoxKeepingTheAspect)
{
    const std::pair<QSize, QSize> cases[] = {
        {{400, 500}, {200, 250}}, {{300, 200}, {200, 133}}, {{640, 480}, {199, 149}},
        {{133, 165}, {199, 248}}, {{}, {200, 250}},
    };
    for (const auto &[photo, box] : cases)
        EXPECT_EQ(ReportPhotoSize(photo), box) << photo.width() << "x" << photo.height();
}

namespace {

class ContactsReportTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Dir.filePath("report.mdb"), "report key");
        db::Table &contacts = Module.ContactsTable;
        contacts.Open();
        for (const char *first : {"Bob", "Ann"}) {
            contacts.Append();
            contacts.FieldByName("FirstName")->SetAsString(first);
            contacts.FieldByName("LastName")->SetAsString("Lee");
            contacts.FieldByName("PersonalCity")->SetAsString("Oakdale");
            contacts.FieldByName("BusinessFax")->SetAsString("555-0199");
            contacts.FieldByName("BirthdayFlag")->SetAsBoolean(true);
            contacts.FieldByName("Birthday")->SetAsDateTime(DateTime::FromDate(QDate(1980, 5, 17)));
            contacts.Post();
        }
    }

    QTemporaryDir Dir;
    TDM Module;
};

}  // namespace

// The report carries the current contact's texts, and the table is neither
// filtered nor moved by making it.
TEST_F(ContactsReportTest, PrintsTheCurrentContactAndLeavesTheTableAsItWas)
{
    db::Table &contacts = Module.ContactsTable;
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
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *expected : {"Ann Lee (home)", "General", "Personal", "Business", "First Name:", "Ann",
                                 "Oakdale", "555-0199", "Birthday:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("Bob"));
    EXPECT_TRUE(text.contains("1980"));
}

TEST_F(ContactsReportTest, PreviewShowsAndPrintingWithoutAPrinterSaysSo)
{
    TContactsReportForm form;
    bool previewShown = false;
    SetModalScript([&](QDialog *dialog) {
        previewShown = qobject_cast<QPrintPreviewDialog *>(dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    const TContactReport report = ReadContactReport(Module.ContactsTable, "Ann Lee");
    form.Preview(report);
    EXPECT_TRUE(previewShown);

    form.Print(report);  // the test machine has no printer
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.startsWith("No printer is set up."));
}
