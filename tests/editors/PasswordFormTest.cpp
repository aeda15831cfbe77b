#include "editors/Password.h"
#include "platform/forms/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Shows the prompt the way the user meets it and lets a step act on it.
class PasswordPrompt : public ::testing::Test {
protected:
    PasswordPrompt() { PasswordForm = new TPasswordForm; }
    ~PasswordPrompt() override
    {
        SetModalScript({});
        delete PasswordForm;
        PasswordForm = nullptr;
    }

    // Runs AskPassword with the user typing `typed` and then doing `close`.
    QString Ask(const QString &typed, const std::function<void(TPasswordForm *)> &close)
    {
        SetModalScript([&](QDialog *dialog) {
            EXPECT_EQ(dialog, PasswordForm);
            dialog->show();
            BoxWasEmpty = PasswordForm->PasswordEdit->text().isEmpty();
            QTest::keyClicks(PasswordForm->PasswordEdit, typed);
            close(PasswordForm);
            EXPECT_FALSE(dialog->isVisible());
            return dialog->result();
        });
        return AskPassword();
    }

    bool BoxWasEmpty = false;
};

void ClickOK(TPasswordForm *form)
{
    QTest::mouseClick(form->OKButton, Qt::LeftButton);
}
void ClickCancel(TPasswordForm *form)
{
    QTest::mouseClick(form->CancelButton, Qt::LeftButton);
}
void PressEnter(TPasswordForm *form)
{
    QTest::keyClick(form->PasswordEdit, Qt::Key_Return);
}
void PressEsc(TPasswordForm *form)
{
    QTest::keyClick(form->PasswordEdit, Qt::Key_Escape);
}
void CloseBox(TPasswordForm *form)
{
    form->close();
}
}  // namespace

TEST_F(PasswordPrompt, OnlyOKAndEnterHandOverTheTypedText)
{
    const std::tuple<const char *, void (*)(TPasswordForm *), const char *> ways[] = {{"OK", ClickOK, "Secret 1"},
                                                                                      {"Enter", PressEnter, "Secret 1"},
                                                                                      {"Cancel", ClickCancel, ""},
                                                                                      {"Esc", PressEsc, ""},
                                                                                      {"close box", CloseBox, ""}};
    for (const auto &[name, close, answer] : ways) {
        EXPECT_EQ(Ask(QStringLiteral("Secret 1"), close), answer) << name;
        EXPECT_TRUE(BoxWasEmpty) << name;
    }
}

TEST_F(PasswordPrompt, EnterActsAsOKAndEscAsCancel)
{
    Ask(QStringLiteral("x"), PressEnter);
    EXPECT_EQ(PasswordForm->result(), QDialog::Accepted);
    Ask(QStringLiteral("x"), PressEsc);
    EXPECT_EQ(PasswordForm->result(), QDialog::Rejected);
}

TEST_F(PasswordPrompt, ScriptedPromptStartsEmptyToo)
{
    // A script that answers without showing the window must not see the
    // previous answer still standing in the box.
    Ask(QStringLiteral("first"), ClickOK);
    QString seen = QStringLiteral("unset");
    SetModalScript([&seen](QDialog *) {
        seen = PasswordForm->PasswordEdit->text();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(AskPassword(), QString());
    EXPECT_EQ(seen, QString());
}

// Once the prompt has handed over the text, the box holds nothing of it, not
// even in its undo history, and the text handed over owns the box's buffer
// alone, so that overwriting it leaves no copy standing.
TEST_F(PasswordPrompt, TheTypedTextLeavesTheBoxAndItsHistory)
{
    const QChar *typedBuffer = nullptr;
    SetModalScript([&](QDialog *dialog) {
        dialog->show();
        QTest::keyClicks(PasswordForm->PasswordEdit, QStringLiteral("Secret 1"));
        typedBuffer = PasswordForm->PasswordEdit->text().constData();
        ClickOK(PasswordForm);
        return dialog->result();
    });
    {
        const TTypedPassword typed = AskPassword();
        const QString &text = typed;
        EXPECT_EQ(text, QStringLiteral("Secret 1"));
        EXPECT_EQ(text.constData(), typedBuffer);
        EXPECT_TRUE(text.isDetached());
    }
    QLineEdit *box = PasswordForm->PasswordEdit;
    EXPECT_EQ(box->text(), QString());
    box->setEchoMode(QLineEdit::Normal);  // undo is offered only for shown text
    for (int step = 0; step < 10; ++step)
        box->undo();
    EXPECT_EQ(box->text(), QString());
}

TEST_F(PasswordPrompt, LanguageFilesReachItsComponents)
{
    const TTranslatableWindow *window = nullptr;
    for (const TTranslatableWindow &w : TranslatableWindows())
        if (w.Window == PasswordForm)
            window = &w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name, "PasswordForm");
    const TComponents::Entry *cancel = window->Components->Find(QStringLiteral("CancelButton"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->Kind, "TButton");
    cancel->Apply(QStringLiteral("Abbrechen"));
    EXPECT_EQ(PasswordForm->CancelButton->text(), "Abbrechen");
    EXPECT_NE(window->Components->Find(QStringLiteral("PasswordEdit")), nullptr);
    EXPECT_NE(window->Components->Find(QStringLiteral("OKButton")), nullptr);
    EXPECT_EQ(PasswordForm->PasswordEdit->echoMode(), QLineEdit::Password);
}

TEST(PasswordPromptAtStartUp, IsTheOneTheTreeAsksWith)
{
    auto *madeAtStartUp = new TPasswordForm;  // as the entry point makes it, unkept
    QDialog *shown = nullptr;
    SetModalScript([&shown](QDialog *dialog) {
        shown = dialog;
        return int(QDialog::Rejected);
    });
    AskPassword();
    SetModalScript({});
    EXPECT_EQ(shown, madeAtStartUp);
    delete madeAtStartUp;
    EXPECT_EQ(PasswordForm, nullptr);
}
