// The rich-text storage codec: what a stored note value loads as, and what
// a document stores.
#include "platform/richtext/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(RichTextTest, ValuesLoadByWhatTheyHold)
{
    struct Case {
        QByteArray Value;
        RichText::Format Format;
        QString Text;
    };
    const Case cases[] = {
        {"", RichText::Format::Empty, ""},
        {"Ring Ann\r\nafter five", RichText::Format::PlainText, "Ring Ann\nafter five"},
        {"Zoë <b>not html</b>", RichText::Format::PlainText, QString::fromUtf8("Zoë <b>not html</b>")},
        {"Caf\xE9", RichText::Format::PlainText, QString::fromUtf8("Café")},  // older imports: Windows-1252
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"><html><body><p>Hello <b>you</b></p></body></html>",
         RichText::Format::Html, "Hello you"},
        {"  <HTML><body>x&amp;y</body></html>", RichText::Format::Html, "x&y"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Caf\\'e9 \\b bold\\b0\\par "
         "{\\*\\generator Tool;}Line\\tab two \\u8364?\\par}",
         RichText::Format::Rtf, QString::fromUtf8("Café bold\nLine\ttwo €")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(RichText::DetectFormat(c.Value), c.Format);
        QTextDocument document;
        document.setPlainText(QStringLiteral("old text"));
        RichText::LoadDocument(document, c.Value);
        EXPECT_EQ(document.toPlainText(), c.Text);
    }
}

TEST(RichTextTest, BrokenRtfGivesWhatTextThereIsAndNeverFails)
{
    for (const QByteArray &rtf :
         {QByteArray("{\\rtf1 open {{{ group\\'"), QByteArray("{\\rtf1 }}}} x\\u99999999999999"),
          QByteArray("{\\rtf1 \\bin999999 {}"), QByteArray("{\\rtf1\\'zz y\\")}) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument document;
        RichText::LoadDocument(document, rtf);
        EXPECT_FALSE(document.toPlainText().contains(QLatin1Char('\\')));
    }
    EXPECT_EQ(RichText::RtfPlainText("{\\rtf1 open {{{ group"), "open  group");
}

TEST(RichTextTest, AnInstalledRtfReaderTakesRtfValues)
{
    QByteArray given;
    RichText::SetRtfReader([&given](QTextDocument &document, const QByteArray &rtf) {
        given = rtf;
        document.setHtml(QStringLiteral("<b>from reader</b>"));
    });
    QTextDocument document;
    RichText::LoadDocument(document, "{\\rtf1 x}");
    RichText::SetRtfReader({});
    EXPECT_EQ(given, "{\\rtf1 x}");
    EXPECT_EQ(document.toPlainText(), "from reader");
}

TEST(RichTextTest, FormattingSurvivesStoreAndLoad)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("plain "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QString::fromUtf8("fett ß"), bold);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("second"), QTextCharFormat());

    const QByteArray stored = RichText::SaveDocument(document);
    EXPECT_EQ(RichText::DetectFormat(stored), RichText::Format::Html);
    QTextDocument reloaded;
    RichText::LoadDocument(reloaded, stored);
    EXPECT_EQ(reloaded.toPlainText(), QString::fromUtf8("plain fett ß\nsecond"));
    QTextCursor probe(reloaded.firstBlock());
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
}
