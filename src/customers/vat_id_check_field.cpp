/*
 * Lets the user have a VAT number checked and shows the answer under the input. A click runs
 * check(), which stores a loading result, awaits the service and stores its answer; refresh() then
 * derives the note, the button and the result box from the typed text and m_result. Each result
 * carries the key of its number and counts only while the field still holds that number.
 * m_requestCounter tells the newest request from older ones, so a late answer cannot replace a
 * newer state. After m_result or the form changes, refresh() has to run, as nothing else rebuilds
 * the box.
 */
#include "customers/vat_id_check_field.h"

#include "core/app_controller.h"
#include "core/failure_text.h"
#include "kit/app_text_field.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/icon_view.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace torvana {

namespace {

const QString kForeignNote = QStringLiteral("Nur EU-UID-Nummern sind prüfbar.");

// Capitals as the user types, with cursor and selection where they were.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Acceptable whatever the input, so the validator rewrites text but never refuses a key. The
    // cursor position is left as it came in.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The colours and icon of one tone. The accent colours the icon and, made fainter in paintEvent,
// the border.
struct ToneLook
{
    QColor background;
    QColor accent;
    IconKind icon;
};

ToneLook lookOf(VatIdResultBox::Tone tone)
{
    switch (tone) {
    case VatIdResultBox::Tone::success:
        return {colors::successTint, colors::successInk, IconKind::checkCircle};
    case VatIdResultBox::Tone::error:
        return {colors::destructiveTint, colors::destructiveRed, IconKind::errorOutline};
    case VatIdResultBox::Tone::warning:
        // Warning leaves the switch and shares the return below it, so every path gives a look.
        break;
    }
    return {colors::warningGround, colors::warningIcon, IconKind::warning};
}

TextLabel *boxLine(const QString &text, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setTextFont(14, weight);
    label->setTextColor(color);
    label->setWrapping(true);
    return label;
}

} // namespace

