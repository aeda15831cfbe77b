#include "platform/theme/TreeFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>
#include <cmath>

namespace {

// Points and pixels are converted at the classic 96 pixels per inch, the
// resolution the stored heights were taken at.
constexpr int StoredPixelsPerInch = 96;
constexpr double PointsPerInch = 72.0;

int HeightFromPoints(qreal points)
{
    return -int(std::lround(points * StoredPixelsPerInch / PointsPerInch));
}

void SetSize(QFont &result, const TTreeFont &font)
{
    if (font.Size > 0)
        result.setPointSize(font.Size);
    else if (font.Height != 0)
        result.setPixelSize(std::abs(font.Height));
}

}  // namespace

QFont ToQFont(const TTreeFont &font)
{
    QFont result(font.Name);
    SetSize(result, font);
    if (font.Pitch == fpFixed) {
        result.setFixedPitch(true);
        result.setStyleHint(QFont::Monospace);
    }
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

TTreeFont TreeFontFromQFont(const QFont &font, const TTreeFont &base)
{
    TTreeFont result = base;
    result.Name = font.family();
    const qreal points = font.pointSizeF();
    if (points > 0) {
        result.Size = int(std::lround(points));
        result.Height = HeightFromPoints(points);
    } else {
        result.Height = -font.pixelSize();
        result.Size = int(std::lround(font.pixelSize() * PointsPerInch / StoredPixelsPerInch));
    }
    result.Pitch = font.fixedPitch() || QFontInfo(font).fixedPitch() ? fpFixed : fpDefault;
    result.Bold = font.bold();
    result.Italic = font.italic();
    result.Underline = font.underline();
    result.StrikeOut = font.strikeOut();
    return result;
}

void ApplyTreeFont(QWidget *tree, const TTreeFont &font, int backgroundColor)
{
    tree->setFont(ToQFont(font));
    // System colours come from the palette the tree would have without our
    // changes, so that going back to them undoes an earlier plain colour.
    const QPalette system = QApplication::palette(tree);
    const QColor text = ColorFromVcl(font.Color, system);
    const QColor background = ColorFromVcl(backgroundColor, system);
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, background);
    tree->setPalette(palette);
}
