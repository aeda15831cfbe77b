// The contact card in the main window, as a user meets it on a desktop.
#include "desktop/DesktopFixture.h"

#include <QTreeWidgetItemIterator>

namespace {

class CardDesktopTest : public DesktopTest {};

const Person Ann{"Ann May Lee",
                 {{"FirstName", "Ann"},
                  {"MiddleName", "May"},
                  {"LastName", "Lee"},
                  {"Nickname", "Annie"},
                  {"Saluation", 3},
                  {"BirthdayFlag", 1},
                  {"Birthday", 29360.0},
                  {"PersonalPhone", "+49 30 1234567"},
                  {"PersonalMobile", "+49 171 5550123"},
                  {"PersonalEmail", "ann.lee@example.org"},
                  {"PersonalWeb", "www.example.org/ann"},
                  {"PersonalAddress", "Hauptstraße 5\nHinterhaus, 2. OG"},
                  {"PersonalCity", "Berlin"},
                  {"PersonalState", "Berlin"},
                  {"PersonalZIP", "10115"},
                  {"PersonalCountry", "Germany"},
                  {"PersonalICQ", "123456789"},
                  {"Family", "Married, two children"},
                  {"Spouse", "Tom Lee"},
                  {"Children", "Mia, Ben"},
                  {"Personal01Type", 7},
                  {"Personal01", "+49 30 7654321"},
                  {"Personal02Type", 14},
                  {"Personal02", "ann@msn.example"},
                  {"PersonalMemo", "Met at the 2019 fair."},
                  {"BusinessAddress", "Industriestraße 12"},
                  {"BusinessCity", "Potsdam"},
                  {"BusinessState", "Brandenburg"},
                  {"BusinessZIP", "14467"},
                  {"BusinessCountry", "Germany"},
                  {"BusinessPhone", "+49 331 998877"},
                  {"BusinessMobile", "+49 160 1112223"},
                  {"BusinessFax", "+49 331 998878"},
                  {"BusinessEmail", "a.lee@firm.example"},
                  {"BusinessWeb", "https://firm.example"},
                  {"Company", "Firm GmbH"},
                  {"Department", "Sales"},
                  {"Position", "Head of Sales"},
                  {"Business01Type", 3},
                  {"Business01", "+49 331 998879"},
                  {"BusinessMemo", "Prefers calls before noon."}}};

TEST_F(CardDesktopTest, ClickingAContactInTheTreeShowsItsCard)
{
    StartWith({Ann, {"Bob Stone", {{"FirstName", "Bob"}}}});
    Snap("main-default");
    DragPaneOpen(200);
    ClickNode(QStringLiteral("Ann May Lee"));
    ASSERT_TRUE(ContactsForm->isVisible());
    EXPECT_EQ(Card().FirstNameDBEdit->text(), "Ann");
    EXPECT_EQ(Card().DisplayAsComboBox->currentText(), "Ann May Lee");
    EXPECT_EQ(Card().SalutationComboBox->currentText(), "Ms.");
    Snap("main-contact-general");
    for (QWidget *page : {Card().PersonalTabSheet, Card().BusinessTabSheet, Card().CommentTabSheet}) {
        Card().PageControl->setCurrentWidget(page);
        Snap(qPrintable(QStringLiteral("main-contact-") + page->objectName()));
    }
    ClickNode(QStringLiteral("Bob Stone"));
    EXPECT_EQ(Card().FirstNameDBEdit->text(), "Bob");
}

}  // namespace
