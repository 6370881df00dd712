#pragma once

#include "documents/invoice_unit_options.h"
#include "kit/suggestion_fields.h"

#include <functional>

namespace torvana {

struct InvoiceUnitFieldOptions
{
    QString unitType;
    QString customUnitName;
    // The company's own unit names.
    QStringList customUnitNames;
    std::function<void(const InvoiceUnitSelection &)> onSelected;
    QString label = QStringLiteral("Einheit");
    bool enabled = true;
};

// The unit control of a line: a text field that offers the standard units, the
// company's units and the typed text. It reports a pick and never changes the line;
// the caller stores the selection and hands the new values back with setValues.
class InvoiceUnitField : public SuggestionField
{
    Q_OBJECT

public:
    explicit InvoiceUnitField(InvoiceUnitFieldOptions options, QWidget *parent = nullptr);

    // The caller's new line values. While the field has the focus its text stays as
    // typed; otherwise the label follows on the next turn of the event loop.
    void setValues(const QString &unitType, const QString &customUnitName,
                   const QStringList &customUnitNames);

    QString selectedLabel() const;
    QString selectedValue() const;
    // The entries on offer now, empty while the pop-up is closed.
    QList<InvoiceUnitOption> shownOptions() const;

protected:
    void refresh() override;
    void choose(int index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<InvoiceUnitOption> options() const;
    void showSelectedLabel();

    InvoiceUnitFieldOptions m_options;
    QList<InvoiceUnitOption> m_current;
};

} // namespace torvana
