#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace bw {

class BundleAssets;

// What media insertion sees of its editor: the text view's text and selection, its ordinary
// change path, its window, and the document's file and pending media. The coordinator gives the
// real one; tests give their own.
class MediaSurface {
public:
    virtual ~MediaSurface() = default;

    virtual bool hasTextView() const = 0;
    virtual QString text() const = 0;
    virtual TextRange selectedRange() const = 0;
    // The text's revision, and the changes made after one, oldest first: nothing when they are no
    // longer all known. A position remembered while a file is read follows the writer's edits.
    virtual quint64 revision() const = 0;
    virtual std::optional<std::vector<TextChange>> changesSince(quint64 revision) const = 0;
    // Through the view's ordinary change path: one undoable edit, the edit cycle after it.
    virtual void replace(TextRange range, const QString& replacement) = 0;
    // The text view's window; none while it is not in one.
    virtual QWidget* window() const = 0;
    virtual void focusTextView() = 0;
    virtual void beep() = 0;

    virtual std::optional<QUrl> documentURL() const = 0;
    virtual std::shared_ptr<BundleAssets> assets() const = 0;
};

} // namespace bw
