#pragma once

#include <QString>
#include <QWidget>

namespace bw {

class MarkdownTextView;

// One window showing the editor for a file, with the keys the end-to-end checks drive: Ctrl+S
// saves the text, F12 prints the view's state as one JSON line, F11 grabs the window from the
// screen.
class HarnessWindow : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString file;
        QString grabPath;
        bool bare = false;
        bool blinks = true;
    };

    explicit HarnessWindow(const Options& options);

    // Empty when it loaded; otherwise why not.
    QString load();
    bool save();
    QString stateJson() const;
    bool grab() const;

private:
    Options m_options;
    MarkdownTextView* m_view = nullptr;
};

} // namespace bw
