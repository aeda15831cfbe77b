#pragma once

#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

// Tables in notes made and read back by tests of the table commands.

// A 3x3 table of cells "a0".."c2" (rows by letter, columns by digit) at
// cursor.
inline QTextTable *InsertLetteredTable(QTextCursor cursor)
{
    QTextTable *table = cursor.insertTable(3, 3);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(QChar('a' + row) + QString::number(column));
    return table;
}

// The document's first table as rows joined by '/', each cell as its first
// line with its span when merged; "none" when the document has no table.
inline QString DescribeTable(const QTextDocument &document)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        QTextTable *table = cursor.currentTable();
        if (!table)
            continue;
        QStringList rows;
        for (int row = 0; row < table->rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column)
                    continue;
                QString text = cell.firstCursorPosition().block().text();
                if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                    text += QStringLiteral("[%1x%2]").arg(cell.rowSpan()).arg(cell.columnSpan());
                cells.append(text);
            }
            rows.append(cells.join(QLatin1Char(' ')));
        }
        return rows.join(QLatin1Char('/'));
    }
    return QStringLiteral("none");
}
