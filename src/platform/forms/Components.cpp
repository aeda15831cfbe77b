/*
 * Keeps each window's translatable components, each paired with a setter that applies a text, and
 * a process-wide list of the windows that language files can translate. RegisterWidget picks the
 * setter from the kind string first and the widget's Qt class second, then stores it under the
 * widget's objectName through Register. Find looks names up without regard to case. Windows add
 * themselves through RegisterTranslatableWindow and leave through UnregisterTranslatableWindow.
 */
#include "platform/forms/Components.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {
// The hint a picture button shows: its own, else its command's.
QString HintOf(const QWidget *widget)
{
    // A widget's own tooltip wins; only a tool button whose tooltip is empty falls back to its
    // default action's tooltip.
    const auto *tool = qobject_cast<const QToolButton *>(widget);
    if (widget->toolTip().isEmpty() && tool && tool->defaultAction())
        return tool->defaultAction()->toolTip();
    return widget->toolTip();
}
}  // namespace

void TComponents::Register(const QString &name, const QString &kind, Setter apply)
{
    List.push_back(Entry{name, kind, std::move(apply)});
}

void TComponents::RegisterWidget(QWidget *widget, const QString &kind)
{
    Setter apply;
    // These kinds are tested before the QAbstractButton branch, so a QToolButton registered under
    // them gets its hint translated, never its caption.
    if (kind == QLatin1String("TSpeedButton") || kind == QLatin1String("TToolButton"))
        apply = [widget](const QString &text) {
            // A button without a caption is named by its hint: the name
            // follows the hint into the language.
            if (!widget->accessibleName().isEmpty() && widget->accessibleName() == HintOf(widget))
                widget->setAccessibleName(text);
            // The accessible name is compared before the tooltip is replaced, because HintOf reads
            // the old hint; comparing afterwards would compare with the new text.
            widget->setToolTip(text);
        };
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        apply = [button](const QString &text) { button->setText(text); };
    else if (auto *label = qobject_cast<QLabel *>(widget))
        apply = [label](const QString &text) { label->setText(text); };
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        apply = [group](const QString &text) { group->setTitle(text); };
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        apply = [edit](const QString &text) { edit->setText(text); };
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        apply = [combo](const QString &text) { combo->setEditText(text); };
    else
        apply = [widget](const QString &text) { widget->setWindowTitle(text); };
    // The name is read once, here; renaming the widget later leaves the entry under its old name.
    Register(widget->objectName(), kind, std::move(apply));
}

const TComponents::Entry *TComponents::Find(const QString &name) const
{
    // A linear scan in registration order, so among duplicate names the first registered wins.
    for (const Entry &entry : List)
        if (entry.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

std::vector<TTranslatableWindow> &TranslatableWindows()
{
    static std::vector<TTranslatableWindow> windows;
    return windows;
}

void RegisterTranslatableWindow(const QString &name, QWidget *window, TComponents *components)
{
    TranslatableWindows().push_back(TTranslatableWindow{name, window, components});
}

void UnregisterTranslatableWindow(QWidget *window)
{
    auto &windows = TranslatableWindows();
    // Removes every entry holding this pointer; a window never registered leaves the list as it
    // was.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [window](const TTranslatableWindow &w) { return w.Window == window; }),
                  windows.end());
}
