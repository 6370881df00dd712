/*
 * Takes a company logo from file choice to stored value in three separate parts: a coroutine that
 * reads a picked file, a picker widget that shows the stored logo, and a dialog that lets the user
 * take one of the prepared variants. The picker opens nothing itself; its buttons run the
 * callbacks it was given, and the result comes back through setDataUrl. Picker and dialog both
 * show pictures in the same frame widget, which decodes in the background and drops results that a
 * newer picture has overtaken. The dialog works on a finished LogoChoices, so preparation has to
 * be done before confirmLogoImport is called.
 */
#include "company/company_logo_picker.h"

#include "company/company_form_controls.h"
#include "company/company_icons.h"
#include "company/company_tiles.h"
#include "core/formatting.h"
#include "kit/button_style.h"
#include "kit/dialog_surface.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "platform/dialog_result.h"
#include "platform/modal_layer.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace torvana {

namespace {

// The one slot shared by setLogoFileChooserForTesting, which writes it, and chooseLogoFile, which
// reads it. It starts empty, and an empty std::function tests as false, so the file dialog is the
// default.
LogoFileChooser &logoFileChooserOverride()
{
    static LogoFileChooser chooser;
    return chooser;
}

// A cancelled dialog and a file that cannot be opened both end in nullopt, so the caller cannot
// tell them apart. The size limit is not enforced here: a result of kLogoFileByteLimit + 1 bytes
// is how the caller sees that the file is too large.
QCoro::Task<std::optional<LogoFile>> chooseLogoFileWithDialog(QWidget *context)
{
    QCoro::Task<std::optional<QString>> choosing = chooseExistingFile(
        context, QStringLiteral("Logo auswählen"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("company-logo-file-dialog"), QStringLiteral("Bilder (*.png *.jpg *.jpeg *.webp)"));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!chosen)
        co_return std::nullopt;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    // One byte over the limit tells a file that is too large without reading all of it.
    LogoFile picked{*chosen, file.read(kLogoFileByteLimit + 1)};
    co_return picked;
}

// Corner radius in the widget's own pixels; fill, clip and outline share it through one path.
constexpr double kCompanyLogoFrameRadius = 12;

} // namespace

QCoro::Task<std::optional<LogoFile>> chooseLogoFile(QWidget *context)
{
    // The chooser is copied out of the slot, and the copy lives in this coroutine until the
    // awaited task ends. Replacing the override meanwhile therefore does not destroy a function
    // object whose coroutine is still running.
    if (LogoFileChooser chooser = logoFileChooserOverride())
        co_return co_await chooser(context);
    co_return co_await chooseLogoFileWithDialog(context);
}

// The override holds for the whole process until it is set again, so a test that installs one has
// to put an empty chooser back. Calls already under way keep the copy they started with.
void setLogoFileChooserForTesting(LogoFileChooser chooser)
{
    logoFileChooserOverride() = std::move(chooser);
}

// --- Frame ---

CompanyLogoFrame::CompanyLogoFrame(const QByteArray &bytes, QColor ground, QWidget *parent)
    : QWidget(parent), m_ground(ground)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(QStringLiteral("Unternehmenslogo"));
    setBytes(bytes);
}

// Each call takes a new serial, even one with empty bytes, and that outdates any decode still
// running. If picture A starts with serial 2 and B with 3, A's late result still carries 2 and is
// discarded. The old image goes at once, so the bare ground shows until the new one is ready.
void CompanyLogoFrame::setBytes(const QByteArray &bytes)
{
    ++m_decodeSerial;
    m_image = QImage();
    update();
    // The returned task is not awaited; a QCoro coroutine runs on after its Task object is
    // dropped. That is why decode takes its own copy of the bytes and finds out for itself whether
    // its result is still wanted.
    if (!bytes.isEmpty())
        decode(bytes, m_decodeSerial);
}

QCoro::Task<void> CompanyLogoFrame::decode(QByteArray bytes, quint64 serial)
{
    // The widget can be deleted while the worker decodes, so it is watched through a QPointer
    // instead of relying on `this` after the await.
    QPointer<CompanyLogoFrame> self(this);
    // Decoded off the interface thread and no larger than the frame is ever drawn (twice its
    // size for dense screens): a stored original can be a photo of many megapixels.
    const QSize bound(2 * kLogoFrameWidth, 2 * kLogoFrameHeight);
    QImage image = co_await decodeLogoForDisplayInBackground(std::move(bytes), bound);
    // The order matters: m_decodeSerial is a member and may be read only once self has shown that
    // the widget still exists.
    if (!self || serial != m_decodeSerial)
        co_return;
    // An unreadable picture arrives here as a null image, which paintEvent skips, leaving ground
    // and outline.
    m_image = std::move(image);
    update();
}

