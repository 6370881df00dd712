/*
 * Supplies the invoice template list, the decoding of template preview pictures, and two
 * custom-painted cards, one for completeness and one for a template choice. Preview data goes from
 * the JSON answer through readInvoiceTemplatePreviews and decodeImageDataUrl to bytes keyed by
 * template value; CompanyTemplateChoiceCard::setState takes such bytes and turns them into an
 * image. Both cards work the same way: a setter stores the state, updates the child widgets and
 * requests a repaint, and paintEvent draws from the stored state. Plain child widgets reserve the
 * room for the bar and the preview, and the card paints into their geometry.
 */
#include "company/company_editor_sections.h"

#include "core/json_readers.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace torvana {

namespace {

constexpr double kTemplatePreviewAspect = 595.0 / 842.0;
constexpr int kTemplatePreviewWidth = 64;

// Derives the height from the width so that the box keeps the page ratio: 64 / (595 / 842) is
// about 90.57, which rounds to 91.
int templatePreviewHeight()
{
    return int(std::lround(kTemplatePreviewWidth / kTemplatePreviewAspect));
}

} // namespace

const QList<CompanyInvoiceTemplateOption> &companyInvoiceTemplateOptions()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<CompanyInvoiceTemplateOption> options = {
        {kDefaultInvoiceTemplate, QStringLiteral("Minimal"), QStringLiteral("Minimal Modern"),
         QStringLiteral(
             "Modernes blaues Rechnungsdesign mit klarer Kopfzeile, Summenblock und Zahlungshinweis.")}};
    return options;
}

QString companyInvoiceTemplateLabel(const QString &value)
{
    for (const CompanyInvoiceTemplateOption &option : companyInvoiceTemplateOptions()) {
        if (option.value == value)
            return option.label;
    }
    // An unknown value is shown as it is, so a company that stores a template outside this list
    // still gets a visible name. The empty value gets the same text as the label of the option
    // above; a rename has to change both places.
    return value.isEmpty() ? QStringLiteral("Minimal Modern") : value;
}

std::optional<QByteArray> decodeImageDataUrl(const QString &text)
{
    QString encoded = text.trimmed();
    if (encoded.isEmpty())
        return std::nullopt;
    // Drops the data URL header: "data:image/png;base64,iVBO" leaves "iVBO". Base64 has no comma
    // in its alphabet, so cutting at the last one cannot remove picture data.
    if (encoded.contains(QLatin1Char(',')))
        encoded = encoded.mid(encoded.lastIndexOf(QLatin1Char(',')) + 1);
    // The abort flag makes one illegal character fail the whole text; without it Qt would skip
    // such characters and return damaged bytes. Line breaks inside the data count as illegal too.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QHash<QString, QByteArray> readInvoiceTemplatePreviews(const QJsonValue &answer)
{
    QHash<QString, QByteArray> previews;
    const QJsonArray entries = answer.toArray(); // anything but a list counts as empty
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        const QJsonObject map = entry.toObject();
        const QString value = asString(map.value(QStringLiteral("template")));
        const std::optional<QByteArray> bytes =
            decodeImageDataUrl(asString(map.value(QStringLiteral("imageDataUrl"))));
        // A bad entry is left out on its own and the rest are kept. It also does not replace an
        // earlier usable picture for the same template.
        if (bytes && !value.isEmpty())
            previews.insert(value, *bytes);
    }
    return previews;
}

// --- Completeness ---

CompanyCompletenessCard::CompanyCompletenessCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("company-editor-completeness"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *title = new TextLabel(QStringLiteral("Vollständigkeit"), this);
    title->setTextFont(15, 700);
    title->setTextColor(colors::ink);
    head->addWidget(title, 1);
    m_count = new TextLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("company-completeness-count"));
    m_count->setTextFont(13, 600);
    m_count->setTextColor(colors::muted);
    head->addWidget(m_count);
    column->addLayout(head);
    // Only holds the place and the accessible texts of the bar; the card's paintEvent draws the
    // bar at this widget's geometry.
    m_bar = new QWidget(this);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(QStringLiteral("Vollständigkeit"));
    column->addWidget(m_bar);
    m_open = new TextLabel(QString(), this);
    m_open->setObjectName(QStringLiteral("company-completeness-open"));
    m_open->setTextFont(13, 400);
    m_open->setTextColor(colors::muted);
    m_open->setWrapping(true);
    column->addWidget(m_open);
}

