/*
 * Builds a row with the name and optional subtitle on the left and up to two square buttons on the
 * right. The constructor decides everything once: an empty subtitle, phone or email leaves that
 * part out and its member pointer null. The phone button opens a link itself, while the mail
 * button hands over to the callback given by the creator. Both share one button class that paints
 * itself from the theme's primary tones.
 */
#include "documents/document_recipient_header.h"

#include "documents/document_context_icons.h"
#include "kit/icons.h"
#include "kit/navigation.h"
#include "kit/plain_tooltip.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QUrl>

namespace torvana {

namespace {

constexpr int kButtonSide = 48;
constexpr double kButtonRadius = 12;

// A square contact button in the light tint of the primary colour.
class ContactButton : public QAbstractButton
{
public:
    ContactButton(Icon icon, const QString &tooltip, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_icon(icon)
    {
        setToolTip(plainToolTip(tooltip));
        // The button shows an icon and no text, so assistive technology needs the name from here.
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kButtonSide, kButtonSide);
        // Makes Qt repaint when the pointer enters or leaves; the hover tint in paintEvent depends
        // on it.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PrimaryTones tones = themePrimaryTones(this);
        QColor fill = tones.light;
        // Pressed is tested before hover because the pointer is normally over the button during a
        // press.
        if (isDown())
            fill = blend(tones.light, tones.primary, 0.2);
        else if (underMouse())
            fill = blend(tones.light, tones.primary, 0.1);
        // The ring only for keyboard users: a click must not leave the button outlined.
        const bool ring = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
        painter.setPen(ring ? QPen(tones.primary, 1.5) : Qt::NoPen);
        painter.setBrush(fill);
        // The inset is half the 1.5 pen width, so the ring stays inside the widget instead of
        // being cut off at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kButtonRadius,
                                kButtonRadius);
        // Centres the icon: (48 - 24) / 2 = 12. Change these numbers together with kButtonSide.
        paintIcon(painter, m_icon, QRectF(12, 12, 24, 24), tones.dark);
    }

private:
    Icon m_icon;
};

} // namespace

DocumentRecipientHeader::DocumentRecipientHeader(const QString &name, const QString &subtitle,
                                                 const QString &phone, const QString &email,
                                                 std::function<void()> onWriteEmail, QWidget *parent)
    : QWidget(parent), m_name(new TextLabel(name))
{
    m_name->setTextFont(16, 700);
    m_name->setTextColor(colors::ink);
    m_name->setWrapping(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_name);
    if (!subtitle.isEmpty()) {
        m_subtitle = new TextLabel(subtitle);
        m_subtitle->setTextFont(13.5, 400);
        m_subtitle->setTextColor(colors::muted);
        m_subtitle->setWrapping(true);
        texts->addWidget(m_subtitle);
    }
    // Stretch 1 gives the texts all spare width, so long names wrap while the buttons keep their
    // size.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);

    if (!phone.isEmpty()) {
        auto *call = new ContactButton(DocumentContextIcon::phone, QStringLiteral("Anrufen: ") + phone);
        call->setObjectName(QStringLiteral("document-recipient-call"));
        // Captures the number by value, since the constructor's reference may be gone by the time
        // of a click.
        connect(call, &QAbstractButton::clicked, this, [this, phone] {
            // The number is the link's path: nothing in it can become another part.
            QUrl url;
            url.setScheme(QStringLiteral("tel"));
            url.setPath(phone);
            launchExternalUrl(this, url);
        });
        row->addWidget(call, 0, Qt::AlignVCenter);
        m_call = call;
    }
    if (!email.isEmpty()) {
        auto *mail = new ContactButton(IconKind::mail,
                                       QStringLiteral("E-Mail an ") + email + QStringLiteral(" schreiben"));
        mail->setObjectName(QStringLiteral("document-recipient-mail"));
        // An empty std::function throws when called, hence the check; without a callback the click
        // does nothing.
        connect(mail, &QAbstractButton::clicked, this, [onWriteEmail] {
            if (onWriteEmail)
                onWriteEmail();
        });
        row->addWidget(mail, 0, Qt::AlignVCenter);
        m_mail = mail;
    }
}

} // namespace torvana
