#pragma once

#include "invoices/invoice_template_rules.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace torvana {

class AppController;
class PageScrollArea;
class PageTopBar;
class ViewportTracker;

// The company's invoice layout: the built-in layouts and up to three templates of the
// company's own, which one new invoice PDFs use, and the way into the template editor.
// Inside the home shell it shows its content only; pushed on its own it adds a top bar.
class InvoiceDesignerPage : public QWidget
{
    Q_OBJECT

public:
    enum class Tab { use, create };

    explicit InvoiceDesignerPage(AppController &controller, QWidget *parent = nullptr);
    ~InvoiceDesignerPage() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    Tab tab() const { return m_tab; }
    const QList<QJsonObject> &templates() const { return m_templates; }
    QString messageTitle() const { return m_messageTitle; }
    QString messageDetail() const { return m_messageDetail; }
    bool messageIsError() const { return m_messageIsError; }
    bool canCreateTemplate() const;
    bool hasTopBar() const;

    // Loads the template list; never fails (a failure becomes the page's message).
    QCoro::Task<void> load();
    // Reloads the core data quietly, then the list. A failed core reload shows a snack;
    // the list is loaded in any case.
    QCoro::Task<void> refresh();

signals:
    // After every load, once its answer is on the page.
    void loadFinished();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The selected company as the page reads it, with an activation the service has
    // confirmed but a core reload has not brought yet.
    std::optional<QJsonObject> company() const;
    std::optional<qint64> companyId() const;
    void showMessage(const QString &title, const QString &detail, bool error = false);
    void clearMessage();
    void setTab(Tab tab);

    QCoro::Task<void> openEditor(std::optional<QJsonObject> customTemplate = std::nullopt,
                                 std::optional<QString> initialName = std::nullopt,
                                 std::optional<QString> initialDescription = std::nullopt,
                                 std::optional<QString> initialJrxml = std::nullopt);
    QCoro::Task<bool> confirmActivation(QString title, QString kind);
    QCoro::Task<void> selectBuiltIn(DesignerBuiltInTemplate builtIn);
    QCoro::Task<void> selectCustom(QJsonObject customTemplate);
    QCoro::Task<void> deleteTemplate(QJsonObject customTemplate);
    QCoro::Task<void> loadBuiltInSource(DesignerBuiltInTemplate builtIn);

    void rebuild();
    void updateTopBar();
    QWidget *buildBody();
    QWidget *buildUseTab();
    QWidget *buildCreateTab();
    QWidget *buildCustomTemplateCards();

    AppController &m_controller;

    QList<QJsonObject> m_templates;
    bool m_loading = true;
    bool m_busy = false;
    Tab m_tab = Tab::use;
    QString m_loadingBuiltInTemplate;
    QString m_messageTitle;
    QString m_messageDetail;
    bool m_messageIsError = false;
    // Counts loads; only the newest one's answer is applied.
    int m_loadSequence = 0;
    // What the service confirmed about the company's layout since the last core load:
    // "customInvoiceTemplateId" and friends, laid over the company map.
    QJsonObject m_confirmedSelection;
    std::optional<qint64> m_shownCompanyId;
    std::optional<QJsonObject> m_shownCompany;

    QVBoxLayout *m_column;
    QPointer<PageTopBar> m_topBar;
    QPointer<PageScrollArea> m_scroll;
    QPointer<QWidget> m_frame;
    ViewportTracker *m_viewport;
};

} // namespace torvana
