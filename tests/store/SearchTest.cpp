/*
 * Tests the text search: FindMatches returns case-insensitive, non-overlapping matches as start
 * and length in the text's UTF-16 units, and SearchDatabase scans the rows of Items, Notes,
 * Contacts and Links and reports every matching column as a TSearchHit. The scan is driven by a
 * TSearchScan whose callbacks receive hits (Found) and running row counts (RowDone), may end the
 * scan early (Stopped) and turn stored memos into searchable text (NoteText). ShutItems gives the
 * items that a password keeps closed, and the scan then matches those items on their title only;
 * LocksOnPath lists the passwords above an item. The fixture builds a fresh database for each test
 * and fills it with raw SQL.
 */
#include "store/Search.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/UnlockedItems.h"
#include "support/NewDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One FindMatches case; Expected is empty when nothing should match.
struct MatchCase {
    const char16_t *Text;
    const char16_t *Searched;
    // Positions are in UTF-16 units of Text: in the case whose search term begins with a letter
    // beyond 16 bits, that letter takes two units and the space and sharp s one each, so the match
    // has length 4.
    std::vector<std::pair<int, int>> Expected;  // start, length
};

TEST(FindMatchesTest, FindsEveryNonOverlappingMatchIgnoringCaseInEveryScript)
{
    const MatchCase cases[] = {
        {u"Smith", u"smith", {{0, 5}}},
        {u"SMITH", u"smith", {{0, 5}}},
        {u"Blacksmith", u"SMITH", {{5, 5}}},
        {u"aaaa", u"aa", {{0, 2}, {2, 2}}},
        {u"aaa", u"aa", {{0, 2}}},
        {u"one, One, ONE", u"one", {{0, 3}, {5, 3}, {10, 3}}},
        {u"\u00c9mile", u"\u00e9mile", {{0, 5}}},
        {u"\u00e9mile", u"\u00e9MILE", {{0, 5}}},
        {u"\u0418\u0432\u0430\u043d \u041f\u0415\u0422\u0420\u041e\u0412",
         u"\u0438\u0432\u0430\u043d",
         {{0, 4}}},  // Cyrillic
        {u"\u0418\u0432\u0430\u043d \u041f\u0415\u0422\u0420\u041e\u0412",
         u"\u043f\u0435\u0442\u0440\u043e\u0432",
         {{5, 6}}},
        {u"\u039f\u0394\u039f\u03a3", u"\u03bf\u03b4\u03bf\u03c2", {{0, 4}}},  // Greek, final sigma
        {u"Kelvin", u"\u212aelvin", {{0, 6}}},                                 // the Kelvin sign folds to k
        {u"ZULU Zone", u"zulu zone", {{0, 9}}},
        {u"zulu zone", u"ZULU ZONE", {{0, 9}}},
        // German: the sharp s is "ss", the capital one too; a match covers
        // whole letters of the text.
        {u"Stra\u00dfe", u"strasse", {{0, 6}}},
        {u"STRASSE", u"stra\u00dfe", {{0, 7}}},
        {u"Gro\u00df", u"GROSS", {{0, 4}}},
        {u"GRO\u1e9e", u"gro\u00df", {{0, 4}}},
        {u"Ma\u00dfe und Masse, Stra\u00dfe", u"MASSE", {{0, 4}, {9, 5}}},
        {u"Ma\u00dfe und Masse", u"ma\u00dfe", {{0, 4}, {9, 5}}},
        {u"Fu\u00dfball", u"ssb", {{2, 2}}},
        {u"Fu\u00dfball", u"sb", {}},
        {u"Stra\u00dfe", u"s", {{0, 1}}},
        // Turkish: the dotted capital I and the dotless small i are "i".
        {u"\u0130pek", u"ipek", {{0, 4}}},
        {u"D\u0130YARBAKIR", u"diyarbakir", {{0, 10}}},
        {u"diyarbak\u0131r", u"DIYARBAKIR", {{0, 10}}},
        {u"I\u011fd\u0131r \u0131\u011fd\u0131r", u"\u0131\u011fdir", {{0, 5}, {6, 5}}},
        {u"\U0001D400 \u00df \U0001D400", u"\U0001D400 SS", {{0, 4}}},  // letters beyond 16 bits
        {u"Smith", u"", {}},
        {u"", u"smith", {}},
        {u"Smit", u"smith", {}},
        {u"50% off", u"%", {{2, 1}}},  // no wildcards
    };
    for (const MatchCase &c : cases) {
        std::vector<std::pair<int, int>> found;
        // FindMatches takes the text first and the searched string second; each TSelection carries
        // Start and Length.
        for (const TSelection &match : FindMatches(QString::fromUtf16(c.Text), QString::fromUtf16(c.Searched)))
            found.emplace_back(match.Start, match.Length);
        // A failure prints both strings, since many cases share a single expected value.
        EXPECT_EQ(found, c.Expected) << QString::fromUtf16(c.Text).toStdString() << " / "
                                     << QString::fromUtf16(c.Searched).toStdString();
    }
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own empty database file, opened on Module.Connection with its key.
        OpenNewDatabase(Module, Dir.filePath(QStringLiteral("search.mdb")), QStringLiteral("search key"));
    }

    // Values bind to the ? placeholders in order.
    void Run(const QString &sql, const QVariantList &values) { Module.Connection.Execute(sql, values); }
    // Inserts an Items row. The tests also set LinkID to the ID of the item's row in Contacts,
    // Notes or Links, and give that row the item's ID as its OwnerID.
    void Item(int id, int owner, int mode, const QString &title, const QVariant &comment = {}, int link = 0)
    {
        Run(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Comment, LinkID) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, owner, mode, title, comment, link});
    }

    // Runs one scan and returns its hits in the order Found received them; shut names the items to
    // be matched on title only.
    std::vector<TSearchHit> Search(const QString &text, const QSet<int32_t> &shut = {})
    {
        std::vector<TSearchHit> hits;
        TSearchScan scan;
        scan.Text = text;
        // Rows a test may add to shut are matched only on their title.
        scan.Shut = shut;
        // Enough of a reader for these notes: the text between the tags.
        scan.NoteText = [](const QByteArray &stored) {
            return QString::fromUtf8(stored).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        };
        scan.Found = [&hits](const TSearchHit &hit) { hits.push_back(hit); };
        // RowsDone is not cleared between searches, so it counts the rows of every scan made in a
        // test.
        scan.RowDone = [this](int64_t done) { RowsDone.push_back(done); };
        SearchDatabase(Module.Connection, scan);
        return hits;
    }

    QTemporaryDir Dir;
    TDM Module;
    std::vector<int64_t> RowsDone;
};

