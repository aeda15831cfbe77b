// The contact card in the main window, as a user meets it on a desktop.
#include "desktop/DesktopFixture.h"

#include "platform/forms/Actions.h"
#include "platform/forms/Dialogs.h"
#include "store/Datamodule.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

class CardDesktopTest : public DesktopTest {
protected:
    // These are the pages whose layout is measured; the comment page is only photographed.
    QList<QWidget *> Pages() { return {Card().GeneralTabSheet, Card().PersonalTabSheet, Card().BusinessTabSheet}; }

    // Every label, field and button the user can see on the current page
    // is shown whole: inside the page, the window and the screen, a label as
    // wide as its text, a field wide enough for a telephone number.
    void ExpectShownWhole(QWidget *page)
    {
        // The field width is measured in the page's own font on a sample telephone number.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect window = Form->geometry();
        const int fieldWidth = page->fontMetrics().horizontalAdvance(QStringLiteral("+49 30 1234567"));
        // findChildren searches the whole page, not just its direct children. It skips hidden
        // controls, unnamed ones, controls that let mouse events through, and frames that are
        // neither labels nor scroll areas; a memo is a scroll area, so it stays in the check.
        for (QWidget *control : page->findChildren<QWidget *>()) {
            if (!control->isVisible() || control->objectName().isEmpty() ||
                control->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                (qobject_cast<QFrame *>(control) && !qobject_cast<QLabel *>(control) &&
                 !qobject_cast<QAbstractScrollArea *>(control)))
                continue;
            SCOPED_TRACE(control->objectName().toStdString());
            const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
            // The control's visible region covers its whole rect, so no parent or sibling cuts it
            // off.
            EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect());
            EXPECT_TRUE(window.contains(global));
            EXPECT_TRUE(screen.contains(global));
            // Only labels with a buddy must be as wide as their text.
            if (auto *label = qobject_cast<QLabel *>(control); label && label->buddy()) {
                EXPECT_GE(label->width(), label->sizeHint().width());
            }
            // The line edit inside a combo box is left out of the width check.
            if (auto *edit = qobject_cast<QLineEdit *>(control); edit &&
                                                                 control->parentWidget() == edit->parentWidget() &&
                                                                 !qobject_cast<QComboBox *>(edit->parentWidget())) {
                EXPECT_GE(edit->width(), fieldWidth);
            }
            if (auto *date = qobject_cast<QDateEdit *>(control)) {
                EXPECT_GE(date->width(), date->sizeHint().width());
            }
            if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
                // A memo must show at least three lines of text.
                EXPECT_GE(memo->viewport()->height(), 3 * memo->fontMetrics().lineSpacing());
            }
        }
    }

    QString PhotoFile(QSize size)
    {
        // Each call writes the same face.jpg under the test home, replacing any earlier one. The
        // path is returned even if the file could not be opened, in which case the failure is
        // recorded by the EXPECT.
        QDir().mkpath(Home.filePath(QStringLiteral("pictures")));
        const QString path = Home.filePath(QStringLiteral("pictures/face.jpg"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(JpegOfSize(size));
        return path;
    }

    // Right-clicks the photo panel and picks an item of its pop-up menu.
    void PickFromPhotoMenu(QAction *item)
    {
        QWidget *panel = Card().PhotoPanel;
        // The context-menu event is sent straight to the panel at (4, 4), with the matching global
        // position, so the panel builds its menu as it would for a right click.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), panel->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(panel, &menuEvent);
        QMenu *menu = ContactsForm->PopupMenu;
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        // Clicks the centre of the item's own area in the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    static bool PopupShown()
    {
        // Any visible top-level window with the Popup flag counts, such as a completer list, a
        // menu or a combo box list.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && (window->windowFlags() & Qt::Popup) == Qt::Popup)
                return true;
        return false;
    }
};

// A contact with every card field filled. Its home telephone is the same sample text that
// ExpectShownWhole measures against, its address runs over two lines, and its memo is given as
// bytes.
const Person Ann{"Ann May Lee",
                 {{"FirstName", "Ann"},
                  {"MiddleName", "May"},
                  {"LastName", "Lee"},
                  {"Nickname", "Annie"},
                  {"Saluation", 3},
                  {"BirthdayFlag", 1},
                  {"Birthday", 29360.0},
                  {"PersonalPhone", "+49 30 1234567"},
                  {"PersonalMobile", "+49 171 5550123"},
                  {"PersonalEmail", "ann.lee@example.org"},
                  {"PersonalWeb", "www.example.org/ann"},
                  {"PersonalAddress", "Hauptstraße 5\nHinterhaus, 2. OG"},
                  {"PersonalCity", "Berlin"},
                  {"PersonalState", "Berlin"},
                  {"PersonalZIP", "10115"},
                  {"PersonalCountry", "Germany"},
                  {"PersonalICQ", "123456789"},
                  {"Family", "Married, two children"},
                  {"Spouse", "Tom Lee"},
                  {"Children", "Mia, Ben"},
                  {"Personal01Type", 7},
                  {"Personal01", "+49 30 7654321"},
                  {"Personal02Type", 14},
                  {"Personal02", "ann@msn.example"},
                  {"PersonalMemo", "Met at the 2019 fair."},
                  {"BusinessAddress", "Industriestraße 12"},
                  {"BusinessCity", "Potsdam"},
                  {"BusinessState", "Brandenburg"},
                  {"BusinessZIP", "14467"},
                  {"BusinessCountry", "Germany"},
                  {"BusinessPhone", "+49 331 998877"},
                  {"BusinessMobile", "+49 160 1112223"},
                  {"BusinessFax", "+49 331 998878"},
                  {"BusinessEmail", "a.lee@firm.example"},
                  {"BusinessWeb", "https://firm.example"},
                  {"Company", "Firm GmbH"},
                  {"Department", "Sales"},
                  {"Position", "Head of Sales"},
                  {"Business01Type", 3},
                  {"Business01", "+49 331 998879"},
                  {"BusinessMemo", "Prefers calls before noon."},
                  {"Memo", QByteArray("Send the spring catalogue in March.")}}};

TEST_F(CardDesktopTest, ClickingAContactInTheTreeShowsItsCard)
{
    // Two contacts, so that switching between them can be checked.
    StartWith({Ann, {"Bob Stone", {{"FirstName", "Bob"}}}});
    Snap("main-default");
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    ASSERT_TRUE(ContactsForm->isVisible());
    EXPECT_EQ(Card().FirstNameDBEdit->text(), "Ann");
    EXPECT_EQ(Card().PersonalCityDBEdit->text(), "Berlin");
    EXPECT_EQ(Card().DisplayAsComboBox->currentText(), "Ann May Lee");
    EXPECT_EQ(Card().SalutationComboBox->currentText(), "Ms.");
    EXPECT_EQ(Card().Personal01ComboBox->currentText(), "Radio-telephone");
    EXPECT_EQ(Card().BirthdayDateTimePicker->date(), QDate(1980, 5, 19));
    Snap("main-contact-general");
    ClickNode(QStringLiteral("Bob Stone"));
    EXPECT_EQ(Card().FirstNameDBEdit->text(), "Bob");
    // Bob has no city, so the field must not keep Berlin from Ann's card.
    EXPECT_TRUE(Card().PersonalCityDBEdit->text().isEmpty());
    EXPECT_EQ(Card().DisplayAsComboBox->currentText(), "Bob Stone");
}

TEST_F(CardDesktopTest, EveryPageShowsItsFieldsWholeAtTheDefaultWindowSize)
{
    StartWith({Ann});
    ClickNode(QStringLiteral("Ann May Lee"));
    // The pane dragged half open (the card takes its narrowest), then all the way.
    for (const int x : {Form->width() / 2, 0}) {
        DragPaneOpen(x);
        SCOPED_TRACE(x);
        for (QWidget *page : Pages()) {
            Card().PageControl->setCurrentWidget(page);
            ASSERT_TRUE(page->isVisible());
            // The layout is allowed to settle before the geometry is measured.
            Settle();
            ExpectShownWhole(page);
            if (x)
                Snap(qPrintable(QStringLiteral("card-narrowest-") + page->objectName()));
        }
    }
    Card().PageControl->setCurrentWidget(Card().CommentTabSheet);
    Snap("card-CommentTabSheet");
}

TEST_F(CardDesktopTest, TypedDisplayNameIsWhatIsStoredAndShown)
{
    StartWith({Ann});
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    TComboBox *box = Card().DisplayAsComboBox;
    // The list is opened and closed once first, so that it is filled before the typing.
    box->showPopup();  // the list now offers "Lee Ann" and "Lee Ann May"
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->view()->isVisible(); }, 5000));
    box->hidePopup();
    QLineEdit *edit = box->lineEdit();
    edit->setFocus();
    // Selecting everything makes the typed text replace the display name, and Tab then leaves the
    // box.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Lee"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([box] { return !box->view()->isVisible(); }, 5000));
    EXPECT_EQ(box->currentText(), "Lee");
    // The tree node takes the new name as well as the box.
    EXPECT_EQ(Form->TreeView->currentItem()->text(0), "Lee");
    // The stored title is read from the items row with ID 1001; if that row is missing, the test
    // stops here.
    ASSERT_TRUE(DM->ItemsTable.Locate(QStringLiteral("ID"), 1001));
    EXPECT_EQ(DM->ItemsTable.FieldByName(QStringLiteral("Title"))->AsString(), "Lee");
    // No completer or combo list may be left open once the name is committed.
    EXPECT_FALSE(PopupShown());
}

