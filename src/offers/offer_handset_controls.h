#pragma once

#include "kit/icons.h"

#include <QList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QPushButton;

namespace torvana {

class DocumentTitleAmount;
class TextLabel;

// The small controls the handset layouts of the offer screens share. Each shows what it is
// given and keeps nothing; texts and callbacks come from the caller.

// The bar at the bottom of a page: a primary button, optionally a secondary one beside it
// (at most half the width) or, when the width divided by the text scale is below 330, under
// it. With a maximum width the buttons are centred and no wider than that.
class OfferActionBar : public QWidget
{
    Q_OBJECT

public:
    OfferActionBar(QWidget *primary, QWidget *secondary = nullptr, std::optional<int> maxWidth = std::nullopt,
                   QWidget *parent = nullptr);

    QWidget *primary() const { return m_primary; }
    QWidget *secondary() const { return m_secondary; }
    // Whether the two buttons stand one above the other at the given content width.
    bool stacksAt(int width) const;
    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    QWidget *m_primary;
    QWidget *m_secondary;
    QWidget *m_inner;
    QBoxLayout *m_row;
    bool m_stacked = false;
};

// A tinted note: icon, optional bold title, message and an optional text button.
class OfferInlineNote : public QWidget
{
    Q_OBJECT

public:
    OfferInlineNote(const QString &title, const QString &message, Icon icon, QPushButton *action = nullptr,
                    QWidget *parent = nullptr);

    TextLabel *titleLabel() const { return m_title; }
    TextLabel *messageLabel() const { return m_message; }
    QPushButton *action() const { return m_action; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextLabel *m_title = nullptr;
    TextLabel *m_message;
    QPushButton *m_action;
};

// A clock and a deadline text in amber.
class OfferDeadlineNote : public QWidget
{
    Q_OBJECT

public:
    explicit OfferDeadlineNote(const QString &text, QWidget *parent = nullptr);
    TextLabel *textLabel() const { return m_text; }

private:
    TextLabel *m_text;
};

// One line of an offer under a thin rule: its position, title and amount (the amount under
// the title in a narrow column), subtitle, summary and the line's buttons.
class OfferLineRow : public QWidget
{
    Q_OBJECT

public:
    OfferLineRow(int position, const QString &title, const QString &amount, const QString &summary,
                 const QString &subtitle, const QList<QWidget *> &actions, QWidget *parent = nullptr);

    DocumentTitleAmount *titleAmount() const { return m_titleAmount; }
    TextLabel *subtitleLabel() const { return m_subtitle; }
    TextLabel *summaryLabel() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentTitleAmount *m_titleAmount;
    TextLabel *m_subtitle = nullptr;
    TextLabel *m_summary;
};

// A label and a larger value at the two ends of one line; the value wraps below when both
// do not fit.
class OfferTotalLine : public QWidget
{
    Q_OBJECT

public:
    OfferTotalLine(const QString &label, const QString &value, QWidget *parent = nullptr);

    TextLabel *labelWidget() const { return m_label; }
    TextLabel *valueWidget() const { return m_value; }
    bool isWrapped() const { return m_wrapped; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    TextLabel *m_label;
    TextLabel *m_value;
    QBoxLayout *m_row;
    bool m_wrapped = false;
};

} // namespace torvana
