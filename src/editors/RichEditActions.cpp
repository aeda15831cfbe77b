/*
 * Builds the command set of a rich-text note editor around one QTextEdit: named QActions, editable
 * font name and size boxes, two toolbars and a right-click menu. Most commands take a copy of the
 * editor's text cursor and pass it to a RichText helper or to a modal dialog, then merge the
 * result into the document. The constructor's order matters. CreateActions fills Actions (looked
 * up by name) and Ordered (kept in creation order), and only then can FillToolbars,
 * CreatePopupMenu and CurTextStyleChanged find the actions by name. CurTextStyleChanged keeps the
 * boxes and check marks in step with the caret, and the UpdatingFontCombos flag stops the box
 * handlers from treating that refresh as a user choice. An event filter on the editor and its
 * viewport adds Ctrl+F for Find and Ctrl+click for following a link.
 */
#include "editors/RichEditActions.h"
#include "editors/Contacts.h"
#include "editors/RichEditDialogs.h"
#include "platform/forms/Application.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/Decorations.h"
#include "platform/richtext/DocumentCommands.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QUrl>
#include <memory>

namespace {

// Widths of the font name and size boxes on the command bar.
constexpr int FontBoxWidth = 164;
constexpr int FontSizeBoxWidth = 52;
// Both spin boxes in ItemProperties run from 1 to this value, so a stored size outside that range
// is shown clamped by QSpinBox.
constexpr int MaxShownPictureSide = 10000;  // pixels, in the picture's properties

// A text asked for in a small modal box; false when cancelled.
bool AskText(QWidget *parent, const QString &title, const QString &label, QString &value)
{
    // The incoming value is shown as the starting text, so a caller can offer its last entry. The
    // value is written back only when the box is accepted; on cancel the caller keeps what it had.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(value);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

bool AskColor(QWidget *parent, QColor &color)
{
    // An invalid colour, such as one taken from a format with no colour set, starts the dialog at
    // black. The caller's colour changes only when the dialog is accepted.
    QColorDialog dialog(color.isValid() ? color : QColor(Qt::black), parent);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return false;
    color = dialog.currentColor();
    return true;
}

}  // namespace

// The target is trimmed first. A mailto: target, in any letter case, is parsed in strict mode. It
// is refused with false when it does not parse, or when it has no address part: "mailto:" alone
// gives an empty path. Otherwise it is opened through Shell::OpenUrl. Every other target goes to
// QuickWeb, and that call's result is returned.
bool FollowNoteLink(const QString &target)
{
    const QString text = target.trimmed();
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.path().isEmpty())
            return false;
        return Shell::OpenUrl(url);
    }
    return QuickWeb(text);
}

// ---- TRichEditActions ----

