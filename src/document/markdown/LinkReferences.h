#pragma once

#include "document/markdown/BlockList.h"
#include "document/markdown/LinkDefinition.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

// Which references a change of link reference definitions reaches, so that writing a definition
// in a long document re-reads the few blocks that use its label instead of the whole text.
namespace LinkReferences {

// The labels that link elsewhere from one list of definitions to the next: a label links where its
// first definition in the text says. Nothing when a changed label could be missed by
// blocksReferring, which reads labels without brackets in them.
std::optional<std::vector<QString>> changedLabels(
    const std::vector<LinkDefinition>& before, const std::vector<LinkDefinition>& after);

// The indices of the blocks holding a bracketed text that names one of the labels as the parser
// matches references, in order. Front matter is no Markdown and is left out.
std::vector<size_t> blocksReferring(const QString& text, const BlockList& blocks, const std::vector<QString>& labels);

} // namespace LinkReferences
} // namespace bw
