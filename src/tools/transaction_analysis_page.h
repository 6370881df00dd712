#pragma once

#include "tools/bank_export_rules.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppSegmented;
class AppTextField;
class ButtonBusyState;
class Card;
class FlowLayout;
class LiveAnnouncer;
class ResponsiveEditorActionBar;
class ServiceNote;
class IconView;
class TextLabel;
class ViewportTracker;

// The file the user picked: its path; the page checks its size before reading it.
using TransactionFileChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;
// Tests hand in their own files; an empty chooser restores the file dialog.
void setTransactionFileChooserForTesting(TransactionFileChooser chooser);

// Texts up to this many characters are read at once on every change; longer ones (a bank
// export of many megabytes) are read on a worker thread once typing pauses, so the editor
// keeps drawing. Both give the same export.
inline constexpr qsizetype kTransactionInlineParseChars = 256 * 1024;
inline constexpr int kTransactionParsePauseMs = 250;

// "Transaktionsanalyse": the user picks or pastes a George export, chooses direction and
// year, sees what will be counted and has the service render the report as a PDF.
class TransactionAnalysisPage : public QWidget
{
    Q_OBJECT

public:
    explicit TransactionAnalysisPage(AppController &controller, QWidget *parent = nullptr);
    ~TransactionAnalysisPage() override;

    // The state as the page holds it.
    QString jsonText() const { return m_jsonText; }
    QString direction() const { return m_direction; }
    QString yearFilter() const { return m_yearFilter; }
    QString sourceName() const { return m_sourceName; }
    qint64 sourceSize() const { return m_sourceSize; }
    const std::optional<GeorgeExport> &currentExport() const { return m_export; }
    QByteArray pdfBytes() const { return m_pdfBytes; }
    QString pdfFileName() const { return m_pdfFileName; }
    bool isBusy() const { return m_busy; }
    // A long text is being read in the background.
    bool isReading() const { return m_readPending || m_readRunning; }
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    int progressStep() const { return m_progressStep; }
    bool isEditorExpanded() const { return m_editorExpanded; }
    std::optional<TransactionAnalysisSummary> summary() const;
    bool canGenerate() const;

    AppTextField *editor() const { return m_editor; }
    void setEditorExpanded(bool expanded);
    void setDirection(const QString &direction);
    void selectYear(const QString &year);
    // The text as if the user had typed or pasted it.
    void handleManualJsonChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUploadCard();
    void buildAnalysisCard();
    void buildEditorCard(QVBoxLayout *column);

    void syncTextFromEditor(int position, int removed, int added);
    void applyParse(const std::optional<GeorgeExport> &parsed, const QString &error, qint64 utf8Size);
    void startBackgroundRead();
    void keepYearIfListed();
    QCoro::Task<void> pickJson();
    void applyJsonContent(const QString &text, const QString &name, qint64 size,
                          const std::optional<GeorgeExport> &parsed, const QString &error);
    void clearJson();
    QCoro::Task<void> generate();
    QCoro::Task<void> downloadAgain();
    void startProgress();
    void stopProgress();
    void setMessage(const QString &text);

    void refresh();
    void refreshYears();
    void refreshNotes();
    void arrangeForWidth();

    AppController &m_controller;

    // State.
    QString m_jsonText;
    QString m_direction = kTransactionIncoming;
    QString m_yearFilter;
    QString m_sourceName;
    qint64 m_sourceSize = 0;
    std::optional<GeorgeExport> m_export;
    QByteArray m_pdfBytes;
    QString m_pdfFileName = QStringLiteral("Transaktionsanalyse.pdf");
    bool m_busy = false;
    QString m_message;
    bool m_messageIsError = false;
    int m_progressStep = 0;
    QTimer *m_progressTimer = nullptr;
    bool m_editorExpanded = false;

    // The editor shows the text only once it is opened: a picked file of many megabytes
    // is not laid out for nobody.
    bool m_editorStale = false;
    bool m_settingEditor = false;
    // Reading long texts in the background: at most one worker, the newest text wins.
    QTimer *m_readPause = nullptr;
    bool m_readPending = false;
    bool m_readRunning = false;
    quint64 m_textGeneration = 0;

    // Widgets.
    QAbstractButton *m_backButton = nullptr;
    ViewportTracker *m_viewport = nullptr;
    QBoxLayout *m_grid = nullptr;
    Card *m_uploadCard = nullptr;
    Card *m_analysisCard = nullptr;
    QWidget *m_fileBox = nullptr;
    TextLabel *m_fileName = nullptr;
    TextLabel *m_fileDetails = nullptr;
    TextLabel *m_fileStatus = nullptr;
    QPushButton *m_pickButton = nullptr;
    QWidget *m_fileActions = nullptr;
    QBoxLayout *m_fileActionsLayout = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    AppSegmented *m_directionControl = nullptr;
    QWidget *m_yearChips = nullptr;
    FlowLayout *m_yearLayout = nullptr;
    QList<int> m_shownYears;
    bool m_yearsBuilt = false;
    TextLabel *m_yearHint = nullptr;
    QWidget *m_previewBox = nullptr;
    TextLabel *m_summaryLine = nullptr;
    TextLabel *m_periodLine = nullptr;
    QWidget *m_progressCard = nullptr;
    TextLabel *m_progressName = nullptr;
    QProgressBar *m_progressBar = nullptr;
    TextLabel *m_progressLine = nullptr;
    QVBoxLayout *m_notesSlot = nullptr;
    QPointer<ServiceNote> m_messageNote;
    QPointer<ServiceNote> m_generatedNote;
    QString m_shownNoteText;
    bool m_shownNoteError = false;
    bool m_shownGenerated = false;
    QPushButton *m_generateButton = nullptr;
    ButtonBusyState *m_generateBusy = nullptr;
    QPushButton *m_barGenerateButton = nullptr;
    ButtonBusyState *m_barGenerateBusy = nullptr;
    ResponsiveEditorActionBar *m_bottomBar = nullptr;
    Card *m_editorCard = nullptr;
    QWidget *m_editorToggle = nullptr;
    IconView *m_editorChevron = nullptr;
    AppTextField *m_editor = nullptr;
    LiveAnnouncer *m_announcer = nullptr;
    QString m_lastAnnounced;
};

} // namespace torvana
