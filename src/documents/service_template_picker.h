#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;
class QAction;

namespace torvana {

class AppController;
class TextLabel;

// The searchable list of the company's service templates in a sheet; a tapped tile
// closes the sheet with that template's map.
class ServiceTemplatePicker : public QWidget
{
    Q_OBJECT

public:
    // The templates come sorted; the list stays fixed while the sheet is open.
    explicit ServiceTemplatePicker(QList<QJsonObject> templates, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QList<QJsonObject> shownTemplates() const { return m_shown; }

private:
    void refresh();
    void choose(const QJsonObject &serviceTemplate);

    QList<QJsonObject> m_templates;
    QList<QJsonObject> m_shown;
    QLineEdit *m_search;
    QAction *m_clear;
    TextLabel *m_count;
    QWidget *m_listHost;
    QVBoxLayout *m_list;
};

// Loads the selected company's templates and lets the user pick one; nothing when there
// is no company or no template (each with a snack), or when the sheet closes without a
// pick. A failed request reaches the caller.
QCoro::Task<std::optional<QJsonObject>> pickServiceTemplate(QWidget *context, AppController &controller);

} // namespace torvana
