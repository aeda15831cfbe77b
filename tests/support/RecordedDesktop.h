#pragma once

// Message boxes, modal windows and the desktop's opener, recorded instead of
// shown: no test ever blocks on a dialog or starts a browser.
#include "platform/forms/Dialogs.h"
#include "platform/shell/Shell.h"

#include <QDialog>
#include <QUrl>
#include <vector>

struct RecordedDesktop {
    RecordedDesktop()
    {
        SetMessageScript([this](const TMessageRecord &record) {
            Messages.push_back(record);
            return int(mbOK);
        });
        SetModalScript([](QDialog *) { return int(QDialog::Rejected); });
        Shell::SetRecorder([this](const Shell::Request &request) {
            Opened.push_back(request.Url);
            return true;
        });
    }
    ~RecordedDesktop()
    {
        SetMessageScript({});
        SetModalScript({});
        Shell::SetRecorder({});
    }
    RecordedDesktop(const RecordedDesktop &) = delete;
    RecordedDesktop &operator=(const RecordedDesktop &) = delete;

    std::vector<TMessageRecord> Messages;
    std::vector<QUrl> Opened;
};
