#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

// A command: caption, hint, category, image and shortcut. The shortcut lives
// here and nowhere else, so it fires whether or not an item shows it.
class TAction : public QAction {
    Q_OBJECT
public:
    TAction(const QString &name, const QString &caption, QObject *parent);

    QString Category;
    int ImageIndex = -1;
};

// One menu or toolbar item over a command. Its own visibility is its own:
// hiding the item neither hides nor disables the command or its shortcut.
// It mirrors the command's caption, hint, image, enabled and checked state,
// and follows the command when the command itself is hidden or shown.
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString &name, QAction *command, QObject *parent);
    // An item with no command, only a caption (the handler is connected by
    // the window).
    TMenuItem(const QString &name, const QString &caption, QObject *parent);

    QAction *Command() const { return Action; }
    // A translated caption: the item keeps it over the command's caption.
    void SetCaption(const QString &caption);
    // A picture of the item's own (a toolbar's larger one): kept over the
    // command's whenever the command changes.
    void SetIcon(const QIcon &icon);

private:
    void Mirror();

    QPointer<QAction> Action;
    QString OwnCaption;
    QIcon OwnIcon;
    bool CommandVisible = true;
};

// A submenu whose item can be hidden on its own.
class TSubmenuItem : public QMenu {
    Q_OBJECT
public:
    TSubmenuItem(const QString &name, const QString &caption, QWidget *parent);
    void SetItemVisible(bool visible) { menuAction()->setVisible(visible); }
    bool ItemVisible() const { return menuAction()->isVisible(); }
};
