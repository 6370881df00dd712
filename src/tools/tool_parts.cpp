#include "tools/tool_parts.h"

#include "kit/accessible_button.h"
#include "kit/app_group_label.h"
#include "kit/decimal_text_field.h"
#include "kit/flow_layout.h"
#include "kit/live_announcer.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

const QColor kToolResultHeaderTint = QColor::fromRgba(0xFFF5F8FF);
constexpr int kToolResultEndsGap = 16;
constexpr int kToolSwitchTrackWidth = 44;
constexpr int kToolSwitchTrackHeight = 24;
constexpr int kToolSwitchGap = 12;

// The header block of a result card; the card paints its tint and border line.
class ToolResultHeader : public QWidget
{
public:
    using QWidget::QWidget;
};

// One row of a result card, with its divider painted on top when it has one.
class ToolResultLineRow : public QWidget
{
public:
    ToolResultLineRow(const ToolResultRow &row, bool divider, QWidget *parent)
        : QWidget(parent), m_divider(divider)
    {
        setObjectName(QStringLiteral("tools-result-row"));
        setProperty("rowLabel", row.label);
        auto *label = new TextLabel(row.label, this);
        label->setObjectName(QStringLiteral("tools-result-row-label"));
        label->setWrapping(true);
        QWidget *value = nullptr;
        if (row.valueTone) {
            value = new StatusPill(row.value, accentPillTone(toolStatusColor(*row.valueTone)), this);
        } else {
            auto *text = new TextLabel(row.value, this);
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value = text;
        }
        value->setObjectName(QStringLiteral("tools-result-row-value"));
        auto *text = qobject_cast<TextLabel *>(value);
        if (row.subRow) {
            label->setTextFont(13, 400);
            label->setTextColor(colors::muted);
            if (text) {
                text->setTextFont(13, 400);
                text->setTextColor(colors::muted);
            }
        } else {
            label->setTextFont(14.5, row.emphasised ? 600 : 400);
            label->setTextColor(row.emphasised ? colors::ink : colors::muted);
            if (text) {
                text->setTextFont(14.5, row.emphasised ? 700 : 600);
                text->setTextColor(colors::ink);
            }
        }
        auto *column = new QVBoxLayout(this);
        column->setSpacing(0);
        if (row.subRow)
            column->setContentsMargins(12, 2, 0, 6);
        else
            column->setContentsMargins(0, 10, 0, 10);
        column->addWidget(new ToolEndsLine(label, value, kToolResultEndsGap, this));
        setAccessibleName(row.label + QStringLiteral(": ") + row.value);
    }

    bool hasDivider() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_divider)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), colors::line);
    }

private:
    bool m_divider;
};

} // namespace

QColor toolStatusColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::success:
        return colors::green;
    case StatusTone::warning:
        return colors::amber;
    case StatusTone::danger:
        return colors::red;
    default:
        return statusToneColor(tone);
    }
}

// --- Ends line ---

