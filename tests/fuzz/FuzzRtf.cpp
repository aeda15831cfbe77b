// libFuzzer target for the RTF reader: any input must read without a crash,
// a hang or unbounded memory, and what the reader made must write and read
// back with the same text.
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    Rtf::Read(document, QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    QTextDocument reread;
    Rtf::Read(reread, Rtf::Write(document));
    if (reread.toPlainText() != document.toPlainText())
        abort();
    return 0;
}
