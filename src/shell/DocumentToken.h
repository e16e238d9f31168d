#pragma once

class QObject;

namespace bw {

// A document as the layers below the shell pass it along: the shell makes one from its own
// document object and turns it back where it acts on it. The default token is no document.
struct DocumentToken {
    QObject* document = nullptr;

    explicit operator bool() const { return document != nullptr; }
    bool operator==(const DocumentToken&) const = default;
};

} // namespace bw
