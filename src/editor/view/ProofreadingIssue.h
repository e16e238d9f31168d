#pragma once

#include "text/TextRange.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace bw {

// A proofreading issue after a location; grammar is absent for a spelling issue.
struct ProofreadingIssue {
    TextRange range;
    struct Grammar {
        QString sentence;
        QVariantMap detail;
    };
    std::optional<Grammar> grammar;
};

} // namespace bw
