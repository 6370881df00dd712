#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace torvana {

class LiveAnnouncer;
class TextLabel;

// What the picker closed with: a customer, or the wish to create one.
struct CustomerPickerResult
{
    std::optional<QJsonObject> customer;
    bool createNew = false;
};

// The service search behind the picker: query in, customers out.
using CustomerPickerSearch = std::function<QCoro::Task<QList<QJsonObject>>(QString query)>;

// The picker's view: a search over the given customers that also asks the service after
// a pause in typing, the matching customers, and optionally "Neuen Kunden anlegen".
// `compact` is the bottom-sheet form with its own title row and close button.
class CustomerPickerPanel : public QWidget
{
    Q_OBJECT

public:
    CustomerPickerPanel(QList<QJsonObject> customers, CustomerPickerSearch search, qint64 selectedCustomerId,
                        bool allowCreate, bool compact, std::function<void(CustomerPickerResult)> onClose,
                        QWidget *parent = nullptr);
    ~CustomerPickerPanel() override;

    QLineEdit *searchField() const { return m_search; }
    const QList<QJsonObject> &listed() const { return m_listed; }
    bool isSearching() const { return m_searching; }
    TextLabel *statusLabel() const { return m_status; }
    QWidget *footer() const { return m_footer; }
    // A sheet sizes the panel by this: never below its minimum height.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onSearchChanged(const QString &text);
    QCoro::Task<void> searchRemote(QString query);
    void rebuild();
    void refreshFooter();
    void choose(CustomerPickerResult result);

    QList<QJsonObject> m_customers;
    CustomerPickerSearch m_searchOperation;
    qint64 m_selectedId;
    bool m_allowCreate;
    bool m_compact;
    std::function<void(CustomerPickerResult)> m_onClose;
    bool m_closed = false;

    QTimer *m_debounce;
    int m_generation = 0;
    QString m_remoteQuery;
    std::optional<QList<QJsonObject>> m_remoteResults;
    bool m_searching = false;
    bool m_focusedOnce = false;
    QList<QJsonObject> m_listed;
    QString m_lastStatus;

    QLineEdit *m_search;
    QProgressBar *m_progress;
    TextLabel *m_status;
    LiveAnnouncer *m_announcer;
    QScrollArea *m_scroll;
    QWidget *m_rows;
    QVBoxLayout *m_rowsColumn;
    QWidget *m_footer = nullptr;
};

} // namespace torvana
