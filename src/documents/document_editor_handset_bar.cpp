/*
 * Draws the bottom bar of the phone editors and builds its contents anew whenever something they
 * depend on changes. setContent merely stores texts and commands; rebuild turns them into widgets,
 * using the window size, the keyboard state and the text scale. The keyboard and display signals
 * and event lead to the same rebuild, so the stored values must suffice to restore the bar at any
 * time. m_arrangedFor keeps the window size of the last build and lets event pass over resizes
 * that leave the window as it was.
 */
#include "documents/document_editor_handset_bar.h"

#include "documents/document_workflow_button.h"
#include "kit/on_screen_keyboard.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

namespace torvana {

namespace {

constexpr int kHandsetBarSide = 16;

} // namespace

DocumentEditorHandsetBar::DocumentEditorHandsetBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("document-handset-bar-frame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("document-handset-bar"));
    m_columnLayout = new QVBoxLayout(m_column);
    // The gaps differ (10 below the total, 8 between stacked buttons), so rebuild adds them one by
    // one and the layout itself contributes none.
    m_columnLayout->setSpacing(0);
    outer->addWidget(m_column);
    connect(&OnScreenKeyboard::instance(), &OnScreenKeyboard::changed, this,
            &DocumentEditorHandsetBar::rebuild);
    connect(&DisplaySettings::instance(), &DisplaySettings::changed, this,
            &DocumentEditorHandsetBar::rebuild);
}

void DocumentEditorHandsetBar::setContent(const QString &totalLabel, const QString &totalValue,
                                          const QList<DocumentEditorWorkflowCommand> &commands)
{
    m_totalLabel = totalLabel;
    m_totalValue = totalValue;
    m_commands = commands;
    rebuild();
}

bool DocumentEditorHandsetBar::isLow() const
{
    // Large text makes a tall window low as well: 560 px at a text scale of 1.5 leaves about 373,
    // which is under 400. At scale 1 the 480 limit decides alone.
    const int height = window()->height();
    return height < 480 || height / DisplaySettings::instance().textScale() < 400;
}

bool DocumentEditorHandsetBar::showsTotal() const
{
    // Repeats the conditions of rebuild instead of asking for the widget, so both places have to
    // change together.
    return !OnScreenKeyboard::instance().isOpen() && !isLow();
}

bool DocumentEditorHandsetBar::event(QEvent *event)
{
    // The arrangement follows the window, whose size is only known once shown.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
        window()->size() != m_arrangedFor)
        rebuild();
    return QWidget::event(event);
}

void DocumentEditorHandsetBar::rebuild()
{
    // Recorded before any widget is touched: showing, hiding or laying out can send Show and
    // Resize back into event, which would otherwise start another rebuild.
    m_arrangedFor = window()->size();
    // The buttons sit in an inner row whose items do not own them: remove them here, at
    // once from sight, so no button of an earlier arrangement stays behind.
    for (DocumentWorkflowButton *button : std::as_const(m_buttons)) {
        button->hide();
        // Deferred, because the rebuild may have been started by a click on this very button.
        button->deleteLater();
    }
    while (QLayoutItem *item = m_columnLayout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                delete child;
        }
        // Catches the total row. Stacked buttons are direct items too and get a second
        // deleteLater, which Qt allows.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so buttons() is empty while the keyboard is open and
    // never hands out widgets that await deletion.
    m_buttons.clear();

    // Nothing is built under an open keyboard; its next change signal brings the bar back.
    // m_arrangement keeps the value of the last full build meanwhile.
    if (OnScreenKeyboard::instance().isOpen()) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const bool low = isLow();
    m_columnLayout->setContentsMargins(kHandsetBarSide, low ? 8 : 12, kHandsetBarSide, low ? 8 : 16);

    if (!low) {
        auto *total = new QWidget(m_column);
        total->setObjectName(QStringLiteral("document-handset-total"));
        auto *row = new QHBoxLayout(total);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *label = new TextLabel(m_totalLabel, total);
        label->setTextFont(13, 400);
        label->setTextColor(colors::muted);
        label->setMaxLines(1);
        auto *value = new TextLabel(m_totalValue, total);
        value->setTextFont(18, 700);
        value->setTextColor(colors::ink);
        value->setMaxLines(1);
        row->addWidget(label, 1, Qt::AlignVCenter);
        row->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
        total->setAccessibleName(m_totalLabel + QStringLiteral(": ") + m_totalValue);
        m_columnLayout->addWidget(total);
        if (!m_commands.isEmpty())
            m_columnLayout->addSpacing(10);
    }

    for (qsizetype index = 0; index < m_commands.size(); ++index) {
        // A single command is also the last one and therefore filled.
        const bool last = index == m_commands.size() - 1;
        // Position alone decides the emphasis here.
        m_buttons.append(new DocumentWorkflowButton(m_commands.at(index),
                                                    last ? DocumentWorkflowButton::Emphasis::filled
                                                         : DocumentWorkflowButton::Emphasis::outlined,
                                                    last, m_column));
    }
    // A window of 360 px leaves 360 - 2 * 16 = 328 before scaling. Below 300 after scaling the
    // buttons are stacked, except on low screens, which keep the row because stacking costs
    // height.
    const double scaledInner = DisplaySettings::instance().scaledWidth(window()->width() - 2 * kHandsetBarSide);
    if (m_buttons.size() == 1)
        m_arrangement = Arrangement::single;
    else if (!low && scaledInner < 300)
        m_arrangement = Arrangement::stacked;
    else
        m_arrangement = Arrangement::row;

    if (m_arrangement == Arrangement::stacked) {
        // Runs backwards to put the filled button on top: commands A, B, C appear as C, B, A with
        // two gaps between them.
        for (qsizetype index = m_buttons.size() - 1; index >= 0; --index) {
            m_columnLayout->addWidget(m_buttons.at(index));
            if (index > 0)
                m_columnLayout->addSpacing(8);
        }
    } else if (!m_buttons.isEmpty()) {
        // A single button takes this path too and fills the whole width. The layout has no parent
        // until addLayout hands it to the column.
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        for (DocumentWorkflowButton *button : std::as_const(m_buttons)) {
            // Equal widths, and one height for the row when a label takes two lines.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(button, 1);
        }
        m_columnLayout->addLayout(row);
    }
}

void DocumentEditorHandsetBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    // Drawn after the white fill, which would cover it otherwise.
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
}

} // namespace torvana