TRichEditActions::TRichEditActions(QTextEdit *editor, QWidget *scope, QToolBar *mainToolbar, QToolBar *secondToolbar)
    : QObject(scope), Editor(editor), Scope(scope)
{
    // This must run first, because everything below in the constructor looks up actions by name in
    // Actions.
    CreateActions();
    cmbFont = new QComboBox(scope);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setAccessibleName(QStringLiteral("Font"));
    cmbFontSize = new QComboBox(scope);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    cmbFontSize->setAccessibleName(QStringLiteral("Font size"));
    // Both boxes take typed text, but they never add it to their lists and have no completer. A
    // typed entry therefore matters only when the click handlers check it.
    for (QComboBox *box : {cmbFont, cmbFontSize}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
    }
    cmbFont->addItems(QFontDatabase::families());
    cmbFont->setFixedWidth(FontBoxWidth);
    // The usual point sizes are offered, but cmbFontSizeClick also accepts any typed whole number
    // in range.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setFixedWidth(FontSizeBoxWidth);
    // A choice from the drop-down list and Enter in the edit line both run the same handler, each
    // wrapped by Guarded.
    connect(cmbFont, &QComboBox::activated, this, Guarded([this] { cmbFontClick(); }));
    connect(cmbFont->lineEdit(), &QLineEdit::returnPressed, this, Guarded([this] { cmbFontClick(); }));
    connect(cmbFontSize, &QComboBox::activated, this, Guarded([this] { cmbFontSizeClick(); }));
    connect(cmbFontSize->lineEdit(), &QLineEdit::returnPressed, this, Guarded([this] { cmbFontSizeClick(); }));
    // Every caret move or format change refreshes the boxes and the check marks of the style
    // commands.
    connect(editor, &QTextEdit::currentCharFormatChanged, this, Guarded([this] { CurTextStyleChanged(); }));
    FillToolbars(mainToolbar, secondToolbar);
    CreatePopupMenu();
    // The viewport gets the filter for mouse releases (Ctrl+click on a link). The editor itself
    // gets it for the Ctrl+F key events. Both are handled in eventFilter.
    editor->viewport()->installEventFilter(this);
    editor->installEventFilter(this);
    // New notes are written in the normal text style.
    editor->document()->setDefaultFont(NormalTextFont());
    // An initial refresh makes the boxes show the default font before the caret ever moves.
    CurTextStyleChanged();
    // This hidden widget stands for the whole command set in the translation registry. Each action
    // in Ordered is registered under its object name with class TAction. A translated caption also
    // becomes the action's tooltip, with ampersands and "..." removed, so "Save &As..." becomes
    // the tooltip "Save As".
    TranslationWindow = std::make_unique<QWidget>();
    TranslationWindow->setObjectName(QStringLiteral("RichViewActions"));
    for (QAction *action : std::as_const(Ordered))
        Translations.Register(action->objectName(), QStringLiteral("TAction"), [action](const QString &text) {
            action->setText(text);
            action->setToolTip(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
        });
    // The Table submenu is looked up by its object name when a translation arrives. It must keep
    // the name set in CreatePopupMenu, or the title is not translated.
    Translations.Register(QStringLiteral("TableSubmenu"), QStringLiteral("TTBXSubmenuItem"),
                          [this](const QString &text) {
                              if (auto *table = PopupMenu->findChild<QMenu *>(QStringLiteral("TableSubmenu")))
                                  table->setTitle(text);
                          });
    RegisterTranslatableWindow(TranslationWindow->objectName(), TranslationWindow.get(), &Translations);
}

TRichEditActions::~TRichEditActions()
{
    // The body runs before the members are destroyed, so the registry drops the pointer while
    // TranslationWindow still exists.
    UnregisterTranslatableWindow(TranslationWindow.get());
}

// Used as the document's default font in the constructor.
QFont NormalTextFont()
{
    // Verdana where it is installed; elsewhere the font matching finds the
    // closest one.
    QFont font(QStringLiteral("Verdana"), 10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Creates an action owned by this object and records it both by name in Actions and in creation
// order in Ordered, which the translation loop walks. A shortcut is bound only when one is given.
// It is added to Scope with a WidgetWithChildrenShortcut context, so it fires only while focus is
// inside Scope. The trigger calls the given member through Guarded.
QAction *TRichEditActions::Add(const QString &name, const QString &caption, const QKeySequence &shortcut,
                               void (TRichEditActions::*run)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Scope->addAction(action);
    }
    connect(action, &QAction::triggered, this, Guarded([this, run] { (this->*run)(); }));
    Actions.insert(name, action);
    Ordered.append(action);
    return action;
}

// The name strings used here are the lookup keys for the toolbars, the menu, the translations and
// the state updates, so renaming one means renaming it everywhere it is looked up.
void TRichEditActions::CreateActions()
{
    using R = TRichEditActions;
    using K = QKeySequence;
    Add(QStringLiteral("rvActionNew"), tr("&New"), K(Qt::CTRL | Qt::Key_N), &R::New);
    Add(QStringLiteral("rvActionOpen"), tr("&Open..."), {}, &R::Open);
    Add(QStringLiteral("rvActionSave"), tr("&Save"), K(Qt::CTRL | Qt::Key_S), &R::Save);
    Add(QStringLiteral("rvActionSaveAs"), tr("Save &As..."), {}, &R::SaveAs);
    Add(QStringLiteral("rvActionExport"), tr("&Export..."), {}, &R::Export);
    Add(QStringLiteral("rvActionQuickPrint"), tr("&Print"), {}, &R::QuickPrint);
    Add(QStringLiteral("rvActionPrint"), tr("&Print..."), K(Qt::CTRL | Qt::Key_P), &R::Print);
    Add(QStringLiteral("rvActionPrintPreview"), tr("Print Pre&view"), {}, &R::PrintPreview);
    // The editor's own keys do the clipboard, undo and select all; the
    // commands carry them for the menus.
    QTextEdit *editor = Editor;
    // Unlike Add, these actions get no shortcut and no Guarded wrapper: they signal the editor's
    // own slot directly. They still go into Actions and Ordered so that the menus and translations
    // find them.
    auto plain = [this, editor](const QString &name, const QString &caption, auto slot) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, editor, slot);
        Actions.insert(name, action);
        Ordered.append(action);
    };
    plain(QStringLiteral("rvActionCut"), tr("Cu&t"), &QTextEdit::cut);
    plain(QStringLiteral("rvActionCopy"), tr("&Copy"), &QTextEdit::copy);
    plain(QStringLiteral("rvActionPaste"), tr("&Paste"), &QTextEdit::paste);
    plain(QStringLiteral("rvActionUndo"), tr("&Undo"), &QTextEdit::undo);
    plain(QStringLiteral("rvActionRedo"), tr("&Redo"), &QTextEdit::redo);
    plain(QStringLiteral("rvActionSelectAll"), tr("Select &All"), &QTextEdit::selectAll);
    Add(QStringLiteral("rvActionPasteSpecial"), tr("Paste &Special..."), {}, &R::PasteSpecial);
    Add(QStringLiteral("rvActionFind"), tr("&Find..."), {}, &R::Find);
    Add(QStringLiteral("rvActionFindNext"), tr("Find &Next"), K(Qt::Key_F3), &R::FindNext);
    Add(QStringLiteral("rvActionReplace"), tr("&Replace..."), K(Qt::CTRL | Qt::Key_H), &R::Replace);
    Add(QStringLiteral("rvActionFontEx"), tr("&Font..."), {}, &R::ChooseFont);
    // A second name for the same font dialog, so lookups by either name get a working action.
    Add(QStringLiteral("rvActionFonts"), tr("Font&s..."), {}, &R::ChooseFont);
    Add(QStringLiteral("rvActionFontAllCaps"), tr("&All Capitals"), {}, &R::ToggleAllCaps);
    Add(QStringLiteral("rvActionFontOverline"), tr("&Overline"), {}, &R::ToggleOverline);
    Add(QStringLiteral("rvActionFontGrow"), tr("&Grow Font"), {}, &R::Grow);
    Add(QStringLiteral("rvActionFontShrink"), tr("S&hrink Font"), {}, &R::Shrink);
    Add(QStringLiteral("rvActionWordWrap"), tr("&Word Wrap"), {}, &R::WordWrap);
    Add(QStringLiteral("rvActionColor"), tr("Document Co&lor..."), {}, &R::ChooseColor);
    Add(QStringLiteral("rvActionFillColor"), tr("F&ill Color..."), {}, &R::ChooseFillColor);
    Add(QStringLiteral("rvActionInsertFile"), tr("&File..."), {}, &R::InsertFile);
    Add(QStringLiteral("rvActionRemovePageBreak"), tr("&Remove Page Break"), {}, &R::RemovePageBreak);
    Add(QStringLiteral("rvActionTableSelectTable"), tr("Select &Table"), K(Qt::ALT | Qt::Key_Clear), &R::SelectTable);
    Add(QStringLiteral("rvActionTableSelectRows"), tr("Select &Rows"), {}, &R::SelectRows);
    Add(QStringLiteral("rvActionTableSelectCols"), tr("Select &Columns"), {}, &R::SelectCols);
    Add(QStringLiteral("rvActionTableSelectCell"), tr("Select C&ell"), {}, &R::SelectCell);
    Add(QStringLiteral("rvActionTableCellVAlignTop"), tr("Align Cell &Top"), {}, &R::CellVAlignTop);
    Add(QStringLiteral("rvActionTableCellVAlignMiddle"), tr("Align Cell &Middle"), {}, &R::CellVAlignMiddle);
    Add(QStringLiteral("rvActionTableCellVAlignBottom"), tr("Align Cell &Bottom"), {}, &R::CellVAlignBottom);
    Add(QStringLiteral("rvActionTableCellVAlignDefault"), tr("&Default Cell Alignment"), {}, &R::CellVAlignDefault);
    Add(QStringLiteral("rvActionFontBold"), tr("&Bold"), {}, &R::ToggleBold);
    Add(QStringLiteral("rvActionFontItalic"), tr("&Italic"), {}, &R::ToggleItalic);
    Add(QStringLiteral("rvActionFontUnderline"), tr("&Underline"), {}, &R::ToggleUnderline);
    Add(QStringLiteral("rvActionFontStrikeout"), tr("&Strikeout"), {}, &R::ToggleStrikeout);
    Add(QStringLiteral("rvActionAlignLeft"), tr("Align &Left"), K(Qt::CTRL | Qt::Key_L), &R::AlignLeft);
    Add(QStringLiteral("rvActionAlignCenter"), tr("Align &Center"), K(Qt::CTRL | Qt::Key_E), &R::AlignCenter);
    Add(QStringLiteral("rvActionAlignRight"), tr("Align &Right"), K(Qt::CTRL | Qt::Key_R), &R::AlignRight);
    Add(QStringLiteral("rvActionAlignJustify"), tr("&Justify"), K(Qt::CTRL | Qt::Key_J), &R::AlignJustify);
    Add(QStringLiteral("rvActionParaBullets"), tr("&Bullets"), {}, &R::Bullets);
    Add(QStringLiteral("rvActionParaNumbering"), tr("&Numbering"), {}, &R::Numbering);
    Add(QStringLiteral("rvActionParaList"), tr("B&ullets and Numbering..."), {}, &R::ParaList);
    Add(QStringLiteral("rvActionIndentDec"), tr("&Decrease Indent"), {}, &R::IndentDec);
    Add(QStringLiteral("rvActionIndentInc"), tr("&Increase Indent"), {}, &R::IndentInc);
    Add(QStringLiteral("rvActionFontBackColor"), tr("Text &Background Color..."), {}, &R::ChooseFontBackColor);
    Add(QStringLiteral("rvActionFontColor"), tr("Text &Color..."), {}, &R::ChooseFontColor);
    Add(QStringLiteral("rvActionParaColor"), tr("Paragraph B&ackground Color..."), {}, &R::ChooseParaColor);
    Add(QStringLiteral("rvActionParaBorder"), tr("Paragraph B&orders..."), {}, &R::ParaBorder);
    Add(QStringLiteral("rvActionFontGrowOnePoint"), tr("Grow Font by One Point"), {}, &R::GrowOnePoint);
    Add(QStringLiteral("rvActionFontShrinkOnePoint"), tr("Shrink Font by One Point"), {}, &R::ShrinkOnePoint);
    Add(QStringLiteral("rvActionInsertPicture"), tr("&Picture..."), K(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
        &R::InsertPicture);
    Add(QStringLiteral("rvActionInsertTable"), tr("&Table..."), {}, &R::InsertTable);
    Add(QStringLiteral("rvActionInsertHyperlink"), tr("&Hyperlink..."), K(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
        &R::InsertHyperlink);
    Add(QStringLiteral("rvActionInsertPageBreak"), tr("Page &Break"), {}, &R::InsertPageBreak);
    Add(QStringLiteral("rvActionLineSpacing1001"), tr("Single Line Spacing"), {}, &R::LineSpacing100);
    Add(QStringLiteral("rvActionLineSpacing1501"), tr("1.5 Line Spacing"), {}, &R::LineSpacing150);
    Add(QStringLiteral("rvActionLineSpacing2001"), tr("Double Line Spacing"), {}, &R::LineSpacing200);
    Add(QStringLiteral("rvActionParagraph"), tr("P&aragraph..."), {}, &R::Paragraph);
    Add(QStringLiteral("rvActionInsertSymbol"), tr("&Symbol..."), K(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        &R::InsertSymbol);
    Add(QStringLiteral("rvActionInsertHLine"), tr("Horizontal &Line"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
        &R::InsertHLine);
    Add(QStringLiteral("rvActionTableMergeCells"), tr("&Merge Cells"), {}, &R::MergeCells);
    Add(QStringLiteral("rvActionTableSplitCells"), tr("S&plit Cells"), {}, &R::SplitCells);
    Add(QStringLiteral("rvActionTableDeleteRows"), tr("Delete &Rows"), {}, &R::DeleteRows);
    Add(QStringLiteral("rvActionTableDeleteCols"), tr("Delete &Columns"), {}, &R::DeleteCols);
    Add(QStringLiteral("rvActionTableDeleteTable"), tr("Delete &Table"), {}, &R::DeleteTable);
    Add(QStringLiteral("rvActionTableProperties"), tr("Table Prop&erties..."), {}, &R::TableProperties);
    Add(QStringLiteral("rvActionTableGrid"), tr("Show &Grid Lines"), {}, &R::TableGrid);
    Add(QStringLiteral("rvActionTableInsertColLeft"), tr("Insert Column &Left"), {}, &R::InsertColLeft);
    Add(QStringLiteral("rvActionTableInsertColRight"), tr("Insert Column &Right"), {}, &R::InsertColRight);
    Add(QStringLiteral("rvActionTableInsertRowsAbove"), tr("Insert Row &Above"), {}, &R::InsertRowsAbove);
    Add(QStringLiteral("rvActionTableInsertRowsBelow"), tr("Insert Row &Below"), {}, &R::InsertRowsBelow);
    Add(QStringLiteral("rvActionTableCellLeftBorder"), tr("Left Border"), {}, &R::CellLeftBorder);
    Add(QStringLiteral("rvActionTableCellRightBorder"), tr("Right Border"), {}, &R::CellRightBorder);
    Add(QStringLiteral("rvActionTableCellTopBorder"), tr("Top Border"), {}, &R::CellTopBorder);
    Add(QStringLiteral("rvActionTableCellBottomBorder"), tr("Bottom Border"), {}, &R::CellBottomBorder);
    Add(QStringLiteral("rvActionTableCellAllBorders"), tr("All Borders"), {}, &R::CellAllBorders);
    Add(QStringLiteral("rvActionTableCellNoBorders"), tr("No Borders"), {}, &R::CellNoBorders);
    Add(QStringLiteral("rvActionItemProperties"), tr("Object P&roperties..."), {}, &R::ItemProperties);
    // Only these eight actions are checkable. CurTextStyleChanged keeps the six font ones in step
    // with the caret, while word wrap and grid lines change only when the user clicks them.
    for (const QString &name : {QStringLiteral("rvActionFontBold"), QStringLiteral("rvActionFontItalic"),
                                QStringLiteral("rvActionFontUnderline"), QStringLiteral("rvActionFontStrikeout"),
                                QStringLiteral("rvActionFontAllCaps"), QStringLiteral("rvActionFontOverline"),
                                QStringLiteral("rvActionWordWrap"), QStringLiteral("rvActionTableGrid")})
        Actions.value(name)->setCheckable(true);
    // Word wrap starts checked to match QTextEdit's default WidgetWidth wrapping. A checkable
    // action flips its mark before it emits triggered, so WordWrap and TableGrid read the new
    // state.
    Actions.value(QStringLiteral("rvActionWordWrap"))->setChecked(true);
    Actions.value(QStringLiteral("rvActionTableGrid"))->setChecked(true);
}

namespace {

// Pictures of the desktop's icon theme for the commands that have one.
const std::pair<const char *, const char *> ThemeIcons[] = {
    {"rvActionOpen", "document-open"},
    {"rvActionSaveAs", "document-save-as"},
    {"rvActionQuickPrint", "document-print"},
    {"rvActionPrint", "document-print"},
    {"rvActionPrintPreview", "document-print-preview"},
    {"rvActionCut", "edit-cut"},
    {"rvActionCopy", "edit-copy"},
    {"rvActionPaste", "edit-paste"},
    {"rvActionUndo", "edit-undo"},
    {"rvActionRedo", "edit-redo"},
    {"rvActionFind", "edit-find"},
    {"rvActionReplace", "edit-find-replace"},
    {"rvActionSelectAll", "edit-select-all"},
    {"rvActionInsertPicture", "insert-image"},
    {"rvActionInsertTable", "insert-table"},
    {"rvActionInsertHyperlink", "insert-link"},
    {"rvActionInsertSymbol", "insert-text"},
    {"rvActionInsertHLine", "insert-horizontal-rule"},
    {"rvActionFontBold", "format-text-bold"},
    {"rvActionFontItalic", "format-text-italic"},
    {"rvActionFontUnderline", "format-text-underline"},
    {"rvActionFontStrikeout", "format-text-strikethrough"},
    {"rvActionAlignLeft", "format-justify-left"},
    {"rvActionAlignCenter", "format-justify-center"},
    {"rvActionAlignRight", "format-justify-right"},
    {"rvActionAlignJustify", "format-justify-fill"},
    {"rvActionParaBullets", "format-list-unordered"},
    {"rvActionParaNumbering", "format-list-ordered"},
    {"rvActionIndentDec", "format-indent-less"},
    {"rvActionIndentInc", "format-indent-more"},
    {"rvActionFontColor", "format-text-color"},
    {"rvActionFontBackColor", "format-fill-color"},
    {"rvActionFontGrowOnePoint", "format-font-size-more"},
    {"rvActionFontShrinkOnePoint", "format-font-size-less"},
};

}  // namespace

// Every name in ThemeIcons must be one that CreateActions made. These tooltips are built once from
// the untranslated captions; the translation callback later rebuilds them in the same way.
void TRichEditActions::FillToolbars(QToolBar *mainToolbar, QToolBar *secondToolbar)
{
    for (const auto &[name, icon] : ThemeIcons) {
        QAction *action = Actions.value(QLatin1String(name));
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        action->setToolTip(action->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    }
    // In a list, an empty string marks a separator; every other entry is looked up in Actions.
    auto fill = [this](QToolBar *bar, const QStringList &names) {
        for (const QString &name : names) {
            if (name.isEmpty())
                bar->addSeparator();
            else
                bar->addAction(Actions.value(name));
        }
    };
    fill(mainToolbar, {QStringLiteral("rvActionOpen"),
                       QStringLiteral("rvActionSaveAs"),
                       {},
                       QStringLiteral("rvActionQuickPrint"),
                       QStringLiteral("rvActionPrintPreview"),
                       {},
                       QStringLiteral("rvActionCut"),
                       QStringLiteral("rvActionCopy"),
                       QStringLiteral("rvActionPaste"),
                       {},
                       QStringLiteral("rvActionUndo"),
                       QStringLiteral("rvActionRedo"),
                       {},
                       QStringLiteral("rvActionFind"),
                       QStringLiteral("rvActionReplace"),
                       {},
                       QStringLiteral("rvActionInsertPicture"),
                       QStringLiteral("rvActionInsertTable"),
                       QStringLiteral("rvActionInsertHyperlink"),
                       QStringLiteral("rvActionInsertSymbol"),
                       QStringLiteral("rvActionInsertHLine"),
                       {},
                       QStringLiteral("rvActionTableInsertColLeft"),
                       QStringLiteral("rvActionTableInsertColRight"),
                       QStringLiteral("rvActionTableInsertRowsAbove"),
                       QStringLiteral("rvActionTableInsertRowsBelow"),
                       QStringLiteral("rvActionTableDeleteRows"),
                       QStringLiteral("rvActionTableDeleteCols"),
                       QStringLiteral("rvActionTableDeleteTable"),
                       QStringLiteral("rvActionTableMergeCells"),
                       QStringLiteral("rvActionTableSplitCells"),
                       QStringLiteral("rvActionTableProperties"),
                       {},
                       QStringLiteral("rvActionTableCellLeftBorder"),
                       QStringLiteral("rvActionTableCellRightBorder"),
                       QStringLiteral("rvActionTableCellTopBorder"),
                       QStringLiteral("rvActionTableCellBottomBorder"),
                       QStringLiteral("rvActionTableCellAllBorders"),
                       QStringLiteral("rvActionTableCellNoBorders")});
    // The two font boxes sit in front of the formatting buttons on the second bar.
    secondToolbar->addWidget(cmbFont);
    secondToolbar->addWidget(cmbFontSize);
    secondToolbar->addSeparator();
    fill(secondToolbar, {QStringLiteral("rvActionFontBold"),
                         QStringLiteral("rvActionFontItalic"),
                         QStringLiteral("rvActionFontUnderline"),
                         {},
                         QStringLiteral("rvActionAlignLeft"),
                         QStringLiteral("rvActionAlignCenter"),
                         QStringLiteral("rvActionAlignRight"),
                         QStringLiteral("rvActionAlignJustify"),
                         {},
                         QStringLiteral("rvActionParaBullets"),
                         QStringLiteral("rvActionParaNumbering"),
                         QStringLiteral("rvActionIndentDec"),
                         QStringLiteral("rvActionIndentInc"),
                         {},
                         QStringLiteral("rvActionLineSpacing1001"),
                         QStringLiteral("rvActionLineSpacing1501"),
                         QStringLiteral("rvActionLineSpacing2001"),
                         {},
                         QStringLiteral("rvActionFontBackColor"),
                         QStringLiteral("rvActionFontColor"),
                         QStringLiteral("rvActionParaColor"),
                         {},
                         QStringLiteral("rvActionFontGrowOnePoint"),
                         QStringLiteral("rvActionFontShrinkOnePoint")});
    // Both bars are fixed in place and use 16-pixel pictures.
    for (QToolBar *bar : {mainToolbar, secondToolbar}) {
        bar->setFloatable(false);
        bar->setMovable(false);
        // A command with no picture on this desktop shows its caption.
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(16, 16));
    }
}

void TRichEditActions::CreatePopupMenu()
{
    // The menu's parent is the editor, so Qt deletes the menu together with the editor.
    PopupMenu = new QMenu(Editor);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    for (const char *name : {"rvActionCut", "rvActionCopy", "rvActionPaste"})
        PopupMenu->addAction(Actions.value(QLatin1String(name)));
    PopupMenu->addSeparator();
    for (const char *name : {"rvActionFontEx", "rvActionParagraph", "rvActionParaList"})
        PopupMenu->addAction(Actions.value(QLatin1String(name)));
    PopupMenu->addSeparator();
    // The submenu gets an object name so that the translation callback registered in the
    // constructor can find it later.
    QMenu *table = PopupMenu->addMenu(tr("&Table"));
    table->setObjectName(QStringLiteral("TableSubmenu"));
    // In this list, an entry whose first character is zero marks a separator; every other entry is
    // an action name.
    for (const char *name :
         {"rvActionTableInsertColLeft", "rvActionTableInsertColRight", "", "rvActionTableInsertRowsAbove",
          "rvActionTableInsertRowsBelow", "", "rvActionTableDeleteCols", "rvActionTableDeleteRows", "",
          "rvActionTableMergeCells", "rvActionTableSplitCells", "", "rvActionTableProperties"}) {
        if (*name)
            table->addAction(Actions.value(QLatin1String(name)));
        else
            table->addSeparator();
    }
    // The separator and the Object Properties item are kept in members so that PopupMenuPopup can
    // show or hide them before each popup.
    Separator20 = PopupMenu->addSeparator();
    Separator20->setObjectName(QStringLiteral("Separator20"));
    ItemPropertiesMenuItem = Actions.value(QStringLiteral("rvActionItemProperties"));
    PopupMenu->addAction(ItemPropertiesMenuItem);
    PopupMenu->addSeparator();
    PopupMenu->addAction(Actions.value(QStringLiteral("rvActionInsertHyperlink")));
    // A custom menu policy replaces the editor's built-in menu. PopupMenuPopup sets the item
    // visibility first. For a scroll area the position comes in viewport coordinates, so it is
    // mapped to global coordinates through the viewport.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint &pos) {
                PopupMenuPopup();
                PopupMenu->popup(Editor->viewport()->mapToGlobal(pos));
            }));
}

bool TRichEditActions::eventFilter(QObject *watched, QEvent *event)
{
    // While the editor has the focus, Ctrl+F finds in the note: the editor
    // takes the key before the main window's Search, which has it elsewhere.
    if (watched == Editor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent *>(event)->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_F)) {
        // Accepting the ShortcutOverride delivers the keys to the editor as a key press instead of
        // firing a window shortcut. Returning true for both events keeps the editor from handling
        // the keys itself. Only the KeyPress fires Find, so one keystroke runs Find once.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            Actions.value(QStringLiteral("rvActionFind"))->trigger();
        return true;
    }
    // Ctrl+click follows a link; a plain click only places the caret.
    if (event->type() == QEvent::MouseButtonRelease) {
        // Mouse releases over the text come through the viewport's filter, in the viewport
        // coordinates that anchorAt takes. Returning true swallows the release only when a link
        // was hit; a Ctrl+click on plain text goes on to the editor.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            const QString target = Editor->anchorAt(mouse->position().toPoint());
            if (!target.isEmpty()) {
                Guarded([target] { FollowNoteLink(target); })();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- font boxes ----

// The selection takes the format; with none, the text typed next does.
void TRichEditActions::MergeFormat(const QTextCharFormat &format)
{
    // Every formatting command comes through here, so only the properties set in the given format
    // change, and the rest of the text's format is kept.
    Editor->mergeCurrentCharFormat(format);
}

void TRichEditActions::cmbFontClick()
{
    // UpdatingFontCombos is true while CurTextStyleChanged writes into the boxes, so that write is
    // never applied to the text as a choice.
    if (UpdatingFontCombos)
        return;
    // The typed name must match a listed family as a whole, ignoring case, so "verdana" selects
    // "Verdana". A name not in the list only beeps and leaves the format alone. Focus goes back to
    // the editor either way.
    const int index = cmbFont->findText(cmbFont->currentText(), Qt::MatchFixedString);
    if (index < 0) {
        QApplication::beep();
    } else {
        cmbFont->setCurrentIndex(index);
        QTextCharFormat format;
        format.setFontFamilies({cmbFont->itemText(index)});
        MergeFormat(format);
    }
    Editor->setFocus();
}

void TRichEditActions::cmbFontSizeClick()
{
    if (UpdatingFontCombos)
        return;
    bool ok = false;
    // The typed size is trimmed and must be a whole number from 1 to RichText::MaxFontSize. " 14 "
    // gives 14, while "10.5" fails toInt and beeps.
    const int size = cmbFontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size < 1 || size > RichText::MaxFontSize) {
        QApplication::beep();
    } else {
        QTextCharFormat format;
        format.setFontPointSize(size);
        MergeFormat(format);
    }
    Editor->setFocus();
}

void TRichEditActions::CurTextStyleChanged()
{
    // The flag is raised for the whole refresh so the box handlers ignore what is written here.
    UpdatingFontCombos = true;
    const QFont font = Editor->currentFont();
    cmbFont->setEditText(font.family());
    // The point size is rounded for display, so 10.5 points shows as 11.
    cmbFontSize->setEditText(QString::number(qRound(font.pointSizeF())));
    Actions.value(QStringLiteral("rvActionFontBold"))->setChecked(font.bold());
    Actions.value(QStringLiteral("rvActionFontItalic"))->setChecked(font.italic());
    Actions.value(QStringLiteral("rvActionFontUnderline"))->setChecked(font.underline());
    Actions.value(QStringLiteral("rvActionFontStrikeout"))->setChecked(font.strikeOut());
    // Only the AllUppercase capitalization counts as checked; small capitals and other
    // capitalization modes show unchecked.
    Actions.value(QStringLiteral("rvActionFontAllCaps"))->setChecked(font.capitalization() == QFont::AllUppercase);
    Actions.value(QStringLiteral("rvActionFontOverline"))->setChecked(font.overline());
    UpdatingFontCombos = false;
}

// ---- character and paragraph formats ----

void TRichEditActions::ToggleBold()
{
    // The check mark the click flipped is not consulted. RichText::StyleToggled works out the new
    // style from the character format at the caret, and CurTextStyleChanged sets the mark again
    // when the editor reports the format change. ToggleAllCaps and ToggleOverline below follow the
    // same pattern.
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::Bold, Editor->textCursor().charFormat()));
}

