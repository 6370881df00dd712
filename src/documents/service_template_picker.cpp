/*
 * Loads a company's service templates, shows them in a bottom sheet with a search field and hands
 * back the one the user picks. pickServiceTemplate fetches and sorts the list and then waits for
 * the sheet. The picker filters its own copy of that list whenever the search text changes and
 * builds the tiles anew. A tile runs a callback into choose, which closes the sheet with the
 * template's JSON; that value resumes the waiting coroutine. Closing with an empty value ends the
 * wait without a pick.
 */
#include "documents/service_template_picker.h"

#include "core/app_controller.h"
#include "core/company_catalogue_api.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "documents/document_file_icons.h"
#include "documents/service_template_search.h"
#include "kit/accessible_button.h"
#include "kit/app_bottom_sheet.h"
#include "kit/button_style.h"
#include "kit/feedback.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Sets the unit badge apart from the tinted code badge beside it.
const QColor kBadgeGrey{0xF1, 0xF5, 0xF9};

// The Maximum width policy keeps the badge from growing past its size hint, so it stays as wide as
// its text and the stretch in the row takes the rest.
TextLabel *badge(const QString &text, const QColor &background, const QColor &foreground, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(11, 700);
    label->setTextColor(foreground);
    label->setContentsMargins(8, 4, 8, 4);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(background.name()));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// One template: icon, code and unit badges, name, description and price; a tap, or Enter
// or Space while it has the focus, picks it.
class TemplateTile : public QWidget
{
    Q_OBJECT

public:
    // Reads the template once to fill the labels and does not keep it; what a tap hands on is held
    // by the callback alone. A template without a name shows "Leistung", both as the title and as
    // the accessible name.
    TemplateTile(const QJsonObject &serviceTemplate, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("service-template-tile"));
        installKitAccessibility();
        setProperty("kitButton", true);
        // Lets the tile take the focus by Tab as well as by click, which the key handling below
        // needs.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the tile when the mouse enters or leaves; paintEvent picks its fill by
        // underMouse() and would otherwise show an old state.
        setAttribute(Qt::WA_Hover);
        const QString code = asString(serviceTemplate.value(QStringLiteral("serviceCode"))).trimmed();
        const QString name = asString(serviceTemplate.value(QStringLiteral("name")));
        const QString description = asString(serviceTemplate.value(QStringLiteral("description"))).trimmed();
        const QString unit = serviceTemplateUnitLabel(serviceTemplate);
        setAccessibleName(name.isEmpty() ? QStringLiteral("Leistung") : name);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto *icon = new IconTile(IconKind::receipt, 42, 22, colors::primary, this);
        icon->setFill(colors::lightTint);
        icon->setRadius(8);
        row->addWidget(icon, 0, Qt::AlignTop);

        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        auto *badges = new QHBoxLayout;
        badges->setSpacing(6);
        // A template without a code gets no code badge, and the unit badge then comes first in the
        // row.
        if (!code.isEmpty())
            badges->addWidget(badge(code, colors::lightTint, colors::primary, this));
        auto *unitBadge = badge(unit, kBadgeGrey, colors::muted, this);
        unitBadge->setObjectName(QStringLiteral("service-template-unit"));
        badges->addWidget(unitBadge);
        badges->addStretch(1);
        column->addLayout(badges);
        column->addSpacing(6);
        auto *title = new TextLabel(name.isEmpty() ? QStringLiteral("Leistung") : name, this);
        title->setObjectName(QStringLiteral("service-template-name"));
        title->setTextFont(15, 700);
        title->setTextColor(colors::ink);
        title->setWrapping(true);
        title->setMaxLines(2);
        column->addWidget(title);
        if (!description.isEmpty()) {
            column->addSpacing(4);
            auto *text = new TextLabel(description, this);
            text->setTextFont(12.5, 700);
            text->setTextColor(colors::muted);
            text->setWrapping(true);
            text->setMaxLines(2);
            column->addWidget(text);
        }
        column->addSpacing(8);
        auto *price = new TextLabel(formatMoney(serviceTemplate.value(QStringLiteral("unitPrice"))) +
                                        QStringLiteral(" je ") + unit,
                                    this);
        price->setObjectName(QStringLiteral("service-template-price"));
        price->setTextFont(13, 700);
        price->setTextColor(colors::green);
        price->setMaxLines(1);
        column->addWidget(price);
        // The text column takes the spare width, which keeps the arrow at the right edge.
        row->addLayout(column, 1);
        row->addWidget(new IconView(IconKind::chevronRight, 20, colors::muted, this), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel pen onto whole pixels; on the bare rectangle the
        // antialiased line would be spread over two and cut off at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, underMouse() ? colors::tile : colors::white);
        painter.setPen(QPen(colors::fieldBorder, 1));
        painter.drawPath(path);
        // Qt sets this attribute on the window when the focus moves by keyboard, so a tile that
        // got the focus through a click shows no ring.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
            painter.strokePath(ring, QPen(themePrimaryTones(this).primary, 2));
        }
    }

    // The pick happens on release and needs the pointer to be still inside the tile, so the user
    // can back out by dragging off before letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            tap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Repeats from a held key are left out, so one long press picks once. They go on to the
        // base class like the keys not handled here.
        if (!event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                                       event->key() == Qt::Key_Enter)) {
            event->accept();
            tap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        // The ring is drawn in paintEvent from the focus state, so a change of focus has to ask
        // for a repaint.
        update();
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        // Repaints to take the ring away again.
        update();
        QWidget::focusOutEvent(event);
    }

