#pragma once

#include "platform/forms/Components.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QUrl;

// The rich-text commands of a note editor: the two command bars with the font
// boxes, the pop-up menu, and links followed with Ctrl+click. The contact
// card's Note page and the notes window each own one over their editor.
// The commands change the document through platform/richtext's document
// commands; the file and print commands live in RichEditFiles.cpp.
class TRichEditActions : public QObject {
    Q_OBJECT
public:
    // The commands' shortcuts work while focus is inside scope.
    TRichEditActions(QTextEdit *editor, QWidget *scope, QToolBar *mainToolbar, QToolBar *secondToolbar);
    ~TRichEditActions() override;

    // A command by its name (rvActionFontBold); null when there is none.
    QAction *Action(const QString &name) const { return Actions.value(name); }

    QTextEdit *Editor;
    QComboBox *cmbFont, *cmbFontSize;
    QMenu *PopupMenu;
    QAction *Separator20, *ItemPropertiesMenuItem;
    bool UpdatingFontCombos = false;

    // The font boxes: a name that is in the list (compared without case) and
    // a whole size from 1 to 1638 format the selection; anything else beeps
    // and changes nothing. Focus goes back to the editor either way.
    void cmbFontClick();
    void cmbFontSizeClick();
    // Shows the caret's font in the boxes without formatting anything.
    void CurTextStyleChanged();
    // Object Properties only on a picture, a line or a table.
    void PopupMenuPopup();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Add(const QString &name, const QString &caption, const QKeySequence &shortcut,
                 void (TRichEditActions::*run)());
    void CreateActions();
    void FillToolbars(QToolBar *mainToolbar, QToolBar *secondToolbar);
    void CreatePopupMenu();

    void MergeFormat(const class QTextCharFormat &format);
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ToggleStrikeout();
    void AlignLeft();
    void AlignCenter();
    void AlignRight();
    void AlignJustify();
    void Indent(int step);
    void IndentInc() { Indent(1); }
    void IndentDec() { Indent(-1); }
    void List(int style);
    void Bullets();
    void Numbering();
    void ParaList();
    void ChooseFontColor();
    // Asks for a colour starting at current and applies it with apply.
    void ChooseTextColor(QColor current, void (QTextFormat::*apply)(const QBrush &));
    void ChooseFontBackColor();
    void ChooseParaColor();
    void GrowOnePoint();
    void ShrinkOnePoint();
    void ChooseFont();
    void Find();
    void FindNext();
    void Replace();
    void InsertHyperlink();
    void InsertTable();
    void InsertPicture();
    void InsertPageBreak();
    void SetLineSpacing(int percent);
    void LineSpacing100();
    void LineSpacing150();
    void LineSpacing200();
    void Paragraph();
    void InsertSymbol();
    void InsertHLine();
    void MergeCells();
    void SplitCells();
    void DeleteRows();
    void DeleteCols();
    void DeleteTable();
    void TableProperties();
    void InsertColLeft();
    void InsertColRight();
    void InsertRowsAbove();
    void InsertRowsBelow();
    void SetCellBorders(bool left, bool right, bool top, bool bottom);
    void CellLeftBorder() { SetCellBorders(true, false, false, false); }
    void CellRightBorder() { SetCellBorders(false, true, false, false); }
    void CellTopBorder() { SetCellBorders(false, false, true, false); }
    void CellBottomBorder() { SetCellBorders(false, false, false, true); }
    void CellAllBorders() { SetCellBorders(true, true, true, true); }
    void CellNoBorders() { SetCellBorders(false, false, false, false); }
    void ItemProperties();
    // Files and printing (RichEditFiles.cpp).
    void Open();
    void SaveAs();
    void Print();
    void QuickPrint();
    void PrintPreview();
    void New();
    void Save();
    void Export();
    // Asks for a file and writes the note into it; title names the dialog.
    void SaveNoteAs(const QString &title);
    void InsertFile();
    // Asks for a note file and reads it; false when cancelled or unreadable
    // (then said in a box with this caption).
    bool ChooseAndLoad(const QString &caption, QTextDocument &loaded);
    void PasteSpecial();
    void ScaleFont(qreal factor);
    static constexpr qreal GrowFactor = 1.1;
    void Grow() { ScaleFont(GrowFactor); }
    void Shrink() { ScaleFont(1 / GrowFactor); }
    void WordWrap();
    void ToggleAllCaps();
    void ToggleOverline();
    void SelectCells(bool wholeRows, bool wholeColumns);
    void SelectTable();
    void SelectRows() { SelectCells(true, false); }
    void SelectCols() { SelectCells(false, true); }
    void SelectCell();
    void ChooseColor();
    void ChooseFillColor();
    void RemovePageBreak();
    void SetCellVAlign(QTextCharFormat::VerticalAlignment alignment);
    void CellVAlignTop() { SetCellVAlign(QTextCharFormat::AlignTop); }
    void CellVAlignMiddle() { SetCellVAlign(QTextCharFormat::AlignMiddle); }
    void CellVAlignBottom() { SetCellVAlign(QTextCharFormat::AlignBottom); }
    void CellVAlignDefault() { SetCellVAlign(QTextCharFormat::AlignNormal); }
    void ParaBorder();
    void TableGrid();

    QHash<QString, QAction *> Actions;
    QList<QAction *> Ordered;  // in creation order, for the language files
    QString LastFileName;      // where Save writes without asking
    // The language files name the commands in a section of their own.
    TComponents Translations;
    std::unique_ptr<QWidget> TranslationWindow;
    QWidget *Scope;
    QString LastFind;
};

// Opens a note's link: http, https, ftp and mailto addresses only; a local
// file, a program or any other scheme is refused. True when opened.
bool FollowNoteLink(const QString &target);

// The font of the normal text style that new notes are written in.
class QFont NormalTextFont();
