#pragma once

#include "export/ExportTarget.h"
#include "export/PreparedExport.h"

#include <QString>
#include <QUrl>

namespace bw {

class Regex;

// The one rewrite every export but raw Markdown and ZIP goes through: front matter, hidden
// comments and comment threads removed (Word keeps thread markers), footnotes numbered, callouts,
// captions, wiki links, formulas and highlights turned into plain Markdown, inline HTML markers or
// numbered placeholders. Code is never touched. Pure: safe on any thread.
namespace ExportPreparation {

PreparedExport prepare(const QString& text, ExportTarget target, const QUrl& document = {});

// A line holding only one picture, trailing spaces or tabs allowed.
const Regex& pictureLine();
// One "$"-delimited formula on one line; group 1 is the LaTeX.
const Regex& inlineMath();

} // namespace ExportPreparation
} // namespace bw
