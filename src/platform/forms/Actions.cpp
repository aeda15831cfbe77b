#include "platform/forms/Actions.h"

namespace {
// A caption as a button shows it and a screen reader reads it: no mnemonic
// marks, no trailing dots. "&&" stands for one "&".
QString ButtonText(const QString &caption)
{
    QString text = caption;
    text.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    return text.trimmed();
}
}  // namespace

TAction::TAction(const QString &name, const QString &caption, QObject *parent) : QAction(caption, parent)
{
    setObjectName(name);
}

TMenuItem::TMenuItem(const QString &name, QAction *command, QObject *parent) : QAction(parent), Action(command)
{
    setObjectName(name);
    Mirror();
    connect(command, &QAction::changed, this, &TMenuItem::Mirror);
    connect(this, &QAction::triggered, command, [command] { command->trigger(); });
}

TMenuItem::TMenuItem(const QString &name, const QString &caption, QObject *parent) : QAction(caption, parent)
{
    setObjectName(name);
}

void TMenuItem::SetCaption(const QString &caption)
{
    OwnCaption = caption;
    if (Action)
        Mirror();
    else
        setText(caption);
}

void TMenuItem::SetIcon(const QIcon &icon)
{
    OwnIcon = icon;
    setIcon(icon.isNull() && Action ? Action->icon() : icon);
}

void TMenuItem::Mirror()
{
    // The menu shows the command's shortcut as text after a tab; the item
    // itself owns no shortcut, so nothing can clash with the command's.
    const QString caption = OwnCaption.isEmpty() ? Action->text() : OwnCaption;
    QString text = caption;
    if (!Action->shortcut().isEmpty())
        text += QLatin1Char('\t') + Action->shortcut().toString(QKeySequence::NativeText);
    setText(text);
    // A toolbar button's name, read out by screen readers, is the caption
    // alone: the shortcut is announced on its own.
    setIconText(ButtonText(caption));
    setToolTip(Action->toolTip());
    setStatusTip(Action->statusTip());
    setIcon(OwnIcon.isNull() ? Action->icon() : OwnIcon);
    setEnabled(Action->isEnabled());
    setCheckable(Action->isCheckable());
    setChecked(Action->isChecked());
    if (Action->isVisible() != CommandVisible) {
        CommandVisible = Action->isVisible();
        setVisible(CommandVisible);
    }
}

TSubmenuItem::TSubmenuItem(const QString &name, const QString &caption, QWidget *parent) : QMenu(caption, parent)
{
    setObjectName(name);
    menuAction()->setObjectName(name);
}
