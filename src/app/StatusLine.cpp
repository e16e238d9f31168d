/*
 * Shows a small line of counts on a capsule that hides when it has no text. statisticsText() is
 * static and builds the string from the selection or the document. setText() puts a string in the
 * label and fits the widget to it, and paintEvent() draws the capsule behind.
 */
#include "app/StatusLine.h"

#include "app/GlassCapsule.h"
#include "document/FrontMatter.h"
#include "platform/LineRule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace bw {

namespace {

constexpr int kInsetHorizontal = 10;
constexpr int kInsetVertical = 5;
constexpr qreal kFontSize = 11;
// The secondary text style: the window text at reduced strength.
constexpr qreal kSecondaryAlpha = 0.55;

} // namespace

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kInsetHorizontal, kInsetVertical, kInsetHorizontal, kInsetVertical);
    layout->addWidget(m_label);
    QFont font = m_label->font();
    font.setPointSizeF(kFontSize);
    m_label->setFont(font);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_label->palette();
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(kSecondaryAlpha);
    palette.setColor(QPalette::WindowText, secondary);
    m_label->setPalette(palette);
    // Hidden until setText() brings text, so no empty capsule shows.
    hide();
}

QString StatusLine::statisticsText(const QString& text, const std::optional<DocumentStatistics>& selection)
{
    if (selection)
        return selection->summary() + QStringLiteral(" Selected");
    qsizetype start = 0;
    // Goes from the end of the front matter to the end of that line: with the closing line's break
    // at offset 16, counting starts at 17.
    if (const auto frontMatter = FrontMatter::range(text))
        start = LineRule::lineBounds(text, {frontMatter->max(), 0}).end;
    return DocumentStatistics(text.mid(start)).summary();
}

void StatusLine::setText(const QString& text)
{
    m_label->setText(text);
    setVisible(!text.isEmpty());
    adjustSize();
}

QString StatusLine::text() const
{
    // isVisible() is also false while a parent is hidden, so the text then reads as empty.
    return isVisible() ? m_label->text() : QString();
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassCapsule::paint(painter, rect(), palette());
}

} // namespace bw
