/*
 * Warns that a document changed elsewhere and offers a reload, either as an inline banner or as an
 * awaitable question. The banner's state is fixed at construction: the reloading flag decides the
 * button's text, whether it gets a busy ring or an icon, and whether a click is wired at all. A
 * new state therefore needs a new banner. The accessible name, the visible text and message()
 * share the one sentence built by messageFor(). The dialog function is independent of the banner
 * and reports the decision without reloading anything itself.
 */
#include "kit/document_conflict_banner.h"

#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/confirm_dialog.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace torvana {

// The label and button are created without a parent; adding their layout to the row installed on
// this widget makes them its children. The callback may be empty, in which case a click does
// nothing.
DocumentConflictBanner::DocumentConflictBanner(const QString &subject, std::function<void()> onReload,
                                               bool reloading, QWidget *parent)
    : QWidget(parent), m_subject(subject), m_onReload(std::move(onReload)), m_reloading(reloading),
      m_message(new TextLabel(messageFor(subject))),
      m_reload(createButton(reloading ? QStringLiteral("Wird geladen …") : QStringLiteral("Neu laden"),
                            ButtonVariant::text))
{
    setObjectName(QStringLiteral("document-conflict-banner"));
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(QStringLiteral("Hinweis: ") + m_message->text());

    auto *icon = new IconView(IconKind::syncProblem, 20, colors::warningIcon);

    m_message->setTextFont(14, 600);
    m_message->setTextColor(colors::warningInk);
    m_message->setLineHeight(1.45);
    m_message->setWrapping(true);

    m_reload->setObjectName(QStringLiteral("document-conflict-reload"));
    m_reload->setMinimumSize(48, 48);
    m_reload->setIconSize(reloading ? QSize(16, 16) : QSize(18, 18));
    m_reload->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors::darkTone.name()));
    if (reloading) {
        auto *busy = new ButtonBusyState(m_reload);
        busy->setRingColor(colors::darkTone);
        busy->setBusy(true);
    } else {
        // The click is connected only in this branch, so a banner built as reloading has no path
        // to the callback.
        m_reload->setIcon(kitIcon(IconKind::refresh, colors::darkTone));
        connect(m_reload, &QPushButton::clicked, this, [this] {
            // The button is disabled while reloading; the check guards against a click
            // that was queued before the page rebuilt the banner.
            if (!m_reloading && m_onReload)
                m_onReload();
        });
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 8, 4);
    row->setSpacing(10);
    // Aligned rather than pushed up by a stretch, so the banner never grows taller than its text.
    auto *iconColumn = new QVBoxLayout;
    iconColumn->setContentsMargins(0, 1, 0, 0);
    iconColumn->addWidget(icon);
    row->addLayout(iconColumn);
    // Top alignment keeps the icon at the first line when the message wraps; the column's top
    // margin of 1 nudges it down slightly.
    row->setAlignment(iconColumn, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_message);
    column->addWidget(m_reload, 0, Qt::AlignRight);
    row->addLayout(column, 1);

    // Announce the banner when it appears.
    QTimer::singleShot(0, this, [this] {
        // The zero timer runs this after the constructor has returned, when the page has had a
        // chance to show the banner. Using the banner as context drops the call if it is destroyed
        // first.
        if (!isVisible() || !QAccessible::isActive())
            return;
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    });
}

QString DocumentConflictBanner::messageFor(const QString &subject)
{
    return subject + QStringLiteral(" wurde inzwischen geändert. Lade den aktuellen Stand, bevor du erneut "
                                    "speicherst.");
}

QString DocumentConflictBanner::message() const
{
    return messageFor(m_subject);
}

void DocumentConflictBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(colors::warningEdge, 71), 1));
    painter.setBrush(colors::warningGround);
    // A pen 1 wide straddles its path, so the half-pixel inset keeps the whole border inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QCoro::Task<bool> showDocumentConflictDialog(QWidget *context, QString noun)
{
    ConfirmDialogOptions options;
    options.cancelLabel = QStringLiteral("Weiterbearbeiten");
    options.tone = ConfirmDialogTone::neutral;
    const QString title = noun + QStringLiteral(" wurde zwischenzeitlich geändert");
    const std::optional<bool> answer = co_await confirmDialog(
        context, QStringLiteral("Neu laden"),
        QStringLiteral("Der Server enthält bereits einen neueren Stand. Lade das Dokument neu, bevor du die "
                       "Änderung erneut versuchst."),
        title, std::move(options));
    // A dialog that ends without an answer counts as a refusal, so the user's edits are not given
    // up by accident.
    co_return answer.value_or(false);
}

} // namespace torvana
