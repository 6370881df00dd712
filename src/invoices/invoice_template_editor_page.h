#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class InvoiceTemplateHighlighter;
class PageHeader;
class PageTopBar;
class TextLabel;
class ViewportTracker;

// Writes one JRXML invoice template of the selected company: checks the text on the
// device, lets the service render a preview PDF of it without saving, and saves it,
// optionally making it the company's layout at once. Closes with the saved template,
// carrying "_activatedAfterSave"; leaving by the back control returns nothing.
class InvoiceTemplateEditorPage : public QWidget
{
    Q_OBJECT

public:
    // Without a template the page makes a new one from the start values, else from the
    // starter template. `existingTemplateCount` is how many the company keeps already.
    InvoiceTemplateEditorPage(AppController &controller, std::optional<QJsonObject> customTemplate,
                              int existingTemplateCount, std::optional<QString> initialName = std::nullopt,
                              std::optional<QString> initialDescription = std::nullopt,
                              std::optional<QString> initialJrxml = std::nullopt, QWidget *parent = nullptr);
    ~InvoiceTemplateEditorPage() override;

    // True for a template the service keeps: the one the page was opened with, or the one
    // a save here created, which later saves update.
    bool isEditing() const;
    // The id saves go to; 0 while nothing was created.
    qint64 templateId() const;
    bool isSaving() const { return m_saving; }
    bool isPreviewing() const { return m_previewing; }
    bool showsErrors() const { return m_showErrors; }
    QString message() const { return m_message; }

    AppTextField *nameField() const { return m_name; }
    AppTextField *descriptionField() const { return m_description; }
    QPlainTextEdit *jrxmlEdit() const { return m_jrxml; }
    TextLabel *jrxmlSizeLabel() const { return m_jrxmlSize; }
    TextLabel *jrxmlErrorLabel() const { return m_jrxmlError; }

    QCoro::Task<void> preview();
    QCoro::Task<void> save(bool activate);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title() const;
    std::optional<QString> draftValidationError() const;
    // Shows the outcome of a press; every message of this page reports a problem.
    void setMessage(const QString &message);
    // Follows the JRXML on every edit: its size, its check and the controls.
    void handleJrxmlChanged();
    void refreshState();
    void refreshMessage();
    void applyViewport();
    void closeWith(QJsonObject saved);

    AppController &m_controller;
    const std::optional<QJsonObject> m_template;
    const int m_existingTemplateCount;
    // The id a create answered with; later saves update it.
    qint64 m_createdId = 0;

    bool m_showErrors = false;
    bool m_saving = false;
    bool m_savingActivates = false;
    bool m_previewing = false;
    QString m_message;

    PageTopBar *m_topBar;
    PageHeader *m_header;
    QVBoxLayout *m_messageSlot;
    QPointer<QWidget> m_messageBox;
    AppTextField *m_name;
    AppTextField *m_description;
    TextLabel *m_jrxmlLabel;
    QPlainTextEdit *m_jrxml;
    InvoiceTemplateHighlighter *m_highlighter;
    TextLabel *m_jrxmlSize;
    TextLabel *m_jrxmlError;
    QPushButton *m_save;
    QPushButton *m_saveAndActivate;
    QPushButton *m_preview;
    ButtonBusyState *m_saveBusy;
    ButtonBusyState *m_saveAndActivateBusy;
    ButtonBusyState *m_previewBusy;
    ViewportTracker *m_viewport;
};

} // namespace torvana
