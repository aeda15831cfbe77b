/*
 * Opens URLs and files with the desktop and starts detached programs, unless a recorder is
 * installed, in which case every request goes to it instead and its return value becomes the
 * result.
 */
#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace {
Shell::Recorder &recorder()
{
    static Shell::Recorder hook;
    return hook;
}
}  // namespace

namespace Shell {
bool OpenUrl(const QUrl &url)
{
    if (recorder())
        return recorder()(Request{{}, {}, url});
    return QDesktopServices::openUrl(url);
}

bool OpenFile(const QString &path)
{
    return OpenUrl(QUrl::fromLocalFile(path));
}

bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (recorder())
        return recorder()(Request{program, arguments, {}});
    return QProcess::startDetached(program, arguments);
}

void SetRecorder(Recorder hook)
{
    recorder() = std::move(hook);
}
}  // namespace Shell
