#include "editor/proofreading/SpellingPanel.h"

#include "editor/proofreading/Proofreader.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

namespace {

// Room between the panel and the window it stands beside.
constexpr int windowGap = 8;

} // namespace

SpellingPanel& SpellingPanel::shared()
{
    // A window of its own that lives as long as the application; closing it only hides it.
    static QPointer<SpellingPanel> panel;
    if (!panel)
        panel = new SpellingPanel;
    return *panel;
}

SpellingPanel::SpellingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_wordLabel(new QLabel(this))
    , m_replacement(new QLineEdit(this))
    , m_suggestions(new QListWidget(this))
    , m_change(new QPushButton(tr("Change"), this))
    , m_findNext(new QPushButton(tr("Find Next"), this))
    , m_ignore(new QPushButton(tr("Ignore"), this))
    , m_learn(new QPushButton(tr("Learn"), this))
{
    setWindowTitle(tr("Spelling"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_change, m_findNext, m_ignore, m_learn})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_wordLabel, 0, 0, 1, 2);
    layout->addWidget(m_replacement, 1, 0);
    layout->addWidget(m_suggestions, 2, 0);
    layout->addLayout(buttons, 1, 1, 2, 1);
    m_wordLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_change->setDefault(true);
    // Without a window manager there is no frame to close the panel with.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(keys, this, this, &QWidget::close);

    connect(m_suggestions, &QListWidget::currentTextChanged, m_replacement, &QLineEdit::setText);
    connect(m_replacement, &QLineEdit::textChanged, this, &SpellingPanel::updateButtons);
    connect(m_replacement, &QLineEdit::returnPressed, m_change, &QPushButton::click);
    connect(m_change, &QPushButton::clicked, this, [this] {
        if (m_client)
            m_client->change(m_word, m_replacement->text());
    });
    connect(m_findNext, &QPushButton::clicked, this, [this] {
        if (m_client)
            m_client->findNext();
    });
    connect(m_ignore, &QPushButton::clicked, this, [this] {
        if (m_client)
            m_client->ignore(m_word);
    });
    connect(m_learn, &QPushButton::clicked, this, [this] {
        if (m_client)
            m_client->learn(m_word);
    });
    showWord(QString(), nullptr);
}

void SpellingPanel::showWord(const QString& word, Proofreader* client)
{
    m_word = word;
    follow(client);
    m_wordLabel->setText(word.isEmpty() ? tr("No misspelled words") : word);
    m_suggestions->clear();
    if (client && !word.isEmpty())
        m_suggestions->addItems(client->suggestions(word));
    m_replacement->setText(m_suggestions->count() > 0 ? m_suggestions->item(0)->text() : word);
    if (m_suggestions->count() > 0)
        m_suggestions->setCurrentRow(0);
    updateButtons();
    if (client) {
        if (!m_placed)
            placeBeside(client->editorWindow());
        show();
        raise();
    }
}

void SpellingPanel::present()
{
    show();
    raise();
    activateWindow();
    // What the writer types replaces the word offered.
    m_replacement->setFocus();
    m_replacement->selectAll();
}

void SpellingPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The window manager need not hand the keyboard back, and without one nothing would.
    if (QWidget* window = m_client ? m_client->editorWindow() : nullptr) {
        window->raise();
        window->activateWindow();
    }
}

void SpellingPanel::follow(Proofreader* client)
{
    if (client == m_client)
        return;
    disconnect(m_clientGone);
    m_client = client;
    // Its editor goes with the document window the panel stood beside.
    if (client)
        m_clientGone = connect(client, &QObject::destroyed, this, &QWidget::hide);
}

// Right of the window, else left of it, else over its lower corner clear of its menus, inside its
// screen, as a window manager would place it: without one the panel would open at the screen's
// corner over the window's menus.
void SpellingPanel::placeBeside(const QWidget* window)
{
    if (!window || !window->screen())
        return;
    m_placed = true;
    adjustSize();
    // Made now, the window knows its frame: the panel is placed by its frame, as the window is.
    create();
    const QSize size = frameGeometry().size();
    const QRect beside = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    const int right = beside.right() + 1 + windowGap;
    const int left = beside.left() - windowGap - size.width();
    QPoint at(right, beside.top());
    if (right + size.width() > screen.right() + 1)
        at = left >= screen.left() ? QPoint(left, beside.top())
                                   : QPoint(screen.right() + 1 - size.width(), beside.bottom() + 1 - size.height());
    move(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
        std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
}

void SpellingPanel::updateButtons()
{
    const bool hasWord = m_client && !m_word.isEmpty();
    m_change->setEnabled(hasWord && !m_replacement->text().isEmpty() && m_replacement->text() != m_word);
    m_findNext->setEnabled(m_client != nullptr);
    m_ignore->setEnabled(hasWord);
    m_learn->setEnabled(hasWord);
}

} // namespace bw
