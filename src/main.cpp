// The entry point: creates every window once, in order, and runs the loop.
#include "app/Main.h"
#include "app/Windows.h"
#include "platform/forms/Application.h"
#include "platform/webengine/WebEngineView.h"

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Tandrel"));
    TApplication::setOrganizationName(QStringLiteral("Corvessa Software"));
    int result = 0;
    UseWebEngineViews();
    try {
        CreateWindows();
        MainForm->show();
        result = application.Run();
        DestroyWindows();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
    return result;
}
