#pragma once

#include <QWidget>

namespace torvana {

class IconView;
class TextLabel;

// One rule of a new password ("Mindestens 8 Zeichen") with a mark whether it is met.
class AuthRuleHint : public QWidget
{
    Q_OBJECT

public:
    AuthRuleHint(const QString &label, bool met, QWidget *parent = nullptr);

    void setMet(bool met);
    bool isMet() const { return m_met; }
    TextLabel *label() const { return m_label; }

private:
    void apply();

    bool m_met;
    IconView *m_icon;
    TextLabel *m_label;
};

} // namespace torvana