// The birthday typed part by part, as a user does after clicking into the
// field: what shows is what is stored.
TEST_F(CardDesktopTest, BirthdayTakesWhatIsTypedIntoEachPart)
{
    StartWith({Ann});
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    QDateEdit *picker = Card().BirthdayDateTimePicker;
    ASSERT_EQ(picker->date(), QDate(1980, 5, 19));
    // Finds where the section's text starts in the shown date. It then scans x from the left edge
    // until a click there would place the cursor past that index. For example, if the day starts
    // at index 3, it stops at the first x that maps to position 4, which is inside the day rather
    // than before it.
    const auto typeInto = [&](QDateTimeEdit::Section section, const QString &keys) {
        auto *edit = picker->findChild<QLineEdit *>();
        ASSERT_TRUE(edit);
        const int at = picker->text().indexOf(picker->sectionText(section));
        ASSERT_GE(at, 0);
        // The first point whose click puts the cursor inside that part.
        QPoint point(0, edit->height() / 2);
        while (point.x() < edit->width() && edit->cursorPositionAt(point) <= at)
            point.rx()++;
        QTest::mouseClick(edit, Qt::LeftButton, {}, point);
        QTest::keyClicks(edit, keys);
    };
    // Typing 10 into the day part turns 19 May into 10 May.
    typeInto(QDateTimeEdit::DaySection, QStringLiteral("10"));
    EXPECT_EQ(picker->date(), QDate(1980, 5, 10)) << picker->text().toStdString();
    typeInto(QDateTimeEdit::YearSection, QStringLiteral("1990"));
    EXPECT_EQ(picker->date(), QDate(1990, 5, 10)) << picker->text().toStdString();
    // Clicking the contact again, and then reading the table, checks that the typed date reached
    // the store.
    ClickNode(QStringLiteral("Ann May Lee"));
    EXPECT_EQ(DM->ContactsTable.FieldByName(QStringLiteral("Birthday"))->AsDateTime(),
              DateTime::FromDate(QDate(1990, 5, 10)));
}

