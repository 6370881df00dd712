#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QVBoxLayout;

namespace torvana {

class TextLabel;
class ViewportTracker;

// The bottom bar of an editor or form: an optional summary (label over value), an optional
// secondary action and the primary action. On tablets and desktops they stand in a row of
// 180-wide buttons; on handsets the buttons share the width, or stack when the window is
// very narrow or the text large; with the on-screen keyboard open only the primary action
// stays.
class ResponsiveEditorActionBar : public QWidget
{
    Q_OBJECT

public:
    ResponsiveEditorActionBar(QWidget *primary, QWidget *secondary = nullptr,
                              const QString &label = QString(), const QString &value = QString(),
                              QWidget *parent = nullptr);

    void setSummary(const QString &label, const QString &value);
    bool hasSummary() const;
    bool isStacked() const;
    bool showsOnlyPrimary() const { return m_onlyPrimary; }

    QWidget *primary() const { return m_primary; }
    QWidget *secondary() const { return m_secondary; }
    QWidget *summaryBlock() const { return m_summary; }
    TextLabel *valueLabel() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();

    QPointer<QWidget> m_primary;
    QPointer<QWidget> m_secondary;
    QWidget *m_primaryBox = nullptr;
    QWidget *m_secondaryBox = nullptr;
    QWidget *m_summary;
    TextLabel *m_label;
    TextLabel *m_value;
    QVBoxLayout *m_outer;
    bool m_onlyPrimary = false;
    ViewportTracker *m_viewport;
};

} // namespace torvana
