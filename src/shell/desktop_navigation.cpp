/*
 * Paints the desktop shell's left column and the rows in it. The constructor builds head,
 * scrolling list and foot once and leaves the brand and user texts empty; refresh() fills them
 * from the controller, at the end of construction and whenever the owner calls it again. A click
 * passes the row's position to onSelect, and the owner answers with setShownPosition(), which
 * hands the selection to the rows. Each row then paints itself from selectionProgress(), so fill,
 * outline, bar and text colour move together.
 */
#include "shell/desktop_navigation.h"

#include "core/app_controller.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/card.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/torvana_logo.h"
#include "platform/display_settings.h"
#include "shell/app_theme.h"
#include "shell/company_brand_mark.h"
#include "shell/shell_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace torvana {

namespace {

// The product's logo in the same 38-pixel box a company mark takes.
class ProductMark : public QWidget
{
public:
    explicit ProductMark(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("shell-product-mark"));
        setFixedSize(38, 38);
        setAccessibleName(QStringLiteral("Torvana"));
        auto *logo = new TorvanaLogo(34, this);
        // Two pixels on each side centre the logo, 2 + 34 + 2 = 38; the box has a fixed size, so
        // no layout is needed.
        logo->setGeometry(2, 2, 34, 34);
    }
};

// A filled circle with initials.
class InitialsCircle : public QWidget
{
public:
    InitialsCircle(int diameter, QColor fill, QWidget *parent) : QWidget(parent), m_fill(std::move(fill))
    {
        setFixedSize(diameter, diameter);
    }

