#pragma once

#include <QString>
#include <QUrl>

// The addresses outside text may open. A text is parsed as written: one that
// is not a valid address is refused (an invalid URL), never repaired into
// another scheme or host.
namespace Shell {

// An http, https or ftp address with a host. A text without a scheme is a
// host name and gets http (ftp for a host named "ftp.*"); a path, a local
// file, a script or any other scheme is refused.
QUrl WebAddress(const QString &text);

// A tel: address for a phone number; a "tel:" the field already carries is
// not doubled. Empty text gives an invalid URL.
QUrl DialAddress(const QString &number);

// A mailto: address for an e-mail address, taken literally: a "?" or "%" in
// the field adds no headers or recipients. A "mailto:" the field already
// carries is not doubled. Empty text gives an invalid URL.
QUrl MailAddress(const QString &address);

// What a link followed inside a web page may do: web addresses load in the
// page, e-mail addresses go to the desktop's mail program, anything else
// (local files, shares, programs' own schemes) is refused.
enum class LinkRule { Follow, OpenOutside, Refuse };
LinkRule RuleForLink(const QUrl &url);

}  // namespace Shell