// Builds the children first and calls refresh() last, because refresh() uses the note, the button
// and its busy state. The options are read from m_options, as the parameter has been moved from.
VatIdCheckField::VatIdCheckField(AppController &controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_options(std::move(options))
{
    if (!m_options.key.isEmpty())
        setObjectName(m_options.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    AppTextFieldOptions fieldOptions;
    fieldOptions.label = m_options.label;
    fieldOptions.hint = QStringLiteral("z. B. ATU12345678");
    fieldOptions.capitalization = FieldCapitalization::characters;
    fieldOptions.key = QStringLiteral("customer-edit-uidNumber");
    m_field = new AppTextField(fieldOptions, this);
    m_field->lineEdit()->setValidator(new UpperCaseValidator(m_field->lineEdit()));
    row->addWidget(m_field, 1);

    m_button = createButton(QStringLiteral("Prüfen"), ButtonVariant::outlined, std::nullopt, this);
    m_button->setObjectName(QStringLiteral("vat-id-check"));
    m_button->setAccessibleName(QStringLiteral("UID prüfen"));
    m_button->setMinimumSize(76, 48);
    QFont bold = m_button->font();
    bold.setBold(true);
    m_button->setFont(bold);
    m_busy = new ButtonBusyState(m_button);
    // The returned task is dropped; the coroutine runs on by itself after the click handler has
    // returned, which is why check() guards against the field's deletion.
    connect(m_button, &QPushButton::clicked, this, [this] { check(); });
    // The button lines up with the input, not with the label above it.
    auto *buttonColumn = new QVBoxLayout();
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->addSpacing(m_field->labelWidget() ? m_field->labelWidget()->sizeHint().height() : 0);
    buttonColumn->addWidget(m_button);
    buttonColumn->addStretch(1);
    row->addLayout(buttonColumn);
    column->addLayout(row);

    m_note = new TextLabel(kForeignNote, this);
    m_note->setObjectName(QStringLiteral("vat-id-note"));
    m_note->setTextFont(13, 400);
    m_note->setTextColor(colors::muted);
    m_note->setWrapping(true);
    column->addWidget(m_note);

    connect(m_field, &AppTextField::textChanged, this, [this] { handleValueChanged(); });
    refresh();
}

QString VatIdCheckField::text() const
{
    return m_field->text();
}

// Drops no result itself: that is left to handleValueChanged, which the field's textChanged signal
// runs.
void VatIdCheckField::setText(const QString &text)
{
    m_field->setText(text);
}

// Text that does not parse gives an empty key, so it no longer matches the number a result was
// stored for.
QString VatIdCheckField::currentKey() const
{
    const std::optional<VatId> id = parseVatId(m_field->text());
    return id ? id->key() : QString();
}

void VatIdCheckField::handleValueChanged()
{
    // Without a result no check is running either, because check() stores its loading result
    // before it waits. An edit that still parses to the same key keeps both the answer and a
    // running check.
    if (m_result && m_result->key != currentKey()) {
        // The answer belongs to another number: drop it and any check still running.
        ++m_requestCounter;
        m_result.reset();
    }
    refresh();
}

// The field may be deleted or edited during the wait, so no member may be touched after co_await
// until self and the request number have been tested.
QCoro::Task<void> VatIdCheckField::check()
{
    QPointer self(this);
    const std::optional<VatId> id = parseVatId(m_field->text());
    // The button is disabled for such numbers, but check() is public and can be called without it.
    if (!isCheckableVatId(id))
        co_return;
    const int request = ++m_requestCounter;
    // The loading result carries the key, so the refresh that follows shows the button busy and
    // locks it against a second click.
    m_result = VatIdCheckResult{id->key(), VatIdCheckStatus::loading, std::nullopt, std::nullopt};
    refresh();
    const VatIdCheckResult result = co_await requestVatIdCheck(m_controller, *id);
    // For example, request 3 is dropped when an edit during the wait has raised the counter to 4.
    // self is tested first, since the counter is a member.
    if (!self || request != m_requestCounter)
        co_return;
    m_result = result;
    refresh();
    if (result.status == VatIdCheckStatus::valid && result.data && m_options.currentValues &&
        m_options.onApply) {
        // Passing false restricts the automatic fill to blank fields; what differs from typed
        // values waits for the take-over button. The data comes from the local result, which stays
        // intact even if onApply leads to m_result being reset.
        const QJsonObject patch = viesCompanyPatch(m_options.currentValues(), *result.data, false);
        if (!patch.isEmpty())
            m_options.onApply(patch);
        // The take-over button follows what the form now holds.
        if (self)
            refresh();
    }
}

// Brings everything visible in line with the text and m_result. It can be called at any time, and
// each call replaces the box instead of updating it.
void VatIdCheckField::refresh()
{
    const std::optional<VatId> id = parseVatId(m_field->text());
    // Text without a recognised country is not foreign, so an empty or half-typed field shows no
    // note.
    const bool foreign = id && !isViesCountry(id->countryCode);
    m_note->setVisible(foreign);
    m_button->setToolTip(foreign ? plainToolTip(kForeignNote) : QString());

    const bool loading =
        m_result && m_result->status == VatIdCheckStatus::loading && m_result->key == currentKey();
    m_busy->setBusy(loading);
    m_button->setText(loading ? QString() : QStringLiteral("Prüfen"));
    m_button->setEnabled(isCheckableVatId(id) && !loading);

    if (m_box) {
        // Deleted later: the box's own button may be what asked for this refresh.
        m_box->hide();
        m_box->deleteLater();
        m_box = nullptr;
    }
    // While a check is loading the busy button is the only sign of it; no box is built.
    if (!m_result || loading || m_result->key != currentKey())
        return;
    QJsonObject overwrite;
    // Passing true also includes filled fields. An empty patch means there is nothing to take
    // over, and the box then leaves out its button.
    if (m_result->status == VatIdCheckStatus::valid && m_result->data && m_options.currentValues)
        overwrite = viesCompanyPatch(m_options.currentValues(), *m_result->data, true);
    // onApply runs code outside this class that may delete the field, so the callback holds a
    // guarded pointer and tests it again before refreshing.
    QPointer self(this);
    auto apply = [self](const QJsonObject &patch) {
        if (!self)
            return;
        if (self->m_options.onApply)
            self->m_options.onApply(patch);
        if (self)
            self->refresh();
    };
    m_box = new VatIdResultBox(*m_result, overwrite, apply, this);
    // The cast holds because the constructor installs a QVBoxLayout. The box is appended last,
    // below the note.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_box);
}

// Copies what it shows into labels and keeps only the tone, so the result need not outlive the
// constructor.
VatIdResultBox::VatIdResultBox(const VatIdCheckResult &result, const QJsonObject &overwritePatch,
                               std::function<void(const QJsonObject &)> onApply, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vat-id-result"));
    setAccessibleDescription(QStringLiteral("live"));
    switch (result.status) {
    case VatIdCheckStatus::valid:
        m_tone = Tone::success;
        break;
    case VatIdCheckStatus::invalid:
        m_tone = Tone::error;
        break;
    // Covers the error status. The field passes no loading result, as refresh() returns before
    // that.
    default:
        m_tone = Tone::warning;
        break;
    }
    const ToneLook look = lookOf(m_tone);

    auto *outer = new QVBoxLayout(this);
    // The top margin of 6 is the gap to the field above; paintEvent leaves the same strip
    // unpainted, so the two numbers must change together.
    outer->setContentsMargins(0, 6, 0, 0);
    auto *frame = new QWidget(this);
    outer->addWidget(frame);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new IconView(look.icon, 20, look.accent, frame);
    auto *iconColumn = new QVBoxLayout();
    iconColumn->addWidget(icon);
    iconColumn->addStretch(1);
    row->addLayout(iconColumn);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(2);
    row->addLayout(lines, 1);

    switch (result.status) {
    case VatIdCheckStatus::valid:
        m_lines.append(boxLine(QStringLiteral("Gültig laut EU-Register"), 700, colors::successInk, frame));
        if (result.data && result.data->name)
            m_lines.append(boxLine(*result.data->name, 600, colors::ink, frame));
        if (result.data && result.data->address)
            m_lines.append(boxLine(*result.data->address, 400, colors::caption, frame));
        break;
    case VatIdCheckStatus::invalid:
        m_lines.append(boxLine(QStringLiteral("Ungültig – im EU-Register nicht gefunden."), 700,
                               colors::destructiveRed, frame));
        break;
    default: {
        // A gateway's HTML page is no message.
        const QString message = result.message.value_or(QString());
        // Both a markup message and a missing one are replaced by the general text that the
        // register is unavailable.
        m_lines.append(boxLine(isMarkupMessage(message)
                                   ? vatIdCheckUnavailableText()
                                   : result.message.value_or(vatIdCheckUnavailableText()),
                               700, colors::warningInk, frame));
        break;
    }
    }
    for (TextLabel *line : m_lines)
        lines->addWidget(line);
    // Has to follow the filling of m_lines, from which the text is read. The local layout named
    // lines hides the method, hence this->.
    setAccessibleName(this->lines().join(QLatin1Char(' ')));

    if (result.status == VatIdCheckStatus::valid && !overwritePatch.isEmpty()) {
        m_apply = createButton(QStringLiteral("Daten übernehmen"), ButtonVariant::text, std::nullopt, frame);
        m_apply->setObjectName(QStringLiteral("vat-id-apply"));
        m_apply->setMinimumSize(44, 44);
        QFont bold = m_apply->font();
        bold.setBold(true);
        m_apply->setFont(bold);
        // The handler owns its copy of the patch. A click ends in the field's refresh(), which
        // hides this box and deletes it later, so the box still exists while the handler runs.
        connect(m_apply, &QPushButton::clicked, this,
                [onApply = std::move(onApply), overwritePatch] { onApply(overwritePatch); });
        lines->addWidget(m_apply, 0, Qt::AlignLeft);
    }
}

QStringList VatIdResultBox::lines() const
{
    QStringList texts;
    for (TextLabel *line : m_lines)
        texts.append(line->text());
    return texts;
}

void VatIdResultBox::paintEvent(QPaintEvent *)
{
    const ToneLook look = lookOf(m_tone);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixels centre the one-pixel border on whole pixels. A widget of 200 by 60 gets a
    // box from (0.5, 6.5) to (199.5, 59.5).
    const QRectF box = QRectF(rect()).adjusted(0.5, 6.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, look.background);
    QColor border = look.accent;
    // 56 of 255 leaves the border about 22 percent opaque.
    border.setAlpha(56);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

} // namespace torvana