    void setText(const QString &text)
    {
        m_text = text;
        // The initials are painted by hand, so a new text shows only after a repaint is requested.
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(QRectF(rect()));
        // The fill was drawn without a pen, but text is drawn with the pen, so one has to be set
        // again here.
        painter.setPen(colors::white);
        painter.setFont(kitFont(13, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QColor m_fill;
    QString m_text;
};

// Without a user this gives an empty object, so every field reads as missing and refresh() needs
// no separate signed-out case.
QJsonObject userOf(const AppController &controller)
{
    return controller.user().value_or(QJsonObject());
}

} // namespace

DesktopNavItem::DesktopNavItem(const ShellDestination &destination, QWidget *parent)
    : ShellNavItem(destination, parent)
{
    // Set on the widget so that paintEvent() measures and draws the label with the same font.
    setFont(kitFont(14, 700));
}

QSize DesktopNavItem::sizeHint() const
{
    return {200, 48};
}

void DesktopNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PrimaryTones tones = themePrimaryTones(this);
    const double t = selectionProgress();
    // The half-pixel inset puts the 1-pixel outline on whole pixels, which keeps it crisp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // At t = 0 the fill is fully transparent and the column's white shows; at t = 0.5 its alpha is
    // 128 and the outline's is 35. A hovered row starts from the tile colour instead and reaches
    // the same selected fill, so the hover does not jump at the end.
    QColor fill = withAlpha(tones.light, int(std::lround(255 * t)));
    if (m_hovered && t < 1)
        fill = blend(colors::tile, tones.light, t);
    painter.setPen(t > 0 ? QPen(withAlpha(tones.primary, int(std::lround(70 * t))), 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
    if (showsFocusRing(this)) {
        // The 2-pixel pen runs 1.5 pixels inside the edge and covers 0.5 to 2.5, so nothing is
        // clipped. The radius shrinks with the inset to stay parallel to the box.
        painter.setPen(QPen(tones.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }

    // The accent bar grows from the middle.
    const double barHeight = 24 * t;
    // At t = 0.5 the bar is 12 pixels high and starts at y = 18 in a 48-pixel row. Below half a
    // pixel it is left out, so an unselected row shows no trace of it.
    if (barHeight > 0.5) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tones.primary);
        painter.drawRoundedRect(QRectF(6, (height() - barHeight) / 2, 3, barHeight), 1.5, 1.5);
    }

    const QColor content = blend(colors::muted, tones.dark, t);
    const QRectF iconBox(16, (height() - 32) / 2.0, 32, 32);
    const QRectF iconRect(iconBox.center().x() - 10, iconBox.center().y() - 10, 20, 20);
    // The icon's form switches at once with the checked state, while its colour follows t.
    paintIcon(painter, destination().icon.withForm(isChecked() ? IconForm::filled : IconForm::outlined),
              iconRect, content);

    painter.setPen(content);
    painter.setFont(font());
    // The icon box ends at x = 48, so the text starts at 58. The 22 is that gap of 10 plus 12 free
    // pixels on the right: a 221-pixel row leaves 151 for the label, and a longer one is elided.
    const QRectF textRect(iconBox.right() + 10, 0, width() - iconBox.right() - 22, height());
    const QString text =
        QFontMetrics(font()).elidedText(destination().label(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void DesktopNavItem::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DesktopNavItem::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The rows are fixed to the destinations given here, so another set needs a new column. The
// controller is kept by reference and must outlive it, and onSelect must be callable, as clicks
// invoke it unchecked.
DesktopNavigation::DesktopNavigation(AppController &controller, const QList<ShellDestination> &destinations,
                                     std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("shell-desktop-navigation"));
    setFixedWidth(kWidth);
    setAccessibleName(QStringLiteral("Hauptnavigation"));

    auto *column = new QVBoxLayout(this);
    // The right margin keeps the children off the 1-pixel line that paintEvent() draws there.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);

    // Head: brand mark, name and caption.
    auto *head = new QWidget(this);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(18, 20, 16, 16);
    headRow->setSpacing(11);
    m_logo = new ProductMark(head);
    // Both marks sit in the row, and refresh() shows one of them; a hidden widget takes no room in
    // the layout, so the name stays in place.
    m_companyMark = new CompanyBrandMark(QJsonObject(), 38, head);
    headRow->addWidget(m_logo, 0, Qt::AlignVCenter);
    headRow->addWidget(m_companyMark, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    m_brandName = new TextLabel(QString(), head);
    m_brandName->setObjectName(QStringLiteral("shell-brand-name"));
    m_brandName->setTextFont(17, 700);
    m_brandName->setTextColor(colors::ink);
    m_brandName->setMaxLines(1);
    auto *caption = new TextLabel(QStringLiteral("Dashboard"), head);
    caption->setTextFont(12, 600);
    caption->setTextColor(colors::muted);
    caption->setMaxLines(1);
    names->addWidget(m_brandName);
    names->addWidget(caption);
    headRow->addLayout(names, 1);
    column->addWidget(head);

    // The destinations, scrolling when the window is short.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("shell-desktop-destinations"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(12, 6, 12, 12);
    listColumn->setSpacing(4);
    for (int position = 0; position < destinations.size(); ++position) {
        auto *item = new DesktopNavItem(destinations.at(position), list);
        // The position is captured by value, since the loop variable changes; it is the row's
        // index in both destinations and m_items.
        connect(item, &QAbstractButton::clicked, this, [onSelect, position] { onSelect(position); });
        listColumn->addWidget(item);
        m_items.append(item);
    }
    listColumn->addStretch(1);
    // setWidget() takes ownership of the list and switches its background fill on, so the fill has
    // to be switched off after this call.
    scroll->setWidget(list);
    // The scroll area paints its content by default; the column's white shows through instead.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Foot: the signed-in user.
    auto *foot = new Card(this);
    foot->setObjectName(QStringLiteral("shell-user-card"));
    foot->setElevated(false);
    foot->setFill(colors::pageBackground);
    foot->setOuterMargins(QMargins(12, 8, 12, 14));
    auto *footRow = new QHBoxLayout(foot);
    footRow->setContentsMargins(12, 11, 12, 11);
    footRow->setSpacing(10);
    auto *avatar = new InitialsCircle(36, colors::green, foot);
    // Held as a plain QWidget because InitialsCircle is local to this file. refresh() and
    // userInitials() cast it back unchecked, so nothing else may be stored here.
    m_avatar = avatar;
    m_avatar->setObjectName(QStringLiteral("shell-user-avatar"));
    footRow->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *who = new QVBoxLayout;
    who->setSpacing(1);
    m_userName = new TextLabel(QString(), foot);
    m_userName->setObjectName(QStringLiteral("shell-user-name"));
    m_userName->setTextFont(14, 700);
    m_userName->setTextColor(colors::ink);
    m_userName->setMaxLines(1);
    m_userEmail = new TextLabel(QString(), foot);
    m_userEmail->setObjectName(QStringLiteral("shell-user-email"));
    m_userEmail->setTextFont(12, 400);
    m_userEmail->setTextColor(colors::muted);
    m_userEmail->setMaxLines(1);
    who->addWidget(m_userName);
    who->addWidget(m_userEmail);
    footRow->addLayout(who, 1);
    column->addWidget(foot);

    // Has to come last, as it writes to the marks, labels and avatar created above.
    refresh();
}

// A position outside the list, such as -1, leaves no row selected.
void DesktopNavigation::setShownPosition(int position)
{
    for (int i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setSelected(i == position);
}

void DesktopNavigation::refresh()
{
    const std::optional<QJsonObject> company = m_controller.selectedCompany();
    const bool whiteLabel = whiteLabelActiveFor(m_controller);
    m_logo->setVisible(!whiteLabel);
    m_companyMark->setVisible(whiteLabel);
    if (whiteLabel) {
        // The company is dereferenced unchecked, so this branch relies on white-label branding
        // being active only with a company selected.
        m_companyMark->setCompany(*company);
        const QString name = asString(company->value(QStringLiteral("name"))).trimmed();
        m_brandName->setText(name.isEmpty() ? QStringLiteral("Torvana") : name);
    } else {
        m_brandName->setText(QStringLiteral("Torvana"));
    }

    const QJsonObject user = userOf(m_controller);
    const QJsonValue displayName = user.value(QStringLiteral("displayName"));
    const QString name = asString(displayName);
    // Only an absent display name puts "TO" through initials(); a blank one goes in as it is,
    // while the name label below shows "Benutzer" for both. Trimming serves that test alone, so a
    // name with outer spaces is shown unchanged.
    static_cast<InitialsCircle *>(m_avatar)->setText(
        initials(isAbsent(displayName) ? QStringLiteral("TO") : name));
    m_userName->setText(name.trimmed().isEmpty() ? QStringLiteral("Benutzer") : name);
    m_userEmail->setText(asString(user.value(QStringLiteral("email"))));
}

QString DesktopNavigation::brandName() const
{
    // Read from the label, so it is the text of the last refresh() and not the controller's
    // current state.
    return m_brandName->text();
}

QString DesktopNavigation::userName() const
{
    return m_userName->text();
}

QString DesktopNavigation::userInitials() const
{
    return static_cast<InitialsCircle *>(m_avatar)->text();
}

void DesktopNavigation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::white);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), colors::line);
}

} // namespace torvana