void TRichEditActions::ToggleItalic()
{
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::Italic, Editor->textCursor().charFormat()));
}

void TRichEditActions::ToggleUnderline()
{
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::Underline, Editor->textCursor().charFormat()));
}

void TRichEditActions::ToggleStrikeout()
{
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::Strikeout, Editor->textCursor().charFormat()));
}

void TRichEditActions::AlignLeft()
{
    // AlignAbsolute pins left and right to the page sides, so they hold in right-to-left text as
    // well; centre and justify need no such flag.
    Editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}
void TRichEditActions::AlignCenter()
{
    Editor->setAlignment(Qt::AlignHCenter);
}
void TRichEditActions::AlignRight()
{
    Editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
}
void TRichEditActions::AlignJustify()
{
    Editor->setAlignment(Qt::AlignJustify);
}

void TRichEditActions::Indent(int step)
{
    // This works on a copy of the caret that is not handed back with setTextCursor, unlike the
    // insert commands, which place the caret after their new content.
    QTextCursor cursor = Editor->textCursor();
    RichText::Indent(cursor, step);
}

void TRichEditActions::List(int style)
{
    // The integer style is cast back to QTextListFormat::Style. RichText::ToggleList decides
    // whether the list is applied or removed.
    QTextCursor cursor = Editor->textCursor();
    RichText::ToggleList(cursor, QTextListFormat::Style(style));
}

