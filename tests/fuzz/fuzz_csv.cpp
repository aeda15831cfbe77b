#include "platform/core/Exception.h"
#include "store/CsvImport.h"

#include <cstddef>
#include <cstdint>

// The contact-list reader on any bytes: it may refuse a file, never crash,
// and what it returns keeps its promises.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TCsvFile file = ParseCsvBytes(bytes);
        if (file.Columns.size() > MaxCsvColumns)
            __builtin_trap();
        for (const QStringList &record : file.Records) {
            if (record.isEmpty() || (record.size() == 1 && record.first().trimmed().isEmpty()))
                __builtin_trap();
            for (const char *format : {"M/d/yyyy", "dd.MM.yy", "yyyy-MM-dd"})
                (void)ParseShortDate(record.first(), QString::fromLatin1(format));
            (void)CutToLimit(record.last(), 7);
        }
    } catch (const Exception &) {
    }
    return 0;
}
