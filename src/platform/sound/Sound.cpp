#include "platform/sound/Sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace Sound {
namespace {
Recorder &InstalledRecorder()
{
    static Recorder recorder;
    return recorder;
}
}  // namespace

void PlayFile(const QString &path)
{
    if (const Recorder &recorder = InstalledRecorder()) {
        recorder(path);
        return;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty())
        return;
    // One effect per sound, so that sounds started close together overlap;
    // each goes when it has played or failed to load.
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready)
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect->play();
}

void SetRecorder(Recorder recorder)
{
    InstalledRecorder() = std::move(recorder);
}

}  // namespace Sound
