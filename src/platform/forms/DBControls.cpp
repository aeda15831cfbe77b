#include "platform/forms/DBControls.h"

#include "platform/db/DataSource.h"
#include "platform/forms/Application.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/Rtf.h"

#include <QKeyEvent>
#include <QMap>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Qt's own limit of a line edit, for fields without a text size.
constexpr int UnlimitedLength = 32767;

int TextLimit(const db::Field *field)
{
    if (field && field->DataType() == db::FieldType::Text && field->Size() > 0)
        return field->Size();
    return UnlimitedLength;
}

}  // namespace

// ---- TFieldDataLink ----

TFieldDataLink::TFieldDataLink(QObject *parent) : QObject(parent) {}

void TFieldDataLink::SetDataSource(db::DataSource *source)
{
    if (Source == source)
        return;
    // What the control held back belongs to the row it was typed on.
    if (Source && OnUpdateData)
        OnUpdateData();
    if (Source)
        Source->disconnect(this);
    Source = source;
    if (Source) {
        connect(Source, &db::DataSource::DataChanged, this, Guarded([this] { DataChanged(); }));
        connect(Source, &db::DataSource::FieldChanged, this,
                Guarded([this](db::Field *field) { FieldChanged(field); }));
        connect(Source, &db::DataSource::UpdateRecord, this, Guarded([this] {
                    if (OnUpdateData)
                        OnUpdateData();
                }));
    }
    DataChanged();
}

void TFieldDataLink::SetDataField(const QString &name)
{
    FieldName = name;
    DataChanged();
}

db::Field *TFieldDataLink::Field() const
{
    if (!Source || FieldName.isEmpty())
        return nullptr;
    db::DataSet *set = Source->GetDataSet();
    if (!set || !set->Active())
        return nullptr;
    return set->FindField(FieldName);
}

namespace {
// While the link writes, changes it hears of are its own.
struct WritingScope {
    bool &Flag;
    explicit WritingScope(bool &flag) : Flag(flag) { Flag = true; }
    ~WritingScope() { Flag = false; }
};
}  // namespace

void TFieldDataLink::Write(const std::function<void(db::Field &)> &set)
{
    db::Field *field = Field();
    if (!field)
        return;
    const WritingScope scope(Writing);
    Source->GetDataSet()->Edit();
    set(*Source->GetDataSet()->FieldByName(FieldName));
}

void TFieldDataLink::Edit()
{
    if (!Field())
        return;
    const WritingScope scope(Writing);
    Source->GetDataSet()->Edit();
}

void TFieldDataLink::DataChanged()
{
    if (!Writing && OnDataChange)
        OnDataChange();
}

void TFieldDataLink::FieldChanged(db::Field *field)
{
    if (field == Field())
        DataChanged();
}

// ---- TDBEdit ----

TDBEdit::TDBEdit(QWidget *parent) : TDataAware<QLineEdit>(parent)
{
    Link.OnDataChange = [this] { Fill(); };
    connect(this, &QLineEdit::textEdited, this, Guarded([this](const QString &text) {
                Link.Write([&text](db::Field &field) { field.SetAsString(text); });
            }));
}

void TDBEdit::Fill()
{
    const db::Field *field = Field();
    const QString value = field ? field->AsString() : QString();
    const QSignalBlocker blocker(this);
    setMaxLength(TextLimit(field));
    if (text() != value)
        setText(value);
}

// ---- TDBMemo ----

TDBMemo::TDBMemo(QWidget *parent) : TDataAware<QPlainTextEdit>(parent)
{
    Link.OnDataChange = [this] { Fill(); };
    connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] { UserChanged(); }));
}

int TDBMemo::MaxLength() const
{
    return TextLimit(Field());
}

void TDBMemo::Fill()
{
    const db::Field *field = Field();
    const QString value = field ? field->AsString() : QString();
    if (toPlainText() == value)
        return;
    const QSignalBlocker blocker(this);
    setPlainText(value);
}

