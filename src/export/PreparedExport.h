#pragma once

#include "document/CommentThreads.h"

#include <QString>
#include <QUrl>

#include <map>
#include <vector>

namespace bw {

// A document's Markdown rewritten for one export target, with what the writer places elsewhere.
struct PreparedExport {
    struct Note {
        // From 1, in number order.
        int number = 0;
        // The note's Markdown, one line.
        QString text;

        friend bool operator==(const Note&, const Note&) = default;
    };

    struct Formula {
        QString latex;
        bool display = false;

        friend bool operator==(const Formula&, const Formula&) = default;
    };

    struct Comment {
        // The entry's position in the comments, from 0.
        int id = 0;
        CommentThreads::Entry comment;

        friend bool operator==(const Comment&, const Comment&) = default;
    };

    QString markdown;
    std::vector<Note> notes;
    // Keyed by the number in the formula placeholder, from 1.
    std::map<int, Formula> formulas;
    // As given to the preparation; writers resolve relative links against it.
    QUrl document;
    // Word only: every comment entry in text order.
    std::vector<Comment> comments;
};

} // namespace bw
