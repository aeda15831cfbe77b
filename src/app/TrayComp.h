#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;
class TImageList;

// Which click on the icon restores the program or opens its menu.
enum TTrayCompButtonClick {
    arLeftClick,
    arLeftDblClick,
    arLeftClickUp,
    arRightClick,
    arRightDblClick,
    arRightClickUp,
    arNone
};

// The program's icon in the desktop's notification area: tooltip, pop-up
// menu, restore on click, and the main window taken off the taskbar while it
// is minimised. Minimising the main window by any means (title bar, taskbar,
// code) goes through Minimize, restoring it through Restore.
//
// Without a notification area (some desktops, tests) the program runs on
// without the icon, and the main window is then only ever minimised, never
// hidden, because nothing could bring a hidden window back.
class TTrayComp : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;

    // Whether the desktop offers a notification area; tests replace it.
    static bool (*TrayHostAvailable)();

    explicit TTrayComp(QObject *owner = nullptr);
    ~TTrayComp() override;

    // The window hidden on minimise and shown again on restore.
    void SetMainWindow(QWidget *window);
    QWidget *MainWindow() const;

    bool Visible() const { return VisibleValue; }
    void SetVisible(bool value);
    const QString &Hint() const { return HintText; }
    void SetHint(const QString &text);
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *menu);
    bool Hide() const { return HideValue; }
    void SetHide(bool value) { HideValue = value; }
    TTrayCompButtonClick RestoreOn() const { return RestoreClick; }
    void SetRestoreOn(TTrayCompButtonClick click) { RestoreClick = click; }
    TTrayCompButtonClick PopupMenuOn() const { return MenuClick; }
    void SetPopupMenuOn(TTrayCompButtonClick click) { MenuClick = click; }
    const TImageList *Icons() const { return IconList; }
    // The icon at IconIndex is shown at once; no list shows the program's.
    void SetIcons(const TImageList *icons);
    int IconIndex() const { return Index; }
    void SetIconIndex(int index);
    int Interval() const;
    void SetInterval(int milliseconds);
    bool Animate() const;
    void SetAnimate(bool value);  // does nothing without Icons

    const QIcon &Icon() const { return CurrentIcon; }
    QSystemTrayIcon *TrayIcon() const { return Tray; }

    void Update();
    void Minimize();
    void Restore();
    void ShowMenu();
    void SetDefaultIcon();
    void EndSession();
    void OnAnimation();

    void LButtonDown();
    void LButtonUp();
    void LButtonDblClick();
    void RButtonDown();
    void RButtonUp();
    void RButtonDblClick();

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnLButtonDblClick;
    TNotifyEvent OnLButtonDown;
    TNotifyEvent OnLButtonUp;
    TNotifyEvent OnRButtonDblClick;
    TNotifyEvent OnRButtonDown;
    TNotifyEvent OnRButtonUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Click(TTrayCompButtonClick click, const TNotifyEvent &event);
    void Raise(const TNotifyEvent &event);
    bool HidesWindow() const;
    void TrayCompMinimize();
    void SetWindowMinimized(bool minimized);

    QSystemTrayIcon *Tray;
    QTimer *AnimationTimer;
    QPointer<QWidget> Window;
    QPointer<QMenu> Menu;
    const TImageList *IconList = nullptr;
    QIcon CurrentIcon;
    QString HintText;
    int Index = 0;
    bool VisibleValue = false;
    bool HideValue = true;
    bool ChangingWindowState = false;
    bool Minimizing = false;
    bool Restoring = false;
    TTrayCompButtonClick RestoreClick = arLeftDblClick;
    TTrayCompButtonClick MenuClick = arNone;
};
