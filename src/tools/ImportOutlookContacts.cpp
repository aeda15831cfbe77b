/*
 * Pairs the columns of a separated-values file with contact fields before a contact import.
 * FormShow reads the file chosen in OpenDialog and fills three lists: unpaired columns, unpaired
 * targets, and the pairs made. Each item carries its column index under ColumnRole, its target
 * index under TargetRole, or both for a pair. Making a pair moves one column and one target out of
 * their lists into the pair list, and deleting a pair moves them back. OK hands the file and the
 * pairs, in pair-list order, to the main window.
 */
#include "tools/ImportOutlookContacts.h"
#include "tools/ui_ImportOutlookContacts.h"

#include "app/Main.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

TImportOutlookContactsForm *ImportOutlookContactsForm = nullptr;

namespace {
// What each list item stands for: a column, a target, or both for a pair.
constexpr int ColumnRole = Qt::UserRole;
// A role apart from ColumnRole, so that a pair item can hold both indices; column items carry only
// ColumnRole and target items only TargetRole.
constexpr int TargetRole = Qt::UserRole + 1;
constexpr int TextHeight = 11;

// Null when nothing is selected, which the click handlers take as nothing to do.
QListWidgetItem *SelectedItem(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// Takes out the item whose role holds index, when it is still there.
void RemoveItem(QListWidget *list, int role, int index)
{
    // takeItem only detaches the row, so the item is deleted here; the loop stops at the first
    // match.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(role).toInt() == index) {
            delete list->takeItem(row);
            return;
        }
    }
}

QString TargetCaption(int target)
{
    // The target must lie in 0 to CsvTargetCount - 1, as it indexes CsvTargets() directly.
    return QString::fromLatin1(CsvTargets()[size_t(target)].Caption);
}
}  // namespace

