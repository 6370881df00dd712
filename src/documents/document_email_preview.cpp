/*
 * Turns a preview record into one replaceable child widget: a loading box, a framed read-only text
 * view or an information alert. setState and setFixedPreviewHeight store what changed and call
 * rebuild, which drops the current child and derives the next from the stored state. Loading takes
 * precedence over text, and text over the error, so an error appears only when the record yields
 * no text. Without a fixed height the text view follows the height of its laid-out document; with
 * one, the frame is fixed and the text scrolls inside.
 */
#include "documents/document_email_preview.h"

#include "documents/email_preview_text.h"
#include "kit/busy_indicator.h"
#include "kit/document_email_alert.h"
#include "kit/theme_tokens.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace torvana {

namespace {

const QColor frameFill = QColor::fromRgb(0xEE, 0xF2, 0xF8);

// The text as the view lays it out: an amount and its "€" stay on one line ("1.200,00 €",
// "€ 5"), so the blank between them is shown as a no-break space. The text itself keeps its blank.
QString emailPreviewBoundAmounts(const QString &text)
{
    static const QRegularExpression amountThenSign(QStringLiteral("(\\d) (€)"));
    // The lookahead tests for a digit or a leading minus without consuming it. In "€ -5" only the
    // sign and the blank are replaced, and "-5" stays as it was.
    static const QRegularExpression signThenAmount(QStringLiteral("(€) (?=[-−]?\\d)"));
    QString shown = text;
    shown.replace(amountThenSign, QStringLiteral("\\1\u00A0\\2"));
    shown.replace(signThenAmount, QStringLiteral("\\1\u00A0"));
    return shown;
}

// A rounded box in one fill, optionally with a border.
class RoundedBox : public QWidget
{
public:
    RoundedBox(QColor fill, double radius, std::optional<QColor> border, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius), m_border(std::move(border))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the 1 px border whole inside the widget: at a width of 100
        // the outline runs from 0.5 to 99.5 and its pen covers 0 to 100.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(path, m_fill);
        if (m_border) {
            painter.setPen(QPen(*m_border, 1));
            painter.drawPath(path);
        }
    }

private:
    QColor m_fill;
    double m_radius;
    std::optional<QColor> m_border;
};

// Read-only plain text that can be selected; without a fixed height it is as tall as its text.
class PreviewTextView : public QTextEdit
{
public:
    PreviewTextView(const QString &text, bool growing, QWidget *parent)
        : QTextEdit(parent), m_growing(growing)
    {
        setObjectName(QStringLiteral("document-email-preview-text"));
        setReadOnly(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        // The box around it draws the border; the theme's field look would double it.
        setStyleSheet(
            QStringLiteral("QTextEdit { border: none; padding: 0; margin: 0; background: transparent; }"));
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setContextMenuPolicy(Qt::NoContextMenu);
        // Selection by keyboard brings a text cursor with it even in a read-only view; zero width
        // keeps it invisible.
        setCursorWidth(0);
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAutoFillBackground(false);
        QFont font(torvana::fontFamily);
        font.setPixelSize(14);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Text, colors::ink);
        palette.setColor(QPalette::Base, Qt::transparent);
        setPalette(palette);
        document()->setDocumentMargin(14);
        setPlainText(text);
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        // Line height belongs to the text blocks, so it is merged over the whole document once the
        // text has created them.
        QTextBlockFormat format;
        format.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
        setAccessibleName(QStringLiteral("Vorschau"));
        if (growing) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                    [this] { fitHeight(); });
        }
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A new width wraps the text anew and so changes the height it needs.
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    // The text is laid out at the view's width; the view then takes the text's height.
    void fitHeight()
    {
        if (!m_growing)
            return;
        const int chrome = height() - viewport()->height();
        // Rounding up keeps the last line from being cut: a document 200.3 high with no chrome
        // asks for 201. setFixedHeight leads back here through resizeEvent, and the comparison
        // with the current height ends that loop.
        const int wanted = int(std::ceil(document()->size().height())) + chrome;
        if (wanted > 0 && wanted != height())
            setFixedHeight(wanted);
    }

    bool m_growing;
};

