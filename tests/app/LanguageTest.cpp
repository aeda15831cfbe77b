#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/ui_Contacts.h"
#include "support/Files.h"

#include <QComboBox>
#include <QToolButton>

namespace {

class LanguageTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        WriteSettings("[Options]\nShowTipsOnStartup=0\n");
        Start();
    }
    void WriteLanguage(const char *name, const QByteArray &text)
    {
        ASSERT_TRUE(WriteFileBytes(ExeDir + "Languages/" + name + ".lng", text));
    }
};

}  // namespace

// Values go in as they stand; a later language keeps what it lacks; an empty
// value leaves a component alone but empties a message text.
TEST_F(LanguageTest, FilesApplyVerbatimAndKeepWhatTheyLack)
{
    WriteLanguage("German", "[MainForm]\nMainForm=Haupt, fenster; C:\\Pfad \"x\"\nTreeMenuItem=\n"
                            "[Strings]\nErrorString=Fehler\nNotesString=\n");
    WriteLanguage("French", "[Strings]\nWarningString=Attention\n");
    Form->LoadLanguage("German");
    EXPECT_EQ(Form->windowTitle(), "Haupt, fenster; C:\\Pfad \"x\"");
    EXPECT_EQ(Form->Menus.TreeMenuItem->title(), "&Tree");
    EXPECT_EQ(Form->Session.Texts.ErrorString, "Fehler");
    EXPECT_EQ(Form->Session.Texts.NotesString, "");
    EXPECT_EQ(Setting("General", "Language"), "German");

    Form->LoadLanguage("French");
    EXPECT_EQ(Form->Session.Texts.ErrorString, "Fehler");
    EXPECT_EQ(Form->Session.Texts.WarningString, "Attention");
    EXPECT_EQ(Form->windowTitle(), "MainForm");  // no caption key: the component name
    EXPECT_EQ(Form->Session.Settings.Language, "French");

    Form->LoadLanguage("Klingon");  // no such file: nothing changes
    EXPECT_EQ(Form->Session.Settings.Language, "French");
    EXPECT_EQ(Setting("General", "Language"), "French");
}

TEST_F(LanguageTest, RichTextCommandsFollowTheListedNamesOnly)
{
    const std::pair<const char *, const char *> cases[] = {
        {"French", "Francais"}, {"russian", "Francais"}, {"Dutch", "Dutch (NL)"}, {"Esperanto", "Dutch (NL)"}};
    for (const auto &[language, richText] : cases) {
        WriteLanguage(language, "[Strings]\n");
        Form->LoadLanguage(language);
        EXPECT_EQ(TMainFormProbe{*Form}.RichTextLanguage(), richText) << language;
    }
}

// The fixed lists follow every load: Russian texts in all their positions
// (a stored Ms. keeps its entry), English again for any other language.
TEST_F(LanguageTest, FixedListsFollowEveryLoadKeepingTheirPositions)
{
    TContactsForm card(*Session, *Form);
    QComboBox *salutation = card.ui().SalutationComboBox;
    salutation->setCurrentIndex(3);
    WriteLanguage("Russian", "[Strings]\n");
    WriteLanguage("German", "[Strings]\n");

    Form->LoadLanguage("Russian");
    EXPECT_EQ(salutation->count(), 5);
    EXPECT_EQ(salutation->currentIndex(), 3);
    EXPECT_EQ(salutation->itemText(1), "Г-н");
    EXPECT_EQ(card.ui().Personal01ComboBox->itemText(6), "Пейджер");
    EXPECT_EQ(card.ui().Personal03ComboBox->itemText(6), "Pager");  // this list stays English

    // Mrs. and Ms. are told apart in every language.
    EXPECT_NE(salutation->itemText(2), salutation->itemText(3));

    Form->LoadLanguage("German");
    EXPECT_EQ(salutation->itemText(1), "Mr.");
    EXPECT_EQ(salutation->currentIndex(), 3);
    EXPECT_EQ(card.ui().Personal01ComboBox->itemText(6), "Pager");
}

// A name is a name, not a pattern: "[" and "]" in it find its own file.
TEST_F(LanguageTest, NamesWithBracketsApply)
{
    WriteLanguage("Deutsch [DE]", "[Strings]\nErrorString=Fehler\n");
    WriteLanguage("Deutsch D", "[Strings]\nErrorString=Falsch\n");
    Form->LoadLanguage("Deutsch [DE]");
    EXPECT_EQ(Form->Session.Texts.ErrorString, "Fehler");
    EXPECT_EQ(Form->Session.Settings.Language, "Deutsch [DE]");
}

// The caption keeps naming the selected item through a language change, and
// the card's picture buttons are named in the new language as they are
// hinted.
TEST_F(LanguageTest, CaptionRuleAndButtonNamesFollowTheLanguage)
{
    TContactsForm card(*Session, *Form);
    QToolButton *phone = card.ui().SmallPersonalPhoneSpeedButton;
    ASSERT_GT(Form->TreeView->topLevelItemCount(), 0);
    Form->TreeView->Select(Form->TreeView->topLevelItem(0));
    Form->Commands.AddFolderAction->trigger();  // a new folder, selected
    const QString caption = Form->windowTitle();
    ASSERT_TRUE(caption.endsWith(" - Tandrel")) << caption.toStdString();
    WriteLanguage("German", "[MainForm]\nMainForm=Quillmate\n"
                            "[ContactsForm]\nSmallPersonalPhoneSpeedButton=Telefon privat\n");
    Form->LoadLanguage("German");
    EXPECT_EQ(Form->windowTitle(), caption);
    EXPECT_EQ(phone->toolTip(), "Telefon privat");
    EXPECT_EQ(phone->accessibleName(), "Telefon privat");
}
