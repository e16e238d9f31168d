/*
 * Shows statistics and the proofreading result as a label followed by a button, on a painted
 * capsule. setContent() decides what each part says, whether it shows and whether the whole line
 * shows; text() reads the same parts back. Both parts take a weakened text colour from the line's
 * palette, renewed whenever that palette changes.
 */
#include "app/window/StatusLine.h"

#include "app/window/GlassCapsule.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace bw {

namespace {

constexpr int kInsetHorizontal = 10;
constexpr int kInsetVertical = 5;
constexpr int kSpacing = 5;
constexpr qreal kFontSize = 11;
// The secondary text style: the window text at reduced strength.
constexpr qreal kSecondaryAlpha = 0.55;

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_fix(new QPushButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInsetHorizontal, kInsetVertical, kInsetHorizontal, kInsetVertical);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_label);
    layout->addWidget(m_fix);
    QFont font = m_label->font();
    font.setPointSizeF(kFontSize);
    m_label->setFont(font);
    m_fix->setFont(font);
    applySecondaryText();
    // Mouse events over the words pass by the label and reach the line itself.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fix->setFlat(true);
    // The click must leave the focus in the text view.
    m_fix->setFocusPolicy(Qt::NoFocus);
    m_fix->setCursor(Qt::PointingHandCursor);
    m_fix->setToolTip(tr("Show Spelling and Grammar (Ctrl+Shift+;)"));
    m_fix->hide();
    hide();
}

QString StatusLine::statisticsText(const DocumentStatistics& document, const std::optional<DocumentStatistics>& selection)
{
    return selection ? selection->summary() + QStringLiteral(" Selected") : document.summary();
}

QString StatusLine::fixTitle(int issues)
{
    return issues == 1 ? tr("Fix 1 Issue") : tr("Fix %1 Issues").arg(issues);
}

void StatusLine::setContent(const QString& statistics, const std::optional<EditorController::Proofreading>& proofreading)
{
    QStringList parts;
    if (!statistics.isEmpty())
        parts << statistics;
    const std::optional<QString> summary = EditorController::summary(proofreading);
    // Only found issues with a count above zero become a button; any other summary stays plain
    // text in the label.
    const bool fixable = proofreading && proofreading->state == EditorController::Proofreading::State::found
        && proofreading->issues > 0;
    // The dot separates the statistics from what follows, be it label text or the button. With
    // "120 Words" and three issues, the label reads "120 Words ·" and the button "Fix 3 Issues";
    // without issues to fix, the summary itself ends the label.
    if (summary) {
        if (!parts.isEmpty())
            parts << QStringLiteral("\u00b7");
        if (!fixable)
            parts << *summary;
    }
    m_label->setText(parts.join(u' '));
    m_label->setVisible(!parts.isEmpty());
    m_fix->setText(fixable ? fixTitle(proofreading->issues) : QString());
    m_fix->setVisible(fixable);
    setVisible(!parts.isEmpty() || fixable);
    adjustSize();
}

QString StatusLine::text() const
{
    // isHidden() reports the widget's own hidden state, so the text can be read even before the
    // window containing the line is on screen.
    if (isHidden())
        return QString();
    QStringList parts;
    if (!m_label->isHidden())
        parts << m_label->text();
    if (!m_fix->isHidden())
        parts << m_fix->text();
    return parts.join(u' ');
}

void StatusLine::applySecondaryText()
{
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(kSecondaryAlpha);
    // Each part gets a palette of its own, which sends the change event to that part and not back
    // to the line, so changeEvent() does not call itself in a loop.
    for (QWidget* part : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_fix)}) {
        QPalette partPalette = palette();
        partPalette.setColor(QPalette::WindowText, secondary);
        partPalette.setColor(QPalette::ButtonText, secondary);
        part->setPalette(partPalette);
    }
}

// A theme chosen while the window is open gives the line a new palette: the parts follow it.
void StatusLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applySecondaryText();
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassCapsule::paint(painter, rect(), palette());
}

} // namespace bw