QWidget *loadingPlaceholder(int height, QWidget *parent)
{
    auto *box = new RoundedBox(colors::tile, 10, std::nullopt, parent);
    box->setObjectName(QStringLiteral("document-email-preview-loading"));
    box->setAccessibleName(QStringLiteral("Vorschau wird geladen"));
    box->setFixedHeight(height);
    auto *column = new QVBoxLayout(box);
    column->addWidget(new BusyIndicator(22, colors::primary, 2, box), 0, Qt::AlignCenter);
    return box;
}

} // namespace

DocumentEmailPreview::DocumentEmailPreview(std::optional<int> height, QWidget *parent)
    : QWidget(parent), m_height(height), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("document-email-preview"));
    m_column->setContentsMargins(0, 0, 0, 0);
    // With no record, no loading and no error yet, a new view starts with the default alert.
    rebuild();
}

void DocumentEmailPreview::setState(const std::optional<QJsonObject> &preview, bool loading,
                                    const std::optional<QString> &error)
{
    // An unchanged state keeps the present child, and with it the reader's selection and scroll
    // position.
    if (preview == m_preview && loading == m_loading && error == m_error && m_content)
        return;
    m_preview = preview;
    m_loading = loading;
    m_error = error;
    rebuild();
}

void DocumentEmailPreview::setFixedPreviewHeight(std::optional<int> height)
{
    if (height == m_height)
        return;
    m_height = height;
    // Growing or scrolling is settled when the text view is constructed, so a new height needs a
    // new child.
    rebuild();
}

QWidget *DocumentEmailPreview::textView() const
{
    return findChild<QTextEdit *>(QStringLiteral("document-email-preview-text"));
}

void DocumentEmailPreview::rebuild()
{
    if (m_content) {
        // deleteLater keeps the old child alive until control returns to the event loop. Hiding it
        // takes it out of the layout at once, so it never shows beside its successor.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_alert = nullptr;
    m_shownText.clear();

    if (m_loading) {
        m_content = loadingPlaceholder(m_height.value_or(220), this);
        m_column->addWidget(m_content);
        return;
    }

    QString text;
    const QString html =
        m_preview ? m_preview->value(QStringLiteral("html")).toString().trimmed() : QString();
    // A missing, non-string or blank "html" value ends up empty here, and the text is then derived
    // from the whole record.
    if (!html.isEmpty())
        text = plainEmailBody(html);
    else if (m_preview)
        text = emailPreviewText(*m_preview);

    // The text noEmailPreviewText counts as nothing to show and leads to the alert, just as an
    // empty one does.
    if (!text.isEmpty() && text != noEmailPreviewText) {
        text = emailPreviewBoundAmounts(text);
        // This is the bound text, so shownText() can hold no-break spaces where the record has
        // plain blanks.
        m_shownText = text;
        auto *frame = new RoundedBox(frameFill, 10, std::nullopt, this);
        auto *frameColumn = new QVBoxLayout(frame);
        frameColumn->setContentsMargins(8, 8, 8, 8);
        auto *box = new RoundedBox(colors::white, 8, colors::line, frame);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(1, 1, 1, 1);
        boxColumn->addWidget(new PreviewTextView(text, !m_height, box));
        frameColumn->addWidget(box);
        // The margins come off this height: of 300, the frame takes 16 and the box 2, which leaves
        // 282 for the text view.
        if (m_height)
            frame->setFixedHeight(*m_height);
        m_content = frame;
    } else {
        m_alert = new DocumentEmailAlert(
            FeedbackSeverity::info,
            m_error.value_or(QStringLiteral("Die Vorschau ist derzeit nicht verfügbar.")), this);
        m_content = m_alert;
    }
    m_column->addWidget(m_content);
}

} // namespace torvana
