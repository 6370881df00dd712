/*
 * Lays out the result of an editor's review as a rounded card, entirely while the card is being
 * constructed. One flag, set from the review state before the body runs, picks the colours, title
 * and explanation and helps decide whether a PDF button appears; painting reads the same flag
 * later. The completeness checks, metrics and findings each feed their own section and do not
 * influence that flag. The shown class has no setter, so a new result means building a new card.
 */
#include "documents/document_editor_review_card.h"

#include "documents/document_editor_icons.h"
#include "documents/document_metric_grid.h"
#include "documents/document_review_issue_tile.h"
#include "kit/button_style.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/display_settings.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace torvana {

namespace {

constexpr int kPadding = 12;

// One completeness check: icon, label and its state word, beside or (large text) under it.
QWidget *validationLine(const QString &label, bool complete, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // The visible label is part of the object name, for example "document-validation-Basisdaten",
    // so rewording a label also renames the widget for whoever looks it up.
    line->setObjectName(QStringLiteral("document-validation-") + label);
    line->setMinimumHeight(40);
    const QColor color = complete ? colors::successInk : colors::fieldError;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconView(complete ? Icon(IconKind::checkCircle) : Icon(DocumentEditorIcon::cancel), 20,
                                color, line),
                   0, Qt::AlignVCenter);
    // The text scale is read once, here. A line does not restack itself when the scale changes
    // later; it takes the new scale only when the card is built again.
    const bool stacked = DisplaySettings::instance().textScale() >= 1.5;
    auto *texts = new QBoxLayout(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    texts->setSpacing(stacked ? 0 : 8);
    auto *name = new TextLabel(label, line);
    name->setTextFont(14, 600);
    name->setTextColor(colors::ink);
    auto *state = new TextLabel(complete ? QStringLiteral("Vollständig") : QStringLiteral("Offen"), line);
    state->setObjectName(QStringLiteral("validation-state-word"));
    state->setTextFont(13, 700);
    state->setTextColor(color);
    // Side by side, the stretch of 1 lets the name take the spare width and pushes the state word
    // to the right edge. Stacked, both sit at the left without stretch.
    texts->addWidget(name, stacked ? 0 : 1);
    texts->addWidget(state, 0, stacked ? Qt::AlignLeft : Qt::AlignRight);
    texts->setAlignment(Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // The whole line carries one spoken name, such as "Empfänger: unvollständig", which is worded
    // differently from the visible "Offen".
    line->setAccessibleName(label + QStringLiteral(": ") +
                            (complete ? QStringLiteral("vollständig") : QStringLiteral("unvollständig")));
    return line;
}

} // namespace

// Only the ready state counts as ready: notReviewed and issues both give the red, unfinished look.
// The validation flags are shown as passed and are not compared with the state, so the caller has
// to hand over a matching pair.
DocumentEditorReviewCard::DocumentEditorReviewCard(
    DocumentEditorReviewState reviewState, DocumentEditorValidation validation,
    std::function<void()> onPreviewPdf, const QList<DocumentReviewIssue> &issues,
    const QList<DocumentEditorHeaderMetric> &summaryMetrics,
    std::function<void(const DocumentReviewIssue &)> onIssueAction, QWidget *parent)
    : QWidget(parent), m_ready(reviewState == DocumentEditorReviewState::ready)
{
    setObjectName(QStringLiteral("document-review-card"));
    const QColor color = m_ready ? colors::reviewGreen : colors::fieldError;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new IconView(
        m_ready ? Icon(DocumentEditorIcon::verified) : Icon(IconKind::errorOutline), 24, color, this));
    m_title = new TextLabel(
        m_ready ? QStringLiteral("Bereit zum Finalisieren") : QStringLiteral("Prüfung unvollständig"), this);
    m_title->setObjectName(QStringLiteral("document-review-title"));
    m_title->setTextFont(16, 700);
    m_title->setTextColor(color);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    // Missing data outranks findings. With the ready state and two findings the text says that the
    // mandatory data is complete and asks to check the hints; without readiness the findings do
    // not change the text.
    QString explanation;
    if (!m_ready)
        explanation = QStringLiteral("Öffne die markierten Abschnitte und ergänze die fehlenden Angaben.");
    else if (issues.isEmpty())
        explanation = QStringLiteral("Basisdaten, Empfänger und Positionen sind vollständig.");
    else
        explanation = QStringLiteral("Alle Pflichtangaben sind vollständig. Prüfe die Hinweise.");
    m_explanation = new TextLabel(explanation, this);
    m_explanation->setTextFont(13, 400);
    m_explanation->setTextColor(colors::muted);
    column->addWidget(m_explanation);