TImportOutlookContactsForm::TImportOutlookContactsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TImportOutlookContactsForm>())
{
    m_ui->setupUi(this);
    InLabel = m_ui->InLabel;
    OutLabel = m_ui->OutLabel;
    PairLabel = m_ui->PairLabel;
    InputListBox = m_ui->InputListBox;
    OutputListBox = m_ui->OutputListBox;
    PairListBox = m_ui->PairListBox;
    AddButton = m_ui->AddButton;
    DeleteButton = m_ui->DeleteButton;
    AutoButton = m_ui->AutoButton;
    OKButton = m_ui->OKButton;
    CancelButton = m_ui->CancelButton;
    Bevel1 = m_ui->Bevel1;
    // Set here: a Designer form gives fonts in points, and this one is in pixels.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(TextHeight);
    setFont(tahoma);

    // Owned by the form through its parent. FormShow reads its selection, so a file must be chosen
    // in it before FormShow runs; ExistingFile allows only one existing file.
    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilters({QStringLiteral("CSV-File (*.csv)"), QStringLiteral("Any File (*)")});

    connect(AddButton, &QPushButton::clicked, this, Guarded([this] { AddButtonClick(); }));
    connect(DeleteButton, &QPushButton::clicked, this, Guarded([this] { DeleteButtonClick(); }));
    connect(AutoButton, &QPushButton::clicked, this, Guarded([this] { AutoButtonClick(); }));
    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, Guarded([this] { CancelButtonClick(); }));

    // Labels and buttons are registered under component class names; the three lists and the bevel
    // are not registered.
    for (QLabel *label : {InLabel, OutLabel, PairLabel})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    for (QPushButton *button : {AddButton, DeleteButton, AutoButton, OKButton, CancelButton})
        Components.RegisterWidget(button, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TImportOutlookContactsForm::~TImportOutlookContactsForm() = default;

void TImportOutlookContactsForm::FormShow()
{
    // Everything is emptied first, so an empty selection leaves an empty window rather than the
    // previous file's lists.
    InputListBox->clear();
    OutputListBox->clear();
    PairListBox->clear();
    CsvFile = TCsvFile{};
    const QStringList chosen = OpenDialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    CsvFile = ReadCsvFile(chosen.constFirst());
    // A column's index is its position in CsvFile.Columns, which AddColumnItem and AddPair read
    // its caption from.
    for (int column = 0; column < CsvFile.Columns.size(); ++column)
        AddColumnItem(column);
    for (int target = 0; target < CsvTargetCount; ++target)
        AddTargetItem(target);
    AutoButton->setFocus();
    // Centred on the primary screen: an available centre of (960, 520) and a rect centre of (200,
    // 150) move the window to (760, 370). Without a primary screen the position is left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TImportOutlookContactsForm::AddColumnItem(int column)
{
    // An item built with its list as parent goes to the end, which is why a deleted pair's column
    // and target reappear last.
    auto *item = new QListWidgetItem(CsvFile.Columns[column], InputListBox);
    item->setData(ColumnRole, column);
}

void TImportOutlookContactsForm::AddTargetItem(int target)
{
    auto *item = new QListWidgetItem(TargetCaption(target), OutputListBox);
    item->setData(TargetRole, target);
}

void TImportOutlookContactsForm::AddPair(const TCsvPair &pair)
{
    // The caption reads as the column's header, an arrow, then the target's caption.
    auto *item =
        new QListWidgetItem(CsvFile.Columns[pair.Column] + QStringLiteral(" -> ") + TargetCaption(pair.Target));
    item->setData(ColumnRole, pair.Column);
    item->setData(TargetRole, pair.Target);
    // The pair is added before its column and target are taken out of their lists.
    PairListBox->addItem(item);
    RemoveItem(InputListBox, ColumnRole, pair.Column);
    RemoveItem(OutputListBox, TargetRole, pair.Target);
}

QList<TCsvPair> TImportOutlookContactsForm::Pairs() const
{
    QList<TCsvPair> pairs;
    for (int row = 0; row < PairListBox->count(); ++row) {
        const QListWidgetItem *item = PairListBox->item(row);
        pairs.append({item->data(ColumnRole).toInt(), item->data(TargetRole).toInt()});
    }
    return pairs;
}

void TImportOutlookContactsForm::AddButtonClick()
{
    const QListWidgetItem *column = SelectedItem(InputListBox);
    const QListWidgetItem *target = SelectedItem(OutputListBox);
    if (!column || !target)
        return;
    AddPair({column->data(ColumnRole).toInt(), target->data(TargetRole).toInt()});
}

// The column and the target go back to the ends of their lists.
void TImportOutlookContactsForm::DeleteButtonClick()
{
    // The pair's indices are read before the item is deleted, and deleting the item takes it out
    // of the pair list.
    QListWidgetItem *pair = SelectedItem(PairListBox);
    if (!pair)
        return;
    AddColumnItem(pair->data(ColumnRole).toInt());
    AddTargetItem(pair->data(TargetRole).toInt());
    delete pair;
}

// Columns and targets paired already are left as they are, so no contact
// field is written from two columns.
void TImportOutlookContactsForm::AutoButtonClick()
{
    // Each pair AutoPairs returns is moved through AddPair, in the order it is returned.
    for (const TCsvPair &pair : AutoPairs(CsvFile.Columns, Pairs()))
        AddPair(pair);
}

// With no column paired every contact would come out empty: nothing is
// imported, and the window stays for the pairing.
void TImportOutlookContactsForm::OKButtonClick()
{
    if (PairListBox->count() == 0) {
        MessageDlg(tr("Pair at least one column of the file with a contact field, or press Auto."), windowTitle(),
                   TMsgDlgType::mtWarning, mbOK, this);
        return;
    }
    // Only a non-empty pair list gets here; accept closes the window with the Accepted result.
    MainForm->ImportContacts(CsvFile, Pairs());
    accept();
}

void TImportOutlookContactsForm::CancelButtonClick()
{
    // Nothing is imported and the pairs made are dropped with the window's result.
    reject();
}
