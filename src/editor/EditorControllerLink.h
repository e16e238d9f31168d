#pragma once

namespace bw {

class EditorCommandHost;

// The window's editor controller as the editor reaches it: told who its host is, and refreshed
// after every edit and caret move.
class EditorControllerLink {
public:
    virtual ~EditorControllerLink() = default;

    // The host is held weakly: nullptr once the editor goes.
    virtual void setHost(EditorCommandHost* host) = 0;
    virtual void refresh() = 0;
};

} // namespace bw
