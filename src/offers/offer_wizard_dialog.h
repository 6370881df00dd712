/*
 * Keeps the whole state of an offer form in one QDialog: the current step, the loaded catalogue,
 * the chosen works, the typed answers and the proposed draft. Two coroutines fetch data, the
 * catalogue and the draft, while the other methods run synchronously on the same members. The
 * widgets of a build are held through guarded pointers beside that state, so the data does not
 * depend on a widget staying alive. The public accessors only read, and the result leaves through
 * a shared holder.
 */
#pragma once

#include "offers/offer_wizard.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class TextLabel;

// The five-step offer wizard: trade, works, details, frame and the review of the lines the
// service proposes. Closes with the result the user took over, or with nothing.
class OfferWizardDialog : public QDialog
{
    Q_OBJECT

public:
    OfferWizardDialog(AppController &controller, QString currency, int existingNotesLength,
                      QWidget *parent = nullptr);
    ~OfferWizardDialog() override;

    static constexpr int maxWidth = 860;

    int step() const { return m_step; }
    QString stepError() const { return m_stepError; }
    std::optional<OfferWizardTrade> trade() const { return m_trade; }
    // Returned by value, so a caller's copy does not follow later changes in the dialog.
    QStringList selectedWorkIds() const { return m_selectedWorks; }
    OfferWizardAnswers answers() const { return m_answers; }
    QMap<QString, QString> fieldErrors() const { return m_fieldErrors; }
    bool isDrafting() const { return m_drafting; }
    std::optional<OfferWizardDraft> draft() const { return m_draft; }
    bool notesTooLong() const;
    bool headerScrolls() const { return m_headerScrolls; }
    bool isCompact() const { return m_compact; }
    bool actionsStacked() const { return m_actionsStacked; }

    // The holder is shared, so a caller that keeps a copy can still read the outcome after the
    // dialog has been destroyed.
    std::shared_ptr<std::optional<OfferWizardResult>> outcomeHolder() const { return m_outcome; }

    // QDialog also calls this for Escape and when a visible dialog is closed through its window,
    // so the override covers those ways out as well.
    void reject() override;

    // As high as the current step's content with header and action bar.
    bool hasHeightForWidth() const override { return true; }
    // Qt asks for this height because hasHeightForWidth() returns true; the two overrides belong
    // together.
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> loadCatalog();
    // Members can change while a coroutine is suspended, so values read before a co_await may be
    // outdated after it.
    QCoro::Task<void> requestDraft();
    void selectTrade(const OfferWizardTrade &trade);
    void toggleWork(const QString &workId);
    void goNext();
    void goBack();
    bool validateStep();
    void clearError(const QString &key);
    void apply();
    void finish(std::optional<OfferWizardResult> result);

    // The inputs of step 3, made on first use (a question's with its initial text).
    static QString laborKey(const QString &workId);
    static QString questionKey(const QString &workId, const QString &fieldId);
    AppTextField *laborInput(const QString &workId);
    AppTextField *questionInput(const OfferWizardWork &work, const OfferWizardField &field,
                                const QString &initial);
    QStringList priceTexts() const;
    bool anyPriceInvalid() const;

    void rebuild(bool toTop = false);
    QWidget *buildHeader();
    QWidget *buildActions();
    QWidget *buildStepBody();
    QWidget *tradeStep();
    QWidget *worksStep();
    QWidget *detailsStep();
    QWidget *fieldInput(const OfferWizardWork &work, const OfferWizardField &field);
    QWidget *frameStep();
    QWidget *reviewStep();
    QWidget *reviewLine(int index, const OfferWizardDraftLine &line);
    void refreshReview();
    QWidget *errorView(const QString &message, const QString &retry, std::function<void()> onRetry);
    double textScale() const;

    // Held by reference and not owned: the controller has to outlive the dialog.
    AppController &m_controller;
    QString m_currency;
    int m_existingNotesLength;
    std::shared_ptr<std::optional<OfferWizardResult>> m_outcome;
    bool m_closed = false;

    int m_step = 0;
    // An empty optional means no catalogue is held, which differs from a catalogue that lists no
    // trades.
    std::optional<QList<OfferWizardTrade>> m_catalog;
    // True from construction, so a new dialog counts as loading and not as failed.
    bool m_loading = true;
    bool m_loadFailed = false;
    // A copy of the trade, not a pointer into m_catalog, so replacing the catalogue leaves the
    // choice intact.
    std::optional<OfferWizardTrade> m_trade;
    // A list keeps the order of the ids but does not prevent duplicates.
    QStringList m_selectedWorks;
    OfferWizardAnswers m_answers;
    // A key can outlast its field: the QPointer turns null when the widget is destroyed, so check
    // the pointer and not just the key.
    QMap<QString, QPointer<AppTextField>> m_inputs;
    QMap<QString, QString> m_fieldErrors;
    QString m_stepError;
    QString m_pricingMode = kOfferWizardUnitPrices;
    // A set ignores an id added twice and has no dependable order when iterated.
    QSet<QString> m_checklistIds;
    std::optional<QString> m_billing;
    QPointer<AppTextField> m_hourlyRate;
    QPointer<AppTextField> m_executionPeriod;
    QPointer<AppTextField> m_deposit;

    std::optional<OfferWizardDraft> m_draft;
    bool m_drafting = false;
    std::optional<QString> m_draftError;
    int m_requestCounter = 0;
    // A destroyed field leaves a null entry in place, so the indexes of the others do not shift.
    QList<QPointer<AppTextField>> m_priceInputs;
    bool m_notesShown = false;

    // The frame of the current build and the parts the review updates in place.
    QVBoxLayout *m_outer;
    QPointer<QWidget> m_frame;
    QPointer<QScrollArea> m_scroll;
    QPointer<QPushButton> m_applyButton;
    QPointer<TextLabel> m_netTotal;
    QList<QPointer<TextLabel>> m_lineTotals;
    QPointer<QWidget> m_priceWarning;
    QPointer<QWidget> m_emptyPriceNote;
    bool m_compact = false;
    bool m_headerScrolls = false;
    bool m_actionsStacked = false;
    bool m_reviewRows = true;
};

// Shows the wizard over the context's window; completes with the result taken over, or nothing.
QCoro::Task<std::optional<OfferWizardResult>>
showOfferWizardDialog(QWidget *context, AppController &controller, QString currency, int existingNotesLength);

} // namespace torvana