TEST_F(SearchTest, FindsEachMatchingColumnInTableRowAndColumnOrderWithItsOwnersTitleAndMode)
{
    // A folder at the root with a matching title, to show that folder rows are searched like any
    // other item.
    Item(1, 0, FolderMode(ikContact), QStringLiteral("Harbour folder"));
    Item(2, 1, ikContact, QStringLiteral("Ann Lee"), QByteArray("Met at the harbour"), 20);
    Item(3, 1, ikNote, QStringLiteral("Plans"), {}, 30);
    Item(4, 1, ikLink, QStringLiteral("Port site"), {}, 40);
    // Item 5 and its contact match nothing and must not show up.
    Item(5, 0, ikContact, QStringLiteral("Nobody"), {}, 50);
    // The bold tag splits the first "harbour"; after NoteText the memo reads "Walk to the harbour
    // twice: harbour", with matches at 12 and 27, as expected below.
    Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (30, 3, ?)"),
        {QByteArray("<p>Walk to the <b>harb</b>our twice: harbour</p>")});
    // The Spouse value matches but no hit is expected for it, so Spouse is not among the searched
    // columns.
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Nickname, Memo, Spouse) "
                       "VALUES (20, 2, 'Harbourmaster', 'the HARBOUR man', ?, 'harbour')"),
        {QByteArray("<p>Lives by the harbour</p>")});
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (50, 5, 'Nobody')"), {});
    // A row whose item is gone cannot be opened, so it is not listed.
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (60, 99, 'Harbour orphan')"), {});
    Run(QStringLiteral("INSERT INTO Links (ID, OwnerID, Link, Memo) VALUES (40, 4, 'https://harbour.example', ?)"),
        {QByteArray("no match here")});

    // Field is the index into SearchColumns for the table. OwnerID is the item the hit belongs to:
    // the row itself for Items, and the item named by OwnerID for the other tables.
    struct Expected {
        int OwnerID, ID, Kind, Table, Field;
        std::vector<std::pair<int, int>> Selections;
        QString Title;
        int OwnerMode;
    };
    const QString ann = QStringLiteral("Ann Lee");
    // Hits come table by table (Items, Notes, Contacts, Links), row by row, then in SearchColumns
    // order: FirstName (0), Memo (16), Nickname (17). The contact's memo is stripped like a note,
    // so its "harbour" lands at 13.
    const std::vector<Expected> expected{
        {1, 1, 0x002, stItems, 0, {{0, 7}}, QStringLiteral("Harbour folder"), FolderMode(ikContact)},
        {2, 2, ikContact, stItems, 1, {{11, 7}}, ann, ikContact},
        {3, 30, ikNote, stNotes, 0, {{12, 7}, {27, 7}}, QStringLiteral("Plans"), ikNote},
        {2, 20, ikContact, stContacts, 0, {{0, 7}}, ann, ikContact},
        {2, 20, ikContact, stContacts, 16, {{13, 7}}, ann, ikContact},
        {2, 20, ikContact, stContacts, 17, {{4, 7}}, ann, ikContact},
        {4, 40, ikLink, stLinks, 0, {{8, 7}}, QStringLiteral("Port site"), ikLink},
    };
    const std::vector<TSearchHit> hits = Search(QStringLiteral("harbour"));
    // ASSERT: the loop below indexes expected by hit position.
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        const TSearchHit &hit = hits[i];
        const Expected &want = expected[i];
        std::vector<std::pair<int, int>> selections;
        for (const TSelection &s : hit.Selections)
            selections.emplace_back(s.Start, s.Length);
        SCOPED_TRACE(i);
        EXPECT_EQ(hit.OwnerID, want.OwnerID);
        EXPECT_EQ(hit.ID, want.ID);
        EXPECT_EQ(hit.Kind, want.Kind);
        EXPECT_EQ(hit.Table, want.Table);
        EXPECT_EQ(hit.Field, want.Field);
        EXPECT_EQ(selections, want.Selections);
        EXPECT_EQ(hit.Title, want.Title);
        EXPECT_EQ(hit.OwnerMode, want.OwnerMode);
    }
    // Column positions fix the meaning of the Field values expected above.
    EXPECT_EQ(SearchColumns(stContacts).at(0), QStringLiteral("FirstName"));
    EXPECT_EQ(SearchColumns(stContacts).at(16), QStringLiteral("Memo"));
    EXPECT_EQ(SearchColumns(stContacts).at(17), QStringLiteral("Nickname"));
    EXPECT_EQ(SearchColumns(stContacts).size(), 39);
    // Every row of the four tables counts, one after another.
    EXPECT_EQ(SearchRowCount(Module.Connection), 10);
    // RowDone is called once per row with the running count, so the last value equals the total.
    ASSERT_EQ(RowsDone.size(), 10u);
    EXPECT_EQ(RowsDone.back(), 10);
}

