#pragma once

class QWidget;

namespace torvana {

// The tax rate of a small business's line: a disabled "USt. %" field that shows 0 with
// the word "Kleinunternehmer" under it, keyed "small-business-tax-rate".
QWidget *createSmallBusinessTaxField(QWidget *parent = nullptr);

} // namespace torvana