ToolEndsLine::ToolEndsLine(QWidget *start, QWidget *end, int gap, QWidget *parent)
    : QWidget(parent), m_start(start), m_end(end), m_gap(gap)
{
    m_start->setParent(this);
    m_end->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool ToolEndsLine::wraps(int width) const
{
    return m_start->sizeHint().width() + m_gap + m_end->sizeHint().width() > width;
}

int ToolEndsLine::arrange(int width, bool apply)
{
    const QSize endSize = m_end->sizeHint();
    if (!wraps(width)) {
        const int startWidth = width - endSize.width() - m_gap;
        const int startHeight = m_start->heightForWidth(startWidth) > 0 ? m_start->heightForWidth(startWidth)
                                                                        : m_start->sizeHint().height();
        const int line = std::max(startHeight, endSize.height());
        if (apply) {
            m_start->setGeometry(0, (line - startHeight) / 2, startWidth, startHeight);
            m_end->setGeometry(width - endSize.width(), (line - endSize.height()) / 2, endSize.width(),
                               endSize.height());
        }
        return line;
    }
    const int startHeight =
        m_start->heightForWidth(width) > 0 ? m_start->heightForWidth(width) : m_start->sizeHint().height();
    const int endWidth = std::min(width, endSize.width());
    const int endHeight = m_end->hasHeightForWidth() ? m_end->heightForWidth(endWidth) : endSize.height();
    if (apply) {
        m_start->setGeometry(0, 0, width, startHeight);
        m_end->setGeometry(0, startHeight + 2, endWidth, endHeight);
    }
    return startHeight + 2 + endHeight;
}

QSize ToolEndsLine::sizeHint() const
{
    const int width = m_start->sizeHint().width() + m_gap + m_end->sizeHint().width();
    return QSize(width, heightForWidth(width));
}

QSize ToolEndsLine::minimumSizeHint() const
{
    return QSize(80, heightForWidth(80));
}

int ToolEndsLine::heightForWidth(int width) const
{
    return const_cast<ToolEndsLine *>(this)->arrange(std::max(width, 1), false);
}

void ToolEndsLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

// --- Result card ---

ToolResultCard::ToolResultCard(QWidget *parent) : Card(parent)
{
    setObjectName(QStringLiteral("tools-result-card"));
    setElevated(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new ToolResultHeader(this);
    m_header->setObjectName(QStringLiteral("tools-result-header"));
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(2);
    m_titleLine = new QWidget(m_header);
    auto *titleFlow = new FlowLayout(8, 4, m_titleLine);
    titleFlow->setContentsMargins(0, 0, 0, 0);
    m_title = new TextLabel(QString(), m_titleLine);
    m_title->setObjectName(QStringLiteral("tools-result-title"));
    m_title->setTextFont(14, 600);
    m_title->setTextColor(colors::muted);
    titleFlow->addWidget(m_title);
    headerColumn->addWidget(m_titleLine);
    m_headline = new TextLabel(QString(), m_header);
    m_headline->setObjectName(QStringLiteral("tools-result-headline"));
    headerColumn->addWidget(m_headline);
    m_message = new TextLabel(QString(), m_header);
    m_message->setObjectName(QStringLiteral("tools-result-message"));
    m_message->setTextFont(14, 400);
    m_message->setTextColor(colors::muted);
    m_message->setWrapping(true);
    headerColumn->addWidget(m_message);
    m_announcer = new LiveAnnouncer(m_header);
    m_announcer->setObjectName(QStringLiteral("tools-result-announcer"));
    headerColumn->addWidget(m_announcer);
    column->addWidget(m_header);

    m_rowsBlock = new QWidget(this);
    m_rowsBlock->setObjectName(QStringLiteral("tools-result-rows"));
    m_rowsColumn = new QVBoxLayout(m_rowsBlock);
    m_rowsColumn->setContentsMargins(16, 14, 16, 6);
    m_rowsColumn->setSpacing(0);
    column->addWidget(m_rowsBlock);
}

void ToolResultCard::setData(const ToolResultCardData &data)
{
    m_data = data;
    m_title->setText(data.title);
    delete m_badge;
    m_badge = nullptr;
    if (!data.badgeText.isEmpty() && data.badgeTone) {
        m_badge =
            new StatusPill(data.badgeText, accentPillTone(toolStatusColor(*data.badgeTone)), m_titleLine);
        m_badge->setObjectName(QStringLiteral("tools-result-badge"));
        m_titleLine->layout()->addWidget(m_badge);
    }
    m_headline->setText(data.headline);
    if (data.compactHeadline) {
        m_headline->setTextFont(21, 700);
        m_headline->setWrapping(true);
        m_headline->setMaxLines(0);
    } else {
        // One line of large digits that gives way with an ellipsis only when nothing fits.
        m_headline->setTextFont(32, 700);
        m_headline->setWrapping(false);
        m_headline->setMaxLines(1);
    }
    m_headline->setTextColor(colors::ink);
    m_message->setText(data.message);
    m_message->setVisible(!data.message.isEmpty());
    rebuildRows();
    const QString announcement =
        data.headline + (data.message.isEmpty() ? QString() : QStringLiteral(". ") + data.message);
    if (announcement != m_announced) {
        m_announced = announcement;
        m_announcer->announce(announcement);
    }
    update();
}

void ToolResultCard::rebuildRows()
{
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    delete m_rowsHeading;
    m_rowsHeading = nullptr;
    if (!m_data.rowsHeading.isEmpty()) {
        m_rowsHeading = new AppGroupLabel(m_data.rowsHeading, m_rowsBlock);
        m_rowsHeading->setObjectName(QStringLiteral("tools-result-rows-heading"));
        m_rowsHeading->setContentsMargins(0, 0, 0, 8);
        setHeadingRole(m_rowsHeading);
        m_rowsColumn->addWidget(m_rowsHeading);
    }
    bool first = true;
    for (const ToolResultRow &row : m_data.rows) {
        const bool divider = !row.subRow && !(first && m_data.rowsHeading.isEmpty());
        auto *line = new ToolResultLineRow(row, divider, m_rowsBlock);
        m_rowsColumn->addWidget(line);
        m_rowWidgets.append(line);
        first = false;
    }
    m_rowsBlock->setVisible(!m_data.rows.isEmpty() || m_rowsHeading);
}

QString ToolResultCard::rowValue(const QString &label) const
{
    for (QWidget *row : m_rowWidgets) {
        if (row->property("rowLabel").toString() != label)
            continue;
        QWidget *value = row->findChild<QWidget *>(QStringLiteral("tools-result-row-value"));
        if (auto *text = qobject_cast<TextLabel *>(value))
            return text->text();
        if (auto *pill = qobject_cast<StatusPill *>(value))
            return pill->label();
    }
    return QString();
}

QStringList ToolResultCard::rowLabels() const
{
    QStringList labels;
    for (QWidget *row : m_rowWidgets)
        labels.append(row->property("rowLabel").toString());
    return labels;
}

StatusPill *ToolResultCard::rowPill(const QString &label) const
{
    for (QWidget *row : m_rowWidgets) {
        if (row->property("rowLabel").toString() == label)
            return row->findChild<StatusPill *>(QStringLiteral("tools-result-row-value"));
    }
    return nullptr;
}

bool ToolResultCard::firstRowHasDivider() const
{
    return !m_rowWidgets.isEmpty() && static_cast<ToolResultLineRow *>(m_rowWidgets.first())->hasDivider();
}

void ToolResultCard::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(surfaceRect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    const double radius = std::max(0.0, this->radius() - 1);
    clip.addRoundedRect(surface, radius, radius);
    painter.setClipPath(clip);
    const QRectF header(surface.left(), surface.top(), surface.width(),
                        m_header->geometry().bottom() + 1 - surface.top());
    painter.fillRect(header, kToolResultHeaderTint);
    painter.fillRect(QRectF(surface.left(), header.bottom() - 1, surface.width(), 1), colors::line);
}

// --- Switch row ---

ToolSwitchRow::ToolSwitchRow(const QString &title, const QString &subtitle, bool value,
                             std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent), m_title(new TextLabel(title, this)), m_subtitle(new TextLabel(subtitle, this)),
      m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("tools-switch-row"));
    setCheckable(true);
    setChecked(value);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_title->setTextFont(15, 600);
    m_title->setTextColor(colors::ink);
    m_title->setWrapping(true);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setTextFont(13, 400);
    m_subtitle->setTextColor(colors::muted);
    m_subtitle->setWrapping(true);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setVisible(!subtitle.isEmpty());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onChanged) {
            const auto callback = m_onChanged;
            callback(!isChecked());
        }
    });
}