TEST_F(SearchTest, NotesMatchOnTheirTextNeverOnTheirMarkup)
{
    Item(1, 0, ikContact, QStringLiteral("Ann"), {}, 10);
    Item(2, 0, ikNote, QStringLiteral("Note"), {}, 20);
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, Memo) VALUES (10, 1, ?)"),
        {QByteArray("<p style=\"font-family:Verdana\">plain words</p>")});
    Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (20, 2, ?)"),
        {QByteArray("<span style=\"font-family:Verdana\">other words</span>")});
    // "Verdana" appears only inside tag attributes, in a contact memo and in a note, so neither is
    // found.
    EXPECT_TRUE(Search(QStringLiteral("verdana")).empty());
    EXPECT_EQ(Search(QStringLiteral("words")).size(), 2u);
}

// Titles of the hits, each with its table and field.
QStringList Described(const std::vector<TSearchHit> &hits)
{
    // Each hit becomes "Title table.field"; for example, "Note 1.0" is column 0 of the Notes table
    // for the item titled Note.
    QStringList described;
    for (const TSearchHit &hit : hits)
        described.append(QStringLiteral("%1 %2.%3").arg(hit.Title).arg(hit.Table).arg(hit.Field));
    return described;
}

TEST_F(SearchTest, FindsCyrillicAndAccentedTextInAnyCaseInColumnsAndNotes)
{
    Item(1, 0, ikContact, QStringLiteral("\u0418\u0432\u0430\u043d"), {}, 10);
    Item(2, 0, ikNote, QStringLiteral("Note"), {}, 20);
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, LastName, Company, Department) "
                       "VALUES (10, 1, ?, ?, 'Kelvin', ?)"),
        {QStringLiteral("\u0418\u0432\u0430\u043d"), QStringLiteral("\u041f\u0415\u0422\u0420\u041e\u0412"),
         QStringLiteral("\u00c9lectrique")});
    Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (20, 2, ?)"),
        {QStringLiteral("<p>\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u0441 <b>\u041f\u0435\u0442</b>"
                        "\u0440\u043e\u0432\u044b\u043c</p>")
             .toUtf8()});
    // The lower-case name finds both the item title (0.0) and the contact's FirstName (2.0).
    EXPECT_EQ(
        Described(Search(QStringLiteral("\u0438\u0432\u0430\u043d"))),
        (QStringList{QStringLiteral("\u0418\u0432\u0430\u043d 0.0"), QStringLiteral("\u0418\u0432\u0430\u043d 2.0")}));
    // The note's word is split by a bold tag and still matches; the note comes before the contact
    // because Notes is scanned before Contacts. 2.2 is LastName.
    EXPECT_EQ(Described(Search(QStringLiteral("\u043f\u0435\u0442\u0440\u043e\u0432"))),
              (QStringList{QStringLiteral("Note 1.0"), QStringLiteral("\u0418\u0432\u0430\u043d 2.2")}));
    // 2.9 is Department, matched with the case of both letters and accents changed.
    EXPECT_EQ(Described(Search(QStringLiteral("\u00e9LECTRIQUE"))),
              (QStringList{QStringLiteral("\u0418\u0432\u0430\u043d 2.9")}));
    // Searching with the Kelvin sign finds 'Kelvin' in Company (2.8).
    EXPECT_EQ(Described(Search(QStringLiteral("\u212aELVIN"))),
              (QStringList{QStringLiteral("\u0418\u0432\u0430\u043d 2.8")}));
}

