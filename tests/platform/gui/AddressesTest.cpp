// The addresses outside text may open: a text is taken as written or
// refused, never repaired into another scheme or host.
#include "platform/shell/Addresses.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressesTest, WebAddressesAreTakenAsWrittenOrRefused)
{
    struct Case {
        const char *Text;
        const char *Opened;  // empty: refused
    };
    const Case cases[] = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"  HTTPS://Example.org/  ", "https://example.org/"},
        {"ftp://files.example.org/pub", "ftp://files.example.org/pub"},
        {"example.org", "http://example.org"},
        {"ftp.example.org", "ftp://ftp.example.org"},
        {"example.org:8080/path", "http://example.org:8080/path"},
        {"localhost:8080", "http://localhost:8080"},
        // A port out of range makes the address invalid; it must not become
        // a plain-http address on a host named after the scheme.
        {"https://example.com:99999/", ""},
        {"example.com:99999/", ""},
        {"https//example.com", ""},
        {"example.com//x", ""},
        {"https://example.com//x", "https://example.com//x"},
        {"https:example.com", ""},
        {"http:/example.com", ""},
        {"https://", ""},
        {"http://exa mple.org/", ""},
        {"", ""},
        {"   ", ""},
        {"/etc/passwd", ""},
        {"~/bin/run", ""},
        {"./run.sh", ""},
        {"C:\\Windows\\calc.exe", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
        {"ssh://host", ""},
        {"mailto:ann@example.org", ""},
    };
    for (const Case &each : cases) {
        // Attaches the input text to any failure, so the failing row can be told apart inside the
        // loop.
        SCOPED_TRACE(each.Text);
        const QUrl url = Shell::WebAddress(QString::fromUtf8(each.Text));
        // Checks the first character to test for an empty expectation. A refusal is checked only
        // as an invalid QUrl, and whatever did come back is printed for diagnosis.
        if (*each.Opened == 0)
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
        else
            EXPECT_EQ(url.toString().toStdString(), each.Opened);
    }
}

// Results are compared in encoded form, so spaces show as %20 and a '?' inside a mail address
// shows as %3F. That keeps "cc=" as part of the address instead of letting it become a query. The
// "tel:" and "mailto:" prefixes are recognized in any case and after leading spaces, and are never
// doubled.
TEST(AddressesTest, PhoneAndMailAddressesAreNotPrefixedTwice)
{
    const std::pair<QUrl, const char *> cases[] = {
        {Shell::DialAddress(QStringLiteral("+49 30 1234")), "tel:+49%2030%201234"},
        {Shell::DialAddress(QStringLiteral("tel:+49 30 1234")), "tel:+49%2030%201234"},
        {Shell::DialAddress(QStringLiteral(" TEL: 555")), "tel:555"},
        {Shell::MailAddress(QStringLiteral("ann@example.org")), "mailto:ann@example.org"},
        {Shell::MailAddress(QStringLiteral("mailto:ann@example.org")), "mailto:ann@example.org"},
        {Shell::MailAddress(QStringLiteral("MailTo:ann@example.org")), "mailto:ann@example.org"},
        {Shell::MailAddress(QStringLiteral("a@x.org?cc=evil@x.org")), "mailto:a@x.org%3Fcc=evil@x.org"},
    };
    for (const auto &[url, encoded] : cases)
        EXPECT_EQ(url.toEncoded().toStdString(), encoded);
    // A bare prefix with nothing after it counts as empty, the same as blank text.
    for (const char *empty : {"", "  ", "tel:"})
        EXPECT_FALSE(Shell::DialAddress(QString::fromUtf8(empty)).isValid()) << empty;
    for (const char *empty : {"", "  ", "mailto: "})
        EXPECT_FALSE(Shell::MailAddress(QString::fromUtf8(empty)).isValid()) << empty;
}

// RuleForLink sorts a link from inside a page by scheme into three outcomes. http, https and ftp
// are followed, mailto is handed outside, and every other scheme is refused. An http link with no
// host is refused as well.
TEST(AddressesTest, LinksInPagesFollowOnlyWebAddressesAndMailOutside)
{
    const std::pair<const char *, Shell::LinkRule> cases[] = {
        {"http://example.org/", Shell::LinkRule::Follow},
        {"HTTPS://example.org/x", Shell::LinkRule::Follow},
        {"ftp://files.example.org/", Shell::LinkRule::Follow},
        {"mailto:ann@example.org", Shell::LinkRule::OpenOutside},
        {"smb://server/share", Shell::LinkRule::Refuse},
        {"ssh://host", Shell::LinkRule::Refuse},
        {"file:///etc/passwd", Shell::LinkRule::Refuse},
        {"javascript:alert(1)", Shell::LinkRule::Refuse},
        {"x-program-handler:run?arg=1", Shell::LinkRule::Refuse},
        {"tel:555", Shell::LinkRule::Refuse},
        {"http:///nohost", Shell::LinkRule::Refuse},
    };
    for (const auto &[link, rule] : cases)
        EXPECT_EQ(Shell::RuleForLink(QUrl(QString::fromUtf8(link))), rule) << link;
}

}  // namespace
