#pragma once

#include "platform/db/DataSource.h"
#include "platform/richtext/Decorations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <functional>

// Data-aware controls: each shows one field of the current row of a data
// source's data set. A user's change puts the data set in edit state and
// sets the field; the pending edit is posted by whoever moves the cursor or
// leaves the editor. A fill from data never writes data, and several
// controls on one field keep in step.

// The binding of one control to one field.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject *parent = nullptr);

    void SetDataSource(db::DataSource *source);
    db::DataSource *DataSource() const { return Source; }
    void SetDataField(const QString &name);
    const QString &DataField() const { return FieldName; }

    // The bound field of the current row; null while unbound or the data set
    // is closed.
    db::Field *Field() const;
    // Puts the data set in edit state and lets set change the field. The
    // link's own control is not refilled by the change it made.
    void Write(const std::function<void(db::Field &)> &set);
    // Puts the data set in edit state for a change the control writes later.
    void Edit();

    // Called to refill the control: the row moved or was reread, or another
    // control changed the field.
    std::function<void()> OnDataChange;
    // Called before the row is posted, for a control that holds back what
    // was typed.
    std::function<void()> OnUpdateData;

private:
    void DataChanged();
    void FieldChanged(db::Field *field);

    QPointer<db::DataSource> Source;
    QString FieldName;
    bool Writing = false;
};

// What every data-aware control adds to its Qt widget.
template <class Widget> class TDataAware : public Widget {
public:
    using Widget::Widget;

    void SetDataSource(db::DataSource *source) { Link.SetDataSource(source); }
    db::DataSource *DataSource() const { return Link.DataSource(); }
    void SetDataField(const QString &name) { Link.SetDataField(name); }
    const QString &DataField() const { return Link.DataField(); }
    db::Field *Field() const { return Link.Field(); }

protected:
    TFieldDataLink Link{this};
};

// One-line text; its length is capped at the column's text size.
class TDBEdit : public TDataAware<QLineEdit> {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

private:
    void Fill();
};

// Plain text over several lines.
class TDBMemo : public TDataAware<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

private:
    void Fill();
    void UserChanged();
    int MaxLength() const;
};

// A check box over a yes/no column or a text: checked stores ValueChecked,
// unchecked ValueUnchecked.
class TDBCheckBox : public TDataAware<QCheckBox> {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

private:
    void Fill();
};

// A rich-text editor whose document is stored through the rich-text codec.
// Ctrl+B, Ctrl+I and Ctrl+U set bold, italic and underline. Editors bound to
// one field keep in step; each has its own document, as one document laid
// out for two views of different widths would suit neither.
//
// Storing a note costs time in proportion to its size, so typing only marks
// the row as being edited: the document is written into the field when the
// editor loses focus or is hidden and before the row is posted or left,
// never while the user merely pauses. An editor that is not on screen refills when it is
// shown.
class TDBRichEdit : public TDataAware<QTextEdit> {
    Q_OBJECT
public:
    explicit TDBRichEdit(QWidget *parent = nullptr);

    // Writes what was typed and is not yet in the field.
    void UpdateRecord();
    bool HasPendingEdit() const { return Pending; }

    // Light lines over the cells of tables without borders, on screen only.
    void SetTableGridShown(bool shown);
    bool TableGridShown() const { return GridShown; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Draws what Qt's text engine does not: paragraph borders, the grid.
    void paintEvent(QPaintEvent *event) override;
    // Copies carry RTF besides HTML and text, for word processors, and
    // paragraphs with borders the note's own form, which keeps them.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void Fill();
    void FillNow();
    void ContentsChanged();
    // Pasted text with a very long paragraph goes in as the note loads one.
    bool InsertLongText(const QMimeData *source);

    bool Filling = false;
    bool Pending = false;  // the document holds typing the field lacks
    bool Stale = false;    // the field changed while the editor was hidden
    QByteArray Shown;      // the stored value the document shows
    bool ShownValid = false;
    bool GridShown = true;
    RichText::DecorationsPresent Decorations;
};

// A combo box that announces its drop-down before the list opens, so the
// list can be built then.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr) : QComboBox(parent) {}

    void showPopup() override;

signals:
    void DropDown();
};