void TRichEditActions::Bullets()
{
    List(QTextListFormat::ListDisc);
}
void TRichEditActions::Numbering()
{
    List(QTextListFormat::ListDecimal);
}

void TRichEditActions::ParaList()
{
    // The dialog shows a combo box of style names and does not preselect the paragraph's current
    // style.
    QInputDialog dialog(Editor);
    dialog.setWindowTitle(tr("Bullets and Numbering"));
    dialog.setLabelText(tr("List style:"));
    const QStringList styles{tr("None"),    tr("Bullets"), tr("Circles"),    tr("Squares"),   tr("1, 2, 3"),
                             tr("a, b, c"), tr("A, B, C"), tr("i, ii, iii"), tr("I, II, III")};
    dialog.setComboBoxItems(styles);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    static const int values[] = {
        QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,       QTextListFormat::ListCircle,
        QTextListFormat::ListSquare,         QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha,
        QTextListFormat::ListUpperAlpha,     QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};
    // The chosen name's position in styles indexes values, so "a, b, c" at index 5 gives
    // ListLowerAlpha. A text not in the list has index -1, which is clamped to 0,
    // ListStyleUndefined, the same as "None".
    const int chosen = values[std::max<qsizetype>(0, styles.indexOf(dialog.textValue()))];
    QTextCursor cursor = Editor->textCursor();
    RichText::SetListStyle(cursor, QTextListFormat::Style(chosen));
}