public slots:
    void tap()
    {
        if (m_onTap) {
            // The callback closes the sheet, which may destroy this tile and m_onTap with it. The
            // local copy keeps the function and its captured template alive until the call
            // returns.
            const auto callback = m_onTap;
            callback();
        }
    }

private:
    // May be empty; a tap then does nothing.
    std::function<void()> m_onTap;
};

} // namespace

// Header, search field and scroll area are built once, and only the contents of the list change
// later. The search field, the clear action, the count label and the list layout must exist before
// refresh() at the end, because it uses all four.
ServiceTemplatePicker::ServiceTemplatePicker(QList<QJsonObject> templates, QWidget *parent)
    : QWidget(parent), m_templates(std::move(templates))
{
    setObjectName(QStringLiteral("service-template-picker"));
    const bool desktop = isDesktopLayout(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, desktop ? 4 : 2, 8, 8);
    header->setSpacing(12);
    auto *icon = new IconTile(DocumentFileIcon::list, 42, 22, colors::primary, this);
    icon->setFill(colors::lightTint);
    icon->setBorder(colors::tintBorder);
    icon->setRadius(8);
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new TextLabel(QStringLiteral("Leistungsvorlage auswählen"), this);
    title->setTextFont(18, 700);
    title->setTextColor(colors::ink);
    title->setMaxLines(1);
    // Left empty here; refresh() writes the count.
    m_count = new TextLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("service-template-count"));
    m_count->setTextFont(13, 700);
    m_count->setTextColor(colors::muted);
    titles->addWidget(title);
    titles->addWidget(m_count);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("service-template-close"));
    close->setToolTip(QStringLiteral("Schließen"));
    close->setAccessibleName(QStringLiteral("Schließen"));
    close->setIcon(kitIcon(IconKind::close, colors::ink));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setFixedSize(40, 40);
    // The empty value tells the waiting caller that nothing was picked. The sheet is looked up at
    // the click, and without one around the picker the button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (AppBottomSheet *sheet = AppBottomSheet::of(this))
            sheet->close(QVariant());
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(16, 0, 16, 12);
    searchBox->setSpacing(4);
    auto *caption = new TextLabel(QStringLiteral("Vorlagen durchsuchen"), this);
    caption->setTextFont(13, 600);
    caption->setTextColor(colors::caption);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("service-template-search"));
    m_search->setPlaceholderText(QStringLiteral("Code, Name, Beschreibung"));
    m_search->setAccessibleName(QStringLiteral("Vorlagen durchsuchen"));
    m_search->setMinimumHeight(44);
    m_search->addAction(kitIcon(IconKind::search, colors::muted), QLineEdit::LeadingPosition);
    // refresh() shows this action only while there is something to clear.
    m_clear = m_search->addAction(kitIcon(IconKind::close, colors::muted), QLineEdit::TrailingPosition);
    m_clear->setToolTip(QStringLiteral("Suche löschen"));
    m_clear->setObjectName(QStringLiteral("service-template-search-clear"));
    connect(m_clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Also fires when the text is cleared by the action above or by the button of the empty state,
    // so those two need only clear the field and the list follows.
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    searchBox->addWidget(caption);
    searchBox->addWidget(m_search);
    column->addLayout(searchBox);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("service-template-list"));
    // Tab goes from the search straight to the tiles, which take the focus themselves.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The host follows the width of the viewport, so long names wrap inside the tiles; with the
    // horizontal bar switched off they could not be reached by scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list lies on the white sheet.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listHost = new QWidget(scroll);
    m_listHost->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(16, 0, 16, 18);
    m_list->setSpacing(8);
    scroll->setWidget(m_listHost);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // Takes a share of the window's height less 24 pixels, so the sheet does not shrink when a
    // search leaves few tiles. For a window 1000 high that is 780 - 24 = 756 on a desktop layout
    // and 900 - 24 = 876 otherwise. Without a parent no minimum is set.
    if (QWidget *window = parent ? parent->window() : nullptr)
        setMinimumHeight(int(window->height() * (desktop ? 0.78 : 0.9)) - 24);
    refresh();
}

