/*
 * Builds a card from an options struct: a header with title and pill, an optional description,
 * then the controls. The header uses one function both to measure and to place its parts, so the
 * height it reports fits the layout it applies. Controls from the options and those added later
 * take the same path through addChild.
 */
#include "auth/account_section_card.h"

#include "kit/accessible_button.h"
#include "kit/status_pill.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace torvana {

namespace {

// The first gap parts title and pill on one line, the second parts the two lines once the pill has
// moved down.
constexpr int kPillGap = 12;
constexpr int kRunGap = 4;

// The title with the pill beside it; the pill moves under the title when both do not
// fit on one line. Each line is centred on its tallest part.
class SectionHeader : public QWidget
{
public:
    // The title and pill are placed by hand in this widget's coordinates, so both must become its
    // children. The pill may be null.
    SectionHeader(TextLabel *title, StatusPill *pill, QWidget *parent)
        : QWidget(parent), m_title(title), m_pill(pill)
    {
        m_title->setParent(this);
        if (m_pill)
            m_pill->setParent(this);
        // The fixed vertical policy keeps spare height in the card from stretching the header.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override
    {
        // At exactly this width arrange still keeps both parts on one line, since its test allows
        // equality.
        const int width = m_title->sizeHint().width() + (m_pill ? kPillGap + m_pill->sizeHint().width() : 0);
        return {width, heightForWidth(width)};
    }
    // A minimum width of 0 lets a narrow card squeeze the header until the pill moves down.
    QSize minimumSizeHint() const override { return {0, heightForWidth(sizeHint().width())}; }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Returns the height needed for a width and moves the parts only when apply is set. With a
    // title of 100 and a pill of 60, a width of 172 (100 + 12 + 60) keeps one line; 171 puts the
    // pill below.
    int arrange(int width, bool apply) const
    {
        const int titleNatural = m_title->sizeHint().width();
        const int titleWidth = std::min(titleNatural, width);
        const int titleHeight = m_title->heightForWidth(titleWidth);
        if (!m_pill) {
            if (apply)
                m_title->setGeometry(0, 0, width, m_title->heightForWidth(width));
            return titleHeight;
        }
        const QSize pill = m_pill->sizeHint();
        if (titleNatural + kPillGap + pill.width() <= width) {
            const int line = std::max(titleHeight, pill.height());
            if (apply) {
                // With a title 20 high and a pill 26 high the line is 26: the title starts at y 3
                // and the pill at 0.
                m_title->setGeometry(0, (line - titleHeight) / 2, titleWidth, titleHeight);
                m_pill->setGeometry(titleWidth + kPillGap, (line - pill.height()) / 2, pill.width(),
                                    pill.height());
            }
            return line;
        }
        if (apply) {
            m_title->setGeometry(0, 0, width, m_title->heightForWidth(width));
            m_pill->setGeometry(0, titleHeight + kRunGap, std::min(pill.width(), width), pill.height());
        }
        return titleHeight + kRunGap + pill.height();
    }

    TextLabel *m_title;
    StatusPill *m_pill;
};

} // namespace

// The title is created without a parent because the header adopts it, along with the pill.
AccountSectionCard::AccountSectionCard(AccountSectionCardOptions options, QWidget *parent)
    : Card(parent), m_title(new TextLabel(options.title)), m_pill(options.statusPill), m_gap(options.gap)
{
    setObjectName(QStringLiteral("account-section-card"));
    if (options.borderColor.isValid())
        setBorder(options.borderColor);

    m_title->setObjectName(QStringLiteral("account-section-title"));
    m_title->setTextFont(17, 700);
    m_title->setTextColor(options.titleColor.isValid() ? options.titleColor : colors::ink);
    m_title->setLineHeight(1.2);
    setHeadingRole(m_title);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    m_column->addWidget(new SectionHeader(m_title, m_pill, this));
    if (!options.description.isEmpty()) {
        m_description = new TextLabel(options.description, this);
        m_description->setObjectName(QStringLiteral("account-section-description"));
        m_description->setTextFont(14, 400);
        m_description->setTextColor(colors::muted);
        m_description->setLineHeight(1.35);
        m_column->addSpacing(6);
        m_column->addWidget(m_description);
    }
    for (QWidget *child : options.children)
        addChild(child);
}

// Needs m_column to exist, so the constructor calls it last. A null child adds no gap either, and
// since the gap goes above the child, none trails after the last one.
void AccountSectionCard::addChild(QWidget *child)
{
    if (!child)
        return;
    m_column->addSpacing(m_gap);
    m_column->addWidget(child);
    m_children.append(child);
}

} // namespace torvana