void TDBMemo::UserChanged()
{
    if (!Field())
        return;
    const int excess = int(toPlainText().size()) - MaxLength();
    if (excess > 0 && Field()->DataType() == db::FieldType::Text) {
        // Typed or pasted text beyond the column's size goes, as in a line edit.
        const QSignalBlocker blocker(this);
        QTextCursor cursor = textCursor();
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, std::min(excess, cursor.position()));
        cursor.removeSelectedText();
    }
    const QString value = toPlainText();
    Link.Write([&value](db::Field &field) { field.SetAsString(value); });
}

// ---- TDBCheckBox ----

TDBCheckBox::TDBCheckBox(QWidget *parent) : TDataAware<QCheckBox>(parent)
{
    Link.OnDataChange = [this] { Fill(); };
    connect(this, &QCheckBox::clicked, this, Guarded([this](bool checked) {
                const QString value = checked ? ValueChecked : ValueUnchecked;
                Link.Write([&value](db::Field &field) { field.SetAsString(value); });
            }));
}

void TDBCheckBox::Fill()
{
    const db::Field *field = Field();
    const QSignalBlocker blocker(this);
    setChecked(field && !field->IsNull() && field->AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0);
}

// ---- TDBRichEdit ----

TDBRichEdit::TDBRichEdit(QWidget *parent) : TDataAware<QTextEdit>(parent)
{
    setAcceptRichText(true);
    Link.OnDataChange = [this] { Fill(); };
    Link.OnUpdateData = [this] { UpdateRecord(); };
    connect(document(), &QTextDocument::contentsChanged, this, Guarded([this] { ContentsChanged(); }));
    RichText::FollowChange(Decorations, *document(), 0, document()->characterCount());
    connect(document(), &QTextDocument::contentsChange, this, Guarded([this](int from, int, int added) {
                RichText::FollowChange(Decorations, *document(), from, added);
            }));
}

void TDBRichEdit::Fill()
{
    // The row moved, was cancelled or reread, or another control set the
    // field: what this editor held back gives way to it.
    Pending = false;
    if (!isWindow() && !isVisibleTo(window())) {
        Stale = true;
        return;
    }
    FillNow();
}

void TDBRichEdit::FillNow()
{
    Stale = false;
    const db::Field *field = Field();
    const QByteArray value = field ? field->AsBytes() : QByteArray();
    // A post rereads the row; the document already shows what was typed, and
    // reloading it would lose the caret and the undo history.
    if (ShownValid && value == Shown)
        return;
    Filling = true;
    struct Done {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{Filling};
    RichText::LoadDocumentShown(*document(), value);
    Shown = value;
    ShownValid = true;
    // Another note starts at its top, and the caret's watchers hear of it.
    setTextCursor(QTextCursor(document()));
}

void TDBRichEdit::showEvent(QShowEvent *event)
{
    if (Stale)
        Guarded([this] { FillNow(); })();
    TDataAware<QTextEdit>::showEvent(event);
}

void TDBRichEdit::focusOutEvent(QFocusEvent *event)
{
    Guarded([this] { UpdateRecord(); })();
    TDataAware<QTextEdit>::focusOutEvent(event);
}

void TDBRichEdit::hideEvent(QHideEvent *event)
{
    // A twin on another page of the window shows the field next: it must
    // not show the note without what was typed here.
    if (Pending)
        Guarded([this] { UpdateRecord(); })();
    TDataAware<QTextEdit>::hideEvent(event);
}

namespace {

// A note's text as the notes store it: Qt's HTML loses paragraph borders.
QString NoteMimeType()
{
    return QStringLiteral("application/x-tandrel-note");
}

// Qt's data of a copied selection with formats of our own beside it: Qt's
// lists only its own formats, and the desktop's clipboard offers only the
// formats listed.
class TSelectionMimeData : public QMimeData {
public:
    explicit TSelectionMimeData(QMimeData *qtData) : QtData(qtData) { QtData->setParent(this); }

    void Add(const QString &format, const QByteArray &bytes) { Own.insert(format, bytes); }

    QStringList formats() const override { return QtData->formats() + Own.keys(); }
    bool hasFormat(const QString &format) const override { return Own.contains(format) || QtData->hasFormat(format); }

protected:
    QVariant retrieveData(const QString &format, QMetaType) const override
    {
        const auto own = Own.constFind(format);
        return own != Own.constEnd() ? QVariant(*own) : QVariant(QtData->data(format));
    }

private:
    QMimeData *QtData;
    QMap<QString, QByteArray> Own;
};

}  // namespace

void TDBRichEdit::SetTableGridShown(bool shown)
{
    GridShown = shown;
    viewport()->update();
}

void TDBRichEdit::paintEvent(QPaintEvent *event)
{
    TDataAware<QTextEdit>::paintEvent(event);
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QPainter painter(viewport());
    painter.translate(-scrolled);
    RichText::PaintDecorations(painter, *document(), QRectF(event->rect()).translated(scrolled), GridShown,
                               Decorations);
}

QMimeData *TDBRichEdit::createMimeDataFromSelection() const
{
    QMimeData *qtData = TDataAware<QTextEdit>::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    if (!qtData || !selection.hasSelection())
        return qtData;
    auto *data = new TSelectionMimeData(qtData);
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(selection.selection());
    const QByteArray rtf = Rtf::Write(copy);
    data->Add(QStringLiteral("text/rtf"), rtf);
    data->Add(QStringLiteral("application/rtf"), rtf);
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        if (RichText::BorderOf(block.blockFormat()).Sides != 0) {
            data->Add(NoteMimeType(), RichText::SaveDocument(copy));
            break;
        }
    }
    return data;
}

void TDBRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!isReadOnly() && !source->hasFormat(NoteMimeType()) && InsertLongText(source))
        return;
    if (isReadOnly() || !acceptRichText() || !source->hasFormat(NoteMimeType()))
        return TDataAware<QTextEdit>::insertFromMimeData(source);
    QTextDocument pasted;
    RichText::LoadDocument(pasted, source->data(NoteMimeType()));
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment(&pasted));
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool TDBRichEdit::InsertLongText(const QMimeData *source)
{
    // Only text long enough to hold a paragraph too long to lay out whole.
    if (source->text().size() <= RichText::LongParagraph)
        return false;
    const QTextDocumentFragment fragment = acceptRichText() && source->hasHtml()
                                               ? QTextDocumentFragment::fromHtml(source->html(), document())
                                               : QTextDocumentFragment::fromPlainText(source->text());
    QTextCursor cursor = textCursor();
    if (!RichText::InsertFragmentShown(cursor, fragment))
        return false;
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void TDBRichEdit::ContentsChanged()
{
    if (Filling || !Field())
        return;
    // A change made while hidden is written as made; refilling over it on
    // the next show would throw it away.
    Stale = false;
    if (!Pending) {
        Link.Edit();
        Pending = true;
    }
}

void TDBRichEdit::UpdateRecord()
{
    if (!Pending)
        return;
    Pending = false;
    if (!Field())
        return;
    const QByteArray value = RichText::SaveDocument(*document());
    Shown = value;
    ShownValid = true;
    Link.Write([&value](db::Field &field) { field.SetAsBytes(value); });
}

namespace {

bool IsFormatKey(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Bold) || event->matches(QKeySequence::Italic) ||
           event->matches(QKeySequence::Underline);
}

}  // namespace

bool TDBRichEdit::event(QEvent *event)
{
    // Input never lands in a document that missed a change of the field.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
        if (Stale)
            Guarded([this] { FillNow(); })();
        break;
    default:
        break;
    }
    // The editor's own formatting keys win over any window shortcut.
    if (event->type() == QEvent::ShortcutOverride && !isReadOnly() && IsFormatKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return TDataAware<QTextEdit>::event(event);
}

void TDBRichEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || !IsFormatKey(event)) {
        TDataAware<QTextEdit>::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Bold))
        setFontWeight(fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    else if (event->matches(QKeySequence::Italic))
        setFontItalic(!fontItalic());
    else
        setFontUnderline(!fontUnderline());
    event->accept();
}

// ---- TComboBox ----

void TComboBox::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}
