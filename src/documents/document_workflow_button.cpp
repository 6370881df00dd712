#include "documents/document_workflow_button.h"

#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/theme_tokens.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace torvana {

DocumentWorkflowButton::DocumentWorkflowButton(const DocumentEditorWorkflowCommand &command,
                                               Emphasis emphasis, bool withIcon, QWidget *parent)
    : QPushButton(command.shownLabel(), parent)
{
    m_label = command.shownLabel();
    setObjectName(QStringLiteral("document-action-") + documentWorkflowActionName(command.action));
    m_filled = emphasis == Emphasis::filled || (emphasis == Emphasis::fromCommand && command.isPrimary());
    setButtonVariant(this, m_filled ? ButtonVariant::filled : ButtonVariant::outlined);
    setAccessibleName(command.shownLabel());
    setMinimumHeight(48);
    m_basePixelSize = QFontInfo(font()).pixelSize();
    m_busy = new ButtonBusyState(this);
    if (withIcon)
        m_idleIcon =
            kitIcon(documentWorkflowActionIcon(command.action), m_filled ? colors::white : colors::primary);
    if (withIcon || command.busy)
        m_busy->setIdleIcon(m_idleIcon);
    m_busy->setAvailable(bool(command.onPressed));
    m_busy->setBusy(command.busy);
    if (command.onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = command.onPressed] { onPressed(); });
}

namespace {

// The label on one line, or broken at the blank nearest its middle.
QString twoLines(const QString &label)
{
    int best = -1;
    for (int i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char(' ') &&
            (best < 0 || qAbs(i - label.size() / 2) < qAbs(best - label.size() / 2)))
            best = i;
    }
    return best > 0 ? label.left(best) + QLatin1Char('\n') + label.mid(best + 1) : label;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

void DocumentWorkflowButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fitLabel();
}

void DocumentWorkflowButton::fitLabel()
{
    // Long labels take a second line rather than being cut. Where even that is too wide
    // (three buttons in a row on a phone), the sides tighten, the text gets smaller and,
    // last, the icon gives way: the words always show whole.
    struct Fit
    {
        int side;
        int pixelSize;
        bool icon;
    };
    const int base = m_basePixelSize;
    QList<Fit> fits{{16, base, true}};
    for (int size = base; size >= 12; --size)
        fits.append({8, size, true});
    for (int size = base; size >= 11; --size)
        fits.append({8, size, false});

    const bool hasIcon = !m_idleIcon.isNull();
    Fit chosen = fits.last();
    QString shown;
    for (const Fit &fit : std::as_const(fits)) {
        QFont candidate = font();
        candidate.setPixelSize(fit.pixelSize);
        const QFontMetrics metrics(candidate);
        const int room = width() - (fit.side == 16 ? 28 : 2 * fit.side + 2) -
                         (fit.icon && hasIcon ? iconSize().width() + 6 : 0);
        const QString text = metrics.horizontalAdvance(m_label) <= room ? m_label : twoLines(m_label);
        if (widestLine(metrics, text) <= room) {
            chosen = fit;
            shown = text;
            break;
        }
    }
    if (shown.isEmpty())
        shown = twoLines(m_label);

    m_fitted = chosen.side != 16;
    QFont fitted = font();
    fitted.setPixelSize(chosen.pixelSize);
    if (font() != fitted)
        setFont(fitted);
    const QString sheet = chosen.side == 16
                              ? QString()
                              : QStringLiteral("padding-left: %1px; padding-right: %1px;").arg(chosen.side);
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    if (hasIcon && chosen.icon != m_iconShown) {
        m_iconShown = chosen.icon;
        m_busy->setIdleIcon(chosen.icon ? m_idleIcon : QIcon());
    }
    if (text() != shown)
        setText(shown);
}

bool DocumentWorkflowButton::isBusy() const
{
    return m_busy->isBusy();
}

} // namespace torvana