TEST_F(CardDesktopTest, AddViewAndDeleteAPhotoThroughTheCardsOwnControls)
{
    StartWith({Ann});
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    // A 300×200 picture, so the thumbnail and the viewer sizes below can be checked.
    const QString picture = PhotoFile(QSize(300, 200));
    QWidget *panel = Card().PhotoPanel;

    // An empty panel answers a double click anywhere on it.
    QFileDialog *dialog = nullptr;
    // The handler is set up before the double click that opens the dialog. The assertion just
    // after the click checks that the handler ran by the time the click returned.
    WhenModal<QFileDialog>(
        [&](QFileDialog *shown) {
            dialog = shown;
            auto *name = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->text().isEmpty());
            // Answered through the dialog itself: typed keys would race the name
            // box's completer, and selectFile leaves a focused name box alone.
            name->setText(picture);
            Snap("photo-dialog-first");
            static_cast<QDialog *>(shown)->accept();  // the file dialog's own accept, public in QDialog
        },
        QStringLiteral("the photo dialog opened by a double click on the empty panel"));
    // The click is near the bottom-left corner; the one at the end of the test is near the
    // top-right, so two places on the empty panel are both tried.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(6, panel->height() - 6));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(HasPhoto(DM->ContactsTable));
    // Scaling 300×200 to a width of 133 keeps the ratio: 133 × 200 / 300 = 88.7, which rounds to a
    // height of 89.
    EXPECT_EQ(Card().PhotoImage->size(), QSize(133, 89));
    // A list that must not come can only be waited for a set time.
    QTest::qWait(100);
    EXPECT_FALSE(PopupShown());  // no completer list left over the card

    // Opened again from the pop-up menu: the same dialog, in the last folder,
    // its name box empty.
    bool shownAgain = false;
    WhenModal<QFileDialog>([&](QFileDialog *shown) {
        shownAgain = true;
        // The dialog shown this time is the same object as the first one.
        EXPECT_EQ(shown, dialog);
        EXPECT_EQ(shown->directory().absolutePath(), QFileInfo(picture).absolutePath());
        EXPECT_TRUE(shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text().isEmpty());
        Snap("photo-dialog-second");
        shown->reject();
    });
    PickFromPhotoMenu(ContactsForm->OpenMenuItem);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAgain; }));

    // View Photo on the card's toolbar; the viewer's Open photo is the same dialog.
    bool viewed = false;
    // The handler for the viewer sets up its own handler for the file dialog that the viewer's
    // Open photo button brings up.
    WhenModal<TPhotoForm>([&](TPhotoForm *viewer) {
        viewed = true;
        // The viewer holds the full 300×200 picture, not the thumbnail.
        EXPECT_EQ(viewer->Picture().size(), QSize(300, 200));
        WhenModal<QFileDialog>([&](QFileDialog *shown) {
            EXPECT_EQ(shown, dialog);
            shown->reject();
        });
        QTest::mouseClick(viewer->TBXToolbar1->widgetForAction(viewer->OpenPhotoToolButton), Qt::LeftButton);
        QTest::mouseClick(viewer->OKButton, Qt::LeftButton);
    });
    QTest::mouseClick(Card().TBXToolbar->widgetForAction(ContactsForm->ViewPhotoAction), Qt::LeftButton);
    ASSERT_TRUE(viewed);
    // Rejecting the viewer's file dialog leaves the photo in place.
    EXPECT_TRUE(HasPhoto(DM->ContactsTable));

    // Delete Photo from the pop-up menu, then the empty panel adds one again.
    PickFromPhotoMenu(ContactsForm->ClearMenuItem);
    // The test waits until the stored photo is gone before it double-clicks the empty panel.
    ASSERT_TRUE(QTest::qWaitFor([] { return !HasPhoto(DM->ContactsTable); }));
    bool addedAgain = false;
    WhenModal<QFileDialog>([&](QFileDialog *shown) {
        addedAgain = true;
        shown->reject();
    });
    QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(panel->width() - 6, 6));
    EXPECT_TRUE(addedAgain);
}