void CompanyCompletenessCard::setItems(const QList<CompanySetupItem> &items)
{
    QStringList open;
    int done = 0;
    for (const CompanySetupItem &item : items) {
        if (item.done)
            ++done;
        else
            open.append(item.openHint);
    }
    // These two numbers feed progress(): 3 of 4 items done give 0.75. An empty list gives "0 von 0
    // erledigt", no open line and a progress of 0.
    m_done = done;
    m_total = int(items.size());
    m_count->setText(QString::number(done) + QStringLiteral(" von ") + QString::number(m_total) +
                     QStringLiteral(" erledigt"));
    m_open->setText(open.isEmpty() ? QString() : QStringLiteral("Offen: ") + open.join(QStringLiteral(", ")));
    m_open->setVisible(!open.isEmpty());
    m_bar->setAccessibleDescription(QString::number(done) + QStringLiteral(" von ") +
                                    QString::number(m_total));
    // The bar is painted by the card itself, so new numbers need a repaint of the card, not just
    // new label texts.
    update();
}

QString CompanyCompletenessCard::countText() const
{
    return m_count->text();
}

QString CompanyCompletenessCard::openText() const
{
    // Asks for the explicit hidden flag instead of isVisible(), which would also be false while
    // the card or its page is not on screen yet.
    return m_open->isHidden() ? QString() : m_open->text();
}

void CompanyCompletenessCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath card;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside the
    // widget and sharp.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, colors::white);
    painter.setPen(QPen(colors::line, 1));
    painter.drawPath(card);
    // The bar: the share done in the primary colour on a light grey track, fully rounded.
    const QRectF track = QRectF(m_bar->geometry());
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::disabledTile);
    painter.drawRoundedRect(track, radius, radius);
    if (m_done > 0) {
        QRectF filled = track;
        // Never narrower than the bar is high, so the rounded ends keep their shape. On a track
        // 300 wide and 6 high, 1 of 100 items would give 3 and is raised to 6.
        filled.setWidth(std::max(track.height(), track.width() * progress()));
        painter.setBrush(colors::primary);
        painter.drawRoundedRect(filled, radius, radius);
    }
}

// --- Template choice ---

CompanyInvoiceTemplateSketch::CompanyInvoiceTemplateSketch(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CompanyInvoiceTemplateSketch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Drawn on an 84 × 118.87 page, scaled to fit.
    const double scale = std::min(width() / 84.0, height() / 118.87);
    // Centres the page in widget pixels, so it has to come before the scaling. In a 56 × 83 widget
    // the scale is 56 / 84, the page becomes about 79.2 high and moves down by about 1.9.
    painter.translate((width() - 84 * scale) / 2, (height() - 118.87 * scale) / 2);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::primary);
    painter.drawRect(QRectF(0, 0, 84, 16));
    painter.setBrush(colors::ink);
    painter.drawRoundedRect(QRectF(8, 24, 34, 4), 2, 2);
    painter.setBrush(colors::muted);
    painter.drawRoundedRect(QRectF(8, 32, 22, 3), 1.5, 1.5);
    painter.setBrush(colors::line);
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(8, 46 + i * 9, 68, 3), 1.5, 1.5);
    painter.setBrush(colors::lightTint);
    painter.drawRoundedRect(QRectF(46, 90, 30, 18), 2, 2);
}

