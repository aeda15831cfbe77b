#include "platform/forms/CaptionWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

void FitCaption(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid || box.windowTitle().isEmpty())
        return;
    // Window managers draw captions bold, often larger than the program's
    // text, and put an icon and three buttons beside them.
    QFont font = box.font();
    font.setBold(true);
    const int caption = QFontMetrics(font).horizontalAdvance(box.windowTitle());
    const int bar = std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    const int width = caption * 5 / 4 + 7 * bar;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
