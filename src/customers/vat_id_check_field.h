#pragma once

#include "customers/vat_id.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class TextLabel;
class VatIdResultBox;

// The VAT-number field of the customer form with its "Prüfen" button: the service
// checks the number in the EU register and the answer shows in a box under the field.
// A confirmed company fills the blank name and address fields and offers to take over
// the rest. It never blocks saving and never changes the number itself.
class VatIdCheckField : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString label;
        // The current texts of businessName, addressLine, postalCode, city and country.
        std::function<CustomerFormValues()> currentValues;
        // Writes a patch of those keys into the form.
        std::function<void(const QJsonObject &patch)> onApply;
        QString key;
    };

    VatIdCheckField(AppController &controller, Options options, QWidget *parent = nullptr);

    AppTextField *textField() const { return m_field; }
    QString text() const;
    // Sets the number as the program does; a result of another number goes.
    void setText(const QString &text);

    QPushButton *checkButton() const { return m_button; }
    TextLabel *noteLabel() const { return m_note; }
    // The box of the shown result, absent while there is none.
    VatIdResultBox *resultBox() const { return m_box; }
    const std::optional<VatIdCheckResult> &result() const { return m_result; }

    // Checks the current number when it can be checked.
    QCoro::Task<void> check();

private:
    QString currentKey() const;
    void handleValueChanged();
    void refresh();

    AppController &m_controller;
    Options m_options;
    AppTextField *m_field;
    QPushButton *m_button;
    ButtonBusyState *m_busy;
    TextLabel *m_note;
    QPointer<VatIdResultBox> m_box;
    std::optional<VatIdCheckResult> m_result;
    int m_requestCounter = 0;
};

// The coloured box of a check's result: an icon beside its lines, and for a confirmed
// number the take-over button while the form lacks some of the data.
class VatIdResultBox : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { success, error, warning };

    VatIdResultBox(const VatIdCheckResult &result, const QJsonObject &overwritePatch,
                   std::function<void(const QJsonObject &)> onApply, QWidget *parent = nullptr);

    Tone tone() const { return m_tone; }
    QStringList lines() const;
    // "Daten übernehmen", absent when there is nothing to take over.
    QPushButton *applyButton() const { return m_apply; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    QList<TextLabel *> m_lines;
    QPushButton *m_apply = nullptr;
};

} // namespace torvana
