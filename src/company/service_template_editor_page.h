#pragma once

#include <QJsonObject>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace torvana {

class AppController;
class AppTextField;
class ButtonBusyState;
class ServiceTemplateTile;

// Creates a service template of the selected company or changes one, with a live preview
// of its card. It closes with the template the service stored, or without a result.
class ServiceTemplateEditorPage : public QWidget
{
    Q_OBJECT

public:
    // Without a template the page creates one.
    ServiceTemplateEditorPage(AppController &controller, std::optional<QJsonObject> serviceTemplate,
                              QWidget *parent = nullptr);

    bool isEditing() const { return m_template.has_value(); }
    bool isSaving() const { return m_saving; }
    QString unitType() const { return m_unitType; }
    // The template the preview shows: the inputs as they stand.
    QJsonObject previewTemplate() const;

    AppTextField *nameField() const { return m_name; }
    AppTextField *codeField() const { return m_code; }
    AppTextField *descriptionField() const { return m_description; }
    AppTextField *customUnitField() const { return m_customUnit; }
    AppTextField *priceField() const { return m_price; }
    QComboBox *unitSelector() const { return m_unit; }

    QCoro::Task<void> save();

private:
    void handleCodeChanged();
    void chooseUnitType(int index);
    void refreshPreview();

    AppController &m_controller;
    std::optional<QJsonObject> m_template;
    QString m_unitType;
    bool m_showErrors = false;
    bool m_saving = false;
    bool m_rewritingCode = false;

    AppTextField *m_name;
    AppTextField *m_code;
    AppTextField *m_description;
    AppTextField *m_customUnit;
    AppTextField *m_price;
    QComboBox *m_unit;
    QWidget *m_customUnitRow;
    QVBoxLayout *m_previewSlot;
    ServiceTemplateTile *m_preview = nullptr;
    QPushButton *m_cancel;
    QPushButton *m_save;
    ButtonBusyState *m_saveBusy;
};

} // namespace torvana