// A folder with a password two levels above a contact, a note and a bookmark.
class LockedFolderSearchTest : public SearchTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first so the database exists before the rows are inserted.
        SearchTest::SetUp();
        // Item 1 is the only one with a password. Item 2 inside it and items 3 and 4 inside item 2
        // lie under that password, while item 5 lies outside it.
        Run(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Password) VALUES (1, 0, ?, 'Vault', 'hash')"),
            {FolderMode(ikContact)});
        Item(2, 1, FolderMode(ikContact), QStringLiteral("Inner"), QByteArray("harbour plans"));
        Item(3, 2, ikContact, QStringLiteral("Harbour Dora"), QByteArray("harbour comment"), 30);
        Item(4, 2, ikNote, QStringLiteral("Dock note"), {}, 40);
        Item(5, 0, ikContact, QStringLiteral("Open Olga"), {}, 50);
        Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (30, 3, 'Harbourmaster')"), {});
        Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (50, 5, 'Harbour guide')"), {});
        Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (40, 4, ?)"),
            {QByteArray("<html><body>by the harbour</body></html>")});
    }
};

TEST_F(LockedFolderSearchTest, WhatAShutFolderHoldsIsFoundByTitleOnlyUntilItIsUnlocked)
{
    const auto unlockedNone = [](int32_t, int32_t) { return false; };
    // With nothing unlocked, the locked folder and everything below it are shut, and item 5 is
    // not.
    const QSet<int32_t> shut = ShutItems(Module.Connection, unlockedNone);
    EXPECT_EQ(shut, (QSet<int32_t>{1, 2, 3, 4}));
    // Only title matches survive for shut items: item 2's comment, item 3's comment, contact 30
    // and note 40 all match but are not listed.
    EXPECT_EQ(Described(Search(QStringLiteral("harbour"), shut)),
              (QStringList{QStringLiteral("Harbour Dora 0.0"), QStringLiteral("Open Olga 2.0")}));

    // Unlocking item 1 opens its whole subtree, so nothing is shut and every match under it is
    // listed, Items rows first in ID order.
    const QSet<int32_t> open = ShutItems(Module.Connection, [](int32_t id, int32_t) { return id == 1; });
    EXPECT_TRUE(open.isEmpty());
    EXPECT_EQ(Described(Search(QStringLiteral("harbour"), open)),
              (QStringList{QStringLiteral("Inner 0.1"), QStringLiteral("Harbour Dora 0.0"),
                           QStringLiteral("Harbour Dora 0.1"), QStringLiteral("Dock note 1.0"),
                           QStringLiteral("Harbour Dora 2.0"), QStringLiteral("Open Olga 2.0")}));
}