// apply is a QTextFormat setter, so one routine serves both text colour and text background. The
// format built here holds only that brush, so merging leaves everything else as it was.
void TRichEditActions::ChooseTextColor(QColor current, void (QTextFormat::*apply)(const QBrush &))
{
    if (!AskColor(Editor, current))
        return;
    QTextCharFormat format;
    (format.*apply)(current);
    MergeFormat(format);
}

void TRichEditActions::ChooseFontColor()
{
    // The caret's current colour is the dialog's starting value.
    ChooseTextColor(Editor->textColor(), &QTextFormat::setForeground);
}

void TRichEditActions::ChooseFontBackColor()
{
    ChooseTextColor(Editor->textBackgroundColor(), &QTextFormat::setBackground);
}

void TRichEditActions::ChooseParaColor()
{
    QTextCursor cursor = Editor->textCursor();
    // The dialog starts from the current block's background brush colour. The chosen colour is
    // passed to the helper with the caret copy.
    QColor color = cursor.blockFormat().background().color();
    if (!AskColor(Editor, color))
        return;
    RichText::SetParagraphBackground(cursor, color);
}

void TRichEditActions::ParaBorder()
{
    QTextCursor cursor = Editor->textCursor();
    // The border form is seeded with the current block's border and applies only when accepted.
    TParagraphBorderForm form(RichText::BorderOf(cursor.blockFormat()), Editor);
    if (ShowModal(&form) == QDialog::Accepted)
        RichText::SetParagraphBorder(cursor, form.ChosenBorder());
}

