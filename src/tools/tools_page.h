/*
 * Holds the widgets and state of a page with five calculators, whose arithmetic and result texts
 * come from tools_rules. Each tool pairs a method that builds its controls with one that refreshes
 * its result. The tools are looked up by a string key, and m_activeTool names the one in use. Only
 * the VAT-number check is a coroutine, so its busy flag and its last result are kept as page state
 * of their own.
 */
#pragma once

#include "tools/tools_rules.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class QVariantAnimation;

namespace torvana {

class AppComboBox;
class AppController;
class AppMenuGroup;
class AppSegmented;
class AppTextField;
class ButtonBusyState;
class DecimalTextField;
class ListFilterChipBar;
class SheetChoiceChip;
class TextLabel;
class ToolResultCard;
class ToolSwitchRow;

// The calculators page "Rechner": five small tools for the self-employed, switched by a
// chip bar; every tool keeps its inputs while the page is open.
class ToolsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ToolsPage(AppController &controller, QWidget *parent = nullptr);
    // Declared here and defined out of line, since the header only forward-declares the widget
    // classes it points to.
    ~ToolsPage() override;

    QString activeTool() const { return m_activeTool; }
    void selectTool(const QString &key);

    QScrollArea *scrollArea() const { return m_scroll; }
    // The result card of the active tool, absent while it shows none.
    ToolResultCard *activeResultCard() const;
    bool isUidCheckBusy() const { return m_uidBusy; }
    const std::optional<UidCheckResult> &uidResult() const { return m_uidResult; }

private:
    QWidget *buildToolControls(const QString &key);
    QWidget *buildSvTool();
    QWidget *buildSmallBusinessTool();
    QWidget *buildUidTool();
    QWidget *buildVatTool();
    QWidget *buildInvoiceCheckTool();
    void rebuildMoreTools();
    void scrollToTop();

    void refreshSv();
    void refreshSmallBusiness();
    void refreshVat();
    void refreshInvoiceCheck();
    void refreshUid();
    // A coroutine can be suspended while the page is closed, so nothing of the page may be touched
    // after an await unless it is known to be alive.
    QCoro::Task<void> checkUid();

    // Held by reference: the controller has to outlive the page.
    AppController &m_controller;
    QString m_activeTool = QStringLiteral("sv");
    QScrollArea *m_scroll = nullptr;
    ListFilterChipBar *m_switcher = nullptr;
    QVBoxLayout *m_toolSlot = nullptr;
    QHash<QString, QWidget *> m_tools;
    QVBoxLayout *m_moreSlot = nullptr;
    AppMenuGroup *m_moreTools = nullptr;
    // The QPointer turns null by itself once the animation is deleted, so a finished animation
    // leaves no dangling pointer.
    QPointer<QVariantAnimation> m_scrollAnimation;

    // Social insurance and income tax.
    DecimalTextField *m_profit = nullptr;
    bool m_withAllowance = true;
    ToolSwitchRow *m_allowanceRow = nullptr;
    ToolResultCard *m_svResult = nullptr;

    // Small-business limit.
    DecimalTextField *m_revenue = nullptr;
    QSlider *m_revenueSlider = nullptr;
    TextLabel *m_revenueSliderLabel = nullptr;
    bool m_movingSlider = false;
    ToolResultCard *m_smallResult = nullptr;

    // Net and gross.
    bool m_netToGross = true;
    AppSegmented *m_direction = nullptr;
    DecimalTextField *m_net = nullptr;
    DecimalTextField *m_gross = nullptr;
    DecimalTextField *m_rate = nullptr;
    QList<SheetChoiceChip *> m_rateChips;
    ToolResultCard *m_vatResult = nullptr;

    // Invoice check.
    QList<InvoiceCheckItem> m_checkItems = defaultInvoiceCheckItems();
    QList<ToolSwitchRow *> m_checkRows;
    ToolResultCard *m_checkResult = nullptr;

    // VAT-number check.
    QString m_uidCountry = QStringLiteral("AT");
    AppComboBox *m_uidCountryBox = nullptr;
    AppTextField *m_uidNumber = nullptr;
    QPushButton *m_uidButton = nullptr;
    ButtonBusyState *m_uidButtonBusy = nullptr;
    bool m_uidBusy = false;
    // Empty means there is no result to show, which differs from a result with valid == false.
    std::optional<UidCheckResult> m_uidResult;
    ToolResultCard *m_uidResultCard = nullptr;
};

} // namespace torvana
