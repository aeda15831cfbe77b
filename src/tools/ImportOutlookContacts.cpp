#include "tools/ImportOutlookContacts.h"

#include "app/Main.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"

#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <tuple>

TImportOutlookContactsForm *ImportOutlookContactsForm = nullptr;

namespace {
// What each list item stands for: a column, a target, or both for a pair.
constexpr int ColumnRole = Qt::UserRole;
constexpr int TargetRole = Qt::UserRole + 1;

QListWidgetItem *SelectedItem(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// Takes out the item whose role holds index, when it is still there.
void RemoveItem(QListWidget *list, int role, int index)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(role).toInt() == index) {
            delete list->takeItem(row);
            return;
        }
    }
}

QString TargetCaption(int target)
{
    return QString::fromLatin1(CsvTargets()[size_t(target)].Caption);
}
}  // namespace

TImportOutlookContactsForm::TImportOutlookContactsForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , InLabel(new QLabel(QStringLiteral("Import File"), this))
    , OutLabel(new QLabel(QStringLiteral("Quillmate"), this))
    , PairLabel(new QLabel(QStringLiteral("Result"), this))
    , InputListBox(new QListWidget(this))
    , OutputListBox(new QListWidget(this))
    , PairListBox(new QListWidget(this))
    , AddButton(new QPushButton(QStringLiteral(">"), this))
    , DeleteButton(new QPushButton(QStringLiteral("<"), this))
    , AutoButton(new QPushButton(QStringLiteral("Auto"), this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , CancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , Bevel1(new QFrame(this))
    , OpenDialog(new QFileDialog(this))
{
    setObjectName(QStringLiteral("ImportOutlookContactsForm"));
    setWindowTitle(QStringLiteral("Importing Contacts"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    InLabel->setObjectName(QStringLiteral("InLabel"));
    OutLabel->setObjectName(QStringLiteral("OutLabel"));
    PairLabel->setObjectName(QStringLiteral("PairLabel"));
    for (auto [list, name, label] :
         {std::tuple{InputListBox, "InputListBox", InLabel}, std::tuple{OutputListBox, "OutputListBox", OutLabel},
          std::tuple{PairListBox, "PairListBox", PairLabel}}) {
        list->setObjectName(QString::fromLatin1(name));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        label->setBuddy(list);
        list->setAccessibleName(label->text());
    }
    QFont bold = tahoma;
    bold.setBold(true);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    AddButton->setFont(bold);
    AddButton->setAccessibleName(QStringLiteral("Pair"));
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    DeleteButton->setFont(bold);
    DeleteButton->setAccessibleName(QStringLiteral("Undo pair"));
    AutoButton->setObjectName(QStringLiteral("AutoButton"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *button : {AddButton, DeleteButton, AutoButton, OKButton, CancelButton})
        button->setAutoDefault(false);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setNameFilters({QStringLiteral("CSV-File (*.csv)"), QStringLiteral("Any File (*)")});
    LayoutControls();

    connect(AddButton, &QPushButton::clicked, this, Guarded([this] { AddButtonClick(); }));
    connect(DeleteButton, &QPushButton::clicked, this, Guarded([this] { DeleteButtonClick(); }));
    connect(AutoButton, &QPushButton::clicked, this, Guarded([this] { AutoButtonClick(); }));
    connect(OKButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
    connect(CancelButton, &QPushButton::clicked, this, Guarded([this] { CancelButtonClick(); }));

    for (QLabel *label : {InLabel, OutLabel, PairLabel})
        Components.RegisterWidget(label, QStringLiteral("TLabel"));
    for (QPushButton *button : {AddButton, DeleteButton, AutoButton, OKButton, CancelButton})
        Components.RegisterWidget(button, QStringLiteral("TButton"));
    RegisterTranslatableWindow(objectName(), this, &Components);
}

TImportOutlookContactsForm::~TImportOutlookContactsForm()
{
    UnregisterTranslatableWindow(this);
}

// Three lists side by side, the pairing buttons between the targets and the
// pairs, OK and Cancel under a line.
void TImportOutlookContactsForm::LayoutControls()
{
    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->setVerticalSpacing(4);
    lists->addWidget(InLabel, 0, 0);
    lists->addWidget(InputListBox, 1, 0);
    lists->addWidget(OutLabel, 0, 1);
    lists->addWidget(OutputListBox, 1, 1);
    auto *pairing = new QVBoxLayout;
    pairing->addStretch();
    for (QPushButton *button : {AddButton, DeleteButton, AutoButton}) {
        button->setMinimumWidth(75);
        pairing->addWidget(button);
    }
    pairing->addStretch();
    lists->addLayout(pairing, 1, 2);
    lists->addWidget(PairLabel, 0, 3);
    lists->addWidget(PairListBox, 1, 3);
    // A pair names a column and a field: its list gets the most room.
    lists->setColumnStretch(0, 5);
    lists->setColumnStretch(1, 5);
    lists->setColumnStretch(3, 8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {OKButton, CancelButton}) {
        button->setMinimumWidth(75);
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(lists, 1);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
    setFixedSize(640, 406);
}

void TImportOutlookContactsForm::FormShow()
{
    InputListBox->clear();
    OutputListBox->clear();
    PairListBox->clear();
    CsvFile = TCsvFile{};
    const QStringList chosen = OpenDialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    CsvFile = ReadCsvFile(chosen.constFirst());
    for (int column = 0; column < CsvFile.Columns.size(); ++column)
        AddColumnItem(column);
    for (int target = 0; target < CsvTargetCount; ++target)
        AddTargetItem(target);
    AutoButton->setFocus();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TImportOutlookContactsForm::AddColumnItem(int column)
{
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
    auto *item =
        new QListWidgetItem(CsvFile.Columns[pair.Column] + QStringLiteral(" -> ") + TargetCaption(pair.Target));
    item->setData(ColumnRole, pair.Column);
    item->setData(TargetRole, pair.Target);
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
    MainForm->ImportContacts(CsvFile, Pairs());
    accept();
}

void TImportOutlookContactsForm::CancelButtonClick()
{
    reject();
}