void TRichEditActions::TableGrid()
{
    // Only a TDBRichEdit can show or hide grid lines. With any other editor the check mark still
    // changes, but nothing else does.
    if (auto *editor = qobject_cast<TDBRichEdit *>(Editor))
        editor->SetTableGridShown(Actions.value(QStringLiteral("rvActionTableGrid"))->isChecked());
}

void TRichEditActions::GrowOnePoint()
{
    // Both one-point steps derive the new size from the format at the caret and merge only the
    // result.
    MergeFormat(RichText::GrownOnePoint(Editor->textCursor().charFormat()));
}

void TRichEditActions::ShrinkOnePoint()
{
    MergeFormat(RichText::ShrunkOnePoint(Editor->textCursor().charFormat()));
}

void TRichEditActions::ChooseFont()
{
    QFontDialog dialog(Editor->currentFont(), Editor);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    QTextCharFormat format;
    // setFont copies every font property from the dialog, so a single merge changes family, size
    // and styles together.
    format.setFont(dialog.currentFont());
    MergeFormat(format);
}

// ---- find and replace ----

void TRichEditActions::Find()
{
    QString text = LastFind;
    // LastFind seeds the box. Cancelling or entering an empty text leaves LastFind as it was and
    // searches nothing.
    if (!AskText(Editor, tr("Find"), tr("Find what:"), text) || text.isEmpty())
        return;
    LastFind = text;
    FindNext();
}

void TRichEditActions::FindNext()
{
    // With nothing searched yet, Find Next (F3) behaves like Find.
    if (LastFind.isEmpty()) {
        Find();
        return;
    }
    // QTextEdit::find searches forward from the caret and selects the hit. A miss falls through to
    // a second search from the start.
    if (Editor->find(LastFind))
        return;
    // From the top once more before saying it is not there.
    QTextCursor top = Editor->textCursor();
    top.movePosition(QTextCursor::Start);
    const QTextCursor found = Editor->document()->find(LastFind, top);
    // A miss from the top as well only beeps. A hit from the top becomes the selection, so
    // searching for "the" past its last occurrence wraps to the first one. Both searches use the
    // default options and ignore case.
    if (found.isNull())
        QApplication::beep();
    else
        Editor->setTextCursor(found);
}