void ToolSwitchRow::setValue(bool value)
{
    setChecked(value);
    update();
}

int ToolSwitchRow::textHeight(int textWidth) const
{
    int height = m_title->heightForWidth(textWidth);
    if (!m_subtitle->isHidden())
        height += 2 + m_subtitle->heightForWidth(textWidth);
    return height;
}

int ToolSwitchRow::heightForWidth(int width) const
{
    const int textWidth = std::max(40, width - kToolSwitchGap - kToolSwitchTrackWidth);
    return std::max(56, textHeight(textWidth) + 20);
}

QSize ToolSwitchRow::sizeHint() const
{
    return {360, heightForWidth(360)};
}

QSize ToolSwitchRow::minimumSizeHint() const
{
    return {120, 56};
}

void ToolSwitchRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    const int textWidth = std::max(40, width() - kToolSwitchGap - kToolSwitchTrackWidth);
    int y = (height() - textHeight(textWidth)) / 2;
    const int titleHeight = m_title->heightForWidth(textWidth);
    m_title->setGeometry(0, y, textWidth, titleHeight);
    y += titleHeight + 2;
    if (!m_subtitle->isHidden())
        m_subtitle->setGeometry(0, y, textWidth, m_subtitle->heightForWidth(textWidth));
}

void ToolSwitchRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, width(), 1), colors::line);
    if (hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::ink, 14));
        painter.drawRoundedRect(QRectF(rect()).adjusted(-4, 1, 4, 0), 8, 8);
    }
    const QRectF track(width() - kToolSwitchTrackWidth, (height() - kToolSwitchTrackHeight) / 2.0,
                       kToolSwitchTrackWidth, kToolSwitchTrackHeight);
    painter.setPen(Qt::NoPen);
    QColor fill = isChecked() ? themePrimaryTones(this).primary : QColor(0xC9, 0xD2, 0xE0);
    if (!isEnabled())
        fill = withAlpha(fill, 110);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 6;
    const double x = isChecked() ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

// --- Amount field ---

DecimalTextField *createToolAmountField(const QString &label, const QString &explanation, const QString &key,
                                        const QString &text, std::function<void()> onChanged, QWidget *parent)
{
    DecimalTextFieldOptions options;
    options.label = label;
    options.key = key;
    options.suffix = QStringLiteral("€");
    // Tidying up on leaving must not round what the calculators compute with.
    options.maxFractionDigits = 8;
    // Profits, revenues and amounts may be negative (a loss, a credit).
    options.allowSign = true;
    options.onChanged = [onChanged = std::move(onChanged)](const QString &) {
        if (onChanged)
            onChanged();
    };
    auto *field = new DecimalTextField(std::move(options), parent);
    field->setText(text);
    QLineEdit *line = field->lineEdit();
    line->setFont(kitFont(22, 700));
    line->setMinimumHeight(56);
    if (TextLabel *suffix = field->suffixLabel())
        suffix->setTextFont(18, 600);
    if (!explanation.isEmpty()) {
        field->field()->setHelperText(explanation);
        if (TextLabel *helper = field->field()->helperLabel())
            helper->setMaxLines(3);
    }
    return field;
}

} // namespace torvana
