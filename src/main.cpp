// The entry point: creates every window once, in order, and runs the loop.
#include "app/Main.h"
#include "app/Windows.h"
#include "platform/core/PrivateFolder.h"
#include "platform/forms/Application.h"
#include "platform/shell/SingleInstance.h"
#include "platform/webengine/WebEngineView.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tandrel"));
    TApplication::setOrganizationName(QStringLiteral("Corvessa Software"));
    // One program per settings folder: two on one set of files would undo
    // each other's work. A second start hands over to the first and ends.
    const QString settingsDir = TMainForm::SettingsFolder();
    MakePrivateFolder(settingsDir);
    TSingleInstance instance(settingsDir);
    if (!instance.Acquire()) {
        constexpr int HandOverTimeoutMs = 3000;
        instance.ActivateRunning(HandOverTimeoutMs);
        return 0;
    }
    int result = 0;
    UseWebEngineViews();
    TSession session;
    try {
        CreateWindows(session);
        instance.OnActivate = [] {
            if (MainForm)
                MainForm->ShowFromAnotherStart();
        };
        MainForm->show();
        result = application.Run();
        instance.OnActivate = nullptr;
        DestroyWindows();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
    return result;
}
