#pragma once

#include "company/company_access.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class CompanyActionBar;
class CompanyNoticeBox;
class DataListError;
class DataListSkeleton;
class TextLabel;

// Who may work in one company and with which role. Owners add members by e-mail, change
// roles and remove accesses; members only see the list. Removing one's own access leaves
// the company: the page returns to the root and the core data is loaded anew.
class CompanyTeamPage : public QWidget
{
    Q_OBJECT

public:
    CompanyTeamPage(AppController &controller, qint64 companyId, QString companyName,
                    QWidget *parent = nullptr);

    QList<CompanyAccessEntry> entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    bool hasLoadError() const { return m_loadError; }
    bool isBusy() const { return m_busy; }
    std::optional<qint64> changingUserId() const { return m_changingUserId; }
    AppTextField *emailField() const { return m_email; }
    // Whether the signed-in user is shown the owner's actions.
    bool showsOwnerView() const;

    QCoro::Task<void> load();
    QCoro::Task<void> addMember();

private:
    // Sends the add-or-change request and merges the saved access into the list.
    QCoro::Task<CompanyAccessEntry> saveAccess(QString email, CompanyAccessRole role);
    QCoro::Task<void> changeRole(CompanyAccessEntry entry);
    QCoro::Task<void> removeAccess(CompanyAccessEntry entry);
    QCoro::Task<bool> confirmAccessChange(bool ownAccess, QString confirmLabel, QString details,
                                          QString message, QString title, bool destructive = false);
    QString companyLabel() const;
    CompanyTeamViewer viewer() const;
    void refresh();
    void rebuildRows();
    QWidget *accessRow(const CompanyAccessEntry &entry, const CompanyTeamViewer &viewer, QWidget *parent);
    QWidget *createRolesCard();
    QWidget *createAddMemberCard();

    AppController &m_controller;
    qint64 m_companyId;
    QString m_companyName;
    QList<CompanyAccessEntry> m_entries;
    bool m_loading = true;
    bool m_loadError = false;
    bool m_busy = false;
    std::optional<qint64> m_changingUserId;
    int m_loadSequence = 0;

    DataListSkeleton *m_skeleton;
    QWidget *m_errorHost;
    DataListError *m_error = nullptr;
    CompanyNoticeBox *m_memberNotice;
    QWidget *m_teamCard;
    TextLabel *m_countLine;
    QVBoxLayout *m_rows;
    QWidget *m_rolesCard;
    QWidget *m_addCard;
    AppTextField *m_email;
    QPushButton *m_addButton;
    ButtonBusyState *m_addBusy;
    CompanyActionBar *m_actionBar;
};

} // namespace torvana