    column->addWidget(validationLine(QStringLiteral("Basisdaten"), validation.baseDataComplete, this));
    column->addWidget(validationLine(QStringLiteral("Empfänger"), validation.recipientComplete, this));
    column->addWidget(validationLine(QStringLiteral("Positionen"), validation.linesComplete, this));

    // Without metrics no grid is created and m_summary stays null, so callers of summary() must
    // expect that.
    if (!summaryMetrics.isEmpty()) {
        const int count = int(summaryMetrics.size());
        // The column rule outlives this constructor, so it captures the count by value. The text
        // scale is read anew on each call and can therefore change between two layouts.
        m_summary = new DocumentMetricGrid(
            summaryMetrics,
            [count](int width) {
                return documentReviewSummaryColumns(count, width, DisplaySettings::instance().textScale());
            },
            this);
        m_summary->setObjectName(QStringLiteral("document-review-summary"));
        column->addWidget(m_summary);
    }

    if (!issues.isEmpty()) {
        // German needs its own singular: one finding gives "1 Hinweis", three give "3 Hinweise".
        auto *heading = new TextLabel(issues.size() == 1 ? QStringLiteral("1 Hinweis")
                                                         : QStringLiteral("%1 Hinweise").arg(issues.size()),
                                      this);
        heading->setObjectName(QStringLiteral("document-review-issue-heading"));
        heading->setTextFont(14, 700);
        heading->setTextColor(colors::ink);
        column->addSpacing(4);
        column->addWidget(heading);
        auto *tiles = new QVBoxLayout;
        tiles->setSpacing(6);
        // Findings are listed in the order they were passed, whether or not the document is ready,
        // because they are hints and not the reason for the state.
        for (const DocumentReviewIssue &issue : issues)
            tiles->addWidget(new DocumentReviewIssueTile(issue, onIssueAction, this));
        column->addLayout(tiles);
    }

    // The preview needs both a ready document and a callback. Otherwise m_preview stays null, and
    // previewButton() returns null.
    if (m_ready && onPreviewPdf) {
        m_preview = createButton(QStringLiteral("PDF-Vorschau"), ButtonVariant::outlined, std::nullopt, this);
        m_preview->setIcon(kitIcon(DocumentEditorIcon::pdf, colors::primary));
        m_preview->setObjectName(QStringLiteral("document-review-pdf-preview"));
        m_preview->setMinimumHeight(48);
        // The callback is moved into the slot, so onPreviewPdf must not be used after this
        // statement. The test above makes sure that the stored function is not empty when the
        // click calls it.
        connect(m_preview, &QPushButton::clicked, this,
                [onPreviewPdf = std::move(onPreviewPdf)] { onPreviewPdf(); });
        column->addSpacing(4);
        column->addWidget(m_preview);
    }

    // A new result is read out as a whole.
    setAccessibleName(m_title->text() + QStringLiteral(". ") + explanation);
    setAccessibleDescription(QStringLiteral("live"));
}

// Uses the same colour choice as the constructor; change both together, or the frame and the title
// will disagree.
void DocumentEditorReviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_ready ? colors::reviewGreen : colors::fieldError;
    painter.setPen(QPen(withAlpha(color, 90), 1));
    painter.setBrush(blend(colors::white, color, 0.06));
    // A one pixel pen is centred on its path, so the half pixel inset keeps the whole stroke
    // inside the widget. For a card 300 pixels wide the path runs from 0.5 to 299.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace torvana