// Filters m_templates from the start each time, so widening the search brings tiles back. The
// order of the templates is kept, and m_shown holds just what the tiles display.
void ServiceTemplatePicker::refresh()
{
    const QString query = m_search->text();
    // A search made of blanks alone counts as empty for the clear action, while the matcher below
    // gets the text as typed.
    m_clear->setVisible(!query.trimmed().isEmpty());
    m_shown.clear();
    for (const QJsonObject &entry : m_templates) {
        if (serviceTemplateMatches(entry, query))
            m_shown.append(entry);
    }
    m_count->setText(QString::number(m_shown.size()) + QStringLiteral(" von ") +
                     QString::number(m_templates.size()) + QStringLiteral(" Vorlagen"));

    while (QLayoutItem *item = m_list->takeAt(0)) {
        // Later: the empty state's own button may be what cleared the search.
        if (QWidget *widget = item->widget()) {
            // takeAt removes the widget from the layout but leaves it a child of the host. As the
            // deletion waits for the event loop, an old tile would stay visible among the new ones
            // if it were not hidden first.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, so it has to be deleted here. This also removes the
        // stretch added at the end of the previous run, which has no widget.
        delete item;
    }
    if (m_shown.isEmpty()) {
        // One widget holds the whole empty state, so the clearing loop above removes it like a
        // tile at the next refresh.
        auto *empty = new QWidget(m_listHost);
        empty->setObjectName(QStringLiteral("service-template-empty"));
        auto *box = new QVBoxLayout(empty);
        box->setContentsMargins(16, 32, 16, 16);
        box->setSpacing(10);
        auto *icon = new IconTile(DocumentFileIcon::searchOff, 52, 26, colors::primary, empty);
        icon->setFill(colors::lightTint);
        icon->setRadius(10);
        box->addWidget(icon, 0, Qt::AlignHCenter);
        auto *title = new TextLabel(QStringLiteral("Keine passende Vorlage"), empty);
        title->setTextFont(17, 700);
        title->setTextColor(colors::ink);
        title->setAlignment(Qt::AlignHCenter);
        auto *text = new TextLabel(QStringLiteral("Ändere die Suche oder lösche den Suchtext."), empty);
        text->setTextFont(13, 700);
        text->setTextColor(colors::muted);
        text->setAlignment(Qt::AlignHCenter);
        text->setWrapping(true);
        QPushButton *clear =
            createButton(QStringLiteral("Suche löschen"), ButtonVariant::outlined, IconKind::close, empty);
        clear->setObjectName(QStringLiteral("service-template-empty-clear"));
        connect(clear, &QPushButton::clicked, m_search, &QLineEdit::clear);
        box->addWidget(title);
        box->addWidget(text);
        box->addWidget(clear, 0, Qt::AlignHCenter);
        m_list->addWidget(empty);
    } else {
        // Each callback captures its own copy of the template, so it does not depend on m_shown,
        // which the next refresh empties.
        for (const QJsonObject &entry : m_shown)
            m_list->addWidget(new TemplateTile(
                entry, [this, entry] { choose(entry); }, m_listHost));
    }
    // Keeps a short list at the top; without it the spare height would be shared out among the
    // tiles.
    m_list->addStretch(1);
}

// The value must hold a QJsonObject, the type that pickServiceTemplate asks showAppBottomSheet
// for.
void ServiceTemplatePicker::choose(const QJsonObject &serviceTemplate)
{
    if (AppBottomSheet *sheet = AppBottomSheet::of(this))
        sheet->close(QVariant(serviceTemplate));
}

// The controller is held by reference across the load, so it must outlive that wait. An exception
// from the request is not caught here and surfaces where the caller awaits the task.
QCoro::Task<std::optional<QJsonObject>> pickServiceTemplate(QWidget *context, AppController &controller)
{
    // Becomes null if the widget is destroyed while the coroutine is suspended; after the first
    // wait, use this and not the raw pointer.
    QPointer<QWidget> guard(context);
    const std::optional<qint64> companyId = controller.selectedCompanyId();
    if (!companyId) {
        snack(context, QStringLiteral("Bitte zuerst ein Unternehmen auswählen."));
        co_return std::nullopt;
    }
    const qint64 id = *companyId;
    QList<QJsonObject> templates = co_await listServiceTemplates(controller, id);
    // The user may have left the page during the load. No sheet or snack should then appear, so
    // this ends like a sheet closed without a pick.
    if (!guard || !guard->isVisible())
        co_return std::nullopt;
    if (templates.isEmpty()) {
        snack(guard, QStringLiteral("Noch keine Leistungsvorlagen vorhanden."));
        co_return std::nullopt;
    }
    // The builder shares ownership of the list, so copies of the builder stay cheap and the list
    // lives as long as one of them does. The picker still gets its own copy.
    auto sorted = std::make_shared<QList<QJsonObject>>(sortServiceTemplates(templates));
    const AppSheetBuilder builder = [sorted](AppBottomSheet *sheet) -> QWidget * {
        return new ServiceTemplatePicker(*sorted, sheet);
    };
    // Suspends until the sheet closes, with the value from choose() or with nothing.
    co_return co_await showAppBottomSheet<QJsonObject>(guard, builder);
}

} // namespace torvana

#include "service_template_picker.moc"
