#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class CompanyNoticeBox;
class EmptyState;
class PageTopBar;

// The companies of the account as cards: which one is active, switching to another (every
// page follows the controller's switch), and the way to its editor and its team.
class CompaniesPage : public QWidget
{
    Q_OBJECT

public:
    explicit CompaniesPage(AppController &controller, QWidget *parent = nullptr);

    // Runs the core load as a refresh; a failure shows nothing here.
    QCoro::Task<void> reload();

private:
    void refresh();
    QWidget *companyCard(const QJsonObject &company, QWidget *parent);
    QCoro::Task<void> switchCompany(qint64 companyId);
    QCoro::Task<void> openEditor(std::optional<QJsonObject> company);

    AppController &m_controller;
    QString m_shownState;
    PageTopBar *m_topBar;
    QVBoxLayout *m_cards;
    EmptyState *m_empty;
    CompanyNoticeBox *m_limit;
    QPushButton *m_create;
};

} // namespace torvana
