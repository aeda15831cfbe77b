#include "editors/Password.h"

#include "platform/forms/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordForm *PasswordForm = nullptr;

namespace {
constexpr QSize ClientSize(292, 103);  // in pixels, as the window was drawn
}  // namespace

TPasswordForm::TPasswordForm(QWidget *parent)
    : QDialog(parent)
    , PasswordEdit(new QLineEdit(this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    // The prompt made at start-up is the one the tree asks with.
    if (!PasswordForm)
        PasswordForm = this;
    setObjectName(QStringLiteral("PasswordForm"));
    setWindowTitle(QStringLiteral("Enter password"));
    setFixedSize(ClientSize);

    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setAccessibleName(QStringLiteral("Password"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *buttons = ButtonRow({OKButton, CancelButton});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PasswordEdit);
    layout->addStretch();
    layout->addLayout(buttons);

    // Both buttons only close: the caller reads the text either way.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    Components.RegisterWidget(PasswordEdit, QStringLiteral("TEdit"));
    Components.RegisterWidget(OKButton, QStringLiteral("TButton"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

void TPasswordForm::FormShow()
{
    TakeText();
    PasswordEdit->setFocus();
}

TTypedPassword TPasswordForm::TakeText()
{
    // The copy shares the box's buffer; once the box holds a new, empty text
    // (setText also drops the undo history, which clear would fill), the copy
    // is that buffer's only owner and can overwrite it.
    QString text = PasswordEdit->text();
    PasswordEdit->setText(QString());
    return TTypedPassword(std::move(text));
}

void TPasswordForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

TTypedPassword AskPassword()
{
    if (!PasswordForm)
        PasswordForm = new TPasswordForm;
    // A scripted prompt is never shown, so empty the box here as well: no
    // answer may carry over from the previous prompt.
    PasswordForm->FormShow();
    // Cancel, Esc and the close box take nothing back: no attempt is made.
    if (ShowModal(PasswordForm) != QDialog::Accepted) {
        PasswordForm->TakeText();
        return TTypedPassword();
    }
    return PasswordForm->TakeText();
}