// The photo's commands by keyboard: Tab reaches the photo, and the menu key or
// Shift+F10 opens its menu.
TEST_F(CardDesktopTest, ThePhotoTakesTheFocusAndOpensItsMenuByKeyboard)
{
    StartWith({Ann});
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    Form->activateWindow();
    // Up to 20 seconds are allowed for the main window to become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), 20000));
    QWidget *panel = Card().PhotoPanel;
    Card().FirstNameDBEdit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == Card().FirstNameDBEdit; }, 5000));
    bool reached = false;
    // At most 40 Tab presses are made, stopping as soon as the photo panel has the focus.
    for (int tab = 0; tab < 40 && !reached; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == panel;
    }
    ASSERT_TRUE(reached) << "Tab never reached the photo";
    // The panel carries a name for assistive tools.
    EXPECT_FALSE(panel->accessibleName().isEmpty());
    QMenu *menu = ContactsForm->PopupMenu;
    // Both keys are tried on the same menu, in turn.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(panel, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000));
        EXPECT_TRUE(menu->actions().contains(ContactsForm->OpenMenuItem));
        // The menu is hidden, and the test waits until it is gone, so the next key opens it
        // afresh.
        menu->hide();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 5000));
    }
}

TEST_F(CardDesktopTest, PhotoViewerFitsTheScreenWithItsFrameOnEveryShowing)
{
    // One picture far larger than any screen and one narrow, tall picture.
    StartWith({{"Large", {{"PhotoType", 2}, {"Photo", JpegOfSize(QSize(4000, 3000))}}},
               {"Narrow", {{"PhotoType", 2}, {"Photo", JpegOfSize(QSize(40, 400))}}}});
    DragPaneOpen(Form->width() / 2);
    // The available geometry leaves out the parts of the screen that the desktop reserves, such as
    // panels and docks.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Opens the viewer from the card's toolbar. It waits for the window frame, then for the window
    // and its OK button to lie on the screen, runs the given check, takes a snapshot and closes
    // the viewer with OK.
    auto view = [&](const char *shot, const std::function<void(TPhotoForm *)> &check) {
        bool shown = false;
        WhenModal<TPhotoForm>([&](TPhotoForm *viewer) {
            shown = true;
            EXPECT_TRUE(QTest::qWaitFor([viewer] { return HasFrame(viewer); }, 20000));
            // Once framed, the whole window settles on the screen, its OK
            // button with it.
            const auto onScreen = [&] {
                return screen.contains(WindowFrameGeometry(viewer)) &&
                       screen.contains(QRect(viewer->OKButton->mapToGlobal(QPoint(0, 0)), viewer->OKButton->size()));
            };
            const bool settled = QTest::qWaitFor(onScreen, 20000);
            const QRect frame = WindowFrameGeometry(viewer);
            // On failure, the message reports the frame and the position of the OK button.
            EXPECT_TRUE(settled) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                 << frame.height() << ", OK at " << viewer->OKButton->mapToGlobal(QPoint(0, 0)).x()
                                 << "," << viewer->OKButton->mapToGlobal(QPoint(0, 0)).y();
            check(viewer);
            Snap(shot);
            QTest::mouseClick(viewer->OKButton, Qt::LeftButton);
        });
        QTest::mouseClick(Card().TBXToolbar->widgetForAction(ContactsForm->ViewPhotoAction), Qt::LeftButton);
        EXPECT_TRUE(shown);
    };
    ClickNode(QStringLiteral("Large"));
    // The large picture is viewed twice, and the second showing must fit just as the first does.
    for (const char *shot : {"viewer-4000x3000-first", "viewer-4000x3000-second"})
        view(shot, [](TPhotoForm *viewer) {
            // The 4:3 shape is kept to within 8: for example, a width of 800 and a height of 600
            // give 2400 on both sides.
            EXPECT_NEAR(viewer->PhotoImage->width() * 3, viewer->PhotoImage->height() * 4, 8);
        });
    ClickNode(QStringLiteral("Narrow"));
    view("viewer-40x400", [](TPhotoForm *viewer) {
        // The narrow picture is shown at its own size, not scaled up.
        EXPECT_EQ(viewer->PhotoImage->size(), QSize(40, 400));
        // Room for the caption beside the manager's buttons, each about as
        // wide as the title bar is high.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int caption = QFontMetrics(bold).horizontalAdvance(viewer->windowTitle());
        // Read once the manager has settled the frame: a re-framed window
        // passes through sizes of its own on a loaded machine.
        const auto roomForCaption = [viewer, caption] {
            const int titleBar = WindowFrameMargins(viewer).top();
            // For example, with a 30-pixel title bar and a 120-pixel caption, the frame must be at
            // least 270 wide.
            return titleBar > 0 && WindowFrameGeometry(viewer).width() >= caption + 5 * titleBar;
        };
        EXPECT_TRUE(QTest::qWaitFor(roomForCaption, 5000))
            << WindowFrameGeometry(viewer).width() << " wide, title bar " << WindowFrameMargins(viewer).top()
            << " high, caption " << caption;
    });
}