void TRichEditActions::Replace()
{
    // The form is built on the spot, and its OK button is renamed Replace All.
    QDialog dialog(Editor);
    dialog.setWindowTitle(tr("Replace"));
    auto *layout = new QFormLayout(&dialog);
    auto *findEdit = new QLineEdit(LastFind, &dialog);
    auto *replaceEdit = new QLineEdit(&dialog);
    layout->addRow(tr("Find what:"), findEdit);
    layout->addRow(tr("Replace with:"), replaceEdit);
    auto *buttons = OkCancel(&dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Replace &All"));
    layout->addRow(buttons);
    // Cancelling or an empty find text does nothing. Otherwise LastFind is updated, so a later F3
    // looks for the same text, and ReplaceAll works on the whole document whatever the caret's
    // position.
    if (ShowModal(&dialog) != QDialog::Accepted || findEdit->text().isEmpty())
        return;
    LastFind = findEdit->text();
    RichText::ReplaceAll(*Editor->document(), LastFind, replaceEdit->text());
}

// ---- insertions ----

void TRichEditActions::InsertHyperlink()
{
    QTextCursor cursor = Editor->textCursor();
    // The box starts with the link target of the format at the caret, so on an existing link the
    // user edits its target. Any accepted text, even an empty one, is passed to the helper.
    QString target = cursor.charFormat().anchorHref();
    if (AskText(Editor, tr("Hyperlink"), tr("Target:"), target))
        RichText::InsertHyperlink(cursor, target);
}

void TRichEditActions::InsertTable()
{
    QDialog dialog(Editor);
    dialog.setWindowTitle(tr("Insert Table"));
    auto *layout = new QFormLayout(&dialog);
    auto *columns = new QSpinBox(&dialog);
    auto *rows = new QSpinBox(&dialog);
    // These ranges bound what RichText::InsertTable can be asked for: at most 64 columns and 1000
    // rows, both starting at 2.
    columns->setRange(1, 64);
    columns->setValue(2);
    rows->setRange(1, 1000);
    rows->setValue(2);
    layout->addRow(tr("Number of &columns:"), columns);
    layout->addRow(tr("Number of &rows:"), rows);
    layout->addRow(OkCancel(&dialog));
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    // Typing goes on in the new table's first cell.
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertTable(cursor, rows->value(), columns->value());
    // Setting the copy back moves the editor's caret to where the helper left it.
    Editor->setTextCursor(cursor);
}

void TRichEditActions::InsertPicture()
{
    QFileDialog dialog(Editor, tr("Insert Picture"), {}, tr("Pictures (*.png *.jpg *.jpeg *.bmp *.gif);;Any file (*)"));
    // Only an existing file can be picked. It is read by QImage, and the outcome is left to
    // RichText::InsertPicture.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    QTextCursor cursor = Editor->textCursor();
    // When the helper reports failure, the error names only the file name, not the full path.
    if (!RichText::InsertPicture(cursor, QImage(path)))
        MessageDlg(tr("Cannot read the picture \"%1\".").arg(QFileInfo(path).fileName()), tr("Insert Picture"),
                   TMsgDlgType::mtError, mbOK);
}

void TRichEditActions::SetLineSpacing(int percent)
{
    QTextCursor cursor = Editor->textCursor();
    RichText::SetLineSpacing(cursor, percent);
}

void TRichEditActions::LineSpacing100()
{
    SetLineSpacing(SingleLineSpacing);
}
void TRichEditActions::LineSpacing150()
{
    SetLineSpacing(OneAndHalfLineSpacing);
}
void TRichEditActions::LineSpacing200()
{
    SetLineSpacing(DoubleLineSpacing);
}

void TRichEditActions::Paragraph()
{
    QTextCursor cursor = Editor->textCursor();
    // The dialog starts from the current block's format. Its result is merged, so properties the
    // dialog leaves unset stay as they are.
    TParagraphForm form(cursor.blockFormat(), Editor);
    if (ShowModal(&form) == QDialog::Accepted)
        cursor.mergeBlockFormat(form.ChosenFormat());
}

void TRichEditActions::InsertSymbol()
{
    TSymbolForm form(Editor->currentFont(), Editor);
    // The symbol form starts from the caret's font. An empty choice inserts nothing.
    if (ShowModal(&form) != QDialog::Accepted || form.ChosenSymbol().isEmpty())
        return;
    QTextCursor cursor = Editor->textCursor();
    // The symbol's own font family goes along with it, and the moved copy then becomes the
    // editor's caret.
    RichText::InsertSymbol(cursor, form.ChosenSymbol(), form.ChosenFamily());
    Editor->setTextCursor(cursor);
}

void TRichEditActions::InsertHLine()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertHorizontalLine(cursor);
    Editor->setTextCursor(cursor);
}

void TRichEditActions::InsertPageBreak()
{
    QTextCursor cursor = Editor->textCursor();
    // The copy is not set back, so the editor's caret stays where the helper's change leaves it.
    RichText::InsertPageBreak(cursor);
}

// ---- tables ----

void TRichEditActions::InsertColLeft()
{
    // Each table command hands a copy of the caret to its RichText helper, which finds the table
    // and cells from that copy. The caret is not reassigned afterwards.
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertColumnLeft(cursor);
}

void TRichEditActions::InsertColRight()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertColumnRight(cursor);
}

void TRichEditActions::InsertRowsAbove()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertRowAbove(cursor);
}

void TRichEditActions::InsertRowsBelow()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::InsertRowBelow(cursor);
}

void TRichEditActions::MergeCells()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::MergeCells(cursor);
}

void TRichEditActions::SplitCells()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::SplitCells(cursor);
}

void TRichEditActions::DeleteRows()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::DeleteRows(cursor);
}

void TRichEditActions::DeleteCols()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::DeleteColumns(cursor);
}

void TRichEditActions::DeleteTable()
{
    QTextCursor cursor = Editor->textCursor();
    RichText::DeleteTable(cursor);
}

void TRichEditActions::TableProperties()
{
    QTextTable *table = Editor->textCursor().currentTable();
    // Outside a table this command does nothing.
    if (!table)
        return;
    TTablePropertiesForm form(table->format(), Editor);
    // The chosen format replaces the table's format as a whole (setFormat, not a merge).
    if (ShowModal(&form) == QDialog::Accepted)
        table->setFormat(form.ChosenFormat());
}

void TRichEditActions::SetCellBorders(bool left, bool right, bool top, bool bottom)
{
    // Each flag stands for one side of the cells at the caret. "All Borders" and "No Borders"
    // presumably pass all true or all false, but those handlers are not shown.
    QTextCursor cursor = Editor->textCursor();
    RichText::SetCellBorders(cursor, left, right, top, bottom);
}

