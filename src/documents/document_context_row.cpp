/*
 * Builds one recipient row and, when it has a tap action, makes the whole row behave as a link.
 * The constructor picks the value widget once, and the presence of the action then decides about
 * focus, cursor and event handling. Mouse and keyboard activation both end in tap(), so the two
 * cannot drift apart.
 */
#include "documents/document_context_row.h"

#include "documents/rich_notes_text.h"
#include "kit/accessible_button.h"
#include "kit/icon_view.h"
#include "kit/link_activation.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

namespace torvana {

namespace {

constexpr int kIconSize = 20;
constexpr int kLinkMinHeight = 44;

} // namespace

// The action is moved out of the options here, so the body has to test m_onTap and not
// options.onTap. The raw value is kept apart because the notes widget shows it formatted.
DocumentContextRow::DocumentContextRow(Icon icon, const QString &label, const QString &value, Options options,
                                       QWidget *parent)
    : QWidget(parent), m_label(new TextLabel(label)), m_valueText(value), m_onTap(std::move(options.onTap))
{
    m_label->setTextFont(12.5, 700);
    m_label->setTextColor(colors::muted);
    if (options.richNotes) {
        auto *notes = new RichNotesText(value, kitFont(14, 400));
        QPalette palette = notes->palette();
        palette.setColor(QPalette::WindowText, colors::ink);
        palette.setColor(QPalette::Text, colors::ink);
        notes->setPalette(palette);
        m_value = notes;
    } else {
        auto *text = new TextLabel(value);
        text->setTextFont(14, 600);
        text->setWrapping(true);
        // Only plain text gets the link look: with richNotes set, this branch is not reached even
        // if there is an action.
        if (m_onTap) {
            QFont font = text->font();
            font.setUnderline(true);
            text->setFont(font);
            text->setTextColor(themePrimaryTones(this).dark);
            // Clicks pass through the text to the row, which alone decides whether they count as
            // an activation. The icon and the label get the same treatment.
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            text->setTextColor(colors::ink);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        m_value = text;
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *mark = new IconView(icon, kIconSize, themePrimaryTones(this).primary);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);
    // This layout has no parent yet; label and value become children of the row when it is added
    // to the outer layout.
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);

    if (m_onTap) {
        installKitAccessibility();
        setProperty("kitLink", true);
        setAccessibleName(options.announcement);
        setCursor(Qt::PointingHandCursor);
        // Only links take keyboard focus, so tabbing does not stop at rows that do nothing.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(kLinkMinHeight);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString DocumentContextRow::label() const
{
    return m_label->text();
}

void DocumentContextRow::tap()
{
    runLinkTap(this, m_onTap);
}

void DocumentContextRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (isLink() && isLinkActivation(this, event)) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DocumentContextRow::keyPressEvent(QKeyEvent *event)
{
    if (isLink() && isLinkActivation(event)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace torvana
