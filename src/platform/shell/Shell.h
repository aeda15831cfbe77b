#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Opening documents and addresses with the desktop, and starting programs
// with an argument list (never a shell string). Tests replace the opener
// with a recording one.
namespace Shell {
bool OpenUrl(const QUrl &url);
bool OpenFile(const QString &path);
bool StartProgram(const QString &program, const QStringList &arguments);

struct Request {
    QString Program;  // empty for a URL
    QStringList Arguments;
    QUrl Url;
};
using Recorder = std::function<bool(const Request &)>;
void SetRecorder(Recorder recorder);  // empty restores the desktop
}  // namespace Shell
