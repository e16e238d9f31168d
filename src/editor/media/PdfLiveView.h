#pragma once

#include <QPdfView>

#include <functional>

class QPdfDocument;

namespace bw {

// A PDF over its placement: every page, one below the other, as wide as the view, with room between
// the pages.
class PdfLiveView final : public QPdfView {
    Q_OBJECT

public:
    explicit PdfLiveView(QWidget* parent);
    ~PdfLiveView() override;

    // Opens the file on the next turn of the event loop: a broken or huge file is never parsed
    // inside the keystroke whose layout pass made the view. failed is called when it cannot be
    // opened (missing, broken, password-protected).
    void openLater(const QString& path, std::function<void()> failed);

private:
    void open(const QString& path, const std::function<void()>& failed);

    QPdfDocument* m_document = nullptr;
};

} // namespace bw