TEST_F(CardDesktopTest, CaptionsAreExactlyTheProgramsOwn)
{
    StartWith({Ann});
    DragPaneOpen(Form->width() / 2);
    ClickNode(QStringLiteral("Ann May Lee"));
    // The main window's caption is the contact's display name followed by the program's name.
    EXPECT_EQ(ShownCaption(Form.get()), "Ann May Lee - Tandrel");
    // The caption follows the display name as it is typed.
    QLineEdit *edit = Card().DisplayAsComboBox->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Ann"));
    EXPECT_EQ(ShownCaption(Form.get()), "Ann - Tandrel");
    // A message box and a file dialog carry their own captions alone.
    QString boxCaption, dialogCaption;
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        boxCaption = ShownCaption(box);
        box->accept();
    });
    SetMessageScript({});  // the real box, shown on the screen
    // The box opened here is answered by the handler set up above, which reads its caption.
    MessageDlg(QStringLiteral("Cannot find string!"), QStringLiteral("Tandrel"), TMsgDlgType::mtError, mbOK,
               Form.get());
    EXPECT_EQ(boxCaption, "Tandrel");
    WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        dialogCaption = ShownCaption(dialog);
        dialog->reject();
    });
    // Triggering the add action opens the file dialog that the handler above reads and rejects.
    ContactsForm->AddPhotoAction->trigger();
    EXPECT_FALSE(dialogCaption.isEmpty());
    // The file dialog's caption is its own and does not include the program's name.
    EXPECT_FALSE(dialogCaption.contains(QStringLiteral("Tandrel"))) << dialogCaption.toStdString();
}

}  // namespace
