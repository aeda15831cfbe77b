#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

// A window's translatable components in creation order: each has the name
// the language files use, the kind of component it stands for (which decides
// what a text sets) and the setter that applies a text.
class TComponents {
public:
    using Setter = std::function<void(const QString &)>;

    struct Entry {
        QString Name;
        QString Kind;  // "TMenuItem", "TTBXItem", "TSpeedButton", "TLabel", ...
        Setter Apply;
    };

    void Register(const QString &name, const QString &kind, Setter apply);
    // Registers a widget by its objectName; the kind decides which text is set.
    void RegisterWidget(QWidget *widget, const QString &kind);

    const std::vector<Entry> &Entries() const { return List; }
    const Entry *Find(const QString &name) const;

private:
    std::vector<Entry> List;
};

// Every window that language files can translate, in the order they are
// read; each window adds itself when it is created.
struct TTranslatableWindow {
    QString Name;  // the window's component name, the section of a language file
    QWidget *Window;
    TComponents *Components;
};
std::vector<TTranslatableWindow> &TranslatableWindows();
void RegisterTranslatableWindow(const QString &name, QWidget *window, TComponents *components);
void UnregisterTranslatableWindow(QWidget *window);

// A window's last member: when the window goes, it leaves the list above
// and, given its global pointer, resets that pointer if it still names it.
class TWindowRegistration {
public:
    explicit TWindowRegistration(QWidget *window) : Window(window) {}
    template <class Form>
    TWindowRegistration(Form *window, Form *&global)
        : Window(window), Forget([window, &global] {
            if (global == window)
                global = nullptr;
        })
    {
    }
    ~TWindowRegistration()
    {
        UnregisterTranslatableWindow(Window);
        if (Forget)
            Forget();
    }
    TWindowRegistration(const TWindowRegistration &) = delete;
    TWindowRegistration &operator=(const TWindowRegistration &) = delete;

private:
    QWidget *Window;
    std::function<void()> Forget;
};
