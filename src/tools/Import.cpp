/*
 * A small progress window for long work that can be stopped. The form holds a label, a 0 to 100
 * bar and a Cancel button left disabled. For its lifetime, StoppableProgressScope fills the label,
 * zeroes the bar, wires Cancel and closing to StopRequest, and shows the window application-modal.
 * On each ShowProgress it sets the bar and runs pending events. Its destructor undoes this, and
 * each scope method does nothing while ImportForm is null.
 */
#include "tools/Import.h"

#include "platform/core/StopRequest.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

TImportForm *ImportForm = nullptr;

namespace {
// In pixels, as the window was drawn.
constexpr QSize ClientSize(336, 73);
constexpr QRect LabelPlace(8, 4, 321, 15);
constexpr QRect ProgressBarPlace(8, 20, 321, 16);
constexpr QRect CancelButtonPlace(136, 44, 75, 25);
}  // namespace

TImportForm::TImportForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ImportLabel(new QLabel(QStringLiteral("Import from TreePad file..."), this))
    , ImportProgressBar(new QProgressBar(this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import"));
    // Showing the window does not take focus from the window that was active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(ClientSize);

    ImportLabel->setObjectName(QStringLiteral("ImportLabel"));
    ImportLabel->setGeometry(LabelPlace);
    ImportProgressBar->setObjectName(QStringLiteral("ImportProgressBar"));
    ImportProgressBar->setGeometry(ProgressBarPlace);
    ImportProgressBar->setRange(0, 100);
    ImportProgressBar->setTextVisible(false);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(CancelButtonPlace);
    CancelButton->setEnabled(false);

    Components.RegisterWidget(ImportLabel, QStringLiteral("TLabel"));
    Components.RegisterWidget(CancelButton, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

// The position is clamped to 0..size and the ratio truncated: 150 of 400 gives 37, 500 of 400
// gives 100, and a size of 0 or less gives 100.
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

StoppableProgressScope::StoppableProgressScope(const QString &label)
{
    if (!ImportForm)
        return;
    ImportForm->ImportLabel->setText(label);
    ImportForm->ImportProgressBar->setValue(0);
    ImportForm->CancelButton->setEnabled(true);
    // Its close box stops the work as Cancel does.
    QObject::connect(ImportForm->CancelButton, &QPushButton::clicked, ImportForm, [] { StopRequest::Request(); });
    QObject::connect(ImportForm, &QDialog::rejected, ImportForm->CancelButton, [] { StopRequest::Request(); });
    // The loop runs while the work does: only this window may take input.
    ImportForm->setWindowModality(Qt::ApplicationModal);
    ImportForm->show();
    // Running events once lets the window paint before the work starts.
    QApplication::processEvents();
}

StoppableProgressScope::~StoppableProgressScope()
{
    if (!ImportForm)
        return;
    // Disconnecting comes before close, because closing a visible QDialog rejects it, which would
    // emit rejected and request a stop.
    ImportForm->CancelButton->disconnect(ImportForm);
    ImportForm->disconnect(ImportForm->CancelButton);
    ImportForm->close();
    ImportForm->setWindowModality(Qt::NonModal);
    ImportForm->CancelButton->setEnabled(false);
}

void StoppableProgressScope::ShowProgress(qint64 done, qint64 total)
{
    if (!ImportForm)
        return;
    ImportForm->ImportProgressBar->setValue(ProgressPercent(done, total));
    // Running pending events delivers a Cancel click or a close during the work and repaints the
    // bar.
    QApplication::processEvents();
}
