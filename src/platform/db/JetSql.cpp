/*
 * Reads the older dialect's data-definition statements and filter expressions and turns them into
 * SQLite. A tokenizer splits text into words, delimited names, single-quoted strings, numbers and
 * symbols, and ends the list with an End token. A small cursor class walks those tokens and raises
 * a syntax error on any mismatch. ParseDefinition fills a Definition from CREATE, ALTER TABLE ADD
 * and DROP statements. FilterParser rewrites a filter into SQL with one '?' per literal and
 * collects the literals in the same left-to-right order.
 */
#include "platform/db/JetSql.h"

#include "platform/core/Exception.h"

#include <QRegularExpression>

namespace db::jet {

namespace {

struct Token {
    enum Kind { End, Word, Name, Number, String, Symbol };
    Kind What = End;
    QString Text;  // a Name without its brackets, a String without its quotes
};

QList<Token> Tokenize(const QString &text)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(text.size());
    // The message carries the whole input, not the position of the error.
    auto fail = [&text]() { throw Exception(QStringLiteral("Syntax error in \"%1\"").arg(text)); };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            const int end = int(text.indexOf(close, i + 1));
            if (end < 0)
                fail();
            tokens.append(Token{Token::Name, text.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'\'') {
            // A doubled quote inside a string stands for one quote: 'it''s' yields it's.
            QString value;
            ++i;
            for (;;) {
                if (i >= n)
                    fail();
                if (text[i] == u'\'') {
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            tokens.append(Token{Token::String, value});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            const int start = i;
            while (i < n && (text[i].isDigit() || text[i] == u'.'))
                ++i;
            tokens.append(Token{Token::Number, text.mid(start, i - start)});
        } else if (c.isLetter() || c == u'_') {
            const int start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
                ++i;
            tokens.append(Token{Token::Word, text.mid(start, i - start)});
        } else {
            // Two-character operators are tried first so "<=" is not split into "<" and "="; a
            // minus is always its own symbol, and Literal applies it to the number that follows.
            static const QStringList pairs{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                           QStringLiteral("!=")};
            const QString two = text.mid(i, 2);
            if (pairs.contains(two)) {
                tokens.append(Token{Token::Symbol, two});
                i += 2;
            } else if (QStringLiteral("(),=<>-+").contains(c)) {
                tokens.append(Token{Token::Symbol, QString(c)});
                ++i;
            } else {
                fail();
            }
        }
    }
    // The End token gives Peek a token to look at until a caller takes End itself.
    tokens.append(Token{Token::End, {}});
    return tokens;
}

class Parser {
public:
    // Tokenizing happens in the constructor, so a lexical error raises before any parsing.
    explicit Parser(const QString &text) : Text(text), Tokens(Tokenize(text)) {}

    const Token &Peek() const { return Tokens[Pos]; }
    bool AtEnd() const { return Peek().What == Token::End; }
    bool IsWord(const char *word) const
    {
        return Peek().What == Token::Word && Peek().Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const char *symbol) const
    {
        return Peek().What == Token::Symbol && Peek().Text == QLatin1String(symbol);
    }
    bool TakeWord(const char *word)
    {
        if (!IsWord(word))
            return false;
        ++Pos;
        return true;
    }
    bool TakeSymbol(const char *symbol)
    {
        if (!IsSymbol(symbol))
            return false;
        ++Pos;
        return true;
    }
    void ExpectWord(const char *word)
    {
        if (!TakeWord(word))
            Fail();
    }
    void ExpectSymbol(const char *symbol)
    {
        if (!TakeSymbol(symbol))
            Fail();
    }
    QString Identifier()
    {
        // Bare words and delimited names are both accepted, so a keyword such as date can also
        // serve as a column name.
        if (Peek().What != Token::Word && Peek().What != Token::Name)
            Fail();
        return Tokens[Pos++].Text;
    }
    int Integer()
    {
        bool ok = false;
        // Only a Number token that converts to int passes; a word, a decimal such as 1.5 or an
        // overflowing value raises.
        const int value = Peek().What == Token::Number ? Peek().Text.toInt(&ok) : 0;
        if (!ok)
            Fail();
        ++Pos;
        return value;
    }
    // Take consumes without checking, even End; callers check the kind and call Fail themselves.
    const Token &Take() { return Tokens[Pos++]; }
    void ExpectEnd()
    {
        if (!AtEnd())
            Fail();
    }
    [[noreturn]] void Fail() const { throw Exception(QStringLiteral("Syntax error in \"%1\"").arg(Text)); }

private:
    QString Text;
    QList<Token> Tokens;
    int Pos = 0;
};

// Text columns may be wider than the 255 characters of old files, so that a
// bookmark's address of up to 2,047 characters fits one.
constexpr int MaxTextSize = 4096;

// Reads "name type [(size)] [not null]"; the type word matches without regard to case.
FieldDef ParseColumn(Parser &p)
{
    FieldDef def;
    def.Name = p.Identifier();
    const QString type = p.Identifier().toLower();
    auto optionalSize = [&p](int fallback) {
        if (!p.TakeSymbol("("))
            return fallback;
        const int size = p.Integer();
        p.ExpectSymbol(")");
        return size;
    };
    if (type == QLatin1String("counter") || type == QLatin1String("autoincrement"))
        def.Type = FieldType::Counter;
    else if (type == QLatin1String("integer") || type == QLatin1String("long") || type == QLatin1String("int") ||
             type == QLatin1String("smallint") || type == QLatin1String("short") || type == QLatin1String("byte"))
        def.Type = FieldType::Integer;
    else if (type == QLatin1String("text") || type == QLatin1String("varchar") || type == QLatin1String("char")) {
        def.Type = FieldType::Text;
        // Text without parentheses gets 255 characters; an explicit size must lie in 1 to
        // MaxTextSize, so text(0) and text(5000) raise.
        def.Size = optionalSize(255);
        if (def.Size < 1 || def.Size > MaxTextSize)
            p.Fail();
    } else if (type == QLatin1String("memo") || type == QLatin1String("longtext"))
        def.Type = FieldType::Memo;
    else if (type == QLatin1String("datetime"))
        def.Type = FieldType::DateTime;
    else if (type == QLatin1String("date"))
        def.Type = FieldType::Date;
    else if (type == QLatin1String("time"))
        def.Type = FieldType::Time;
    else if (type == QLatin1String("yesno") || type == QLatin1String("bit") || type == QLatin1String("logical"))
        def.Type = FieldType::Boolean;
    else if (type == QLatin1String("longbinary") || type == QLatin1String("image") ||
             type == QLatin1String("oleobject"))
        def.Type = FieldType::Blob;
    else if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("single") ||
             type == QLatin1String("real"))
        def.Type = FieldType::Float;
    else
        throw Exception(QStringLiteral("Unknown column type \"%1\"").arg(type));
    // "not null" is accepted and dropped, as FieldDef has no place for it.
    if (p.TakeWord("not"))
        p.ExpectWord("null");
    return def;
}

FieldDefs ParseColumnList(Parser &p)
{
    FieldDefs columns;
    // At least one column is always read, so an empty list raises.
    do
        columns.append(ParseColumn(p));
    while (p.TakeSymbol(","));
    return columns;
}

Definition ParseCreate(Parser &p)
{
    Definition def;
    if (p.TakeWord("table")) {
        def.What = Definition::CreateTable;
        def.Table = p.Identifier();
        p.ExpectSymbol("(");
        def.Columns = ParseColumnList(p);
        p.ExpectSymbol(")");
        return def;
    }
    def.Unique = p.TakeWord("unique");
    p.ExpectWord("index");
    def.What = Definition::CreateIndex;
    def.Index = p.Identifier();
    p.ExpectWord("on");
    def.Table = p.Identifier();
    p.ExpectSymbol("(");
    do {
        def.IndexColumns.append(p.Identifier());
        // asc and desc are accepted and not recorded.
        if (!p.TakeWord("asc"))
            p.TakeWord("desc");
    } while (p.TakeSymbol(","));
    p.ExpectSymbol(")");
    if (p.TakeWord("with")) {
        p.ExpectWord("primary");
        // A primary index is also unique.
        def.Primary = def.Unique = true;
    }
    return def;
}

}  // namespace

Definition ParseDefinition(const QString &text)
{
    // Only text starting with create, alter or drop is tokenized; anything else, such as a SELECT,
    // returns None unchecked, even if it holds characters the tokenizer rejects.
    static const QRegularExpression definition(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (!definition.match(text).hasMatch())
        return {};
    Parser p(text);
    Definition def;
    if (p.TakeWord("create"))
        def = ParseCreate(p);
    else if (p.TakeWord("alter")) {
        // The form is alter table T add [column] col, col… with one or more columns.
        p.ExpectWord("table");
        def.Table = p.Identifier();
        p.ExpectWord("add");
        p.TakeWord("column");
        def.What = Definition::AddColumns;
        def.Columns = ParseColumnList(p);
    } else if (p.TakeWord("drop")) {
        if (p.TakeWord("table")) {
            def.What = Definition::DropTable;
            def.Table = p.Identifier();
        } else {
            p.ExpectWord("index");
            def.What = Definition::DropIndex;
            def.Index = p.Identifier();
            p.ExpectWord("on");
            def.Table = p.Identifier();
        }
    } else {
        return def;
    }
    // Any tokens left over make the statement malformed.
    p.ExpectEnd();
    return def;
}

QString QuoteName(const QString &name)
{
    // A double quote inside the name is doubled: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString ColumnSql(const FieldDef &def)
{
    return QuoteName(def.Name) + u' ' + DeclaredType(def);
}

// Filter grammar: or-list of and-lists of [not] comparisons, parentheses,
// "field op literal", "field is [not] null", "field like 'pattern'".
namespace {

// Precedence runs from OR, the lowest, through AND to NOT, with parentheses regrouping. SQLite
// also binds AND tighter than OR, so the parts are emitted in their original order without added
// parentheses. Each literal is appended to values as its '?' is written, which keeps values and
// placeholders in line. Fields is held by reference, so the parser must not outlive the list.
class FilterParser {
public:
    FilterParser(const QString &text, const FieldDefs &fields) : P(text), Fields(fields) {}

    Condition Parse()
    {
        Condition c;
        c.Sql = Or(c.Values);
        P.ExpectEnd();
        return c;
    }

private:
    QString Or(QVariantList &values)
    {
        QString sql = And(values);
        while (P.TakeWord("or"))
            sql += QStringLiteral(" OR ") + And(values);
        return sql;
    }
    QString And(QVariantList &values)
    {
        QString sql = Not(values);
        while (P.TakeWord("and"))
            sql += QStringLiteral(" AND ") + Not(values);
        return sql;
    }
    QString Not(QVariantList &values)
    {
        if (P.TakeWord("not"))
            return QStringLiteral("NOT ") + Not(values);
        if (P.TakeSymbol("(")) {
            const QString inner = Or(values);
            P.ExpectSymbol(")");
            return u'(' + inner + u')';
        }
        return Comparison(values);
    }
    // Matching ignores case; the stored spelling is what gets quoted.
    const FieldDef &Field(const QString &name) const
    {
        for (const FieldDef &def : Fields)
            if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
                return def;
        throw Exception(QStringLiteral("Unknown field \"%1\" in the filter").arg(name));
    }
    QVariant Literal(const FieldDef &field)
    {
        // A sign is allowed only before a number; before a string or word it falls through to the
        // Number check and raises.
        const bool negative = P.TakeSymbol("-");
        if (!negative)
            P.TakeSymbol("+");
        const Token &token = P.Take();
        if (token.What == Token::String && !negative)
            return token.Text;
        // true and false become 1 and 0, the values a Boolean column stores.
        if (token.What == Token::Word && !negative) {
            if (token.Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return qint64(1);
            if (token.Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return qint64(0);
        }
        if (token.What != Token::Number)
            P.Fail();
        bool ok = false;
        // Without a dot the literal is an integer unless the column is Float or a date kind.
        // "ID=5" binds qint64 5, while "Stamp>45000" on a DateTime column binds 45000.0. An
        // integer too large for qint64 falls through to double.
        if (!token.Text.contains(u'.') && !IsDateType(field.Type) && field.Type != FieldType::Float) {
            const qint64 value = token.Text.toLongLong(&ok);
            if (ok)
                return negative ? -value : value;
        }
        const double value = token.Text.toDouble(&ok);
        if (!ok)
            P.Fail();
        return negative ? -value : value;
    }
    QString Comparison(QVariantList &values)
    {
        const FieldDef &field = Field(P.Identifier());
        const QString column = QuoteName(field.Name);
        // Only text columns get the case-blind collation; other kinds use SQLite's default
        // comparison.
        const QString collate =
            IsTextType(field.Type) ? QStringLiteral(" COLLATE ") + QLatin1String(NoCaseCollation) : QString();
        // is [not] null takes no literal, so nothing is added to values.
        if (P.TakeWord("is")) {
            const bool negated = P.TakeWord("not");
            P.ExpectWord("null");
            return column + (negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        }
        if (P.TakeWord("like")) {
            const Token &token = P.Take();
            if (token.What != Token::String)
                P.Fail();
            QString pattern = token.Text;
            // The older wildcards become SQLite's: 'Ab*' turns into 'Ab%' and '?' into '_'; the
            // pattern is bound as a value.
            pattern.replace(u'*', u'%').replace(u'?', u'_');
            values.append(pattern);
            return column + QStringLiteral(" LIKE ?");
        }
        static const QStringList operators{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                           QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral("<="),
                                           QStringLiteral(">=")};
        const Token &op = P.Take();
        if (op.What != Token::Symbol || !operators.contains(op.Text))
            P.Fail();
        values.append(Literal(field));
        // != is written as <>, and the collation follows the placeholder: Title='x' on a Text
        // column gives "Title" = ? COLLATE JETNOCASE.
        return column + u' ' + (op.Text == QLatin1String("!=") ? QStringLiteral("<>") : op.Text) +
               QStringLiteral(" ?") + collate;
    }

    Parser P;
    const FieldDefs &Fields;
};

}  // namespace

Condition ParseFilter(const QString &filter, const FieldDefs &fields)
{
    return FilterParser(filter, fields).Parse();
}

}  // namespace db::jet