TEST_F(LockedFolderSearchTest, TheLocksOnAnItemsPathAreItsOwnAndItsFoldersTopMostFirst)
{
    // Item 3 gets a password of its own, so its path carries two locks.
    Run(QStringLiteral("UPDATE Items SET Password = 'own' WHERE ID = 3"), {});
    const auto ids = [this](int32_t item) {
        std::vector<int32_t> found;
        for (const TItemLock &lock : LocksOnPath(Module.Connection, item))
            found.push_back(lock.ID);
        return found;
    };
    // Locks come topmost first and end with the item's own; item 5 under the root has none.
    EXPECT_EQ(ids(3), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ids(4), (std::vector<int32_t>{1}));
    EXPECT_EQ(ids(5), (std::vector<int32_t>{}));
    // A lock carries the item's LinkID: 30 for contact item 3.
    EXPECT_EQ(LocksOnPath(Module.Connection, 3).back().LinkID, 30);
    // A loop in the owners ends the walk.
    Run(QStringLiteral("UPDATE Items SET OwnerID = 2 WHERE ID = 1"), {});
    EXPECT_EQ(ids(3), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(ShutItems(Module.Connection, [](int32_t, int32_t) { return false; }), (QSet<int32_t>{1, 2, 3, 4}));
}

// Columns and notes, stored in ASCII or not, as HTML or as plain text.
TEST_F(SearchTest, FindsGermanAndTurkishWordsSpelledEitherWay)
{
    // Each item's comment holds a second word in another script, so Items comments (field 1) are
    // searched too.
    Item(1, 0, ikContact, QStringLiteral("Stra\u00dfe"), QStringLiteral("ZIP 1"));
    Item(2, 0, ikContact, QStringLiteral("GROSS"), QStringLiteral("D\u0130YARBAKIR"));
    Item(3, 0, ikNote, QStringLiteral("Note"), {}, 30);
    Item(4, 0, ikNote, QStringLiteral("Ascii note"), {}, 40);
    Item(5, 0, ikNote, QStringLiteral("Plain note"), {}, 50);
    // Three notes: UTF-8 HTML with the non-ASCII letters, ASCII HTML with a doctype, and plain
    // text without tags.
    Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (30, 3, ?), (40, 4, ?), (50, 5, ?)"),
        {QStringLiteral("<html><body><p>Gro\u00dfe Stra\u00dfe in \u0130zm\u0130r</p></body></html>").toUtf8(),
         QByteArray("<!DOCTYPE HTML><html><body><p>GROSSE STRASSE in IZMIR, ZONE 9</p></body></html>"),
         QByteArray("Diyarbakir, Zone 4")});
    // Expected hits are in scan order: Items rows first, then the notes by ID.
    const struct {
        const char *Searched;
        QStringList Expected;
    } cases[] = {
        {"strasse", {"Stra\u00dfe 0.0", "Note 1.0", "Ascii note 1.0"}},
        {"STRA\u00dfE", {"Stra\u00dfe 0.0", "Note 1.0", "Ascii note 1.0"}},
        {"gro\u00df", {"GROSS 0.0", "Note 1.0", "Ascii note 1.0"}},
        {"izmir", {"Note 1.0", "Ascii note 1.0"}},
        {"\u0130ZM\u0130R", {"Note 1.0", "Ascii note 1.0"}},
        {"diyarbak\u0131r", {"GROSS 0.1", "Plain note 1.0"}},
        {"zip", {"Stra\u00dfe 0.1"}},
        {"zone", {"Ascii note 1.0", "Plain note 1.0"}},
    };
    for (const auto &c : cases) {
        // Joined lists show every hit of a failing case at once.
        EXPECT_EQ(Described(Search(QString::fromUtf8(c.Searched))).join(" | ").toStdString(),
                  c.Expected.join(" | ").toStdString())
            << c.Searched;
    }
}

TEST_F(SearchTest, AStopEndsTheScanAfterTheRowItIsOn)
{
    for (int id = 1; id <= 5; ++id)
        Item(id, 0, ikContact, QStringLiteral("Harbour %1").arg(id));
    std::vector<TSearchHit> hits;
    TSearchScan scan;
    scan.Text = QStringLiteral("harbour");
    scan.Found = [&hits](const TSearchHit &hit) { hits.push_back(hit); };
    // Stops once two hits are in; each row matches once, so the scan ends after the second row.
    scan.Stopped = [&hits] { return hits.size() >= 2; };
    // A stopped scan returns false and reports no hit after the row it stopped on.
    EXPECT_FALSE(SearchDatabase(Module.Connection, scan));
    EXPECT_EQ(hits.size(), 2u);
    scan.Stopped = [] { return false; };
    // Without a stop the same scan returns true. The hits vector keeps growing, but is not checked
    // again.
    EXPECT_TRUE(SearchDatabase(Module.Connection, scan));
}

}  // namespace
