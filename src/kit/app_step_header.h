#pragma once

#include <QWidget>

namespace torvana {

class TextLabel;

// "Schritt 2 von 5 · Titel" over a thin progress bar filled to step / steps.
class AppStepHeader : public QWidget
{
    Q_OBJECT

public:
    AppStepHeader(int step, int steps, const QString &title, QWidget *parent = nullptr);

    TextLabel *textLabel() const { return m_text; }
    // The filled share of the bar, 0 to 1; 0 without steps.
    double progress() const;
    QWidget *progressBar() const { return m_bar; }

private:
    TextLabel *m_text;
    QWidget *m_bar;
};

} // namespace torvana
