#pragma once

#include "kit/card.h"
#include "kit/text_label.h"

#include <QString>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace torvana {

class IconView;
class PageTopBar;

// The small family of controls the service pages (transaction analysis, feedback) share.
// None of them keeps state or calls the service; each is built from its inputs alone.

enum class ServiceNoteTone { info, success, error };

// The page's top bar: a start-like title (text grows at most 1.3 times) over the optional
// subtitle, with the thin line underneath. The page adds its back control.
PageTopBar *serviceAppBar(const QString &title, const QString &subtitle = QString(),
                          QWidget *parent = nullptr);

// An ordinary card with 16 pixels around its content.
class ServiceCard : public Card
{
    Q_OBJECT

public:
    explicit ServiceCard(QWidget *child = nullptr, QWidget *parent = nullptr);

    // The column inside the margin; the child given at construction is its first item.
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

// A small semi-bold, muted label above a field.
class ServiceFieldLabel : public TextLabel
{
    Q_OBJECT

public:
    explicit ServiceFieldLabel(const QString &text, QWidget *parent = nullptr);

    // Announces the label as a heading, where a page wants that.
    void markAsHeading();
};

// One row: the step number on a 28 x 28 disc in the theme's light tint (the number keeps
// its size whatever the text scale), beside the bold title over the muted subtitle.
// Assistive technology reads one heading, "Schritt <n>: <title>".
class ServiceStepHeader : public QWidget
{
    Q_OBJECT

public:
    ServiceStepHeader(int number, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    int number() const { return m_number; }
    QWidget *disc() const { return m_disc; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *subtitleLabel() const { return m_subtitle; }

private:
    int m_number;
    QWidget *m_disc;
    TextLabel *m_title;
    TextLabel *m_subtitle;
};

// A tinted box with the tone's icon left of an optional bold title over the text, and an
// optional action below them. Success and error notes are live regions, so that a screen
// reader reads them when they come up; info notes are not.
class ServiceNote : public QWidget
{
    Q_OBJECT

public:
    // textKey, when given, becomes the object name of the text label.
    ServiceNote(const QString &text, ServiceNoteTone tone, const QString &title = QString(),
                QAbstractButton *action = nullptr, const QString &textKey = QString(),
                QWidget *parent = nullptr);

    ServiceNoteTone tone() const { return m_tone; }
    // Absent when the title is empty.
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *textLabel() const { return m_text; }
    QAbstractButton *action() const { return m_action; }
    bool isLiveRegion() const;

    struct Look
    {
        QColor icon;
        QColor background;
        QColor border;
    };
    // The colours of a tone; the info icon takes the primary colour of the context's theme.
    static Look look(ServiceNoteTone tone, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    ServiceNoteTone m_tone;
    IconView *m_icon;
    TextLabel *m_title = nullptr;
    TextLabel *m_text;
    QAbstractButton *m_action = nullptr;
};

} // namespace torvana