CompanyTemplateChoiceCard::CompanyTemplateChoiceCard(CompanyInvoiceTemplateOption option, QWidget *parent)
    : QAbstractButton(parent), m_option(std::move(option))
{
    setObjectName(QStringLiteral("company-template-") + m_option.value);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_option.label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_previewBox = new QWidget(this);
    m_previewBox->setFixedSize(kTemplatePreviewWidth, templatePreviewHeight());
    m_previewBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sketch = new CompanyInvoiceTemplateSketch(m_previewBox);
    // Placed by hand with a 4 pixel inset, giving 56 × 83, so the page edge painted by the card
    // stays visible around the sketch.
    m_sketch->setGeometry(4, 4, kTemplatePreviewWidth - 8, templatePreviewHeight() - 8);
    row->addWidget(m_previewBox, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = new TextLabel(m_option.label, this);
    title->setTextFont(14.5, 700);
    title->setTextColor(colors::ink);
    titleRow->addWidget(title);
    m_check = new IconView(Icon(IconKind::checkCircleFilled), 18, colors::primary, this);
    titleRow->addWidget(m_check);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto *kind = new TextLabel(m_option.shortLabel + QStringLiteral(" · Systemvorlage"), this);
    kind->setTextFont(12.5, 600);
    kind->setTextColor(colors::muted);
    column->addWidget(kind);
    auto *description = new TextLabel(m_option.description, this);
    description->setTextFont(13, 400);
    description->setTextColor(colors::muted);
    description->setWrapping(true);
    column->addWidget(description);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Clicks on labels, icon and preview have to reach the button underneath. The loop must stay
    // after the last child is created, since later ones would not be covered.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setState(false, std::nullopt, false);
}

void CompanyTemplateChoiceCard::setState(bool selected, const std::optional<QByteArray> &preview,
                                         bool loading)
{
    // The fill and outline follow the checked state, but the check mark changes only here, so a
    // selection has to go through this method to keep them in step.
    setChecked(selected);
    // A picture that cannot be shown gives way to the sketch.
    m_preview = preview ? QImage::fromData(*preview) : QImage();
    m_loading = loading;
    // A picture wins even while loading; without one, loading shows the plain fill and otherwise
    // the sketch appears.
    m_sketch->setVisible(m_preview.isNull() && !loading);
    m_check->setVisible(selected);
    m_previewBox->setAccessibleName(m_preview.isNull() ? QString()
                                                       : m_option.label + QStringLiteral(" PDF-Vorschau"));
    update();
}

bool CompanyTemplateChoiceCard::showsSketch() const
{
    return !m_sketch->isHidden();
}

QSize CompanyTemplateChoiceCard::sizeHint() const
{
    // 24 is the sum of the upper and lower margins, so the preview sets a height of at least 115;
    // longer texts raise it through the layout's own hint.
    return QSize(360, templatePreviewHeight() + 24).expandedTo(layout()->sizeHint());
}

QSize CompanyTemplateChoiceCard::minimumSizeHint() const
{
    return QSize(200, templatePreviewHeight() + 24);
}

void CompanyTemplateChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const bool selected = isChecked();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, selected ? colors::lightTint : colors::white);
    painter.setPen(QPen(selected ? colors::primary : colors::fieldBorder, selected ? 1.5 : 1));
    painter.drawPath(card);

    const QRectF box = QRectF(m_previewBox->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath page;
    page.addRoundedRect(box, 6, 6);
    painter.fillPath(page, m_loading && m_preview.isNull() ? colors::disabledTile : colors::white);
    if (!m_preview.isNull()) {
        painter.save();
        painter.setClipPath(page);
        // Fits the whole picture into the 63 × 90 box without distortion. A 600 × 800 picture
        // becomes 63 × 84 and is centred with 3 pixels free above and below.
        const QSizeF fitted = QSizeF(m_preview.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(box.center().x() - fitted.width() / 2,
                                 box.center().y() - fitted.height() / 2, fitted.width(), fitted.height()),
                          m_preview);
        // Lifts the clip before the page outline is drawn, which would otherwise lose the outer
        // half of its stroke.
        painter.restore();
    }
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(page);
}

} // namespace torvana
