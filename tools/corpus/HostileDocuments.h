#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace bw {

// Documents a writer may receive by mail: nesting thousands deep, one endless line, huge tables,
// thousands of notes, the characters XML cannot hold and text that was no UTF-8. Each carries
// words of its own that no markup spells, so that a reader of any output can find them again.
namespace HostileDocuments {

struct Document {
    QString name;
    QString text;
    // A sample of the words of the text, first, innermost or middle, and last among them.
    QStringList words;
};

Document nestedQuotes(int levels);
Document nestedLists(int levels);
Document nestedEmphasis(int levels);
// One line of about the bytes given.
Document longLine(qsizetype bytes);
Document table(int rows, int columns);
Document footnotes(int count);
// Every control character but tab, line feed and carriage return, U+FFFE and U+FFFF.
Document controlCharacters();
// Bytes that are no UTF-8, as a reader decodes them.
Document invalidUtf8();
Document nul();

// Every kind: nesting as deep as the writers must hold (18,000 quotes, 8,000 and 50,000 list
// levels, 20,000 emphasis), and a line, a table and notes the fraction given of the sizes they
// must hold (a 5 MB line, 1,000 rows of 100 cells, 10,000 footnotes).
std::vector<Document> all(double sizeScale = 1);

} // namespace HostileDocuments
} // namespace bw