// ---- pop-up menu ----

void TRichEditActions::PopupMenuPopup()
{
    // Runs before each popup. The separator and the Object Properties item show only when
    // RichText::IsObjectAt finds an object at the caret's position.
    const bool object = RichText::IsObjectAt(Editor->textCursor());
    Separator20->setVisible(object);
    ItemPropertiesMenuItem->setVisible(object);
}

void TRichEditActions::ItemProperties()
{
    QTextCursor cursor = Editor->textCursor();
    // A picture at the caret gets a width and height box. Otherwise, inside a table, the table
    // dialog opens. Anywhere else nothing happens.
    if (QTextCursor picture = RichText::PictureAt(cursor); !picture.isNull()) {
        QTextImageFormat format = picture.charFormat().toImageFormat();
        QDialog dialog(Editor);
        dialog.setWindowTitle(tr("Object Properties"));
        auto *layout = new QFormLayout(&dialog);
        auto *width = new QSpinBox(&dialog);
        auto *height = new QSpinBox(&dialog);
        width->setRange(1, MaxShownPictureSide);
        height->setRange(1, MaxShownPictureSide);
        // Sizes are rounded to whole pixels. The two boxes are independent, so the picture's
        // proportions are not kept.
        width->setValue(qRound(format.width()));
        height->setValue(qRound(format.height()));
        layout->addRow(tr("&Width:"), width);
        layout->addRow(tr("&Height:"), height);
        layout->addRow(OkCancel(&dialog));
        if (ShowModal(&dialog) != QDialog::Accepted)
            return;
        format.setWidth(width->value());
        format.setHeight(height->value());
        // Accepting writes both sizes back into the picture's character format through the cursor
        // that selects it.
        picture.setCharFormat(format);
        return;
    }
    if (cursor.currentTable())
        TableProperties();
}

// ---- further commands ----

void TRichEditActions::PasteSpecial()
{
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    // When the clipboard holds no data, or no form this command can paste, the command ends
    // quietly.
    if (!clipboard)
        return;
    // The forms the clipboard holds, the formatted ones first.
    const QString formatted = tr("Formatted text"), rtf = tr("Rich Text Format"), text = tr("Unformatted text"),
                  picture = tr("Picture");
    QStringList forms;
    if (clipboard->hasHtml())
        forms << formatted;
    if (clipboard->hasFormat(QStringLiteral("text/rtf")))
        forms << rtf;
    if (clipboard->hasText())
        forms << text;
    if (clipboard->hasImage())
        forms << picture;
    if (forms.isEmpty())
        return;
    QInputDialog dialog(Editor);
    dialog.setWindowTitle(tr("Paste Special"));
    dialog.setLabelText(tr("Paste as:"));
    dialog.setComboBoxItems(forms);
    if (ShowModal(&dialog) != QDialog::Accepted)
        return;
    // The chosen caption is compared with the translated captions to pick a branch. A clipboard
    // holding both HTML and plain text offers "Formatted text" and "Unformatted text".
    const QString chosen = dialog.textValue();
    QTextCursor cursor = Editor->textCursor();
    if (chosen == text) {
        cursor.insertText(clipboard->text());
    } else if (chosen == rtf) {
        RichText::InsertRtf(cursor, clipboard->data(QStringLiteral("text/rtf")));
    } else if (chosen == picture) {
        // If the picture cannot be pasted, the caret is left untouched.
        if (!RichText::PastePicture(cursor, qvariant_cast<QImage>(clipboard->imageData())))
            return;
    } else {
        // Formatted text uses the editor's own paste, which moves the caret itself, so the
        // function returns before the caret is set.
        Editor->paste();
        return;
    }
    Editor->setTextCursor(cursor);
}

void TRichEditActions::ScaleFont(qreal factor)
{
    // factor is passed to RichText::SizeScaled, which works out the new size from the format at
    // the caret; only that result is merged.
    MergeFormat(RichText::SizeScaled(Editor->textCursor().charFormat(), factor));
}

void TRichEditActions::WordWrap()
{
    const bool wrap = Actions.value(QStringLiteral("rvActionWordWrap"))->isChecked();
    // NoWrap lets long lines run past the window's edge with horizontal scrolling.
    Editor->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEditActions::ToggleAllCaps()
{
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::AllCaps, Editor->textCursor().charFormat()));
}

void TRichEditActions::ToggleOverline()
{
    MergeFormat(RichText::StyleToggled(RichText::CharStyle::Overline, Editor->textCursor().charFormat()));
}

void TRichEditActions::SelectCells(bool wholeRows, bool wholeColumns)
{
    QTextCursor cursor = Editor->textCursor();
    // The caret is replaced only when the helper reports a selection, so outside a table nothing
    // moves.
    if (RichText::SelectCells(cursor, wholeRows, wholeColumns))
        Editor->setTextCursor(cursor);
}

void TRichEditActions::SelectTable()
{
    // Asking for whole rows and whole columns at once selects the entire table.
    SelectCells(true, true);
}

void TRichEditActions::SelectCell()
{
    QTextCursor cursor = Editor->textCursor();
    // As with SelectCells, the caret changes only when the helper succeeds.
    if (RichText::SelectCell(cursor))
        Editor->setTextCursor(cursor);
}

void TRichEditActions::ChooseColor()
{
    // The note's own background colour, starting from the window's.
    QColor color = RichText::NoteBackground(*Editor->document());
    // When the note stores no background, the dialog starts from the editor's Base palette colour.
    if (!color.isValid())
        color = Editor->palette().color(QPalette::Base);
    if (AskColor(Editor, color))
        RichText::SetNoteBackground(*Editor->document(), color);
}

void TRichEditActions::ChooseFillColor()
{
    // Selected cells are filled; elsewhere the selected paragraphs.
    QTextCursor cursor = Editor->textCursor();
    // The dialog starts from the fill found at the caret, and the choice applies only when
    // accepted.
    QColor color = RichText::FillColorAt(cursor);
    if (AskColor(Editor, color))
        RichText::FillSelection(cursor, color);
}

void TRichEditActions::RemovePageBreak()
{
    QTextCursor cursor = Editor->textCursor();
    // The copy is not set back, so the editor's caret is not moved on purpose.
    RichText::RemovePageBreak(cursor);
}

void TRichEditActions::SetCellVAlign(QTextCharFormat::VerticalAlignment alignment)
{
    // The alignment goes to the helper with a copy of the caret. The four cell alignment commands
    // presumably call this, but their handlers are not shown.
    QTextCursor cursor = Editor->textCursor();
    RichText::SetCellVAlign(cursor, alignment);
}
