#include "store/Search.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "support/NewDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char16_t *Text;
    const char16_t *Searched;
    std::vector<std::pair<int, int>> Expected;  // start, length
};

TEST(FindMatchesTest, FindsEveryNonOverlappingMatchFoldingOnlyAToZ)
{
    const MatchCase cases[] = {
        {u"Smith", u"smith", {{0, 5}}},
        {u"SMITH", u"smith", {{0, 5}}},
        {u"Blacksmith", u"SMITH", {{5, 5}}},
        {u"aaaa", u"aa", {{0, 2}, {2, 2}}},
        {u"aaa", u"aa", {{0, 2}}},
        {u"one, One, ONE", u"one", {{0, 3}, {5, 3}, {10, 3}}},
        {u"\u00c9mile", u"\u00e9mile", {}},  // an accented letter keeps its case
        {u"\u00e9mile", u"\u00e9MILE", {{0, 5}}},
        {u"Smith", u"", {}},
        {u"", u"smith", {}},
        {u"Smit", u"smith", {}},
        {u"50% off", u"%", {{2, 1}}},  // no wildcards
    };
    for (const MatchCase &c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const TSelection &match : FindMatches(QString::fromUtf16(c.Text), QString::fromUtf16(c.Searched)))
            found.emplace_back(match.Start, match.Length);
        EXPECT_EQ(found, c.Expected) << QString::fromUtf16(c.Text).toStdString() << " / "
                                     << QString::fromUtf16(c.Searched).toStdString();
    }
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Dir.filePath(QStringLiteral("search.mdb")), QStringLiteral("search key"));
    }

    void Run(const QString &sql, const QVariantList &values) { Module.Connection.Execute(sql, values); }
    void Item(int id, int owner, int mode, const QString &title, const QVariant &comment = {}, int link = 0)
    {
        Run(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Comment, LinkID) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, owner, mode, title, comment, link});
    }

    std::vector<TSearchHit> Search(const QString &text)
    {
        std::vector<TSearchHit> hits;
        TSearchScan scan;
        scan.Text = text;
        // Enough of a reader for these notes: the text between the tags.
        scan.NoteText = [](const QByteArray &stored) {
            return QString::fromUtf8(stored).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        };
        scan.Found = [&hits](const TSearchHit &hit) { hits.push_back(hit); };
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
    Item(1, 0, FolderMode(ikContact), QStringLiteral("Harbour folder"));
    Item(2, 1, ikContact, QStringLiteral("Ann Lee"), QByteArray("Met at the harbour"), 20);
    Item(3, 1, ikNote, QStringLiteral("Plans"), {}, 30);
    Item(4, 1, ikLink, QStringLiteral("Port site"), {}, 40);
    Item(5, 0, ikContact, QStringLiteral("Nobody"), {}, 50);
    Run(QStringLiteral("INSERT INTO Notes (ID, OwnerID, Memo) VALUES (30, 3, ?)"),
        {QByteArray("<p>Walk to the <b>harb</b>our twice: harbour</p>")});
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Nickname, Memo, Spouse) "
                       "VALUES (20, 2, 'Harbourmaster', 'the HARBOUR man', ?, 'harbour')"),
        {QByteArray("<p>Lives by the harbour</p>")});
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (50, 5, 'Nobody')"), {});
    // A row whose item is gone cannot be opened, so it is not listed.
    Run(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (60, 99, 'Harbour orphan')"), {});
    Run(QStringLiteral("INSERT INTO Links (ID, OwnerID, Link, Memo) VALUES (40, 4, 'https://harbour.example', ?)"),
        {QByteArray("no match here")});

    struct Expected {
        int OwnerID, ID, Kind, Table, Field;
        std::vector<std::pair<int, int>> Selections;
        QString Title;
        int OwnerMode;
    };
    const QString ann = QStringLiteral("Ann Lee");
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
    EXPECT_EQ(SearchColumns(stContacts).at(0), QStringLiteral("FirstName"));
    EXPECT_EQ(SearchColumns(stContacts).at(16), QStringLiteral("Memo"));
    EXPECT_EQ(SearchColumns(stContacts).at(17), QStringLiteral("Nickname"));
    EXPECT_EQ(SearchColumns(stContacts).size(), 39);
    // Every row of the four tables counts, one after another.
    EXPECT_EQ(SearchRowCount(Module.Connection), 10);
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
    EXPECT_TRUE(Search(QStringLiteral("verdana")).empty());
    EXPECT_EQ(Search(QStringLiteral("words")).size(), 2u);
}

}  // namespace
