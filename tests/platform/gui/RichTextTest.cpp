// The rich-text storage codec: what a stored note value loads as, and what
// a document stores.
#include "platform/richtext/RichText.h"

#include <QBuffer>
#include <QImage>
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

TEST(RichTextTest, FilesAreReadByWhatTheyHoldInTheirOwnEncoding)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool WebPage;
        bool Read;
        QString Text;
    };
    const Case cases[] = {
        {"a picture renamed", png, false, false, "old text"},
        {"a picture renamed as a web page", png, true, false, "old text"},
        {"text whatever its name", "first line\nsecond line\r\nthird", false, true, "first line\nsecond line\nthird"},
        {"Windows-1252 text", "\x93quoted\x94 costs \x80 5 \x96 6", false, true,
         QString::fromUtf8("“quoted” costs € 5 – 6")},
        {"UTF-8 text", "Zo\xC3\xAB", false, true, QString::fromUtf8("Zoë")},
        {"UTF-16 text with its mark", QByteArray("\xFF\xFEh\0i\0", 6), false, true, "hi"},
        {"RTF whatever its name", "{\\rtf1 rich\\par text}", false, true, "rich\ntext"},
        {"HTML found by its heading", "<!DOCTYPE html><html><body><p>a <b>b</b></p></body></html>", false, true, "a b"},
        {"a web page without a heading", "<p>para <i>graph</i></p>", true, true, "para graph"},
        {"a declared Cyrillic page",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
         "<body>\xcf\xf0\xe8\xe2\xe5\xf2</body></html>",
         true, true, QString::fromUtf8("Привет")},
        {"a short declaration", "<html><head><meta charset=\"WINDOWS-1251\"/></head><body>\xc6\xf3\xea</body></html>",
         true, true, QString::fromUtf8("Жук")},
        {"a page declaring Latin-1 and using Windows-1252",
         "<html><head><meta charset=iso-8859-1></head><body>\x93x\x94</body></html>", true, true,
         QString::fromUtf8("“x”")},
        {"a page declaring nothing, not UTF-8", "<html><body>caf\xe9 \x80</body></html>", true, true,
         QString::fromUtf8("café €")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument document;
        document.setPlainText(QStringLiteral("old text"));
        EXPECT_EQ(RichText::LoadFile(document, c.Bytes, c.WebPage), c.Read);
        EXPECT_EQ(document.toPlainText(), c.Text);
    }
}
