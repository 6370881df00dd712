#pragma once

#include "core/keyed_request.h"

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppChoiceCard;
class AppController;
class AppTextField;
class LabeledChoiceField;
class AustrianDateField;
class SheetChoiceChip;
class TextLabel;
class ViewportTracker;

// The checks of the series form; nothing when the input is fine.
std::optional<QString> recurringNameError(const QString &text);
std::optional<QString> recurringCountError(const QString &text);
std::optional<QString> recurringEndDateError(const QString &endText, const QString &startText);

// What the series form holds, in the form the request takes it.
struct RecurringSeriesForm
{
    QString name;
    QString interval;
    int intervalCount = 1;
    QString startIso;
    QString endIso; // empty: no end
    QString mode;
};

// The body of the create (no series) or update request: the form, whether the series runs,
// the series' version as received, the company and a fresh-draft copy of the template.
QJsonObject recurringSeriesRequest(const RecurringSeriesForm &form, bool active,
                                   const std::optional<QJsonObject> &existing,
                                   const QJsonObject &invoiceTemplate,
                                   std::optional<qint64> selectedCompanyId);

// Sets up a new recurring series from an invoice template, or edits the schedule of an
// existing one: name, rhythm, start and end, and what happens on each due date, with a
// preview of the coming dates. Closes with the series the service answered.
class RecurringInvoiceDialog : public QDialog
{
    Q_OBJECT

public:
    // A new series' create is kept under `createName` (`keptSeriesCreationName`: the invoice it
    // copies); an existing series needs none.
    RecurringInvoiceDialog(AppController &controller, std::optional<QJsonObject> existing,
                           QJsonObject invoiceTemplate, std::optional<KeptName> createName = std::nullopt,
                           QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString rhythm() const { return m_rhythm; }
    QString interval() const;
    int intervalCount() const;
    QString mode() const { return m_mode; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    // The coming dates the preview shows ("yyyy-MM-dd").
    QStringList scheduleDates() const;
    // The hints under the preview's dates, in order.
    QStringList previewHints() const;
    bool isFullScreen() const { return m_fullScreen; }

    // The saved series once the dialog closed after saving; nothing otherwise.
    std::shared_ptr<std::optional<QJsonObject>> outcomeHolder() const { return m_outcome; }

    void save();
    // The close button, "Abbrechen", Escape: leave without saving, never while saving.
    void reject() override;

    static constexpr int maxWidth = 640;
    static constexpr int maxHeight = 820;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> runSave();
    QCoro::Task<bool> confirmSending();
    RecurringSeriesForm form() const;
    std::optional<QString> modeError() const;
    QString templateEmail() const;
    QString sendSubtitle() const;
    bool active() const;
    bool validateFields();
    void finish(std::optional<QJsonObject> series);

    QWidget *buildForm();
    void rebuildFrame();
    void refresh();
    void refreshPreview();
    void refreshErrorNotice();
    void chooseRhythm(const QString &id);
    void chooseMode(const QString &mode);
    void fieldEdited();

    AppController &m_controller;
    std::optional<QJsonObject> m_existing;
    QJsonObject m_template;

    AppTextField *m_name = nullptr;
    AppTextField *m_count = nullptr;
    LabeledChoiceField *m_unit = nullptr;
    AustrianDateField *m_start = nullptr;
    AustrianDateField *m_end = nullptr;
    QList<SheetChoiceChip *> m_chips;
    QWidget *m_customPanel = nullptr;
    AppChoiceCard *m_draftCard = nullptr;
    AppChoiceCard *m_sendCard = nullptr;
    TextLabel *m_modeError = nullptr;
    QVBoxLayout *m_previewHost = nullptr;
    QVBoxLayout *m_noticeHost = nullptr;
    QWidget *m_form = nullptr;

    QString m_rhythm;
    QString m_customInterval;
    QString m_mode;
    bool m_showErrors = false;
    bool m_saving = false;
    bool m_closed = false;
    bool m_asking = false;
    std::optional<QString> m_error;
    // One key per dialog: a create repeated after its answer was lost reaches the service
    // under the same key and with the body of its first attempt.
    // The series' create request, kept for the invoice it is made from: a create whose
    // answer was lost is repeated with its first body, here or in the next dialog.
    KeyedRequestPtr m_createRequest;
    // The last attempt's answer was lost.
    bool m_outcomeUnknown = false;
    QString m_outcomeNote;
    // The series this dialog created, once the service confirmed it.
    std::optional<QJsonObject> m_created;
    std::shared_ptr<std::optional<QJsonObject>> m_outcome = std::make_shared<std::optional<QJsonObject>>();

    bool m_fullScreen = false;
    ViewportTracker *m_viewport = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
};

// Shows the dialog over the context's window; completes with the saved series, or nothing
// when the user left without saving.
QCoro::Task<std::optional<QJsonObject>>
openRecurringInvoiceDialog(QWidget *context, AppController &controller, std::optional<QJsonObject> existing,
                           QJsonObject invoiceTemplate, std::optional<KeptName> createName);

} // namespace torvana