// Divides by the 890:221 ratio and rounds to the nearest pixel: 890 gives 221, and 260 gives
// 64.56, so 65.
int CompanyLogoFrame::heightForWidth(int width) const
{
    return int(std::lround(width / kLogoAspectRatio));
}

QSize CompanyLogoFrame::sizeHint() const
{
    return {445, heightForWidth(445)};
}

void CompanyLogoFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The frame's shape, as large as fits, at the top left of the widget.
    double width = this->width();
    double height = width / kLogoAspectRatio;
    // A widget too low for its width is fitted by height instead: at 445 × 80 the full width would
    // need about 110 pixels, so the frame becomes 80 high and about 322 wide.
    if (height > this->height()) {
        height = this->height();
        width = height * kLogoAspectRatio;
    }
    // Inset by half a pixel on each side so that the one-pixel outline, centred on the path, falls
    // on whole pixels and stays inside the widget.
    const QRectF frame(0.5, 0.5, width - 1, height - 1);
    QPainterPath shape;
    shape.addRoundedRect(frame, kCompanyLogoFrameRadius, kCompanyLogoFrameRadius);
    painter.fillPath(shape, m_ground);
    if (!m_image.isNull()) {
        painter.save();
        // Cuts the picture to the rounded corners. The clip has to be undone before the outline is
        // drawn, or the outer half of that line would be cut away too.
        painter.setClipPath(shape);
        // Fits the whole picture and centres it. In an 890 × 221 widget the frame is 889 × 220, so
        // a square picture becomes 220 × 220 with its left edge at 335, and the ground fills both
        // sides.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.x() + (frame.width() - fitted.width()) / 2,
                            frame.y() + (frame.height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(target, m_image);
        painter.restore();
    }
    painter.setPen(QPen(colors::line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// --- Picker ---

CompanyLogoPicker::CompanyLogoPicker(std::function<void()> onChoose, std::function<void()> onRemove,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("company-logo-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new CompanyFieldLabel(QStringLiteral("Logo (optional)"), this));

    // Frame and dashed box both stay in the column for good; setDataUrl shows one and hides the
    // other.
    m_frame = new CompanyLogoFrame({}, colors::lightTint, this);
    m_frame->setObjectName(QStringLiteral("company-logo-image"));
    column->addWidget(m_frame);

    auto *emptyContent = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyContent);
    emptyColumn->setContentsMargins(12, 16, 12, 16);
    emptyColumn->setSpacing(6);
    emptyColumn->addWidget(new IconView(Icon(CompanyIcon::image), 26, colors::muted), 0, Qt::AlignHCenter);
    auto *emptyText = new TextLabel(QStringLiteral("Kein Logo hinterlegt"));
    emptyText->setTextFont(13, 500);
    emptyText->setTextColor(colors::muted);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    m_empty = new CompanyDashedBox(emptyContent, this);
    m_empty->setObjectName(QStringLiteral("company-logo-empty"));
    m_empty->setMinimumHeight(84);
    m_empty->setAccessibleName(QStringLiteral("Kein Logo hinterlegt"));
    column->addWidget(m_empty);

    m_note = new TextLabel(QString(), this);
    m_note->setObjectName(QStringLiteral("company-logo-note"));
    m_note->setTextFont(12.5, 400);
    m_note->setTextColor(colors::muted);
    m_note->setWrapping(true);
    column->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    QPushButton *pick = createButton(QStringLiteral("Logo auswählen"), ButtonVariant::outlined);
    pick->setObjectName(QStringLiteral("company-logo-pick"));
    pick->setIcon(kitIcon(Icon(CompanyIcon::upload), colors::primary));
    // The callbacks are called without a check, so both must be callable when the picker is built;
    // an empty std::function would throw on the click.
    connect(pick, &QPushButton::clicked, this, [onChoose = std::move(onChoose)] { onChoose(); });
    buttons->addWidget(pick);
    m_remove = createButton(QStringLiteral("Entfernen"), ButtonVariant::text);
    m_remove->setObjectName(QStringLiteral("company-logo-remove"));
    m_remove->setIcon(kitIcon(Icon(IconKind::deleteBin), colors::red));
    setButtonTextColor(m_remove, colors::red);
    connect(m_remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // Has to come last, since it sets up the frame, the box, the note and the remove button
    // created above.
    setDataUrl(QString());
}

void CompanyLogoPicker::setDataUrl(const QString &dataUrl)
{
    // Skips decoding the same logo again. The note is still empty only on the constructor's call,
    // where the new value equals the initial m_dataUrl and would otherwise be skipped, leaving the
    // widgets without their first state.
    if (dataUrl == m_dataUrl && !m_note->text().isEmpty())
        return;
    m_dataUrl = dataUrl;
    // A value that does not decode counts as no logo for the frame, the box and the note.
    const std::optional<QByteArray> bytes = decodeLogoDataUrl(dataUrl);
    m_frame->setBytes(bytes.value_or(QByteArray()));
    m_frame->setVisible(bytes.has_value());
    m_empty->setVisible(!bytes);
    // The size shown is that of the decoded picture, not of the base64 text, which is about a
    // third longer.
    m_note->setText(bytes ? QStringLiteral("Gespeichert: ") + fileSizeLabel(bytes->size()) +
                                QStringLiteral(" · PDF-Format 890 × 221 px.")
                          : QStringLiteral("Empfohlen: 890 × 221 px, PNG, JPG oder WebP, höchstens 8 MB."));
    // Goes by the stored text and not by the decoded bytes. A value such as "abc", which has no
    // comma, shows the empty box but can still be removed.
    m_remove->setVisible(!dataUrl.isEmpty());
}

bool CompanyLogoPicker::showsLogo() const
{
    // isHidden reports what setVisible last asked for, whereas isVisible would also be false while
    // the surrounding page is not on screen.
    return !m_frame->isHidden();
}

QString CompanyLogoPicker::noteText() const
{
    return m_note->text();
}

// --- Confirmation ---

CompanyLogoConfirmDialog::CompanyLogoConfirmDialog(LogoChoices choices, QWidget *parent)
    : QDialog(parent), m_choices(std::move(choices)),
      m_crop(logoNeedsCrop(m_choices.info.width, m_choices.info.height))
{
    // The crop choice above is worked out from m_choices because the parameter has already been
    // moved from; this needs m_choices to stay declared before m_crop. A 1000 × 1000 picture, with
    // ratio 1 against about 4.03, starts out cropped.
    setObjectName(QStringLiteral("company-logo-dialog"));
    setAccessibleName(QStringLiteral("Logo vorbereiten"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *title = new TextLabel(QStringLiteral("Logo vorbereiten"), this);
    title->setObjectName(QStringLiteral("company-logo-dialog-title"));
    title->setTextFont(17, 700);
    title->setTextColor(colors::ink);
    title->setContentsMargins(20, 20, 20, 0);
    outer->addWidget(title);

    auto *content = new QWidget;
    m_contentColumn = new QVBoxLayout(content);
    m_contentColumn->setContentsMargins(20, 14, 20, 8);
    m_contentColumn->setSpacing(10);
    m_preview = new CompanyLogoFrame({}, colors::tile, content);
    m_preview->setObjectName(QStringLiteral("company-logo-dialog-preview"));
    m_contentColumn->addWidget(m_preview);
    m_summary = new TextLabel(QString(), content);
    m_summary->setObjectName(QStringLiteral("company-logo-dialog-summary"));
    m_summary->setTextFont(14, 700);
    m_summary->setTextColor(colors::ink);
    m_summary->setWrapping(true);
    m_contentColumn->addWidget(m_summary);
    auto *original = new TextLabel(QStringLiteral("Original: ") + QString::number(m_choices.info.width) +
                                       QStringLiteral(" x ") + QString::number(m_choices.info.height) +
                                       QStringLiteral(" px"),
                                   content);
    original->setObjectName(QStringLiteral("company-logo-dialog-original"));
    original->setTextFont(13, 400);
    original->setTextColor(colors::muted);
    m_contentColumn->addWidget(original);
    m_switch = new CompanySwitchRow(
        QStringLiteral("Auf Rechnungsformat zuschneiden"),
        QStringLiteral(
            "Füllt den Logo-Rahmen sauber aus. Deaktivieren, wenn das ganze Logo sichtbar bleiben soll."),
        m_crop, [this](bool value) { setCropping(value); }, content);
    m_switch->setObjectName(QStringLiteral("company-logo-crop"));
    m_contentColumn->addWidget(m_switch);
    // Without an original there is no button to take it, so this note gives the reason in its
    // place.
    if (!m_choices.original) {
        auto *note = new TextLabel(
            QStringLiteral("Das Original ist größer als 1 MB und wird daher optimiert gespeichert."),
            content);
        note->setObjectName(QStringLiteral("company-logo-dialog-note"));
        note->setTextFont(13, 400);
        note->setTextColor(colors::muted);
        note->setWrapping(true);
        m_contentColumn->addWidget(note);
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width, so its texts wrap instead of running out sideways,
    // where no scroll bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    m_actions = new QHBoxLayout;
    m_actions->setContentsMargins(20, 8, 20, 18);
    m_actions->setSpacing(8);
    if (m_choices.original) {
        QPushButton *keep = createButton(QStringLiteral("Original übernehmen"), ButtonVariant::text);
        keep->setObjectName(QStringLiteral("company-logo-take-original"));
        connect(keep, &QPushButton::clicked, this, [this] {
            // m_chosen must be set before accept(), because the accepted signal makes
            // confirmLogoImport read it straight away. The take button below follows the same
            // order; cancelling leaves it empty.
            m_chosen = m_choices.original;
            accept();
        });
        m_actions->addWidget(keep);
    }
    m_actions->addStretch(1);
    QPushButton *cancel = createButton(QStringLiteral("Abbrechen"), ButtonVariant::outlined);
    cancel->setObjectName(QStringLiteral("company-logo-cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    m_actions->addWidget(cancel);
    m_take = createButton(QString(), ButtonVariant::filled);
    m_take->setObjectName(QStringLiteral("company-logo-take"));
    connect(m_take, &QPushButton::clicked, this, [this] {
        m_chosen = current();
        accept();
    });
    m_actions->addWidget(m_take);
    outer->addLayout(m_actions);
    // Fills in the preview, the summary and the caption of the take button, so it can only run
    // once they all exist.
    setCropping(m_crop);
}

// Runs for the first state and for every turn of the switch. m_crop is set first because current()
// picks the variant by it.
void CompanyLogoConfirmDialog::setCropping(bool crop)
{
    m_crop = crop;
    m_switch->setValue(crop);
    const PreparedLogo &shown = current();
    m_preview->setBytes(shown.bytes);
    m_summary->setText(shown.label + QStringLiteral(" für PDF-Logos: 890 x 221 px, ") +
                       fileSizeLabel(shown.bytes.size()));
    m_take->setText(crop ? QStringLiteral("Zuschneiden") : QStringLiteral("Übernehmen"));
}

int CompanyLogoConfirmDialog::heightForWidth(int width) const
{
    const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
    // Adds up the rows of the outer layout: title (its top margin of 20 plus 26 for the line),
    // content, and buttons. The outer layout has no margins or spacing; giving it any would need a
    // term here. The content is measured without the scroll bar's width, so text that wraps
    // earlier beside the bar still fits.
    return 20 + 26 + m_contentColumn->totalHeightForWidth(width - bar) + m_actions->totalSizeHint().height();
}

QSize CompanyLogoConfirmDialog::sizeHint() const
{
    return {520, heightForWidth(520)};
}

void CompanyLogoConfirmDialog::paintEvent(QPaintEvent *)
{
    paintDialogSurface(this);
}

QCoro::Task<std::optional<PreparedLogo>> confirmLogoImport(QWidget *context, LogoChoices choices)
{
    if (!context)
        co_return std::nullopt;
    auto *dialog = new CompanyLogoConfirmDialog(std::move(choices));
    ModalLayer *layer = ModalLayer::open(context, dialog, ModalLayer::Placement::Center);
    // A dismissal by the layer becomes a reject and so ends like the cancel button.
    QObject::connect(layer, &ModalLayer::dismissRequested, dialog, &QDialog::reject);
    // The choice is copied out while the accepted signal is being handled, and after the await
    // only this copy is read, so the result does not depend on the dialog still existing.
    auto chosen = std::make_shared<std::optional<PreparedLogo>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->chosen(); });
    const std::optional<int> code = co_await showDialog(dialog);
    // An empty code differs from Accepted as well, so a dialog that ends without a result counts
    // as cancelled.
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace torvana
