#include "tools/Import.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

TImportForm *ImportForm = nullptr;

TImportForm::TImportForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ImportLabel(new QLabel(QStringLiteral("Import from TreePad file..."), this))
    , ImportProgressBar(new QProgressBar(this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(336, 73);

    ImportLabel->setObjectName(QStringLiteral("ImportLabel"));
    ImportLabel->setGeometry(8, 4, 321, 15);
    ImportProgressBar->setObjectName(QStringLiteral("ImportProgressBar"));
    ImportProgressBar->setGeometry(8, 20, 321, 16);
    ImportProgressBar->setRange(0, 100);
    ImportProgressBar->setTextVisible(false);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(136, 44, 75, 25);
    CancelButton->setEnabled(false);

    Components.RegisterWidget(ImportLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

int ProgressPercent(qint64 position, qint64 size)
{
    if (size <= 0)
        return 100;
    return int(std::trunc(double(qBound<qint64>(0, position, size)) / double(size) * 100.0));
}

void TImportForm::ShowPosition(qint64 position, qint64 size)
{
    ImportProgressBar->setValue(ProgressPercent(position, size));
    repaint();
}
